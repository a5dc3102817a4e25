#pragma once
#include "core/report/ReportTemplate.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QRectF>
#include <QList>
#include <QSizeF>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QPainter;
class QTextBlock;
class QTextDocument;
class QTextTable;
class QPdfWriter;
class QBuffer;

// A report laid out in pages, the same for every output: the text is laid out
// once on a fixed-resolution device (A4, the program's own font), and each
// output (preview, printer, PDF file) paints those pages scaled to its device.
//
// The body is laid out as one long column and cut into pages here, not by Qt:
// a page ends only between the rows of a table (rows joined by a cell that
// spans them stay together), between blocks, or between the lines of a
// paragraph; a heading goes to the next page with what follows it; a small
// table (half a page at most) is not split; a table that goes on from
// the page before starts with a line saying so and its column headings. Only
// a row taller than a whole page is cut, and then between lines of text.
class ReportDocument
{
public:
    // Layout units are dots of this resolution, whatever the output: the
    // CSS pixel, so lengths in a template (cellpadding, widths in px) mean
    // what they mean in a browser. Glyph advances use design metrics, so the
    // layout does not depend on any screen or printer.
    static constexpr int LayoutDpi = 96;

    // Lays out the rendered template. Throws Failure (font missing, a
    // header taller than the page, nothing to print).
    // A long report is made in steps; between them `poll` is called (to keep
    // a window alive and ask whether the user cancelled): false stops it
    // (Cancelled is thrown).
    using Poll = std::function<bool()>;

    // `footerNote` is printed in every page's footer beside "Página i de N"
    // (the declaration's fingerprint).
    ReportDocument(const Report::Html &html, const QString &title, const QString &footerNote = QString(),
                   const Poll &poll = {});
    ~ReportDocument();
    ReportDocument(const ReportDocument &) = delete;
    ReportDocument &operator=(const ReportDocument &) = delete;

    int pageCount() const;
    const QString &title() const { return m_title; }
    // The name a PDF of the document is proposed under (its maker's choice:
    // the declaration names it by kind and CUIT); the title's, by default.
    QString proposedFileName() const;
    void setProposedFileName(const QString &name) { m_fileName = name; }
    // The body's plain text (tests, diagnostics).
    QString bodyText() const;

    // Paints every page on the painter's device, which must show the whole
    // sheet (no printer margins); `newPage` moves the device to the next sheet.
    // Only pages fromPage..toPage (1-based; 0 = from the first / to the last)
    // are painted. Returns false when the device refused a new page.
    bool paint(QPainter &painter, const std::function<bool()> &newPage, int fromPage = 0, int toPage = 0) const;

    // Writes the pages (fromPage..toPage, as paint() takes them) as a PDF
    // file; the file is replaced only when complete. Throws Failure, or
    // Cancelled (nothing written) when `poll` said so.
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

    // Where each page's body comes from in the long column (tests).
    struct Page {
        double from = 0, to = 0;  // the part of the long column on this page
        int continued = -1;       // the table that goes on from the page before
        // Blocks the page begins inside of (a cut cell or paragraph): their
        // lines on this page are drawn one by one, since Qt would also draw
        // (out of sight, but into a PDF's text) the line before the cut.
        QList<int> straddling;
    };
    const QList<Page> &pages() const { return m_pages; }

private:
    struct Table {
        double headerFrom = 0, headerTo = 0;  // its column headings, if any
        double spacing = 0;                   // the grid's line
        int caption = -1;                     // index into m_captions
    };
    struct Unit;

    std::unique_ptr<QTextDocument> makeDocument(const QString &html, double width, double pointSize) const;
    void drawDocument(QPainter &p, QTextDocument &doc, const QRectF &clip) const;
    void paginate(const Poll &poll);
    QList<Unit> units(const Poll &poll);
    // The steps of units():
    static void keepIntroWithTable(QList<Unit> &out);
    void tableUnits(QTextTable *table, const QString &heading, QHash<QString, int> &captions,
                    const std::function<void()> &step, QList<Unit> &out);
    int captionFor(const QString &heading, QHash<QString, int> &captions);
    void rowUnits(QTextTable *table, const std::vector<double> &rowTop, const std::vector<int> &reach, Table &t,
                  QList<Unit> &out) const;
    void blockUnits(const QTextBlock &block, QString &heading, QList<Unit> &out) const;
    double prefixHeight(int table) const;
    QList<int> straddling(const Unit &unit, double from) const;
    void addGrid(QTextTable *table, const std::vector<double> &rowTop);
    void drawGrid(QPainter &p, double from, double to) const;
    // The steps of paint():
    void paintPage(QPainter &p, int index, int pages) const;
    void paintWhole(QPainter &p, QTextDocument &doc, double y) const;
    double paintContinuation(QPainter &p, int table, double y) const;
    void paintSlice(QPainter &p, double from, double to, double y) const;
    void paintBody(QPainter &p, const Page &page, double y) const;
    void paintLines(QPainter &p, const QList<QTextBlock> &blocks, const Page &page, double y) const;
    QString footerHtml(int page, int pages) const;

    QString m_title;
    QString m_footerNote;
    QString m_fileName;
    QList<Page> m_pages;
    QList<Table> m_tables;
    std::vector<std::unique_ptr<QTextDocument>> m_captions;
    // The grid tables' cells, in the order of the long column.
    struct GridCell {
        QRectF box;
        QColor colour;
    };
    std::vector<GridCell> m_grid;
    double m_gridReach = 0;  // the tallest cell
    std::unique_ptr<QBuffer> m_sink;
    std::unique_ptr<QPdfWriter> m_layoutDevice;
    std::unique_ptr<QTextDocument> m_header;
    std::unique_ptr<QTextDocument> m_body;
    QSizeF m_page;
    double m_left = 0, m_top = 0, m_bodyTop = 0, m_bodyWidth = 0, m_bodyHeight = 0, m_footerTop = 0;
};
