#include "core/report/ReportDocument.h"
#include "core/Failure.h"
#include "core/report/Cancelled.h"
#include "core/report/QrCode.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHash>
#include <QPainter>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>
#include <algorithm>
#include <cmath>

namespace {

double mm(double millimetres)
{
    return millimetres / 25.4 * ReportDocument::LayoutDpi;
}

// A table at most this part of a page high is never split.
constexpr double SmallTable = 0.5;
// Qt draws a line that only touches the area it is asked to draw (and rounds
// a line's height up to a whole dot); the areas asked for are kept this far
// inside a page's part of the long column, so a line of the part before or
// after is neither painted nor put in the PDF's text. Text starts more than
// this below a page's part (a cell's padding, a line's own top).
constexpr double Inside = 1.5;

// Qt's rich text with a style of its own, so a template needs no fonts or
// colours. Cells are white on the table's own background: a table with
// cellspacing="1" and bgcolor="#000000" shows a grid of 1-pixel lines (the look
// of a collapsed border, laid out and painted in a fraction of its time).
const char *const BaseStyle =
    "body { color: #000000; }"
    "td { background-color: #ffffff; vertical-align: top; }"
    "th { background-color: #e0e0e0; font-weight: bold; vertical-align: top; }";

// The report's font with ligatures off, so that the printed text reads back
// as typed ("fl", not the single sign of a ligature): Qt shapes text without
// ligatures when the font has a letter spacing, and this one is a 64th of a
// pixel, too little to be seen.
// Only the shipped font draws: a sign it lacks is not taken from another font
// of the machine (it would come with its own line height), and no hinting, so the
// machine's font settings cannot change a glyph's width.
QFont reportFont(double points)
{
    QFont font(ReportDocument::fontFamily());
    font.setPointSizeF(points);
    font.setStyleHint(QFont::SansSerif);
    font.setStyleStrategy(QFont::NoFontMerging);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.0 / 64);
    return font;
}

// A word too wide for its line (an e-mail address, a long code) breaks where
// its own punctuation allows, not at whatever letter reaches the edge: where
// a line was broken inside a word, that word gets a break opportunity (a zero
// width space) after each of its punctuation marks, and its block is laid out
// again. A word that fits a line of its own is left whole.
bool isBlank(QChar c)
{
    return c.isSpace() || c == QChar(0x200B) || c == QChar::LineSeparator;
}

void breakAtPunctuation(QTextDocument &doc)
{
    doc.documentLayout()->documentSize();  // lays out every block
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        const QTextLayout *layout = block.layout();
        if (!layout || layout->lineCount() < 2)
            continue;
        const QString text = block.text();
        QList<int> marks;  // positions in the block after which a break may go
        for (int i = 1; i < layout->lineCount(); ++i) {
            const int at = layout->lineAt(i).textStart();
            if (at <= 0 || at >= text.size() || isBlank(text.at(at - 1)) || isBlank(text.at(at)))
                continue;
            int from = at, to = at;
            while (from > 0 && !isBlank(text.at(from - 1)))
                --from;
            while (to < text.size() && !isBlank(text.at(to)))
                ++to;
            for (int k = from; k + 1 < to; ++k)
                if (text.at(k).isPunct() && !text.at(k + 1).isPunct() && !marks.contains(k + 1))
                    marks << k + 1;
        }
        if (marks.isEmpty())
            continue;
        std::sort(marks.begin(), marks.end(), std::greater<int>());
        QTextCursor cursor(block);
        for (int k : marks) {
            cursor.setPosition(block.position() + k);
            cursor.insertText(QString(QChar(0x200B)));
        }
    }
}

} // namespace

// One piece of the long column that a page may not cut: a line of a
// paragraph, a heading, a group of table rows joined by spanning cells, a
// table's column headings. `keepWithNext`: no page ends after it.
struct ReportDocument::Unit {
    double top = 0, bottom = 0;
    bool keepWithNext = false;
    int table = -1;        // index into m_tables, -1 outside a table
    bool header = false;   // the table's column headings
    bool remainder = false;  // what is left of a unit cut at a page's end
    QTextTable *rows = nullptr;  // a table's rows rowFrom..rowTo (to cut one taller than a page)
    int rowFrom = 0, rowTo = 0;
    int block = -1, line = 0;    // a paragraph's line: its block's number and the line in it
};

