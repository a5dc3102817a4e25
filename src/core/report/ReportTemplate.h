#pragma once
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

struct sqlite3;

// Report templates: HTML (Qt's rich-text subset) with tags in double braces.
//
//   {{TABLA.CAMPO}}           value of the field in the table's first row
//                             (single-record tables); empty when there is none
//   {{TABLA.CAMPO|SOLICITANTE}}  the kind code 1/2/3 shown as GENERADOR,
//                             OPERADOR, TRANSPORTISTA
//   {{TABLA.CAMPO|PROVINCIA}} a province code shown by name with its code,
//                             "CÓRDOBA (CBA)"; any other value as stored
//   {{?TABLA}} ... {{/TABLA}} shown once when the table has rows
//   {{^TABLA}} ... {{/TABLA}} shown when the table has no rows
//   {{#TABLA}} ... {{/TABLA}} repeated for each row, in stored order; inside,
//                             {{CAMPO}} is the field of that row and {{@FILA}}
//                             its number (1, 2, ...)
//   {{@ENCABEZADO}} ... {{/ENCABEZADO}}  the page header, drawn on every page
//   {{@IMPRESION}}            the date and time of printing, "30/12/2026 12:28:05",
//                             so that two printouts can be told apart
//   {{@FALTANTES}}            where the list of what the declaration lacks goes
//                             (nothing when it lacks nothing)
//   {{@QR}}                   the declaration's QR code for the office
//   {{! ... !}}               a comment (may span lines)
//
// Tables and fields must exist in the program's schema; a row section cannot
// hold another section, and sections nest 64 deep at most. {{@FALTANTES}} and
// {{@QR}} go outside the header and the row sections. A tag other than a comment ends on its own line.
// Anything else in double braces is an error that names
// the file and line. Every value is HTML-escaped, line breaks kept (escapeValue).
namespace Report {

struct Node {
    enum Kind { Text, Value, RowNumber, PrintedAt, Missing, Code, Rows, Empty, Present };
    Kind kind = Text;
    QString text;    // Text
    QString table;   // Value (may be empty inside a row section), Rows, Empty, Present
    QString field;   // Value
    QString filter;  // Value
    int line = 0;
    QList<Node> children;
};

// The tables a template reads and the fields it names, in order of first mention.
struct TableUse {
    QString table;
    QStringList fields;
    bool firstRow = false;  // a value of its first row is shown (TABLA.CAMPO)
};

class Template
{
public:
    // Throws Failure naming the file and line.
    static Template parse(const QString &text, const QString &fileName);
    // Reads the file (UTF-8) and parses it. Throws Failure.
    static Template load(const QString &path);

    const QString &fileName() const { return m_fileName; }
    const QList<Node> &header() const { return m_header; }
    const QList<Node> &body() const { return m_body; }

    QList<TableUse> uses() const;          // header and body
    QStringList bodyTableOrder() const;    // tables in order of first mention in the body

private:
    QString m_fileName;
    QList<Node> m_header;
    QList<Node> m_body;
};

class Output;

// Where the rows a template shows come from: the tables read whole (Data),
// or the database read as the report is rendered (Reader).
class Source
{
public:
    virtual ~Source() = default;
    // The fields of a row of `table`, in the order of its values.
    virtual const QStringList &fields(const QString &table) const = 0;
    // The table's first row (empty when it has none).
    virtual const QVariantList &firstRow(const QString &table) const = 0;
    // `row` for each row of the table, in stored order.
    virtual void forEachRow(const QString &table, const std::function<void(const QVariantList &)> &row) const = 0;

    QDateTime printedAt;                        // {{@IMPRESION}}
    std::function<void(Output &)> missing;      // {{@FALTANTES}}: writes the list
    QByteArray code;                            // {{@QR}}: what the QR code holds; none when empty
    // Whether the body had the places of those two (set as it is rendered).
    mutable bool missingPlaced = false, codePlaced = false;
};

// The rows a template needs, read from the application database.
struct Data {
    struct Table {
        QStringList fields;
        QList<QVariantList> rows;
    };
    QHash<QString, Table> tables;
    QDateTime printedAt;  // {{@IMPRESION}}
    QString missing;      // {{@FALTANTES}}: the list's HTML
    QByteArray code;      // {{@QR}}: what the QR code holds; none when empty
};

// The database as a template reads it: the tables and fields it uses are
// checked at once (Failure for one missing from the file), each table's
// first row is read, and the rows of a row section are read while it is
// rendered, one at a time, so that the memory needed does not grow with
// them. Plain SELECTs in rowid order, each within a bounded amount of work
// (Database::ReadBudget); Failure for a failed statement, Cancelled when
// `cancelled` said so.
class Reader : public Source
{
public:
    Reader(const Template &tpl, sqlite3 *db, const std::function<bool()> &cancelled = {});
    ~Reader() override;
    const QStringList &fields(const QString &table) const override;
    const QVariantList &firstRow(const QString &table) const override;
    void forEachRow(const QString &table, const std::function<void(const QVariantList &)> &row) const override;

private:
    struct Table;
    void readRows(const Table &t, bool all, const std::function<void(const QVariantList &)> &row) const;
    sqlite3 *m_db;
    std::function<bool()> m_cancelled;
    QHash<QString, std::shared_ptr<Table>> m_tables;
};

// Every table the template uses, read whole (Reader).
Data read(const Template &tpl, sqlite3 *db, const std::function<bool()> &cancelled = {});

// Where a template is rendered to: its text and its values as HTML, and the
// bounds of each record of a row section, where a long body may be cut.
class Output
{
public:
    virtual ~Output() = default;
    virtual void text(const QString &html) = 0;
    // An escaped value (escapeValue): its markup is whole.
    virtual void value(const QString &html) { text(html); }
    virtual void rowsBegin() {}
    virtual void recordEnd() {}
};

// The HTML written, in one text.
class HtmlText : public Output
{
public:
    void text(const QString &more) override { html += more; }
    QString html;
};

struct Html {
    QString header;
    QString body;
};
Html render(const Template &tpl, const Data &data);
QString renderHeader(const Template &tpl, const Source &source);
void renderBody(const Template &tpl, const Source &source, Output &out);
// The image that {{@QR}} gives for `code` (QrCode::place draws it).
QString codeImage(const QByteArray &code);

// A stored value as HTML text: shown as stored (StoredText::shown: hidden
// characters as [U+XXXX], in stored order whatever its letters), escaped,
// line breaks and runs of blanks kept.
QString escapeValue(const QString &value);
// The kind name for a kind code, or the value itself when it is none of 1, 2, 3.
QString kindName(const QVariant &code);
// "CÓRDOBA (CBA)" for a province code, or the value itself when it is none.
QString provinceName(const QVariant &code);

} // namespace Report
