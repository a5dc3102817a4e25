#include "core/report/ReportDocument.h"
#include "core/Failure.h"
#include "core/report/Cancelled.h"
#include "core/report/QrCode.h"
#include "core/report/ReportParts.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHash>
#include <QPainter>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryFile>
#include <QThread>
#include <QThreadPool>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>
#include <QVarLengthArray>
#include <algorithm>
#include <cmath>
#include <chrono>
#include <deque>
#include <future>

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
// Pieces of the body kept laid out: a page's and the next one's, and the
// first ones, for the first pages (a preview opens on them, a print begins
// with them).
constexpr size_t KeptPieces = 2;
constexpr int FirstPieces = 2;
// Pieces laid out at once, each by a thread of its own, ahead of the one
// whose pages are cut or painted.
int layingThreads()
{
    return std::clamp(QThread::idealThreadCount() - 1, 1, 3);
}

// Qt's rich text with a style of its own, so a template needs no fonts or
// colours. Cells are white on the table's own background: a table with
// cellspacing="1" and bgcolor="#000000" shows a grid of 1-pixel lines (the look
// of a collapsed border, laid out in a fraction of its time; the program
// paints such a grid itself, takeGrid).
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
// width space) after each of its punctuation marks. A word that fits a line of
// its own is left whole. The breaks are found on the document laid out, put
// in all at once, and the document laid out again once; a piece laid out
// again later gets them before its only layout.
bool isBlank(QChar c)
{
    return c.isSpace() || c == QChar(0x200B) || c == QChar::LineSeparator;
}

QList<int> punctuationBreaks(QTextDocument &doc)
{
    QList<int> at;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        const QTextLayout *layout = block.layout();
        if (!layout || layout->lineCount() < 2)
            continue;
        const QString text = block.text();
        QList<int> marks;  // positions in the block after which a break may go
        for (int i = 1; i < layout->lineCount(); ++i) {
            const int start = layout->lineAt(i).textStart();
            if (start <= 0 || start >= text.size() || isBlank(text.at(start - 1)) || isBlank(text.at(start)))
                continue;
            int from = start, to = start;
            while (from > 0 && !isBlank(text.at(from - 1)))
                --from;
            while (to < text.size() && !isBlank(text.at(to)))
                ++to;
            for (int k = from; k + 1 < to; ++k)
                if (text.at(k).isPunct() && !text.at(k + 1).isPunct() && !marks.contains(k + 1))
                    marks << k + 1;
        }
        std::sort(marks.begin(), marks.end());
        for (int k : marks)
            at << block.position() + k;
    }
    return at;
}

void insertBreaks(QTextDocument &doc, const QList<int> &at)
{
    QTextCursor cursor(&doc);
    cursor.beginEditBlock();
    for (qsizetype i = at.size() - 1; i >= 0; --i) {
        cursor.setPosition(at.at(i));
        cursor.insertText(QString(QChar(0x200B)));
    }
    cursor.endEditBlock();
}

// A piece's HTML from what the temporary file keeps of it.
QString unpacked(const QByteArray &packed)
{
    const QByteArray html = qUncompress(packed);
    if (html.isEmpty())
        throw Failure(QStringLiteral("NO SE PUDO LEER EL ARCHIVO TEMPORAL DEL INFORME (DATOS DAÑADOS)"));
    return QString::fromUtf8(html);
}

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
        if ((r & 63) == 63 && step)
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


// A table as laid out: its rows, and where its grid's lines are.
struct Measured {
    RowSpans spans;
    double spacing = 0;
    double bottom = 0;  // where its last row's grid line ends
};

Measured measure(QTextDocument &doc, QTextTable *table, const std::function<void()> &step)
{
    const QRectF box = doc.documentLayout()->frameBoundingRect(table);
    const QTextTableFormat format = table->format();
    const double top = box.top() + format.topMargin() + format.border() + format.padding();
    Measured m;
    m.spacing = format.cellSpacing();
    m.bottom = box.bottom() - format.bottomMargin() - format.border() - format.padding();
    m.spans = measureRows(doc, table, top, m.bottom, step);
    return m;
}

// The tables of a piece, in order.
QList<QTextTable *> tablesOf(QTextDocument &doc)
{
    QList<QTextTable *> tables;
    for (QTextFrame *frame : doc.rootFrame()->childFrames())
        if (auto *table = qobject_cast<QTextTable *>(frame); table && table->rows() > 0)
            tables << table;
    return tables;
}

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

// One piece of the long column that a page may not cut: a line of a
// paragraph, a heading, a group of table rows joined by spanning cells, a
// table's column headings. `keepWithNext`: no page ends after it. Places are
// in the long column.
struct ReportDocument::Unit {
    double top = 0, bottom = 0;
    bool keepWithNext = false;
    int table = -1;          // index into m_tables, -1 outside a table
    bool header = false;     // the table's column headings
    bool remainder = false;  // what is left of a unit cut at a page's end
    int part = 0;            // the piece it is in
    QTextTable *rows = nullptr;  // a table's rows rowFrom..rowTo (to cut one taller than a page)
    int rowFrom = 0, rowTo = 0;
    int block = -1, line = 0;    // a paragraph's line: its block's number and the line in it
};

struct ReportDocument::Breaks {
    bool known = false;
    QList<int> at;
};

// A piece laid out, with the breaks it has.
struct ReportDocument::Laying {
    std::shared_ptr<Laid> piece;
    Breaks breaks;
};