QFont ReportDocument::font(double points)
{
    return reportFont(points);
}

QString ReportDocument::styleSheet()
{
    return QString::fromLatin1(BaseStyle);
}

QString ReportDocument::fontFamily()
{
    static QString family;
    if (!family.isEmpty())
        return family;
    // Every style a template may ask for is shipped: a style left to the
    // machine would be the system's face where it has one, a slanted regular
    // where not.
    const QStringList files = {QStringLiteral(":/fonts/DejaVuSans.ttf"), QStringLiteral(":/fonts/DejaVuSans-Bold.ttf"),
                               QStringLiteral(":/fonts/DejaVuSans-Oblique.ttf"),
                               QStringLiteral(":/fonts/DejaVuSans-BoldOblique.ttf")};
    QString found;
    for (const QString &file : files) {
        const int id = QFontDatabase::addApplicationFont(file);
        const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
        if (families.isEmpty())
            throw Failure(QStringLiteral("NO SE PUDO CARGAR LA LETRA DEL INFORME (%1)").arg(QFileInfo(file).fileName()));
        if (found.isEmpty())
            found = families.first();
    }
    family = found;
    return family;
}

ReportDocument::ReportDocument(const Report::Html &html, const QString &title, const QString &footerNote,
                               const Poll &poll)
    : m_title(title), m_footerNote(footerNote)
{
    m_sink = std::make_unique<QBuffer>();
    m_layoutDevice = std::make_unique<QPdfWriter>(m_sink.get());
    m_layoutDevice->setResolution(LayoutDpi);
    m_layoutDevice->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));

    const QSizeF a4 = QPageSize(QPageSize::A4).size(QPageSize::Millimeter);
    m_page = QSizeF(mm(a4.width()), mm(a4.height()));
    m_left = mm(20);
    m_top = mm(12);
    m_bodyWidth = m_page.width() - 2 * m_left;

    m_header = makeDocument(html.header, m_bodyWidth, BodyPoints);
    const double headerHeight = html.header.trimmed().isEmpty() ? 0.0 : m_header->size().height() + mm(4);
    auto footer = makeDocument(footerHtml(8888, 8888), m_bodyWidth, FooterPoints);
    const double footerHeight = footer->size().height();
    const double bottom = mm(12);

    m_bodyTop = m_top + headerHeight;
    m_footerTop = m_page.height() - bottom - footerHeight;
    m_bodyHeight = m_footerTop - mm(4) - m_bodyTop;
    if (m_bodyHeight < m_page.height() / 3)
        throw Failure(QStringLiteral("EL ENCABEZADO DE LA PLANTILLA NO DEJA LUGAR EN LA PAGINA"));

    // One long column, laid out without pages: the pages are cut from it below.
    m_body = makeDocument(html.body, m_bodyWidth, BodyPoints);
    if (m_body->toPlainText().trimmed().isEmpty())
        throw Failure(QStringLiteral("LA PLANTILLA NO TIENE NADA QUE IMPRIMIR"));
    paginate(poll);
}

ReportDocument::~ReportDocument() = default;

