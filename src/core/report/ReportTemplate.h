#pragma once
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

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

// Reads every table the template uses, in rowid order, with plain SELECTs,
// within a bounded amount of work (Database::ReadBudget). Throws Failure for a
// failed statement or a table or field missing from the file, Cancelled when
// `cancelled` said so.
Data read(const Template &tpl, sqlite3 *db, const std::function<bool()> &cancelled = {});

struct Html {
    QString header;
    QString body;
};
Html render(const Template &tpl, const Data &data);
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
