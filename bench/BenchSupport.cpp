/*
 * Prepares the data the benchmarks run on and produces the baseline PDFs. The fill functions write
 * through raw SQLite connections that they open and close themselves, and abort the process on an
 * SQL error, so no benchmark measures a partly filled database. For printing, reportHtml() renders
 * a template once, and printBare() or drawGlyphs() turns that HTML into pages with the same
 * margins. BenchProgramDir sets up the directory all of this works in and points the process-wide
 * Location at it for as long as the object lives.
 */
#include "BenchSupport.h"
#include "core/db/Database.h"
#include "core/db/Location.h"
#include "core/db/StartupCheck.h"
#include "core/declaration/Completeness.h"
#include "core/declaration/Declaration.h"
#include "core/report/ReportDocument.h"
#include "core/report/ReportTemplate.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGlyphRun>
#include <QTextBlock>
#include <QTextLayout>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTextDocument>
#include <memory>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cstdio>
#include <cstdlib>
#include <sqlite3.h>

namespace Bench {

QString binDir()
{
    return QStringLiteral(SOLICITUDES_BIN_DIR);
}

// An empty BENCH_DIR counts as unset. The folder is created with its parents when it does not
// exist, so callers can put files in it at once.
QString scratchRoot()
{
    const QByteArray env = qgetenv("BENCH_DIR");
    const QString root = env.isEmpty() ? QStringLiteral(SOLICITUDES_BENCH_SCRATCH) : QString::fromLocal8Bit(env);
    QDir().mkpath(root);
    return root;
}

// Without SQLITE_OPEN_CREATE a missing file is an error instead of a new, empty database. The
// caller owns the connection and closes it with sqlite3_close().
sqlite3 *openRaw(const QString &path)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(path), sqlite3_errmsg(db));
        std::abort();
    }
    // A lock held by another connection is waited for up to 3 seconds before a statement fails.
    sqlite3_busy_timeout(db, 3000);
    execRaw(db, "PRAGMA journal_mode=DELETE");
    execRaw(db, "PRAGMA synchronous=EXTRA");
    return db;
}

void execRaw(sqlite3 *db, const char *sql)
{
    char *err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", sql, err ? err : "?");
        std::abort();
    }
}

void fillTable(const QString &databasePath, const QString &insertSql, int rows,
               const std::function<void(sqlite3_stmt *, int)> &bind)
{
    sqlite3 *db = openRaw(databasePath);
    // With one transaction around all rows the cost of syncing is paid at COMMIT, not once for
    // each inserted row.
    execRaw(db, "BEGIN");
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, insertSql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(insertSql), sqlite3_errmsg(db));
        std::abort();
    }
    for (int i = 0; i < rows; ++i) {
        // `i` counts rows from 0, while SQLite numbers the parameters from 1.
        bind(st, i);
        if (sqlite3_step(st) != SQLITE_DONE) {
            std::fprintf(stderr, "insert: %s\n", sqlite3_errmsg(db));
            std::abort();
        }
        // A stepped statement has to be reset before it can be bound again. Clearing the bindings
        // makes a parameter that `bind` leaves out NULL, where it would otherwise repeat the
        // previous row's value.
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
    }
    // Has to come before sqlite3_close(), which refuses to close a connection that still has
    // prepared statements.
    sqlite3_finalize(st);
    execRaw(db, "COMMIT");
    sqlite3_close(db);
}