std::unique_ptr<QTextDocument> ReportDocument::makeDocument(const QString &html, double width, double pointSize) const
{
    auto doc = std::make_unique<QTextDocument>();
    doc->documentLayout()->setPaintDevice(m_layoutDevice.get());
    doc->setUseDesignMetrics(true);
    doc->setDocumentMargin(0);
    doc->setDefaultFont(reportFont(pointSize));
    // A value wraps at its blanks, and inside a word only when the word is
    // wider than its cell: a long value never widens its column.
    QTextOption option = doc->defaultTextOption();
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    doc->setDefaultTextOption(option);
    doc->setDefaultStyleSheet(QString::fromLatin1(BaseStyle));
    // Qt drops the space below a table whose last cell is empty (the block
    // after the table is lost on import): such a cell gets an invisible word
    // joiner, so a blank form keeps the spacing of a filled one.
    static const QRegularExpression emptyLastCell(QStringLiteral("<td([^>]*)>(\\s*</td>\\s*</tr>\\s*</table>)"),
                                                  QRegularExpression::CaseInsensitiveOption);
    if (html.contains(QLatin1String("</td>"), Qt::CaseInsensitive)) {
        QString filled = html;
        filled.replace(emptyLastCell, QStringLiteral("<td\\1>&#x2060;\\2"));
        doc->setHtml(filled);
    } else {
        doc->setHtml(html);
    }
    QrCode::place(*doc);
    doc->setTextWidth(width);
    breakAtPunctuation(*doc);
    return doc;
}

// A table drawn as a grid (cells on the table's background, apart by the
// cell spacing) gets its lines drawn again as lines one device dot wide at
// least: the gaps between the cells are a 96th of an inch, and a preview at a
// low resolution rounds them away.
void ReportDocument::addGrid(QTextTable *table, const std::vector<double> &rowTop)
{
    const QTextTableFormat format = table->format();
    const double spacing = format.cellSpacing();
    if (spacing <= 0 || format.background().style() == Qt::NoBrush)
        return;
    const QColor colour = format.background().color();
    QAbstractTextDocumentLayout *layout = m_body->documentLayout();
    const int rows = table->rows();
    const auto padding = [&](const QTextTableCellFormat &cf, QTextFormat::Property side) {
        return cf.hasProperty(side) ? cf.doubleProperty(side) : format.cellPadding();
    };
    // The table's frame reaches below its last row; that row ends where its
    // tallest cell does.
    double lastBottom = rowTop[rows - 1];
    for (int c = 0; c < table->columns(); ++c) {
        const QTextTableCell cell = table->cellAt(rows - 1, c);
        if (!cell.isValid() || cell.column() != c)
            continue;
        const QTextBlock last = cell.lastCursorPosition().block();
        lastBottom = std::max(lastBottom, layout->blockBoundingRect(last).bottom() + last.blockFormat().bottomMargin()
                                              + padding(cell.format().toTableCellFormat(), QTextFormat::TableCellBottomPadding));
    }
    // A cell's left and right edges follow from its column and span alone:
    // measured once for each.
    QHash<int, QPair<double, double>> edges;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < table->columns(); ++c) {
            const QTextTableCell cell = table->cellAt(r, c);
            if (!cell.isValid() || cell.row() != r || cell.column() != c)
                continue;
            auto edge = edges.find(c << 16 | cell.columnSpan());
            if (edge == edges.end()) {
                const QTextTableCellFormat cf = cell.format().toTableCellFormat();
                const QRectF content = layout->blockBoundingRect(cell.firstCursorPosition().block());
                edge = edges.insert(c << 16 | cell.columnSpan(),
                                    {content.left() - padding(cf, QTextFormat::TableCellLeftPadding),
                                     content.right() + padding(cf, QTextFormat::TableCellRightPadding)});
            }
            const int end = r + cell.rowSpan();
            const double bottom = end >= rows ? lastBottom : rowTop[end] - spacing;
            const QRectF box(QPointF(edge->first, rowTop[r]), QPointF(edge->second, bottom));
            m_grid.push_back({box.adjusted(-spacing / 2, -spacing / 2, spacing / 2, spacing / 2), colour});
            m_gridReach = std::max(m_gridReach, m_grid.back().box.height());
        }
    }
}

void ReportDocument::drawGrid(QPainter &p, double from, double to) const
{
    const auto first = std::lower_bound(m_grid.begin(), m_grid.end(), from - m_gridReach,
                                        [](const GridCell &g, double y) { return g.box.top() < y; });
    p.save();
    p.setBrush(Qt::NoBrush);
    for (auto g = first; g != m_grid.end() && g->box.top() <= to; ++g) {
        if (g->box.bottom() < from)
            continue;
        p.setPen(QPen(g->colour, 0));
        p.drawRect(g->box);
    }
    p.restore();
}

