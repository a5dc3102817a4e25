#include "core/report/ReportParts.h"

#include <QRegularExpression>
#include <QSet>

namespace Report {

namespace {

qsizetype s_characters = PartWriter::DefaultCharacters;
int s_records = PartWriter::DefaultRecords;

bool isVoid(const QString &name)
{
    static const QSet<QString> names = {
        QStringLiteral("area"), QStringLiteral("base"),  QStringLiteral("br"),    QStringLiteral("col"),
        QStringLiteral("embed"), QStringLiteral("hr"),   QStringLiteral("img"),   QStringLiteral("input"),
        QStringLiteral("link"), QStringLiteral("meta"),  QStringLiteral("param"), QStringLiteral("source"),
        QStringLiteral("track"), QStringLiteral("wbr")};
    return names.contains(name);
}

bool isRaw(const QString &name)
{
    return name == QLatin1String("style") || name == QLatin1String("script");
}

// The element name of a tag's text ("<td class=e>" gives "td"), lower case.
QString nameOf(QStringView tag, qsizetype from)
{
    qsizetype end = from;
    while (end < tag.size() && (tag.at(end).isLetterOrNumber()))
        ++end;
    return tag.mid(from, end - from).toString().toLower();
}

int rowsIn(const QString &html)
{
    static const QRegularExpression row(QStringLiteral("<tr[\\s>/]"), QRegularExpression::CaseInsensitiveOption);
    return int(html.count(row));
}

} // namespace

PartWriter::PartWriter(Sink sink) : m_sink(std::move(sink)) {}

void PartWriter::setLimits(qsizetype characters, int records)
{
    s_characters = characters;
    s_records = records;
}

void PartWriter::text(const QString &html)
{
    const qsizetype from = m_current.size();
    m_current += html;
    scan(from);
}

void PartWriter::value(const QString &html)
{
    // A value is whole markup; only inside a tag (a value in an attribute)
    // does it take part in reading the tags.
    if (m_scan == Scan::Text)
        m_current += html;
    else
        text(html);
}

void PartWriter::scan(qsizetype from)
{
    const QString &s = m_current;
    for (qsizetype i = from; i < s.size(); ++i) {
        const QChar c = s.at(i);
        switch (m_scan) {
        case Scan::Text:
            if (c == QLatin1Char('<')) {
                m_scan = Scan::Tag;
                m_tagAt = i;
            }
            break;
        case Scan::Tag:
            if (c == QLatin1Char('>')) {
                m_scan = Scan::Text;
                tag(m_tagAt, i + 1);
            } else if (i == m_tagAt + 3 && QStringView(s).mid(m_tagAt, 4) == QLatin1String("<!--")) {
                m_scan = Scan::Comment;
            }
            break;
        case Scan::Comment:
            if (c == QLatin1Char('>') && i >= m_tagAt + 6 && s.at(i - 1) == QLatin1Char('-') && s.at(i - 2) == QLatin1Char('-'))
                m_scan = Scan::Text;
            break;
        case Scan::Raw:
            if (c == QLatin1Char('<')) {
                m_rawAt = i;
            } else if (c == QLatin1Char('>') && m_rawAt >= 0 && s.at(m_rawAt + 1) == QLatin1Char('/')
                       && nameOf(s, m_rawAt + 2) == m_stack.last().name) {
                m_stack.removeLast();
                m_scan = Scan::Text;
                m_rawAt = -1;
            }
            break;
        }
    }
}

// A whole tag, s[from..to): an element opened or closed.
void PartWriter::tag(qsizetype from, qsizetype to)
{
    const QStringView t = QStringView(m_current).mid(from, to - from);
    if (t.size() < 3 || t.at(1) == QLatin1Char('!') || t.at(1) == QLatin1Char('?'))
        return;
    if (t.at(1) == QLatin1Char('/')) {
        const QString name = nameOf(t, 2);
        if (name == QLatin1String("body")) {
            m_bodyEnd = from;
            m_openAtBodyEnd = m_stack;
        }
        for (qsizetype k = m_stack.size() - 1; k >= 0; --k) {
            if (m_stack.at(k).name == name) {
                m_stack.resize(k);
                break;
            }
        }
        if (name == QLatin1String("head") && !m_headSeen) {
            // A template without a body tag: its pieces repeat its head.
            m_head = m_current.left(to);
            for (Element &e : m_stack)
                e.inHead = true;
        }
        return;
    }
    const QString name = nameOf(t, 1);
    if (name.isEmpty() || isVoid(name) || t.at(t.size() - 2) == QLatin1Char('/'))
        return;
    Element opened;
    opened.name = name;
    opened.startTag = t.toString();
    opened.openedAt = to;
    m_stack.append(opened);
    if (isRaw(name)) {
        m_scan = Scan::Raw;
        m_rawAt = -1;
    }
    if (name == QLatin1String("body") && !m_headSeen) {
        m_headSeen = true;
        m_head = m_current.left(to);
        for (Element &e : m_stack)
            e.inHead = true;
    }
}

void PartWriter::rowsBegin()
{
    m_rowsAt = m_current.size();
    m_records = 0;
    m_cutAt = -1;
    for (qsizetype k = m_stack.size() - 1; k >= 0; --k) {
        Element &e = m_stack[k];
        if (e.name != QLatin1String("table"))
            continue;
        if (!e.hasLead && e.openedAt <= m_rowsAt) {
            e.hasLead = true;
            e.lead = m_current.mid(e.openedAt, m_rowsAt - e.openedAt);
            e.leadRows = rowsIn(e.lead);
        }
        break;
    }
}

// The innermost table, when the body may be cut here: it is open around the
// row section, what is open inside it was opened before its records, and
// nothing but the body is open around it.
int PartWriter::cutTable() const
{
    if (m_scan != Scan::Text || m_rowsAt < 0)
        return -1;
    for (qsizetype k = m_stack.size() - 1; k >= 0; --k) {
        const Element &e = m_stack.at(k);
        if (e.name == QLatin1String("table")) {
            if (!e.hasLead || e.openedAt > m_rowsAt)
                return -1;
            for (qsizetype o = 0; o < k; ++o)
                if (!m_stack.at(o).inHead)
                    return -1;
            return int(k);
        }
        if (e.openedAt > m_rowsAt)
            return -1;
    }
    return -1;
}

void PartWriter::recordEnd()
{
    ++m_records;
    if (m_cutAt >= 0) {
        const int table = cutTable();
        if (table >= 0)
            cut(m_cutAt, table);
        m_cutAt = -1;
        return;
    }
    if (m_current.size() >= s_characters && m_records >= s_records && cutTable() >= 0)
        m_cutAt = m_current.size();
}

// Ends the piece after the record that begins at `at`, which also begins the
// next piece.
void PartWriter::cut(qsizetype at, int table)
{
    const QString record = m_current.mid(at);
    Part part;
    part.closingAt = m_current.size();
    part.continues = m_continues;
    part.leadRows = m_leadRows;
    part.trailRows = rowsIn(record);
    part.html = m_current;
    for (qsizetype k = m_stack.size() - 1; k >= 0; --k)
        part.html += QStringLiteral("</%1>").arg(m_stack.at(k).name);
    m_sink(std::move(part));

    // The next piece: the head, the elements open around the table, the
    // table with what it holds before its records; what is open inside it
    // is opened again by that.
    QString next = m_head;
    for (qsizetype k = 0; k < m_stack.size(); ++k) {
        Element &e = m_stack[k];
        if (k <= table && !e.inHead) {
            next += e.startTag;
            e.openedAt = next.size();
        }
        if (k == table)
            next += e.lead;
        if (k > table)
            e.openedAt = next.size();
    }
    m_current = next;
    m_rowsAt = m_current.size();
    m_bodyEnd = -1;
    m_current += record;
    m_records = 1;
    m_continues = true;
    m_leadRows = m_stack.at(table).leadRows;
}

void PartWriter::finish(const std::function<void(Output &)> &trailer)
{
    m_cutAt = -1;
    if (trailer) {
        // Written where the body ends, as the body was, and cut the same way.
        QString tail;
        if (m_bodyEnd >= 0) {
            tail = m_current.mid(m_bodyEnd);
            m_current.truncate(m_bodyEnd);
            m_stack = m_openAtBodyEnd;
            m_scan = Scan::Text;
        }
        m_rowsAt = -1;
        trailer(*this);
        m_cutAt = -1;
        m_current += tail;
    }
    Part part;
    part.html = std::move(m_current);
    part.closingAt = part.html.size();
    part.continues = m_continues;
    part.leadRows = m_leadRows;
    m_current.clear();
    m_sink(std::move(part));
}

} // namespace Report