void fillOperatorGrids(const QString &databasePath, int rows)
{
    // Both tables get the same rows, with codes from 100000 up, which stay six digits long for up
    // to 900,000 rows.
    const auto bind = [](sqlite3_stmt *st, int i) {
        const QByteArray code = QByteArray::number(100000 + i);
        const QByteArray text = "CERTIFICADO DE HABILITACION MUNICIPAL Y CONSTANCIA NUMERO " + QByteArray::number(i);
        // SQLITE_TRANSIENT makes SQLite copy the bytes. The arrays are gone once this function
        // returns, and the statement is stepped only after that.
        sqlite3_bind_text(st, 1, code.constData(), int(code.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    };
    fillTable(databasePath, QStringLiteral("INSERT INTO TAB_OPE_DOCU (CODIGO, DESCRIP) VALUES (?, ?)"), rows, bind);
    fillTable(databasePath, QStringLiteral("INSERT INTO OPE_DOCU (CODIGO, DESCRIP) VALUES (?, ?)"), rows, bind);
}

void storeApplicant(const QString &databasePath)
{
    sqlite3 *db = openRaw(databasePath);
    // Emptying the table first leaves exactly one record, however often this is called on the same
    // database.
    execRaw(db, "DELETE FROM SOL_GENERAL");
    execRaw(db, "INSERT INTO SOL_GENERAL (CODIGO, NOMBRE, CUIT, FINICIO, RCALLE, RNUMERO, RLOCALIDAD, RCODPOS, "
                "RPROVINCIA, LCALLE, LNUMERO, LLOCALIDAD, LCODPOS, LPROVINCIA, TELEFONO, EMAIL) VALUES "
                "(1, 'QUIMICA DEL SUR S.A.', '30712345678', '01/03/1998', 'AV. SAN MARTIN', '1234', 'QUILMES', "
                "'1878', 'BA', 'CORRIENTES', '800', 'CABA', '1043', 'CF', '4444-5555', 'info@qds.com.ar')");
    sqlite3_close(db);
}

// Builds ten digits, "20" and an eight-digit number, and appends a check digit from their weighted
// sum. For n = 0 the digits are 2010000000, the sum is 2*5 + 1*3 = 13, and 11 - 13 % 11 gives 9:
// 20100000009. `n` must not be negative, or the number can lose its eight digits.
QByteArray cuit(int n)
{
    static const int weights[] = {5, 4, 3, 2, 7, 6, 5, 4, 3, 2};
    // Some numbers have no single check digit, so a jump to another number follows. For n = 5 the
    // sum is 23 and the check 10; k becomes 1000008, the digits 2011000008, the sum 31 and the
    // check 2.
    for (int k = n;; k += 1000003) {
        const QByteArray digits = "20" + QByteArray::number(10000000 + k % 90000000);
        int sum = 0;
        for (int i = 0; i < 10; ++i)
            sum += (digits[i] - '0') * weights[i];
        // The outer % 11 turns 11, the result for a sum divisible by 11, into 0.
        const int check = (11 - sum % 11) % 11;
        if (check < 10)
            return digits + QByteArray::number(check);
    }
}

void fillOfficers(const QString &databasePath, int rows)
{
    storeApplicant(databasePath);
    fillTable(databasePath, QStringLiteral("INSERT INTO ADMINIST (NOMBRE, TIPDOC, NRODOC, CARGO, CUIT2) VALUES (?, ?, ?, ?, ?)"),
              rows, [](sqlite3_stmt *st, int i) {
                  // The values stand in the order of the INSERT's column list, CARGO before CUIT2,
                  // since value c goes to parameter c + 1.
                  const QByteArray values[] = {"GONZALEZ PEREYRA, MARIA DE LOS ANGELES " + QByteArray::number(i), "DNI",
                                               QByteArray::number(10000000 + i), "DIRECTORA TITULAR", cuit(i)};
                  for (int c = 0; c < 5; ++c)
                      sqlite3_bind_text(st, c + 1, values[c].constData(), int(values[c].size()), SQLITE_TRANSIENT);
              });
}

void fillPunctuated(const QString &databasePath, int rows)
{
    storeApplicant(databasePath);
    // Each value is a word too wide for its column, with punctuation to break at.
    const auto value = [](int i, int c) -> QByteArray {
        const QByteArray n = QByteArray::number(i);
        // The column number picks the shape, so neighbouring columns differ. Row 7 has
        // RES-SAYDS-2023-000000007/EXPTE.7-1 in column 1, a CUIL code in column 2 and an e-mail
        // address in column 3.
        switch (c % 3) {
        case 0:
            return "juan.perez.gonzalez" + n + "@empresa-constructora-del-sur.com.ar";
        case 1:
            return "RES-SAYDS-2023-" + n.rightJustified(9, '0') + "/EXPTE." + n + "-" + QByteArray::number(c);
        default:
            return "CUIL:20-" + n.rightJustified(8, '0') + "-9;REF.ANEXO-" + QByteArray::number(c) + "/" + n;
        }
    };
    // Makes a binder for a statement with `columns` parameters. The number given must match the
    // question marks of the INSERT it is passed with. `value` is captured by copy, so the binder
    // does not depend on this function's locals.
    const auto values = [value](int columns) {
        return [columns, value](sqlite3_stmt *st, int i) {
            for (int c = 1; c <= columns; ++c) {
                const QByteArray v = value(i, c);
                sqlite3_bind_text(st, c, v.constData(), int(v.size()), SQLITE_TRANSIENT);
            }
        };
    };
    fillTable(databasePath, QStringLiteral("INSERT INTO ADMINIST (NOMBRE, TIPDOC, NRODOC, CARGO, CUIT2) VALUES (?, ?, ?, ?, ?)"), rows, values(5));
    fillTable(databasePath, QStringLiteral("INSERT INTO DIRECTOR (NOMBRE, TIPDOC, NRODOC, CARGO, CUIT2) VALUES (?, ?, ?, ?, ?)"), rows, values(5));
    fillTable(databasePath, QStringLiteral("INSERT INTO GEN_ACTI (ACTIVIDAD, DESCRIP) VALUES (?, ?)"), rows, values(2));
    fillTable(databasePath, QStringLiteral("INSERT INTO GEN_RESI (TIPO, RESIDUO, CANTIDAD, HUMEDAD, CONCENTRA, ALMACENA, TRATAMIEN, TRANSPORTE) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"), rows, values(8));
    fillTable(databasePath, QStringLiteral("INSERT INTO GEN_DOCU (CODIGO, DESCRIP) VALUES (?, ?)"), rows, values(2));
}

void fillDeclarationSize(const QString &databasePath, int kilobytes)
{
    storeApplicant(databasePath);
    // About 1,030 bytes of file a row, pages and record headers included.
    const int rows = int(qint64(kilobytes) * 1000 / 1030);
    fillTable(databasePath,
              QStringLiteral("INSERT INTO GEN_RESI (TIPO, RESIDUO, CANTIDAD, HUMEDAD, CONCENTRA, ALMACENA, TRATAMIEN, "
                             "TRANSPORTE) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
              rows, [](sqlite3_stmt *st, int i) {
                  const QByteArray n = QByteArray::number(i);
                  for (int c = 1; c <= 8; ++c) {
                      const QByteArray v = "RESIDUO " + n + " CAMPO " + QByteArray::number(c) + ' ' + QByteArray(100, 'A' + c);
                      sqlite3_bind_text(st, c, v.constData(), int(v.size()), SQLITE_TRANSIENT);
                  }
              });
}

// Decimal megabytes, 1,000,000 bytes each; a file that does not exist counts as 0.
double megabytes(const QString &path)
{
    return QFileInfo(path).size() / 1e6;
}

// Follows load, read and render in that order. The list of missing items has to be in `data`
// before render(), which builds both the header and the body from it.
ReportHtml reportHtml(const QString &templatePath, const QString &databasePath)
{
    const Report::Template tpl = Report::Template::load(templatePath);
    sqlite3 *db = Database::connection(databasePath);
    Report::Data data = Report::read(tpl, db);
    // The completeness check is asked by the template's file name in capitals, without folder or
    // last extension: "abc.rpt" becomes "ABC".
    const QString name = QFileInfo(templatePath).completeBaseName().toUpper();
    data.missing = Declaration::missingHtml(Completeness::missing(db, name));
    const Report::Html html = Report::render(tpl, data);
    return {html.header, html.body};
}

namespace {
// Millimetres to layout units, with 25.4 mm to the inch. The PDF writers are set to the same
// LayoutDpi, so the result is also a distance in their device units.
double mm(double v)
{
    return v / 25.4 * ReportDocument::LayoutDpi;
}

// Lays `html` out at `width` for `device`. On return the lines are broken, so callers can take the
// height from size(). The device must stay alive while the document is in use.
std::unique_ptr<QTextDocument> bareDocument(const QString &html, QPaintDevice *device, double points, double width)
{
    auto doc = std::make_unique<QTextDocument>();
    // Set before there is any content, so that text is measured at the PDF's resolution and not
    // the screen's.
    doc->documentLayout()->setPaintDevice(device);
    doc->setUseDesignMetrics(true);
    doc->setDocumentMargin(0);
    doc->setDefaultFont(ReportDocument::font(points));
    QTextOption option = doc->defaultTextOption();
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    doc->setDefaultTextOption(option);
    // A default style sheet applies only to HTML set after it, so this has to precede setHtml().
    doc->setDefaultStyleSheet(ReportDocument::styleSheet());
    doc->setHtml(html);
    doc->setTextWidth(width);
    return doc;
}

// The clip, in the document's own coordinates, lets the layout leave out blocks outside it. A page
// of a long body then costs about its own part and not the whole document.
void draw(QPainter &p, QTextDocument &doc, const QRectF &clip)
{
    QAbstractTextDocumentLayout::PaintContext ctx;
    ctx.clip = clip;
    doc.documentLayout()->draw(&p, ctx);
}

// The PDF file `file` (opened here) written on A4 pages without margins, at
// the report's resolution.
std::unique_ptr<QPdfWriter> a4Pdf(QFile &file)
{
    // The writer keeps a pointer to `file`, so the caller's QFile has to outlive the writer
    // returned.
    if (!file.open(QIODevice::WriteOnly))
        std::abort();
    auto writer = std::make_unique<QPdfWriter>(&file);
    writer->setResolution(ReportDocument::LayoutDpi);
    writer->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    return writer;
}
} // namespace

// The header and a sample footer are measured first, and the body gets the height left between
// them. Qt then breaks the body into pages of that height, and each page is painted as a window
// onto the one long document.
int printBare(const ReportHtml &html, const QString &pdfPath)
{
    QFile file(pdfPath);
    const std::unique_ptr<QPdfWriter> pdf = a4Pdf(file);
    QPdfWriter &writer = *pdf;
    const QSizeF a4 = QPageSize(QPageSize::A4).size(QPageSize::Millimeter);
    const QSizeF page(mm(a4.width()), mm(a4.height()));
    const double left = mm(20), top = mm(12), width = page.width() - 2 * left;
    const QString note = QStringLiteral("Huella de la declaración: 0000-0000-0000-0000");
    const auto footerHtml = [&](int i, int n) {
        return QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"0\"><tr><td width=\"65%\">%1</td>"
                              "<td width=\"35%\" align=\"right\">Página %2 de %3</td></tr></table>")
            .arg(note).arg(i).arg(n);
    };
    auto header = bareDocument(html.header, &writer, ReportDocument::BodyPoints, width);
    const double bodyTop = top + header->size().height() + mm(4);
    // The page count is not known until the body is laid out, and the body needs the footer's
    // height. A footer with four-digit numbers breaks that circle by reserving the height
    // beforehand.
    const double footerTop =
        page.height() - mm(12) - bareDocument(footerHtml(8888, 8888), &writer, ReportDocument::FooterPoints, width)->size().height();
    const double bodyHeight = footerTop - mm(4) - bodyTop;
    auto body = bareDocument(html.body, &writer, ReportDocument::BodyPoints, width);
    // A page size with a height is what makes the document paginate; pageCount() then gives the
    // pages of bodyHeight each.
    body->setPageSize(QSizeF(width, bodyHeight));
    const int pages = body->pageCount();
    QPainter p(&writer);
    for (int i = 0; i < pages; ++i) {
        // The writer starts out on its first page, so a new one is begun only between pages.
        if (i > 0)
            writer.newPage();
        p.save();
        p.translate(left, top);
        draw(p, *header, QRectF(QPointF(0, 0), header->size()));
        p.restore();
        p.save();
        p.translate(left, bodyTop);
        // The clip is set before the second translate and stays on the body area, while the
        // document slides up under it. With a bodyHeight of 1000, page i = 2 moves up 2000 and
        // shows the part from 2000 to 3000.
        p.setClipRect(QRectF(0, 0, width, bodyHeight));
        p.translate(0, -i * bodyHeight);
        draw(p, *body, QRectF(0, i * bodyHeight, width, bodyHeight));
        p.restore();
        // Laid out anew for each page because its text holds the page number; the header is the
        // same throughout and is reused.
        auto footer = bareDocument(footerHtml(i + 1, pages), &writer, ReportDocument::FooterPoints, width);
        p.save();
        p.translate(left, footerTop);
        draw(p, *footer, QRectF(QPointF(0, 0), footer->size()));
        p.restore();
    }
    p.end();
    return pages;
}

namespace {
// A line's glyphs and where the line is.
struct Run {
    // `y` is the line's top in the document and decides the page. `at` is the block's corner, the
    // offset to add when drawing, since the glyph positions already include the line's place
    // within the block.
    double y;
    QPointF at;
    QGlyphRun glyphs;
};

// Walks blocks and their lines in document order, which drawGlyphs() keeps when it hands the runs
// out to pages. A line can give several runs, for instance when its font changes.
std::vector<Run> glyphRuns(QTextDocument &doc)
{
    std::vector<Run> runs;
    QAbstractTextDocumentLayout *layout = doc.documentLayout();
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        const QRectF box = layout->blockBoundingRect(b);
        const QTextLayout *lines = b.layout();
        for (int i = 0; lines && i < lines->lineCount(); ++i) {
            const QTextLine line = lines->lineAt(i);
            for (const QGlyphRun &g : line.glyphRuns())
                runs.push_back({box.top() + line.y(), box.topLeft(), g});
        }
    }
    return runs;
}
} // namespace

double drawGlyphs(const ReportHtml &html, int pages, const QString &pdfPath)
{
    // This writer only supplies the metrics for layout; no page is painted on it and the buffer is
    // discarded.
    QBuffer sink;
    QPdfWriter device(&sink);
    device.setResolution(ReportDocument::LayoutDpi);
    const QSizeF a4 = QPageSize(QPageSize::A4).size(QPageSize::Millimeter);
    const double left = mm(20), width = mm(a4.width()) - 2 * left;
    auto header = bareDocument(html.header, &device, ReportDocument::BodyPoints, width);
    auto body = bareDocument(html.body, &device, ReportDocument::BodyPoints, width);
    auto footer = bareDocument(QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"0\"><tr><td width=\"65%\">"
                                              "Huella de la declaración: 0000-0000-0000-0000</td><td width=\"35%\" align=\"right\">"
                                              "Página 100 de 100</td></tr></table>"),
                               &device, ReportDocument::FooterPoints, width);
    const std::vector<Run> top = glyphRuns(*header), lines = glyphRuns(*body), bottom = glyphRuns(*footer);
    // Pages are plain equal slices of the body, with no regard to where a line or table row ends.
    // The floor of 1 avoids dividing by zero.
    const double part = body->size().height() / std::max(1, pages);
    const double bodyTop = mm(12) + header->size().height() + mm(4);
    const double footerTop = mm(a4.height()) - mm(12) - footer->size().height();
    // Layout and glyph extraction are done by now, so the clock covers only creating, painting and
    // writing the PDF.
    QElapsedTimer clock;
    clock.start();
    QFile file(pdfPath);
    {
        // This scope ends the painter first and then the writer, so the PDF is complete before
        // file.close() and the reading of the clock.
        const std::unique_ptr<QPdfWriter> pdf = a4Pdf(file);
        QPdfWriter &writer = *pdf;
        QPainter p(&writer);
        size_t next = 0;
        for (int i = 0; i < pages; ++i) {
            if (i > 0)
                writer.newPage();
            for (const Run &r : top)
                p.drawGlyphRun(r.at + QPointF(left, mm(12)), r.glyphs);
            // `next` carries on from page to page, so each run is drawn once. With parts of 1000,
            // a line at 1500 goes on page i = 1, 500 below bodyTop. The last page takes everything
            // left, so rounding in `part` cannot drop the final lines.
            for (; next < lines.size() && (lines[next].y < part * (i + 1) || i + 1 == pages); ++next)
                p.drawGlyphRun(lines[next].at + QPointF(left, bodyTop - part * i), lines[next].glyphs);
            for (const Run &r : bottom)
                p.drawGlyphRun(r.at + QPointF(left, footerTop), r.glyphs);
        }
    }
    file.close();
    return clock.nsecsElapsed() / 1e9;
}