namespace {

// Where a table's rows begin (each row's first own cell's content, less the
// cell's padding; one more entry: where the last row ends), and how far down
// the cells starting in each row reach.
struct RowSpans {
    std::vector<double> top;
    std::vector<int> reach;
};

RowSpans measureRows(QTextDocument &doc, QTextTable *table, double top, double bottom,
                     const std::function<void()> &step)
{
    QAbstractTextDocumentLayout *layout = doc.documentLayout();
    const QTextTableFormat format = table->format();
    const int rows = table->rows();
    const int columns = table->columns();
    RowSpans spans{std::vector<double>(rows + 1, top + format.cellSpacing()), std::vector<int>(rows)};
    std::vector<double> &rowTop = spans.top;
    std::vector<int> &reach = spans.reach;
    for (int r = 0; r < rows; ++r) {
        if ((r & 63) == 63)
            step();
        reach[r] = r;
        bool found = false;
        for (int c = 0; c < columns; ++c) {
            const QTextTableCell cell = table->cellAt(r, c);
            if (!cell.isValid() || cell.row() != r || cell.column() != c)
                continue;
            reach[r] = std::max(reach[r], r + cell.rowSpan() - 1);
            if (found)
                continue;
            found = true;
            const QTextBlock block = cell.firstCursorPosition().block();
            const QTextTableCellFormat cf = cell.format().toTableCellFormat();
            const double padding = cf.hasProperty(QTextFormat::TableCellTopPadding) ? cf.topPadding()
                                                                                     : format.cellPadding();
            rowTop[r] = layout->blockBoundingRect(block).top() - block.blockFormat().topMargin() - padding;
        }
        if (!found && r > 0) {
            rowTop[r] = rowTop[r - 1];
            reach[r - 1] = std::max(reach[r - 1], r);
        }
    }
    rowTop[rows] = bottom;
    return spans;
}

} // namespace

QList<ReportDocument::Unit> ReportDocument::units(const Poll &poll)
{
    QAbstractTextDocumentLayout *layout = m_body->documentLayout();
    QList<Unit> out;
    QString heading;
    QHash<QString, int> captions;
    int steps = 0;
    const std::function<void()> step = [&] {
        if (poll && (++steps & 15) == 0 && !poll())
            throw Cancelled();
    };
    for (QTextFrame::iterator it = m_body->rootFrame()->begin(); !it.atEnd(); ++it) {
        step();
        if (QTextFrame *frame = it.currentFrame()) {
            auto *table = qobject_cast<QTextTable *>(frame);
            if (table && table->rows() > 0) {
                keepIntroWithTable(out);
                tableUnits(table, heading, captions, step, out);
            } else {
                const QRectF box = layout->frameBoundingRect(frame);
                out.append({box.top(), box.bottom()});
            }
        } else {
            blockUnits(it.currentBlock(), heading, out);
        }
    }
    return out;
}

// A short paragraph between a heading and its table (a line saying what the
// table holds) goes with the table.
void ReportDocument::keepIntroWithTable(QList<Unit> &out)
{
    int introLines = 0;
    for (qsizetype u = out.size() - 1; u >= 0 && out.at(u).table < 0; --u) {
        if (out.at(u).keepWithNext) {
            for (qsizetype k = u + 1; k < out.size(); ++k)
                out[k].keepWithNext = true;
            break;
        }
        if (++introLines > 3)
            break;
    }
}