// Cuts the pages as the pieces of the body come: each piece is laid out, its
// units placed in the long column, and the pages that are sure (the body
// known far enough below them) are cut; a piece is let go when no unit left
// is in it.
class ReportDocument::Paginator
{
public:
    Paginator(ReportDocument &doc, const Poll &poll) : d(doc), m_poll(poll) {}
    // A piece still being laid out is waited for: its thread uses the report.
    ~Paginator()
    {
        for (Coming &c : m_laying)
            if (c.laying.valid())
                c.laying.wait();
    }
    void add(Report::Part &&part);
    void finish();

private:
    Laid &piece(int part) const;
    void step();
    void units(int part, Laid &piece);
    void tableUnits(int part, Laid &piece, QTextTable *table, bool continues, bool goesOn);
    void rowUnits(int part, QTextTable *table, const RowSpans &spans, Table &t, int firstRow, int endRow, double offset);
    void blockUnits(int part, QTextDocument &doc, const QTextBlock &block, double offset);
    void keepIntroWithTable();
    void cut(bool all);
    void page(double from, double to, int continued, const Unit &first);
    void consume(qsizetype count);
    QList<int> straddling(const Unit &unit, double from) const;
    double cutRows(const Unit &unit, double from, double limit) const;
    double offset(int part) const { return d.m_parts[part].offset; }

    ReportDocument &d;
    const Poll &m_poll;
    std::deque<Unit> m_units;
    qint64 m_consumed = 0;  // units taken by pages: the first left is number m_consumed
    int m_before = -1;      // the table of the unit before the first left
    int m_lastTable = -1;   // the last table placed
    QString m_heading;
    QHash<QString, int> m_captions;
    // The table being placed last (its end may be in a piece to come): where
    // it begins and its first unit, for the small-table rule.
    double m_tableTop = 0;
    qint64 m_tableUnit = 0;
    int m_wholes = 0;
    QString m_firstHtml;  // the first piece's, until it is known whether more come
    std::vector<std::pair<int, std::shared_ptr<Laid>>> m_live;  // the pieces units are in
    // The pieces being laid out, in order, with their HTML.
    struct Coming {
        int part;
        QString html;
        std::future<Laying> laying;
    };
    std::deque<Coming> m_laying;
    void next();
    double m_loaded = 0;  // the long column is known down to here
    int m_steps = 0;
    bool m_text = false;  // something to print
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

ReportDocument::ReportDocument(const Content &content, const QString &title, const QString &footerNote,
                               const Poll &poll)
    : m_title(title), m_footerNote(footerNote)
{
    setUp(content.header);
    Paginator paginator(*this, poll);
    Report::PartWriter writer([&paginator](Report::Part &&part) { paginator.add(std::move(part)); });
    if (content.body)
        content.body(writer);
    writer.finish(content.trailer);
    paginator.finish();
    // The first pieces are laid out again meanwhile, for the first pages.
    if (m_parts.size() > 1)
        layAhead(0);
}

ReportDocument::ReportDocument(const Report::Html &html, const QString &title, const QString &footerNote,
                               const Poll &poll)
    : ReportDocument(Content{html.header, [&html](Report::Output &out) { out.text(html.body); }, {}}, title, footerNote,
                     poll)
{
}

ReportDocument::~ReportDocument() = default;

void ReportDocument::Stop::operator()(QThread *thread) const
{
    thread->quit();
    thread->wait();
    delete thread;
}

// A piece let go: its document is deleted by a thread of its own (deleting
// one takes about as long as painting a page of it).
void ReportDocument::dispose(Laid *laid) const
{
    QTextDocument *doc = laid->doc.release();
    delete laid;
    if (!doc || doc->thread() != m_owner || QThread::currentThread() != m_owner) {
        delete doc;
        return;
    }
    if (!m_disposer) {
        m_disposer.reset(new QThread);
        m_disposer->start();
    }
    doc->moveToThread(m_disposer.get());
    doc->deleteLater();
}

void ReportDocument::setUp(const QString &header)
{
    m_owner = QThread::currentThread();
    m_pool = std::make_unique<QThreadPool>();
    m_pool->setMaxThreadCount(layingThreads());
    m_sink = std::make_unique<QBuffer>();
    m_layoutDevice = std::make_unique<QPdfWriter>(m_sink.get());
    m_layoutDevice->setResolution(LayoutDpi);
    m_layoutDevice->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));

    const QSizeF a4 = QPageSize(QPageSize::A4).size(QPageSize::Millimeter);
    m_page = QSizeF(mm(a4.width()), mm(a4.height()));
    m_left = mm(20);
    m_top = mm(12);
    m_bodyWidth = m_page.width() - 2 * m_left;

    m_header = makeDocument(header, m_bodyWidth, BodyPoints);
    const double headerHeight = header.trimmed().isEmpty() ? 0.0 : m_header->size().height() + mm(4);
    auto footer = makeDocument(footerHtml(8888, 8888), m_bodyWidth, FooterPoints);
    const double footerHeight = footer->size().height();
    const double bottom = mm(12);

    m_bodyTop = m_top + headerHeight;
    m_footerTop = m_page.height() - bottom - footerHeight;
    m_bodyHeight = m_footerTop - mm(4) - m_bodyTop;
    if (m_bodyHeight < m_page.height() / 3)
        throw Failure(QStringLiteral("EL ENCABEZADO DE LA PLANTILLA NO DEJA LUGAR EN LA PAGINA"));
}

std::unique_ptr<QTextDocument> ReportDocument::makeDocument(const QString &html, double width, double pointSize) const
{
    Breaks breaks;
    return makeDocument(html, width, pointSize, breaks, -1);
}

