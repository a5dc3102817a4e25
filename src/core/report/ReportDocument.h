#pragma once
#include "report/ReportTemplate.h"

#include <QSizeF>
#include <QString>
#include <functional>
#include <memory>

class QPainter;
class QTextDocument;
class QPdfWriter;
class QBuffer;

// A report laid out in pages, the same for every output: the text is laid out
// once on a fixed-resolution device (A4, the program's own font), and each
// output (preview, printer, PDF file) paints those pages scaled to its device.
class ReportDocument
{
public:
    // Layout units are dots of this resolution, whatever the output: the
    // CSS pixel, so lengths in a template (cellpadding, widths in px) mean
    // what they mean in a browser. Glyph advances use design metrics, so the
    // layout does not depend on any screen or printer.
    static constexpr int LayoutDpi = 96;

    // Lays out the rendered template. Throws ReportError (font missing, a
    // header taller than the page, nothing to print).
    ReportDocument(const Report::Html &html, const QString &title);
    ~ReportDocument();
    ReportDocument(const ReportDocument &) = delete;
    ReportDocument &operator=(const ReportDocument &) = delete;

    // A long report is made in steps; between them `poll` is called (to keep
    // a window alive and ask whether the user cancelled): false stops it.
    using Poll = std::function<bool()>;

    // The template at `templatePath` filled from the database at `databasePath`,
    // laid out. Throws ReportError or DbError, or Cancelled when `poll` said so.
    static std::unique_ptr<ReportDocument> fromTemplate(const QString &templatePath, const QString &databasePath,
                                                        const Poll &poll = {});

    int pageCount() const;
    const QString &title() const { return m_title; }
    // The body's plain text (tests, diagnostics).
    QString bodyText() const;

    // Paints every page on the painter's device, which must show the whole
    // sheet (no printer margins); `newPage` moves the device to the next sheet.
    // Only pages fromPage..toPage (1-based; 0 = from the first / to the last)
    // are painted. Returns false when the device refused a new page.
    bool paint(QPainter &painter, const std::function<bool()> &newPage, int fromPage = 0, int toPage = 0) const;

    // Writes the pages as a PDF file; the file is replaced only when complete.
    // Throws ReportError, or Cancelled (nothing written) when `poll` said so.
    void writePdf(const QString &path, const Poll &poll = {}) const;

    // The family of the font shipped with the program, registered on first use.
    // Throws ReportError when it cannot be loaded.
    static QString fontFamily();

private:
    std::unique_ptr<QTextDocument> makeDocument(const QString &html, double width, double pointSize) const;
    void drawDocument(QPainter &p, QTextDocument &doc, const QRectF &clip) const;

    QString m_title;
    std::unique_ptr<QBuffer> m_sink;
    std::unique_ptr<QPdfWriter> m_layoutDevice;
    std::unique_ptr<QTextDocument> m_header;
    std::unique_ptr<QTextDocument> m_body;
    QSizeF m_page;
    double m_left = 0, m_top = 0, m_bodyTop = 0, m_bodyWidth = 0, m_bodyHeight = 0, m_footerTop = 0;
};