// A table's units (its column headings, its groups of rows), its grid and its
// entry in m_tables.
void ReportDocument::tableUnits(QTextTable *table, const QString &heading, QHash<QString, int> &captions,
                                const std::function<void()> &step, QList<Unit> &out)
{
    const QRectF box = m_body->documentLayout()->frameBoundingRect(table);
    const QTextTableFormat format = table->format();
    const double spacing = format.cellSpacing();
    const double top = box.top() + format.topMargin() + format.border() + format.padding();
    const double bottom = box.bottom() - format.bottomMargin() - format.border() - format.padding();
    const RowSpans spans = measureRows(*m_body, table, top, bottom, step);
    addGrid(table, spans.top);

    Table t;
    t.spacing = spacing;
    t.caption = captionFor(heading, captions);
    const int firstUnit = int(out.size());
    rowUnits(table, spans.top, spans.reach, t, out);
    if (!out.isEmpty() && int(out.size()) > firstUnit)
        out.last().bottom = bottom;
    // A small table stays whole: no page ends inside it.
    if (bottom - (spans.top[0] - spacing) <= m_bodyHeight * SmallTable)
        for (int u = firstUnit; u + 1 < int(out.size()); ++u)
            out[u].keepWithNext = true;
    m_tables.append(t);
}

// The line that heads a table's part on a later page, made once for each
// heading.
int ReportDocument::captionFor(const QString &heading, QHash<QString, int> &captions)
{
    const QString caption = heading.isEmpty() ? QStringLiteral("(continuación)")
                                              : heading + QStringLiteral(" (continuación)");
    auto c = captions.find(caption);
    if (c == captions.end()) {
        m_captions.push_back(makeDocument(QStringLiteral("<p style=\"margin-bottom: 3px\"><b>%1</b></p>")
                                              .arg(caption.toHtmlEscaped()),
                                          m_bodyWidth, BodyPoints));
        c = captions.insert(caption, int(m_captions.size()) - 1);
    }
    return *c;
}

// The table's column headings (with the rows that spanning cells join to
// them), then its rows in groups that spanning cells join; `t` (the table to
// be added) learns where its headings are.
void ReportDocument::rowUnits(QTextTable *table, const std::vector<double> &rowTop, const std::vector<int> &reach,
                              Table &t, QList<Unit> &out) const
{
    const int rows = table->rows();
    const int index = int(m_tables.size());
    const int headerRows = std::min(table->format().headerRowCount(), rows);
    int r = 0;
    if (headerRows > 0) {
        r = headerRows;
        while (r < rows && *std::max_element(reach.begin(), reach.begin() + r) >= r)
            ++r;
        t.headerFrom = rowTop[0] - t.spacing;
        t.headerTo = rowTop[r];
        Unit u{t.headerFrom, t.headerTo, true, index, true};
        out.append(u);
    }
    while (r < rows) {
        int end = reach[r];
        for (int k = r; k <= end && k < rows; ++k)
            end = std::max(end, reach[k]);
        end = std::min(end, rows - 1);
        Unit u{rowTop[r] - t.spacing, rowTop[end + 1], false, index};
        u.rows = table;
        u.rowFrom = r;
        u.rowTo = end;
        out.append(u);
        r = end + 1;
    }
}

// A block outside the tables: a heading (remembered for the captions of the
// tables after it), a paragraph line by line, a rule.
void ReportDocument::blockUnits(const QTextBlock &block, QString &heading, QList<Unit> &out) const
{
    const QTextBlockFormat format = block.blockFormat();
    // Empty blocks (the ones Qt puts around tables, line breaks alone) are
    // only space: a page may begin or end in them.
    if (block.text().trimmed().isEmpty() && !format.hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth))
        return;
    const QRectF box = m_body->documentLayout()->blockBoundingRect(block);
    if (format.headingLevel() > 0) {
        heading = block.text().simplified();
        out.append({box.top(), box.bottom(), true});
        return;
    }
    const QTextLayout *lines = block.layout();
    const int count = lines ? lines->lineCount() : 0;
    if (count <= 1) {
        out.append({box.top(), box.bottom()});
        return;
    }
    for (int i = 0; i < count; ++i) {
        const QTextLine line = lines->lineAt(i);
        const double top = i == 0 ? box.top() : box.top() + line.y();
        const double bottom = i == count - 1 ? box.bottom() : box.top() + line.y() + line.height();
        Unit u{top, bottom};
        u.block = block.blockNumber();
        u.line = i;
        out.append(u);
    }
}

double ReportDocument::prefixHeight(int table) const
{
    const Table &t = m_tables.at(table);
    double h = m_captions.at(t.caption)->size().height();
    if (t.headerTo > t.headerFrom)
        h += t.headerTo - t.headerFrom - t.spacing;
    return h;
}