// Returns -1 when the file cannot be opened, which keeps that case apart from a file in which no
// page was found.
int pdfPages(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    // The character after "Page" must not be an s, or the "/Type /Pages" nodes of the page tree
    // would be counted too. Latin-1 maps every byte to one character, so binary streams do no harm
    // to the search.
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page[^s]"));
    return int(QString::fromLatin1(f.readAll()).count(page));
}

} // namespace Bench

namespace {
// The delivered database and the report templates, copied into `dir`.
void populate(const QString &dir)
{
    const QDir bin(Bench::binDir());
    const QString db = QDir(dir).filePath(QStringLiteral("Solicitudes.mdb"));
    QFile::copy(QStringLiteral(SOLICITUDES_EMPTY_DB), db);
    // A copy takes over the permissions of its source. Write permission is given here because
    // openRaw() opens the database for writing and a read-only source would make that fail.
    QFile::setPermissions(db, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    for (const QString &rpt : bin.entryList({QStringLiteral("*.RPT")}, QDir::Files))
        QFile::copy(bin.filePath(rpt), QDir(dir).filePath(rpt));
}
} // namespace

// m_path is read from m_temp, which works because m_temp is declared first and so initialised
// first. The directory is removed when m_temp is destroyed.
BenchProgramDir::BenchProgramDir(const QString &root)
    : m_temp(std::make_unique<QTemporaryDir>((root.isEmpty() ? Bench::scratchRoot() : root) + QStringLiteral("/bench-XXXXXX")))
    , m_path(m_temp->path())
{
    populate(m_path);
    Location::setProgramDirectory(m_path);
}

// m_temp stays null here, so the destructor leaves the directory on disk. An existing one is taken
// as it is and `fill` is not called, so a change to the data needs a new name or the old folder
// deleted.
BenchProgramDir::BenchProgramDir(const QString &name, const std::function<void(const QString &)> &fill)
    : m_path(QDir(Bench::scratchRoot()).filePath(name))
{
    if (!QFileInfo::exists(m_path)) {
        // Made aside and renamed when complete: a run cut short leaves no half-filled one.
        QTemporaryDir making(m_path + QStringLiteral("-XXXXXX"));
        populate(making.path());
        fill(QDir(making.path()).filePath(QStringLiteral("Solicitudes.mdb")));
        // The temporary folder is made beside its target, so this is a rename within one parent
        // folder and not a copy across disks.
        if (!QDir().rename(making.path(), m_path))
            std::abort();
        // The folder now belongs to the run under its new name; the temporary object must no
        // longer try to remove anything.
        making.setAutoRemove(false);
    }
    Location::setProgramDirectory(m_path);
}

// Runs before the members are destroyed, so connections and locks are let go while the directory
// still exists. The Location setting is shared by the process, so two of these objects should not
// be alive at once.
BenchProgramDir::~BenchProgramDir()
{
    Database::closeAll();
    StartupCheck::releaseLocks();
    Location::setProgramDirectory(QString());
}

QString BenchProgramDir::databasePath() const
{
    return QDir(path()).filePath(QStringLiteral("Solicitudes.mdb"));
}
