#pragma once
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;

// A program directory of the benchmarks' own: a fresh copy of the delivered
// database and the report templates, by default on the same disk as the build
// (never a tmpfs, so durable commits cost what they cost on a user's disk).
// Under `root` = Bench::RamRoot the syncs cost nothing and what is left is the
// program's own work.
class BenchProgramDir
{
public:
    explicit BenchProgramDir(const QString &root = QString());
    // A program directory kept for the whole run in the scratch folder, under
    // `name`: made and filled (`fill` gets its database) by the first
    // benchmark that asks for it, found again by the later ones and by the
    // other benchmark programs of the run, so a large database is made once.
    // The benchmarks that use one only read it.
    BenchProgramDir(const QString &name, const std::function<void(const QString &databasePath)> &fill);
    ~BenchProgramDir();
    QString path() const { return m_path; }
    QString databasePath() const;

private:
    std::unique_ptr<QTemporaryDir> m_temp;
    QString m_path;
};

namespace Bench {

// A RAM file system (tmpfs), where a sync costs nothing.
inline constexpr const char *RamRoot = "/dev/shm";

// The folder the build put the program (and the delivered database) in.
QString binDir();
// Where the benchmarks put their scratch folders (BENCH_DIR, or beside the build).
QString scratchRoot();

// A connection of its own on the file, with the program's settings
// (journal_mode=DELETE, synchronous=EXTRA). Aborts on failure.
sqlite3 *openRaw(const QString &path);
void execRaw(sqlite3 *db, const char *sql);
// Inserts `rows` rows in one transaction; `bind` fills the statement's
// parameters for row i (1-based parameters).
void fillTable(const QString &databasePath, const QString &insertSql, int rows,
               const std::function<void(sqlite3_stmt *, int)> &bind);
// `rows` documents in frmOpe1's catalogue (TAB_OPE_DOCU) and as many in its
// list (OPE_DOCU): a page whose two grids hold that many rows each.
void fillOperatorGrids(const QString &databasePath, int rows);
// The applicant's stored record.
void storeApplicant(const QString &databasePath);
// A CUIT with its right check digit, different for each `n`.
QByteArray cuit(int n);
// The applicant and `rows` administrators (ADMINIST) of realistic names,
// documents, posts and valid CUITs: one long list.
void fillOfficers(const QString &databasePath, int rows);
// The applicant and `rows` rows in each of five lists of the generator's
// declaration (administrators, directors, activities, wastes of four table
// rows each, documentation), their values long e-mail addresses and codes
// that wrap at their punctuation in the narrow columns they are printed in.
void fillPunctuated(const QString &databasePath, int rows);
// The applicant and wastes (GEN_RESI rows of eight fields, about 1 KB each)
// until the file holds about `kilobytes` KB.
void fillDeclarationSize(const QString &databasePath, int kilobytes);
// The file's size in MB.
double megabytes(const QString &path);

// The like-for-like baseline of a printed declaration: the HTML our report
// lays out (the template filled from the database, with the list of what the
// declaration lacks), read once.
struct ReportHtml {
    QString header, body;
};
ReportHtml reportHtml(const QString &templatePath, const QString &databasePath);
// That HTML printed by a bare QTextDocument made like the report (its font,
// style sheet, wrapping, design metrics, the same A4 page with the same header
// and footer area), paginated by Qt itself, each page painted with its header
// and its footer ("Página i de N" beside a fingerprint-long note) into a PDF
// file. Returns the number of pages.
int printBare(const ReportHtml &html, const QString &pdfPath);
// The pages of a PDF file, counted in the file.
int pdfPages(const QString &path);
// The floor of painting pages: the glyphs of that HTML as a bare document
// lays them out (header, body and footer), shaped beforehand, drawn into a
// PDF file in `pages` pages of equal parts of the body, with no document.
// Returns the seconds the drawing took, from the first page to the file
// written.
double drawGlyphs(const ReportHtml &html, int pages, const QString &pdfPath);

} // namespace Bench