namespace {

// The lowest place at most `limit` down inside `rows` that cuts no line of
// text of any of its cells; `limit` itself when a single line is taller than
// the page.
double cutBetweenLines(QTextDocument &doc, QTextTable *table, int rowFrom, int rowTo, double from, double limit)
{
    QAbstractTextDocumentLayout *layout = doc.documentLayout();
    std::vector<std::pair<double, double>> lines;
    for (int r = rowFrom; r <= rowTo; ++r) {
        for (int c = 0; c < table->columns(); ++c) {
            const QTextTableCell cell = table->cellAt(r, c);
            if (!cell.isValid() || cell.row() != r || cell.column() != c)
                continue;
            for (QTextBlock b = doc.findBlock(cell.firstPosition()); b.isValid() && b.position() <= cell.lastPosition();
                 b = b.next()) {
                const QRectF box = layout->blockBoundingRect(b);
                if (box.bottom() <= from || box.top() >= limit) {
                    if (box.top() >= limit)
                        break;
                    continue;
                }
                const QTextLayout *tl = b.layout();
                for (int i = 0; tl && i < tl->lineCount(); ++i) {
                    const QTextLine line = tl->lineAt(i);
                    lines.emplace_back(box.top() + line.y(), box.top() + line.y() + line.height());
                }
            }
        }
    }
    std::sort(lines.begin(), lines.end());
    // The lines that `limit` falls in, merged with those they overlap.
    double cut = limit;
    double start = 0, end = -1;
    for (const auto &[top, bottom] : lines) {
        if (top >= end) {
            start = top;
            end = bottom;
        } else {
            end = std::max(end, bottom);
        }
        if (start < limit && limit < end)
            cut = start;
        if (top > limit)
            break;
    }
    return cut > from + 1 ? cut : limit;
}

} // namespace

QList<int> ReportDocument::straddling(const Unit &unit, double from) const
{
    QList<int> blocks;
    if (unit.block >= 0 && unit.line > 0)
        blocks << unit.block;
    if (!unit.rows || !unit.remainder)
        return blocks;
    QAbstractTextDocumentLayout *layout = m_body->documentLayout();
    for (int r = unit.rowFrom; r <= unit.rowTo; ++r) {
        for (int c = 0; c < unit.rows->columns(); ++c) {
            const QTextTableCell cell = unit.rows->cellAt(r, c);
            if (!cell.isValid() || cell.row() != r || cell.column() != c)
                continue;
            for (QTextBlock b = m_body->findBlock(cell.firstPosition()); b.isValid() && b.position() <= cell.lastPosition();
                 b = b.next()) {
                const QRectF box = layout->blockBoundingRect(b);
                if (box.top() >= from)
                    break;
                if (box.bottom() > from + Inside)
                    blocks << b.blockNumber();
            }
        }
    }
    return blocks;
}

