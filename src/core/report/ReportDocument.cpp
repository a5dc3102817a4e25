#include "report/ReportDocument.h"
#include "db/Database.h"
#include "report/ReportError.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QFileInfo>
#include <QFontDatabase>
#include <QPainter>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>

namespace {

double mm(double millimetres)
{
    return millimetres / 25.4 * ReportDocument::LayoutDpi;
}

constexpr double BodyPoints = 9.0;
constexpr double FooterPoints = 8.0;

// Qt's rich text with a style of its own, so a template needs no fonts or colours.
const char *const BaseStyle =
    "body { color: #000000; }"
    "table { border-collapse: collapse; }"
    "th { background-color: #e0e0e0; font-weight: bold; }";

} // namespace

QString ReportDocument::fontFamily()
{
    static QString family;
    if (!family.isEmpty())
        return family;
    const QStringList files = {QStringLiteral(":/fonts/DejaVuSans.ttf"), QStringLiteral(":/fonts/DejaVuSans-Bold.ttf")};
    QString found;
    for (const QString &file : files) {
        const int id = QFontDatabase::addApplicationFont(file);
        const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
        if (families.isEmpty())
            throw ReportError(QStringLiteral("NO SE PUDO CARGAR LA LETRA DEL INFORME (%1)").arg(QFileInfo(file).fileName()));
        if (found.isEmpty())
            found = families.first();
    }
    family = found;
    return family;
}

ReportDocument::ReportDocument(const Report::Html &html, const QString &title) : m_title(title)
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
    auto footer = makeDocument(QStringLiteral("<p align=\"center\">Página 8888 de 8888</p>"), m_bodyWidth, FooterPoints);
    const double footerHeight = footer->size().height();
    const double bottom = mm(12);

    m_bodyTop = m_top + headerHeight;
    m_footerTop = m_page.height() - bottom - footerHeight;
    m_bodyHeight = m_footerTop - mm(4) - m_bodyTop;
    if (m_bodyHeight < m_page.height() / 3)
        throw ReportError(QStringLiteral("EL ENCABEZADO DE LA PLANTILLA NO DEJA LUGAR EN LA PAGINA"));

    m_body = makeDocument(html.body, m_bodyWidth, BodyPoints);
    m_body->setPageSize(QSizeF(m_bodyWidth, m_bodyHeight));
    if (m_body->toPlainText().trimmed().isEmpty())
        throw ReportError(QStringLiteral("LA PLANTILLA NO TIENE NADA QUE IMPRIMIR"));
}

ReportDocument::~ReportDocument() = default;

std::unique_ptr<QTextDocument> ReportDocument::makeDocument(const QString &html, double width, double pointSize) const
{
    auto doc = std::make_unique<QTextDocument>();
    doc->documentLayout()->setPaintDevice(m_layoutDevice.get());
    doc->setUseDesignMetrics(true);
    doc->setDocumentMargin(0);
    QFont font(fontFamily());
    font.setPointSizeF(pointSize);
    font.setStyleHint(QFont::SansSerif);
    doc->setDefaultFont(font);
    doc->setDefaultStyleSheet(QString::fromLatin1(BaseStyle));
    doc->setHtml(html);
    doc->setTextWidth(width);
    return doc;
}

std::unique_ptr<ReportDocument> ReportDocument::fromTemplate(const QString &templatePath, const QString &databasePath,
                                                             const Poll &poll)
{
    const Report::Template tpl = Report::Template::load(templatePath);
    QSqlDatabase db = Database::connection(databasePath);
    const Report::Data data = Report::read(tpl, db, poll ? [&poll] { return !poll(); } : std::function<bool()>());
    auto doc = std::make_unique<ReportDocument>(Report::render(tpl, data), QFileInfo(templatePath).completeBaseName());
    // Laid out block by block, so that a long one can be stopped between them.
    if (poll) {
        for (QTextBlock b = doc->m_body->begin(); b.isValid(); b = b.next()) {
            doc->m_body->documentLayout()->blockBoundingRect(b);
            if (!poll())
                throw Cancelled();
        }
    }
    return doc;
}

int ReportDocument::pageCount() const
{
    return m_body->pageCount();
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

        p.save();
        p.translate(m_left, m_top);
        drawDocument(p, *m_header, QRectF(QPointF(0, 0), m_header->size()));
        p.restore();

        p.save();
        p.translate(m_left, m_bodyTop);
        p.setClipRect(QRectF(0, 0, m_bodyWidth, m_bodyHeight));
        p.translate(0, -i * m_bodyHeight);
        drawDocument(p, *m_body, QRectF(0, i * m_bodyHeight, m_bodyWidth, m_bodyHeight));
        p.restore();

        auto footer = makeDocument(QStringLiteral("<p align=\"center\">Página %1 de %2</p>").arg(i + 1).arg(pages),
                                   m_bodyWidth, FooterPoints);
        p.save();
        p.translate(m_left, m_footerTop);
        drawDocument(p, *footer, QRectF(QPointF(0, 0), footer->size()));
        p.restore();

        p.restore();
    }
    return true;
}

void ReportDocument::writePdf(const QString &path, const Poll &poll) const
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw ReportError(QStringLiteral("NO SE PUEDE ESCRIBIR EL ARCHIVO %1 (%2)").arg(path, file.errorString().toUpper()));
    {
        QPdfWriter writer(&file);
        writer.setResolution(LayoutDpi);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        writer.setTitle(m_title);
        writer.setCreator(QStringLiteral("Solicitudes"));
        QPainter painter;
        if (!painter.begin(&writer))
            throw ReportError(QStringLiteral("NO SE PUEDE ESCRIBIR EL ARCHIVO %1").arg(path));
        bool cancelled = false;
        const bool ok = paint(painter, [&] {
            cancelled = poll && !poll();
            return !cancelled && writer.newPage();
        });
        painter.end();
        if (cancelled)
            throw Cancelled();  // the file is not committed: nothing is left of it
        if (!ok)
            throw ReportError(QStringLiteral("NO SE PUDO COMPLETAR EL ARCHIVO %1").arg(path));
    }
    if (!file.commit())
        throw ReportError(QStringLiteral("NO SE PUDO GRABAR EL ARCHIVO %1 (%2)").arg(path, file.errorString().toUpper()));
}
