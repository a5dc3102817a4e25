#pragma once
#include "core/report/ReportTemplate.h"

#include <QList>
#include <QString>
#include <functional>

namespace Report {

// A piece of a report's body that is a document of its own. A long body is
// cut into pieces between two records of a row section, where the section's
// table is open, so that only a few pieces need be laid out at once, however
// many rows the declaration has. The piece after a cut opens the same table
// again, with what the table holds before its first record (its column
// headings, which set its columns as before): `leadRows` rows that belong to
// the piece before. A cut piece ends with the next piece's first record,
// `trailRows` rows of its own that it does not show: where they begin is
// where the next piece's rows go on.
struct Part {
    QString html;
    qsizetype closingAt = 0;  // where the end tags added to close a cut piece begin
    bool continues = false;   // its first table goes on from the piece before
    int leadRows = 0;
    int trailRows = 0;
};

// Cuts a rendered body into pieces (Part), each given to `sink` as it is
// complete: a piece ends at the end of a record once it is long enough and
// has enough records of its row section. The template's own text is read
// for its tags (values are whole elements); a piece is cut only where the
// innermost open element is a table of the body's own (no other element
// around it) open around a row section, with nothing of a record left open.
class PartWriter : public Output
{
public:
    using Sink = std::function<void(Part &&)>;
    explicit PartWriter(Sink sink);

    void text(const QString &html) override;
    void value(const QString &html) override;
    void rowsBegin() override;
    void recordEnd() override;
    // Ends the body: what `trailer` (optional) writes goes before its closing
    // body tag (at its end when it has none), and the last piece to the sink.
    void finish(const std::function<void(Output &)> &trailer);

    // How long a piece grows at least (characters of HTML) and how many
    // records of a row section it holds at least before it is cut. Tests
    // set small ones, to cut at every record.
    static void setLimits(qsizetype characters, int records);
    static constexpr qsizetype DefaultCharacters = 160000;
    static constexpr int DefaultRecords = 64;

private:
    struct Element {
        QString name;
        QString startTag;
        qsizetype openedAt = 0;  // where its content begins in the current piece
        bool inHead = false;     // opened in the text every piece repeats (m_head)
        bool hasLead = false;    // a table: what stands in it before its first record
        QString lead;
        int leadRows = 0;
    };
    enum class Scan { Text, Tag, Comment, Raw };

    void scan(qsizetype from);
    void tag(qsizetype from, qsizetype to);
    int cutTable() const;
    void cut(qsizetype at, int table);

    Sink m_sink;
    QString m_current;
    QString m_head;  // the text before the body's content, repeated by every piece
    bool m_headSeen = false;
    QList<Element> m_stack;
    Scan m_scan = Scan::Text;
    qsizetype m_tagAt = 0;
    qsizetype m_rawAt = -1;  // the last "<" inside a raw text element (style, script)
    qsizetype m_rowsAt = -1; // where the current row section's records begin
    int m_records = 0;       // its records in the current piece
    qsizetype m_cutAt = -1;  // a cut due after the record that begins here
    bool m_continues = false;
    int m_leadRows = 0;
    // The last closing body tag read: where it begins in the current piece,
    // and the elements open before it.
    qsizetype m_bodyEnd = -1;
    QList<Element> m_openAtBodyEnd;
};

} // namespace Report