void ReportDocument::paginate(const Poll &poll)
{
    QList<Unit> list = units(poll);
    m_pages.clear();
    if (list.isEmpty()) {
        m_pages.append({0, m_body->size().height(), -1, {}});
        return;
    }
    const int n = int(list.size());
    int i = 0;
    while (i < n) {
        if (poll && (m_pages.size() & 7) == 7 && !poll())
            throw Cancelled();
        Unit &u = list[i];
        const bool goesOn = u.table >= 0 && !u.header
                            && (u.remainder || (i > 0 && list.at(i - 1).table == u.table));
        const int continued = goesOn ? u.table : -1;
        const double from = u.top;
        double room = m_bodyHeight - (continued >= 0 ? prefixHeight(continued) : 0.0);
        if (room < m_bodyHeight / 2)
            room = m_bodyHeight / 2;
        const double limit = from + room;
        int j = i;
        while (j < n && list.at(j).bottom <= limit)
            ++j;
        if (j == n) {
            m_pages.append({from, list.last().bottom, continued, straddling(u, from)});
            break;
        }
        // No page ends after a heading, a table's column headings or inside a
        // small table; unless all of the page is such a chain.
        int k = j;
        while (k > i && list.at(k - 1).keepWithNext)
            --k;
        if (k > i) {
            j = k;
        } else if (j > i && list.at(j).rows && list.at(j - 1).keepWithNext) {
            // The page is all one chain (a heading, column headings) before
            // a row taller than the rest of it: the row starts here, cut.
            Unit &next = list[j];
            const double cut = cutBetweenLines(*m_body, next.rows, next.rowFrom, next.rowTo, next.top, limit);
            if (cut > next.top + 1) {
                m_pages.append({from, cut, continued, straddling(u, from)});
                next.top = cut;
                next.remainder = true;
                i = j;
                continue;
            }
        }
        if (j > i) {
            m_pages.append({from, list.at(j - 1).bottom, continued, straddling(u, from)});
            i = j;
            continue;
        }
        // A unit taller than the room left on a fresh page: cut between lines.
        const double cut = u.rows ? cutBetweenLines(*m_body, u.rows, u.rowFrom, u.rowTo, from, limit) : limit;
        m_pages.append({from, cut, continued, straddling(u, from)});
        u.top = cut;
        u.remainder = true;
    }
}

QString ReportDocument::proposedFileName() const
{
    return m_fileName.isEmpty() ? m_title + QStringLiteral(".pdf") : m_fileName;
}

QString ReportDocument::footerHtml(int page, int pages) const
{
    const QString number = QStringLiteral("Página %1 de %2").arg(page).arg(pages);
    if (m_footerNote.isEmpty())
        return QStringLiteral("<p align=\"center\">%1</p>").arg(number);
    // The note (the fingerprint) on one line, never broken.
    return QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"0\"><tr>"
                          "<td width=\"65%\" style=\"white-space: nowrap\">%1</td><td width=\"35%\" align=\"right\">%2</td></tr></table>")
        .arg(m_footerNote.toHtmlEscaped(), number);
}

int ReportDocument::pageCount() const
{
    return int(m_pages.size());
}

QString ReportDocument::bodyText() const
{
    return m_body->toPlainText();
}

void ReportDocument::drawDocument(QPainter &p, QTextDocument &doc, const QRectF &clip) const
{
    QAbstractTextDocumentLayout::PaintContext ctx;
    ctx.clip = clip;
    ctx.palette.setColor(QPalette::Text, Qt::black);
    ctx.palette.setColor(QPalette::Dark, Qt::black);  // the colour of <hr/>
    doc.documentLayout()->draw(&p, ctx);
}

bool ReportDocument::paint(QPainter &p, const std::function<bool()> &newPage, int fromPage, int toPage) const
{
    QPaintDevice *device = p.device();
    const double scale = std::min(device->width() / m_page.width(), device->height() / m_page.height());
    const int pages = pageCount();
    const int first = fromPage > 0 ? std::min(fromPage, pages) - 1 : 0;
    const int last = toPage > 0 ? std::min(toPage, pages) - 1 : pages - 1;
    for (int i = first; i <= last; ++i) {
        if (i > first && !newPage())
            return false;
        p.save();
        p.scale(scale, scale);
        paintPage(p, i, pages);
        p.restore();
    }
    return true;
}

// Page `index` (0-based) of `pages`, in layout units.
void ReportDocument::paintPage(QPainter &p, int index, int pages) const
{
    const Page &page = m_pages.at(index);
    paintWhole(p, *m_header, m_top);
    const double y = page.continued >= 0 ? paintContinuation(p, page.continued, m_bodyTop) : m_bodyTop;
    paintBody(p, page, y);
    auto footer = makeDocument(footerHtml(index + 1, pages), m_bodyWidth, FooterPoints);
    paintWhole(p, *footer, m_footerTop);
}

// A whole document (header, caption, footer), its top at y.
void ReportDocument::paintWhole(QPainter &p, QTextDocument &doc, double y) const
{
    p.save();
    p.translate(m_left, y);
    drawDocument(p, doc, QRectF(QPointF(0, 0), doc.size()));
    p.restore();
}

