#pragma once
#include "core/report/ReportTemplate.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QPointF>
#include <QRectF>
#include <QList>
#include <QSizeF>
#include <QString>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <vector>

class QPainter;
class QTextBlock;
class QTextDocument;
class QTextTable;
class QPdfWriter;
class QBuffer;
class QTemporaryFile;
class QThread;
class QThreadPool;

// A report laid out in pages, the same for every output: the text is laid out
// on a fixed-resolution device (A4, the program's own font), and each output
// (preview, printer, PDF file) paints those pages scaled to its device.
//
// The body is laid out as one long column and cut into pages here, not by Qt:
// a page ends only between the rows of a table (rows joined by a cell that
// spans them stay together), between blocks, or between the lines of a
// paragraph; a heading goes to the next page with what follows it; a small
// table (half a page at most) is not split; a table that goes on from
// the page before starts with a line saying so and its column headings. Only
// a row taller than a whole page is cut, and then between lines of text.
//
// The memory needed does not grow with the body: a long body comes in pieces
// (Report::PartWriter), each laid out as a document of its own and placed in
// the long column where the whole body would have it. The pieces are laid
// out by a few threads of their own, ahead of the one whose pages are cut or
// painted; the pages are cut as the pieces come, and a piece no page being cut
// needs any more is let go, kept in a temporary file as HTML, and laid out
// again when its pages are painted. A document of one piece keeps it.
class ReportDocument
{
public:
    // Layout units are dots of this resolution, whatever the output: the
    // CSS pixel, so lengths in a template (cellpadding, widths in px) mean
    // what they mean in a browser. Glyph advances use design metrics, so the
    // layout does not depend on any screen or printer.
    static constexpr int LayoutDpi = 96;

    // A long report is made in steps; between them `poll` is called (to keep
    // a window alive and ask whether the user cancelled): false stops it
    // (Cancelled is thrown).
    using Poll = std::function<bool()>;

    // What is laid out: the header drawn on every page, and the body, which
    // `body` writes into the output it is given; `trailer` (optional) writes
    // what goes at its end, before its closing body tag.
    struct Content {
        QString header;
        std::function<void(Report::Output &)> body;
        std::function<void(Report::Output &)> trailer;
    };

    // Lays out the content. Throws Failure (font missing, a header taller
    // than the page, nothing to print, no room for the temporary file).
    // `footerNote` is printed in every page's footer beside "Página i de N"
    // (the declaration's fingerprint).
    ReportDocument(const Content &content, const QString &title, const QString &footerNote = QString(),
                   const Poll &poll = {});
    // The same for a body given whole.
    ReportDocument(const Report::Html &html, const QString &title, const QString &footerNote = QString(),
                   const Poll &poll = {});
    ~ReportDocument();
    ReportDocument(const ReportDocument &) = delete;
    ReportDocument &operator=(const ReportDocument &) = delete;

    int pageCount() const;
    // The sheet, in layout units.
    QSizeF pageSize() const { return m_page; }
    const QString &title() const { return m_title; }
    // The name a PDF of the document is proposed under (its maker's choice:
    // the declaration names it by kind and CUIT); the title's, by default.
    QString proposedFileName() const;
    void setProposedFileName(const QString &name) { m_fileName = name; }
    // The body's plain text (tests, diagnostics).
    QString bodyText() const;
    // The pieces the body was laid out in (tests).
    int partCount() const { return int(m_parts.size()); }

    // Paints every page on the painter's device, which must show the whole
    // sheet (no printer margins); `newPage` moves the device to the next sheet.
    // Only pages fromPage..toPage (1-based; 0 = from the first / to the last)
    // are painted. Returns false when the device refused a new page.
    bool paint(QPainter &painter, const std::function<bool()> &newPage, int fromPage = 0, int toPage = 0) const;

    // Writes the pages (fromPage..toPage, as paint() takes them) as a PDF
    // file, each page as it is painted; the file is replaced only when
    // complete. Throws Failure, or Cancelled (nothing written) when `poll`
    // said so.
    void writePdf(const QString &path, const Poll &poll = {}, int fromPage = 0, int toPage = 0) const;