// `closingAt`: where the end tags that close a cut piece begin (-1: none).
// `grid`: its grid tables are drawn by drawGrid.
std::unique_ptr<QTextDocument> ReportDocument::makeDocument(const QString &html, double width, double pointSize,
                                                            Breaks &breaks, qsizetype closingAt, bool grid) const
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
    // Laid out once, at its width, when all of it is in: nothing is laid out
    // while the HTML is read (a page of no size).
    doc->setPageSize(QSizeF(0, 0));
    // Qt drops the space below a table whose last cell is empty (the block
    // after the table is lost on import): such a cell gets an invisible word
    // joiner, so a blank form keeps the spacing of a filled one. (Not where a
    // piece is cut: nothing of that piece follows its last table.)
    const QRegularExpression emptyLastCell(QStringLiteral("<td([^>]*)>(\\s*</td>\\s*</tr>\\s*</table>)"),
                                           QRegularExpression::CaseInsensitiveOption);
    const qsizetype own = closingAt < 0 ? html.size() : closingAt;
    if (QStringView(html).left(own).contains(QLatin1String("</td>"), Qt::CaseInsensitive)) {
        QString filled = html.left(own);
        filled.replace(emptyLastCell, QStringLiteral("<td\\1>&#x2060;\\2"));
        filled += QStringView(html).mid(own);
        doc->setHtml(filled);
    } else {
        doc->setHtml(html);
    }
    QrCode::place(*doc);
    if (grid)
        for (QTextTable *table : tablesOf(*doc))
            takeGrid(table);
    if (breaks.known)
        insertBreaks(*doc, breaks.at);
    // The glyphs are kept from the layout to the painting.
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        b.layout()->setCacheEnabled(true);
    doc->setTextWidth(width);
    doc->documentLayout()->documentSize();
    if (!breaks.known) {
        breaks.known = true;
        breaks.at = punctuationBreaks(*doc);
        if (!breaks.at.isEmpty()) {
            doc->setPageSize(QSizeF(0, 0));
            insertBreaks(*doc, breaks.at);
            doc->setTextWidth(width);
            doc->documentLayout()->documentSize();
        }
    }
    return doc;
}

namespace {

// A grid table's colour, kept where Qt does not paint it.
constexpr int GridColour = QTextFormat::UserProperty + 1;

} // namespace

// A table drawn as a grid (cells on the table's background, apart by the
// cell spacing) has its lines drawn by drawGrid instead: the gaps between its
// cells in the table's colour, and over them lines one device dot wide at
// least (the gaps are a 96th of an inch, and a preview at a low resolution
// rounds them away). Qt paints neither the table's background nor its white
// cells (the sheet is white): painting each cell of a long list costs as much
// as its text.
void ReportDocument::takeGrid(QTextTable *table)
{
    QTextTableFormat format = table->format();
    if (format.cellSpacing() <= 0 || format.background().style() == Qt::NoBrush)
        return;
    format.setProperty(GridColour, format.background().color());
    format.clearBackground();
    table->setFormat(format);
    // Qt also gives the text of a cell its cell's background, painted behind
    // each piece of it: not again where the cell is painted, nor on white.
    QList<QPair<int, int>> text;
    for (int r = 0; r < table->rows(); ++r) {
        for (int c = 0; c < table->columns(); ++c) {
            QTextTableCell cell = table->cellAt(r, c);
            if (cell.row() != r || cell.column() != c)
                continue;
            QTextCharFormat cf = cell.format();
            const QBrush fill = cf.background();
            if (fill.style() != Qt::SolidPattern)
                continue;
            if (fill.color() == QColor(Qt::white)) {
                cf.clearBackground();
                cell.setFormat(cf);
            }
            for (QTextFrame::iterator it = cell.begin(); !it.atEnd(); ++it)
                for (QTextBlock::iterator f = it.currentBlock().begin(); !f.atEnd(); ++f)
                    if (f.fragment().charFormat().background() == fill)
                        text.append({f.fragment().position(), f.fragment().length()});
        }
    }
    QTextCursor cursor(table->document());
    for (const auto &[at, length] : text) {
        cursor.setPosition(at);
        cursor.setPosition(at + length, QTextCursor::KeepAnchor);
        QTextCharFormat plain = cursor.charFormat();
        plain.clearBackground();
        cursor.setCharFormat(plain);
    }
}

void ReportDocument::addGrid(Laid &piece, QTextTable *table, const std::vector<double> &rowTop)
{
    const QTextTableFormat format = table->format();
    const double spacing = format.cellSpacing();
    if (spacing <= 0 || !format.hasProperty(GridColour))
        return;
    const QColor colour = format.colorProperty(GridColour);
    QAbstractTextDocumentLayout *layout = piece.doc->documentLayout();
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
            piece.grid.push_back({box.adjusted(-spacing / 2, -spacing / 2, spacing / 2, spacing / 2), colour, spacing});
            piece.gridReach = std::max(piece.gridReach, piece.grid.back().box.height());
        }
    }
}