// The line saying that `table` goes on from the page before, and its column
// headings, from y down; returns where the page's body starts.
double ReportDocument::paintContinuation(QPainter &p, int table, double y) const
{
    const Table &t = m_tables.at(table);
    QTextDocument &caption = *m_captions.at(t.caption);
    paintWhole(p, caption, y);
    y += caption.size().height();
    if (t.headerTo > t.headerFrom) {
        paintSlice(p, t.headerFrom, t.headerTo, y);
        y += t.headerTo - t.headerFrom - t.spacing;
    }
    return y;
}

// The part from..to of the long column, drawn with its top at y.
void ReportDocument::paintSlice(QPainter &p, double from, double to, double y) const
{
    p.save();
    p.translate(m_left, y - from);
    // A little wider than the column: the grid's outer lines lie on its edges.
    p.setClipRect(QRectF(-Inside, from, m_bodyWidth + 2 * Inside, to - from));
    drawDocument(p, *m_body, QRectF(0, from + Inside, m_bodyWidth, std::max(0.0, to - from - 2 * Inside)));
    drawGrid(p, from, to);
    p.restore();
}

void ReportDocument::paintBody(QPainter &p, const Page &page, double y) const
{
    if (page.straddling.isEmpty()) {
        paintSlice(p, page.from, page.to, y);
        return;
    }
    // Qt draws a cut block from the line before the cut: it is left out, and
    // its lines on this page are drawn one by one.
    QList<QTextBlock> cut;
    for (int n : page.straddling)
        cut << m_body->findBlockByNumber(n);
    for (QTextBlock &b : cut)
        b.setVisible(false);
    paintSlice(p, page.from, page.to, y);
    for (QTextBlock &b : cut)
        b.setVisible(true);
    paintLines(p, cut, page, y);
}

// The lines of `blocks` that lie on `page`, its body's top at y.
void ReportDocument::paintLines(QPainter &p, const QList<QTextBlock> &blocks, const Page &page, double y) const
{
    QAbstractTextDocumentLayout *layout = m_body->documentLayout();
    p.save();
    p.translate(m_left, y - page.from);
    p.setClipRect(QRectF(0, page.from, m_bodyWidth, page.to - page.from));
    p.setPen(Qt::black);
    for (const QTextBlock &b : blocks) {
        const QTextLayout *tl = b.layout();
        const QPointF at = layout->blockBoundingRect(b).topLeft() - tl->boundingRect().topLeft();
        for (int l = 0; l < tl->lineCount(); ++l) {
            const QTextLine line = tl->lineAt(l);
            const double top = at.y() + line.y();
            if (top >= page.from - Inside && top + line.height() <= page.to + Inside)
                line.draw(&p, at);
        }
    }
    p.restore();
}

void ReportDocument::writePdf(const QString &path, const Poll &poll, int fromPage, int toPage) const
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw Failure(QStringLiteral("NO SE PUEDE ESCRIBIR EL ARCHIVO %1 (%2)").arg(path, file.errorString().toUpper()));
    {
        QPdfWriter writer(&file);
        writer.setResolution(LayoutDpi);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        writer.setTitle(m_title);
        writer.setCreator(QStringLiteral("Solicitudes"));
        QPainter painter;
        if (!painter.begin(&writer))
            throw Failure(QStringLiteral("NO SE PUEDE ESCRIBIR EL ARCHIVO %1").arg(path));
        bool cancelled = false;
        const bool ok = paint(painter, [&] {
            cancelled = poll && !poll();
            return !cancelled && writer.newPage();
        }, fromPage, toPage);
        painter.end();
        if (cancelled)
            throw Cancelled();  // the file is not committed: nothing is left of it
        if (!ok)
            throw Failure(QStringLiteral("NO SE PUDO COMPLETAR EL ARCHIVO %1").arg(path));
    }
    if (!file.commit())
        throw Failure(QStringLiteral("NO SE PUDO GRABAR EL ARCHIVO %1 (%2)").arg(path, file.errorString().toUpper()));
}