    // The family of the font shipped with the program, registered on first use.
    // Throws Failure when it cannot be loaded.
    static QString fontFamily();
    // The report's look, for a bare document made like the report (the
    // benchmarks' baseline): its font at a size, its style sheet, its wrapping.
    static QFont font(double points);
    static QString styleSheet();
    static constexpr double BodyPoints = 9.0;
    static constexpr double FooterPoints = 8.0;

private:
    // A page: the part of the long column it shows.
    struct Page {
        double from = 0, to = 0;
        int continued = -1;  // the table (m_tables) that goes on from the page before
        int part = 0;        // the piece its first line is in
        // Blocks of that piece the page begins inside of (a cut cell or
        // paragraph): their lines on this page are drawn one by one, since Qt
        // would also draw (out of sight, but into a PDF's text) the line
        // before the cut.
        QList<int> straddling;
    };
    // A table of a piece (a table cut between pieces has one in each).
    struct Table {
        int part = 0;
        double headerFrom = 0, headerTo = 0;  // its column headings, if any, in its piece
        double spacing = 0;                   // the grid's line
        int caption = -1;                     // index into m_captions
        int whole = 0;                        // the same for each piece of a cut table
    };
    // A piece of the body: where its HTML is kept, the breaks found in it,
    // and its part of the long column.
    struct PartInfo {
        qint64 spoolAt = -1, spoolSize = 0;
        qsizetype closingAt = 0;
        QList<int> breaks;     // where a break at punctuation goes, in its text
        bool continues = false;   // its first table goes on from the piece before
        bool goesOn = false;      // its last table goes on in the next piece
        int leadRows = 0;         // rows of its first table shown by the piece before
        int trailRows = 0;        // rows of its last table shown by the piece after
        double from = 0, to = 0;  // its part of the long column, in its own coordinates
        double offset = 0;        // long column = its coordinates + offset
    };
    // A grid table's cell, as drawGrid draws it (in its piece, in order).
    struct GridCell {
        QRectF box;
        QColor colour;
        double line;  // its width
    };
    // A piece laid out.
    struct Laid {
        std::unique_ptr<QTextDocument> doc;
        std::vector<GridCell> grid;
        double gridReach = 0;  // the tallest cell
    };
    struct Unit;
    class Paginator;
    struct Breaks;
    struct Laying;

    void setUp(const QString &header);
    std::unique_ptr<QTextDocument> makeDocument(const QString &html, double width, double pointSize) const;
    std::unique_ptr<QTextDocument> makeDocument(const QString &html, double width, double pointSize, Breaks &breaks,
                                                qsizetype closingAt, bool grid = false) const;
    std::shared_ptr<Laid> lay(const QString &html, qsizetype closingAt, Breaks &breaks, bool grid) const;
    std::future<Laying> layLater(const std::function<QString()> &html, qsizetype closingAt, const Breaks &breaks,
                                 bool grid) const;
    std::future<Laying> layAgain(int part) const;
    std::shared_ptr<Laid> laid(int part) const;
    void layAhead(int part) const;
    void keep(int part, const std::shared_ptr<Laid> &piece) const;
    void dispose(Laid *laid) const;
    static void takeGrid(QTextTable *table);
    static void addGrid(Laid &piece, QTextTable *table, const std::vector<double> &rowTop);
    void drawGrid(QPainter &p, const Laid &piece, double from, double to) const;
    void spool(const QString &html, PartInfo &info);
    QByteArray spooled(const PartInfo &info) const;
    void drawDocument(QPainter &p, QTextDocument &doc, const QRectF &clip) const;
    int captionFor(const QString &heading, QHash<QString, int> &captions);
    double prefixHeight(int table) const;
    // The steps of paint():
    void paintPage(QPainter &p, int index, int pages) const;
    void paintWhole(QPainter &p, QTextDocument &doc, double y) const;
    double paintContinuation(QPainter &p, const Laid &piece, int table, double y) const;
    void paintSlice(QPainter &p, const Laid &piece, double from, double to, double y) const;
    void paintBody(QPainter &p, const Page &page, double y) const;
    void paintLines(QPainter &p, const Laid &piece, const QList<QTextBlock> &blocks, double from, double to,
                    double y) const;
    QString footerHtml(int page, int pages) const;
    void paintFooter(QPainter &p, int page, int pages) const;

    // Ends a thread's event loop and waits for it.
    struct Stop {
        void operator()(QThread *thread) const;
    };

    QString m_title;
    QString m_footerNote;
    QString m_fileName;
    // What every document is laid out for (its threads only read its measures).
    std::unique_ptr<QBuffer> m_sink;
    std::unique_ptr<QPdfWriter> m_layoutDevice;
    QSizeF m_page;
    double m_left = 0, m_top = 0, m_bodyTop = 0, m_bodyWidth = 0, m_bodyHeight = 0, m_footerTop = 0;
    QThread *m_owner = nullptr;  // the thread the report is made in
    QList<Page> m_pages;
    QList<Table> m_tables;
    std::vector<PartInfo> m_parts;
    std::vector<std::unique_ptr<QTextDocument>> m_captions;
    std::unique_ptr<QTextDocument> m_header;
    mutable std::unique_ptr<QTextDocument> m_footer;
    // Where its page number is drawn: the point of its line it is aligned on
    // (its left end, middle or right end: m_footerAnchor 0, 0.5 or 1; -1: the
    // footer draws it itself), at its top.
    mutable QPointF m_footerNumber;
    mutable double m_footerAnchor = -1;
    mutable QFont m_footerFont;
    std::unique_ptr<QTemporaryFile> m_spool;
    // Deletes the pieces let go; it ends once the pieces below are gone.
    mutable std::unique_ptr<QThread, Stop> m_disposer;
    // The pieces laid out last, most recent first (a document of one piece
    // keeps it), and those being laid out ahead.
    mutable std::vector<std::pair<int, std::shared_ptr<Laid>>> m_laid;
    mutable std::map<int, std::future<Laying>> m_coming;
    // Last, so that it is gone first: it waits for the pieces it lays out.
    std::unique_ptr<QThreadPool> m_pool;
};