void ReportDocument::drawGrid(QPainter &p, const Laid &piece, double from, double to) const
{
    const auto first = std::lower_bound(piece.grid.begin(), piece.grid.end(), from - piece.gridReach,
                                        [](const GridCell &g, double y) { return g.box.top() < y; });
    p.save();
    p.setBrush(Qt::NoBrush);
    // The cells of one colour and line drawn at once: the gaps around them
    // (the middle of each gap is where a cell's box has its edge), then the
    // thin lines.
    QVarLengthArray<QRectF, 256> boxes;
    QColor colour;
    double line = 0;
    const auto flush = [&] {
        if (boxes.isEmpty())
            return;
        p.setPen(QPen(colour, line, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        p.drawRects(boxes.constData(), int(boxes.size()));
        p.setPen(QPen(colour, 0));
        p.drawRects(boxes.constData(), int(boxes.size()));
        boxes.clear();
    };
    for (auto g = first; g != piece.grid.end() && g->box.top() <= to; ++g) {
        if (g->box.bottom() < from)
            continue;
        if (g->colour != colour || g->line != line)
            flush();
        colour = g->colour;
        line = g->line;
        boxes.append(g->box);
    }
    flush();
    p.restore();
}

std::shared_ptr<ReportDocument::Laid> ReportDocument::lay(const QString &html, qsizetype closingAt, Breaks &breaks,
                                                          bool grid) const
{
    std::shared_ptr<Laid> piece(new Laid, [this](Laid *laid) { dispose(laid); });
    piece->doc = makeDocument(html, m_bodyWidth, BodyPoints, breaks, closingAt, true);
    if (grid)
        for (QTextTable *table : tablesOf(*piece->doc))
            addGrid(*piece, table, measure(*piece->doc, table, {}).spans.top);
    return piece;
}

// Lays a piece out in a thread of its own; the document then belongs to the
// thread the report was made in.
std::future<ReportDocument::Laying> ReportDocument::layLater(const std::function<QString()> &html, qsizetype closingAt,
                                                             const Breaks &breaks, bool grid) const
{
    auto task = std::make_shared<std::packaged_task<Laying()>>([this, html, closingAt, breaks, grid] {
        Laying done;
        done.breaks = breaks;
        done.piece = lay(html(), closingAt, done.breaks, grid);
        // What the layout left to do later (its timers) is done here, in the
        // thread whose timers they are.
        QCoreApplication::processEvents();
        done.piece->doc->moveToThread(m_owner);
        return done;
    });
    std::future<Laying> result = task->get_future();
    m_pool->start([task] { (*task)(); });
    return result;
}

// Piece `part` laid out: kept from before, or laid out again from its HTML;
// the pieces after it are laid out meanwhile, for the pages that follow.
std::shared_ptr<ReportDocument::Laid> ReportDocument::laid(int part) const
{
    std::shared_ptr<Laid> piece;
    const auto kept = std::find_if(m_laid.begin(), m_laid.end(), [part](const auto &p) { return p.first == part; });
    if (kept != m_laid.end()) {
        std::rotate(m_laid.begin(), kept, kept + 1);
        piece = m_laid.front().second;
    } else {
        auto coming = m_coming.find(part);
        if (coming == m_coming.end())
            coming = m_coming.emplace(part, layAgain(part)).first;
        piece = coming->second.get().piece;
        m_coming.erase(coming);
        keep(part, piece);
    }
    layAhead(part + 1);
    return piece;
}

// The pieces from `part` on, as many as are laid out at once, are laid out
// meanwhile; what was laid out ahead of other pieces is not needed.
void ReportDocument::layAhead(int part) const
{
    if (!m_spool)
        return;
    const int last = std::min(int(m_parts.size()) - 1, part + layingThreads() - 1);
    // (Only one laid out already: the document of one still being laid out
    // goes with the thread that lays it out.)
    for (auto c = m_coming.begin(); c != m_coming.end();)
        c = (c->first < part - 1 || c->first > last) && c->second.wait_for(std::chrono::seconds(0)) == std::future_status::ready
                ? m_coming.erase(c)
                : std::next(c);
    for (int next = part; next <= last; ++next) {
        const bool ready = std::any_of(m_laid.begin(), m_laid.end(), [next](const auto &p) { return p.first == next; });
        if (!ready && !m_coming.count(next))
            m_coming.emplace(next, layAgain(next));
    }
}

std::future<ReportDocument::Laying> ReportDocument::layAgain(int part) const
{
    const PartInfo &info = m_parts.at(size_t(part));
    const QByteArray packed = spooled(info);
    return layLater([packed] { return unpacked(packed); }, info.closingAt, Breaks{true, info.breaks}, true);
}

void ReportDocument::keep(int part, const std::shared_ptr<Laid> &piece) const
{
    m_laid.insert(m_laid.begin(), {part, piece});
    // The least recent of the others goes.
    const auto other = [](const auto &p) { return p.first >= FirstPieces; };
    while (size_t(std::count_if(m_laid.begin(), m_laid.end(), other)) > KeptPieces)
        m_laid.erase(std::find_if(m_laid.rbegin(), m_laid.rend(), other).base() - 1);
}

void ReportDocument::spool(const QString &html, PartInfo &info)
{
    if (!m_spool) {
        m_spool = std::make_unique<QTemporaryFile>(QDir(QDir::tempPath()).filePath(QStringLiteral("solicitudes-informe-XXXXXX")));
        if (!m_spool->open())
            throw Failure(QStringLiteral("NO SE PUEDE ESCRIBIR EL ARCHIVO TEMPORAL DEL INFORME EN %1 (%2)")
                              .arg(QDir::tempPath(), m_spool->errorString().toUpper()));
    }
    const QByteArray packed = qCompress(html.toUtf8(), 1);
    if (!m_spool->seek(m_spool->size()))
        throw Failure(QStringLiteral("NO SE PUDO ESCRIBIR EL ARCHIVO TEMPORAL DEL INFORME (%1)").arg(m_spool->errorString().toUpper()));
    info.spoolAt = m_spool->pos();
    info.spoolSize = packed.size();
    if (m_spool->write(packed) != packed.size() || !m_spool->flush())
        throw Failure(QStringLiteral("NO SE PUDO ESCRIBIR EL ARCHIVO TEMPORAL DEL INFORME (%1)").arg(m_spool->errorString().toUpper()));
}

// A piece's HTML as kept (compressed); unpacked where it is laid out.
QByteArray ReportDocument::spooled(const PartInfo &info) const
{
    QByteArray packed;
    if (m_spool && m_spool->seek(info.spoolAt))
        packed = m_spool->read(info.spoolSize);
    if (packed.size() != info.spoolSize)
        throw Failure(QStringLiteral("NO SE PUDO LEER EL ARCHIVO TEMPORAL DEL INFORME (%1)")
                          .arg(m_spool ? m_spool->errorString().toUpper() : QString()));
    return packed;
}


ReportDocument::Laid &ReportDocument::Paginator::piece(int part) const
{
    for (const auto &[index, laid] : m_live)
        if (index == part)
            return *laid;
    Q_UNREACHABLE();
}

void ReportDocument::Paginator::step()
{
    if (m_poll && (++m_steps & 15) == 0 && !m_poll())
        throw Cancelled();
}

void ReportDocument::Paginator::add(Report::Part &&part)
{
    if (m_poll && !m_poll())
        throw Cancelled();
    const int index = int(d.m_parts.size());
    d.m_parts.push_back({});
    PartInfo &info = d.m_parts.back();
    info.closingAt = part.closingAt;
    info.goesOn = part.closingAt < part.html.size();
    info.continues = part.continues && index > 0;
    info.leadRows = part.leadRows;
    info.trailRows = info.goesOn ? part.trailRows : 0;
    const QString html = part.html;
    m_laying.push_back({index, part.html, d.layLater([html] { return html; }, info.goesOn ? part.closingAt : -1, Breaks{}, false)});
    // Its pages are cut when it is laid out; meanwhile the next ones are written.
    while (!m_laying.empty()
           && (int(m_laying.size()) > layingThreads()
               || m_laying.front().laying.wait_for(std::chrono::seconds(0)) == std::future_status::ready))
        next();
}

// The first piece being laid out, once it is: its units and the pages they
// complete.
void ReportDocument::Paginator::next()
{
    Coming coming = std::move(m_laying.front());
    m_laying.pop_front();
    while (coming.laying.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready)
        if (m_poll && !m_poll())
            throw Cancelled();
    const Laying done = coming.laying.get();
    const int index = coming.part;
    PartInfo &info = d.m_parts[size_t(index)];
    info.breaks = done.breaks.at;
    // One piece is kept laid out; of more, each is kept as HTML.
    if (index == 0) {
        m_firstHtml = std::move(coming.html);
    } else {
        if (index == 1) {
            d.spool(m_firstHtml, d.m_parts.front());
            m_firstHtml.clear();
        }
        d.spool(coming.html, info);
    }
    m_text = m_text || !done.piece->doc->toPlainText().trimmed().isEmpty();
    m_live.emplace_back(index, done.piece);
    d.keep(index, done.piece);
    units(index, *done.piece);
    cut(false);
}

void ReportDocument::Paginator::finish()
{
    while (!m_laying.empty())
        next();
    if (!m_text)
        throw Failure(QStringLiteral("LA PLANTILLA NO TIENE NADA QUE IMPRIMIR"));
    const bool none = m_consumed == 0 && m_units.empty();
    cut(true);
    if (none) {
        const PartInfo &last = d.m_parts.back();
        d.m_pages.append({0, last.to + last.offset, -1, 0, {}});
    }
}

// The units of piece `part` placed in the long column.
void ReportDocument::Paginator::units(int part, Laid &laid)
{
    PartInfo &info = d.m_parts[part];
    QTextDocument &doc = *laid.doc;
    QAbstractTextDocumentLayout *layout = doc.documentLayout();
    info.from = 0;
    info.to = doc.size().height();
    const QList<QTextTable *> tables = tablesOf(doc);
    // A piece that goes on from the one before begins with that piece's last
    // table, and has nothing before it.
    bool before = info.continues;
    for (QTextFrame::iterator it = doc.rootFrame()->begin(); !it.atEnd(); ++it) {
        step();
        if (QTextFrame *frame = it.currentFrame()) {
            auto *table = qobject_cast<QTextTable *>(frame);
            if (table && table->rows() > 0) {
                tableUnits(part, laid, table, before, info.goesOn && table == tables.last());
                before = false;
            } else if (!before) {
                const QRectF box = layout->frameBoundingRect(frame);
                Unit u;
                u.top = box.top() + info.offset;
                u.bottom = box.bottom() + info.offset;
                u.part = part;
                m_units.push_back(u);
            }
        } else if (!before) {
            blockUnits(part, doc, it.currentBlock(), info.offset);
        }
    }
    m_loaded = info.to + info.offset;
}

// A short paragraph between a heading and its table (a line saying what the
// table holds) goes with the table.
void ReportDocument::Paginator::keepIntroWithTable()
{
    int introLines = 0;
    for (qsizetype u = qsizetype(m_units.size()) - 1; u >= 0 && m_units[size_t(u)].table < 0; --u) {
        if (m_units[size_t(u)].keepWithNext) {
            for (size_t k = size_t(u) + 1; k < m_units.size(); ++k)
                m_units[k].keepWithNext = true;
            break;
        }
        if (++introLines > 3)
            break;
    }
}

// A table's units (its column headings, its groups of rows), its grid and its
// entry in m_tables. `continues`: the table goes on from the piece before,
// where its rows before `leadRows` are; `goesOn`: it goes on in the next piece.
void ReportDocument::Paginator::tableUnits(int part, Laid &laid, QTextTable *table, bool continues, bool goesOn)
{
    PartInfo &info = d.m_parts[part];
    const Measured m = measure(*laid.doc, table, [this] { step(); });
    ReportDocument::addGrid(laid, table, m.spans.top);

    Table t;
    t.part = part;
    t.spacing = m.spacing;
    const int rows = table->rows();
    // Its rows shown here: those of the pieces before and after are left out.
    const int firstRow = continues ? std::min(info.leadRows, rows) : 0;
    const int endRow = goesOn ? std::max(firstRow, rows - info.trailRows) : rows;
    if (continues) {
        const Table &before = d.m_tables.at(m_lastTable);
        t.caption = before.caption;
        t.whole = before.whole;
        // Its first row of its own goes where the piece before left off.
        const PartInfo &previous = d.m_parts[part - 1];
        info.from = m.spans.top[firstRow] - m.spacing;
        info.offset = previous.to + previous.offset - info.from;
    } else {
        keepIntroWithTable();
        t.caption = d.captionFor(m_heading, m_captions);
        t.whole = m_wholes++;
        m_tableTop = m.spans.top[0] - m.spacing + info.offset;
        m_tableUnit = m_consumed + qint64(m_units.size());
    }
    const size_t firstUnit = m_units.size();
    rowUnits(part, table, m.spans, t, firstRow, endRow, info.offset);
    m_lastTable = int(d.m_tables.size());
    d.m_tables.append(t);
    if (goesOn) {
        // Its last row of its own ends where the next piece's rows begin.
        info.to = m.spans.top[endRow] - m.spacing;
        return;
    }
    if (m_units.size() > firstUnit)
        m_units.back().bottom = m.bottom + info.offset;
    // A small table stays whole: no page ends inside it.
    if (m.bottom + info.offset - m_tableTop <= d.m_bodyHeight * SmallTable)
        for (qint64 u = std::max(m_tableUnit, m_consumed); u + 1 < m_consumed + qint64(m_units.size()); ++u)
            m_units[size_t(u - m_consumed)].keepWithNext = true;
}

// The table's column headings (with the rows that spanning cells join to
// them), then its rows firstRow..endRow in groups that spanning cells join;
// `t` (the table to be added) learns where its headings are.
void ReportDocument::Paginator::rowUnits(int part, QTextTable *table, const RowSpans &spans, Table &t, int firstRow,
                                         int endRow, double offset)
{
    const std::vector<double> &rowTop = spans.top;
    const std::vector<int> &reach = spans.reach;
    const int rows = table->rows();
    const int index = int(d.m_tables.size());
    const int headerRows = std::min(table->format().headerRowCount(), rows);
    int r = 0;
    if (headerRows > 0) {
        r = headerRows;
        while (r < rows && *std::max_element(reach.begin(), reach.begin() + r) >= r)
            ++r;
        t.headerFrom = rowTop[0] - t.spacing;
        t.headerTo = rowTop[r];
        if (firstRow == 0) {
            Unit u;
            u.top = t.headerFrom + offset;
            u.bottom = t.headerTo + offset;
            u.keepWithNext = true;
            u.table = index;
            u.header = true;
            u.part = part;
            m_units.push_back(u);
        }
    }
    r = std::max(r, firstRow);
    while (r < endRow) {
        int end = reach[r];
        for (int k = r; k <= end && k < endRow; ++k)
            end = std::max(end, reach[k]);
        end = std::min(end, endRow - 1);
        Unit u;
        u.top = rowTop[r] - t.spacing + offset;
        u.bottom = rowTop[end + 1] + offset;
        u.table = index;
        u.part = part;
        u.rows = table;
        u.rowFrom = r;
        u.rowTo = end;
        m_units.push_back(u);
        r = end + 1;
    }
}

// A block outside the tables: a heading (remembered for the captions of the
// tables after it), a paragraph line by line, a rule.
void ReportDocument::Paginator::blockUnits(int part, QTextDocument &doc, const QTextBlock &block, double offset)
{
    const QTextBlockFormat format = block.blockFormat();
    // Empty blocks (the ones Qt puts around tables, line breaks alone) are
    // only space: a page may begin or end in them.
    if (block.text().trimmed().isEmpty() && !format.hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth))
        return;
    const QRectF box = doc.documentLayout()->blockBoundingRect(block).translated(0, offset);
    Unit u;
    u.part = part;
    if (format.headingLevel() > 0) {
        m_heading = block.text().simplified();
        u.top = box.top();
        u.bottom = box.bottom();
        u.keepWithNext = true;
        m_units.push_back(u);
        return;
    }
    const QTextLayout *lines = block.layout();
    const int count = lines ? lines->lineCount() : 0;
    if (count <= 1) {
        u.top = box.top();
        u.bottom = box.bottom();
        m_units.push_back(u);
        return;
    }
    for (int i = 0; i < count; ++i) {
        const QTextLine line = lines->lineAt(i);
        u.top = i == 0 ? box.top() : box.top() + line.y();
        u.bottom = i == count - 1 ? box.bottom() : box.top() + line.y() + line.height();
        u.block = block.blockNumber();
        u.line = i;
        m_units.push_back(u);
    }
}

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

double ReportDocument::prefixHeight(int table) const
{
    const Table &t = m_tables.at(table);
    double h = m_captions.at(t.caption)->size().height();
    if (t.headerTo > t.headerFrom)
        h += t.headerTo - t.headerFrom - t.spacing;
    return h;
}

double ReportDocument::Paginator::cutRows(const Unit &unit, double from, double limit) const
{
    const double off = offset(unit.part);
    return cutBetweenLines(*piece(unit.part).doc, unit.rows, unit.rowFrom, unit.rowTo, from - off, limit - off) + off;
}

QList<int> ReportDocument::Paginator::straddling(const Unit &unit, double from) const
{
    QList<int> blocks;
    if (unit.block >= 0 && unit.line > 0)
        blocks << unit.block;
    if (!unit.rows || !unit.remainder)
        return blocks;
    QTextDocument &doc = *piece(unit.part).doc;
    from -= offset(unit.part);
    QAbstractTextDocumentLayout *layout = doc.documentLayout();
    for (int r = unit.rowFrom; r <= unit.rowTo; ++r) {
        for (int c = 0; c < unit.rows->columns(); ++c) {
            const QTextTableCell cell = unit.rows->cellAt(r, c);
            if (!cell.isValid() || cell.row() != r || cell.column() != c)
                continue;
            for (QTextBlock b = doc.findBlock(cell.firstPosition()); b.isValid() && b.position() <= cell.lastPosition();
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

void ReportDocument::Paginator::page(double from, double to, int continued, const Unit &first)
{
    d.m_pages.append({from, to, continued, first.part, straddling(first, from)});
}

void ReportDocument::Paginator::consume(qsizetype count)
{
    for (qsizetype k = 0; k < count; ++k) {
        m_before = m_units.front().table;
        m_units.pop_front();
        ++m_consumed;
    }
    // A piece no unit left is in is let go (the last one stays: the next
    // piece may go on from it).
    const int needed = m_units.empty() ? m_live.back().first : m_units.front().part;
    while (m_live.size() > 1 && m_live.front().first < needed)
        m_live.erase(m_live.begin());
}

// Cuts the pages whose units are all known: the long column is known more
// than a page and a half below their top (a page, and a small table's height
// to tell whether a table reaching into it is small); `all`: to the end.
void ReportDocument::Paginator::cut(bool all)
{
    std::deque<Unit> &list = m_units;
    while (!list.empty()) {
        if (!all && m_loaded <= list.front().top + d.m_bodyHeight * (1 + SmallTable) + 1)
            return;
        if (m_poll && (d.m_pages.size() & 7) == 7 && !m_poll())
            throw Cancelled();
        const qsizetype n = qsizetype(list.size());
        Unit &u = list[0];
        const bool goesOn = u.table >= 0 && !u.header
                            && (u.remainder || (m_before >= 0 && d.m_tables.at(m_before).whole == d.m_tables.at(u.table).whole));
        const int continued = goesOn ? u.table : -1;
        const double from = u.top;
        double room = d.m_bodyHeight - (continued >= 0 ? d.prefixHeight(continued) : 0.0);
        if (room < d.m_bodyHeight / 2)
            room = d.m_bodyHeight / 2;
        const double limit = from + room;
        qsizetype j = 0;
        while (j < n && list[size_t(j)].bottom <= limit)
            ++j;
        if (j == n) {
            page(from, list.back().bottom, continued, u);
            consume(n);
            return;
        }
        // No page ends after a heading, a table's column headings or inside a
        // small table; unless all of the page is such a chain.
        qsizetype k = j;
        while (k > 0 && list[size_t(k - 1)].keepWithNext)
            --k;
        if (k > 0) {
            j = k;
        } else if (j > 0 && list[size_t(j)].rows && list[size_t(j - 1)].keepWithNext) {
            // The page is all one chain (a heading, column headings) before
            // a row taller than the rest of it: the row starts here, cut.
            Unit &next = list[size_t(j)];
            const double cut = cutRows(next, next.top, limit);
            if (cut > next.top + 1) {
                page(from, cut, continued, u);
                next.top = cut;
                next.remainder = true;
                consume(j);
                continue;
            }
        }
        if (j > 0) {
            page(from, list[size_t(j - 1)].bottom, continued, u);
            consume(j);
            continue;
        }
        // A unit taller than the room left on a fresh page: cut between lines.
        const double cut = u.rows ? cutRows(u, from, limit) : limit;
        page(from, cut, continued, u);
        u.top = cut;
        u.remainder = true;
    }
}

QString ReportDocument::proposedFileName() const
{
    return m_fileName.isEmpty() ? m_title + QStringLiteral(".pdf") : m_fileName;
}

// The footer of page `page` of `pages`: laid out once, its page number left
// out and drawn on each page where the footer has it, as it lays it out (its
// line's right end; its font).
void ReportDocument::paintFooter(QPainter &p, int page, int pages) const
{
    const QString number = QStringLiteral("Página %1 de %2").arg(page).arg(pages);
    if (!m_footer) {
        m_footer = makeDocument(footerHtml(page, pages), m_bodyWidth, FooterPoints);
        const QTextCursor found = m_footer->find(number);
        QTextBlock block = found.block();
        if (!found.isNull() && block.layout() && block.layout()->lineCount() == 1) {
            const QTextLine line = block.layout()->lineAt(0);
            const QRectF box = m_footer->documentLayout()->blockBoundingRect(block);
            const Qt::Alignment align = block.blockFormat().alignment();
            m_footerAnchor = align & (Qt::AlignRight | Qt::AlignTrailing) ? 1 : align & Qt::AlignHCenter ? 0.5 : 0;
            m_footerNumber = QPointF(box.left() + line.x() + m_footerAnchor * line.width(), box.top() + line.y());
            m_footerFont = found.charFormat().font().resolve(m_footer->defaultFont());
            block.setVisible(false);
        }
    }
    paintWhole(p, *m_footer, m_footerTop);
    if (m_footerAnchor < 0)
        return;
    QTextLayout text(number, m_footerFont, m_layoutDevice.get());
    QTextOption option;
    option.setUseDesignMetrics(true);
    option.setWrapMode(QTextOption::NoWrap);
    text.setTextOption(option);
    text.beginLayout();
    QTextLine line = text.createLine();
    line.setLineWidth(m_bodyWidth);
    text.endLayout();
    p.save();
    p.setPen(Qt::black);
    text.draw(&p, QPointF(m_left + m_footerNumber.x() - m_footerAnchor * line.naturalTextWidth(),
                           m_footerTop + m_footerNumber.y()));
    p.restore();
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
    QStringList parts;
    for (int k = 0; k < int(m_parts.size()); ++k) {
        const auto piece = laid(k);
        QTextCursor text(piece->doc.get());
        if (m_parts[size_t(k)].continues) {
            // From its first row of its own on.
            const QList<QTextTable *> tables = tablesOf(*piece->doc);
            const QTextTable *table = tables.value(0);
            if (table && m_parts[size_t(k)].leadRows < table->rows())
                text.setPosition(table->cellAt(m_parts[size_t(k)].leadRows, 0).firstPosition());
        }
        text.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        parts << text.selection().toPlainText();
    }
    return parts.join(QLatin1Char('\n'));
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
    // A sheet of paper (a printer, a PDF file) is A4 at its resolution; any
    // other device shows the sheet as large as it can.
    const double scale = dynamic_cast<QPagedPaintDevice *>(device)
                             ? device->logicalDpiX() / double(LayoutDpi)
                             : std::min(device->width() / m_page.width(), device->height() / m_page.height());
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
// Page `index` (0-based) of `pages`, in layout units.
void ReportDocument::paintPage(QPainter &p, int index, int pages) const
{
    const Page &page = m_pages.at(index);
    paintWhole(p, *m_header, m_top);
    double y = m_bodyTop;
    if (page.continued >= 0)
        y = paintContinuation(p, *laid(page.part), page.continued, y);
    paintBody(p, page, y);
    paintFooter(p, index + 1, pages);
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
double ReportDocument::paintContinuation(QPainter &p, const Laid &piece, int table, double y) const
{
    const Table &t = m_tables.at(table);
    QTextDocument &caption = *m_captions.at(t.caption);
    paintWhole(p, caption, y);
    y += caption.size().height();
    if (t.headerTo > t.headerFrom) {
        paintSlice(p, piece, t.headerFrom, t.headerTo, y);
        y += t.headerTo - t.headerFrom - t.spacing;
    }
    return y;
}

// The part from..to of a piece, in its own coordinates, drawn with its top at y.
void ReportDocument::paintSlice(QPainter &p, const Laid &piece, double from, double to, double y) const
{
    p.save();
    p.translate(m_left, y - from);
    // A little wider than the column: the grid's outer lines lie on its edges.
    p.setClipRect(QRectF(-Inside, from, m_bodyWidth + 2 * Inside, to - from));
    drawDocument(p, *piece.doc, QRectF(0, from + Inside, m_bodyWidth, std::max(0.0, to - from - 2 * Inside)));
    drawGrid(p, piece, from, to);
    p.restore();
}

// The page's part of the long column, from each piece it is in.
void ReportDocument::paintBody(QPainter &p, const Page &page, double y) const
{
    for (int k = page.part; k < int(m_parts.size()); ++k) {
        const PartInfo &info = m_parts[size_t(k)];
        if (info.from + info.offset >= page.to)
            break;
        const double from = std::max(page.from, info.from + info.offset);
        const double to = std::min(page.to, info.to + info.offset);
        // Where two pieces meet they share the grid's line: the next piece
        // begins with it.
        if (k > page.part && to - from <= 2 * Inside)
            continue;
        const auto piece = laid(k);
        const double top = y + from - page.from;
        if (k > page.part || page.straddling.isEmpty()) {
            paintSlice(p, *piece, from - info.offset, to - info.offset, top);
            continue;
        }
        // Qt draws a cut block from the line before the cut: it is left out,
        // and its lines on this page are drawn one by one.
        QList<QTextBlock> cut;
        for (int n : page.straddling)
            cut << piece->doc->findBlockByNumber(n);
        for (QTextBlock &b : cut)
            b.setVisible(false);
        paintSlice(p, *piece, from - info.offset, to - info.offset, top);
        for (QTextBlock &b : cut)
            b.setVisible(true);
        paintLines(p, *piece, cut, from - info.offset, to - info.offset, top);
    }
}

// The lines of `blocks` that lie in from..to of a piece, drawn with its top at y.
void ReportDocument::paintLines(QPainter &p, const Laid &piece, const QList<QTextBlock> &blocks, double from,
                                double to, double y) const
{
    QAbstractTextDocumentLayout *layout = piece.doc->documentLayout();
    p.save();
    p.translate(m_left, y - from);
    p.setClipRect(QRectF(0, from, m_bodyWidth, to - from));
    p.setPen(Qt::black);
    for (const QTextBlock &b : blocks) {
        const QTextLayout *tl = b.layout();
        const QPointF at = layout->blockBoundingRect(b).topLeft() - tl->boundingRect().topLeft();
        for (int l = 0; l < tl->lineCount(); ++l) {
            const QTextLine line = tl->lineAt(l);
            const double top = at.y() + line.y();
            if (top >= from - Inside && top + line.height() <= to + Inside)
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
