/*
 * Shows a report's pages in a scrolling view inside a dialog. The toolbar, the keys and the page
 * box all end in goTo(), fit() or zoom(), which move or resize the scroll bars; the bars' movement
 * then triggers repainting, updates the page that resizing holds on to, and calls back to refresh
 * the page box. Painting works out from the scroll position which pages are in sight and takes
 * each from a small store of images, rendering it from the document when no image of that size is
 * kept. The document is held by reference, so it must outlive the dialog.
 */
#include "gui/output/ReportPreview.h"
#include "core/Failure.h"
#include "core/report/ReportDocument.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

// The pages, one under the other on a grey ground; a page is painted when it
// comes into sight, at the size it is shown.
class ReportPreview::Pages : public QAbstractScrollArea
{
public:
    Pages(const ReportDocument &doc, QWidget *parent) : QAbstractScrollArea(parent), m_doc(doc)
    {
        setFocusPolicy(Qt::StrongFocus);
        viewport()->setAutoFillBackground(false);
        setAccessibleName(QStringLiteral("Páginas del informe"));
    }

    enum class Fit { Width, Whole, Free };

    // The page lying a third of the way down the view counts as current. With a step of 1000, a
    // view 600 high and the bar at 850, (850 + 200) / 1000 gives index 1, though the end of page 0
    // still shows above it.
    int current() const
    {
        const int step = pageHeight() + Gap;
        const int at = verticalScrollBar()->value() + viewport()->height() / 3;
        return std::clamp(at / std::max(1, step), 0, m_doc.pageCount() - 1);
    }

    void goTo(int index)
    {
        // Set before the bar moves: if the bar has no range yet, no scroll follows to record the
        // page, and the next arrange() finds it here.
        m_anchor = index;
        verticalScrollBar()->setValue(index * (pageHeight() + Gap));
    }

    void fit(Fit fit)
    {
        m_fit = fit;
        arrange();
    }

    void zoom(double factor)
    {
        // Leaving the fitted modes keeps arrange() from overwriting the scale. Zooming starts from
        // whatever scale the last fit gave, and 3.5 * 1.25 = 4.375 is held to 4.0.
        m_fit = Fit::Free;
        m_scale = std::clamp(m_scale * factor, 0.1, 4.0);
        arrange();
    }

    std::function<void()> moved;
    // Counts renderings, not showings: a page taken from m_kept does not raise it.
    int painted = 0;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(viewport());
        p.fillRect(viewport()->rect(), QColor(0x80, 0x80, 0x80));
        const int step = pageHeight() + Gap;
        const int top = verticalScrollBar()->value();
        // Centres a sheet narrower than the view; a wider one starts at the left margin and moves
        // with the horizontal bar.
        const int x = std::max(Gap, (viewport()->width() - pageWidth()) / 2) - horizontalScrollBar()->value();
        // Starts at the first page that can be in sight, so the cost does not grow with the
        // report. With a step of 1000 and top at 2500, 2488 / 1000 gives index 2, drawn at y = 12
        // + 2000 - 2500 = -488.
        for (int i = std::max(0, (top - Gap) / step); i < m_doc.pageCount(); ++i) {
            const int y = Gap + i * step - top;
            if (y >= viewport()->height())
                break;
            const QRect sheet(x, y, pageWidth(), pageHeight());
            p.fillRect(sheet.translated(3, 3), QColor(0x50, 0x50, 0x50));
            p.drawImage(sheet, image(i));
        }
    }

    void resizeEvent(QResizeEvent *event) override
    {
        QAbstractScrollArea::resizeEvent(event);
        arrange();
    }

    void scrollContentsBy(int, int) override
    {
        viewport()->update();
        // While arrange() changes the range, the bar can be pushed to a passing value that must
        // not replace the anchor. With 15 pages, a view 600 high and the step going from 1000 to
        // 500, a bar at 10000 is cut to 6912, which would read as index 14 instead of 10.
        if (!m_arranging)
            m_anchor = current();
        if (moved)
            moved();
    }

    void keyPressEvent(QKeyEvent *event) override
    {
        QScrollBar *bar = verticalScrollBar();
        switch (event->key()) {
        case Qt::Key_PageDown:
            goTo(std::min(current() + 1, m_doc.pageCount() - 1));
            return;
        case Qt::Key_PageUp:
            goTo(std::max(current() - 1, 0));
            return;
        case Qt::Key_Home:
            goTo(0);
            return;
        case Qt::Key_End:
            goTo(m_doc.pageCount() - 1);
            return;
        case Qt::Key_Down:
            bar->setValue(bar->value() + bar->singleStep());
            return;
        case Qt::Key_Up:
            bar->setValue(bar->value() - bar->singleStep());
            return;
        default:
            QAbstractScrollArea::keyPressEvent(event);
        }
    }

    void wheelEvent(QWheelEvent *event) override
    {
        if (event->modifiers() & Qt::ControlModifier) {
            zoom(event->angleDelta().y() > 0 ? 1.25 : 0.8);
            return;
        }
        QAbstractScrollArea::wheelEvent(event);
    }

private:
    // The margin around the pages and the space between them. Painting, goTo(), current() and the
    // scroll range share the step pageHeight() + Gap, so they must change together.
    static constexpr int Gap = 12;
    static constexpr size_t Kept = 6;

    // At least one dot, so that extreme scales never give an empty image or sheet.
    int pageWidth() const { return std::max(1, int(std::lround(m_doc.pageSize().width() * m_scale))); }
    int pageHeight() const { return std::max(1, int(std::lround(m_doc.pageSize().height() * m_scale))); }

    // The scroll bars for the size shown; the page at the top stays there.
    void arrange()
    {
        // Setting a range can show or hide a scroll bar, which resizes the view and enters
        // arrange() again. The inner call then puts back true, not false, and the outer one stays
        // protected.
        const QScopedValueRollback arranging(m_arranging, true);
        const QSizeF sheet = m_doc.pageSize();
        // A view 1024 wide and a sheet 800 wide give (1024 - 24) / 800 = 1.25.
        const double width = std::max(1, viewport()->width() - 2 * Gap) / sheet.width();
        if (m_fit == Fit::Width)
            m_scale = width;
        else if (m_fit == Fit::Whole)
            m_scale = std::min(width, std::max(1, viewport()->height() - 2 * Gap) / sheet.height());
        const int step = pageHeight() + Gap;
        verticalScrollBar()->setRange(0, std::max(0, Gap + m_doc.pageCount() * step - viewport()->height()));
        verticalScrollBar()->setPageStep(viewport()->height());
        verticalScrollBar()->setSingleStep(std::max(1, step / 20));
        horizontalScrollBar()->setRange(0, std::max(0, pageWidth() + 2 * Gap - viewport()->width()));
        horizontalScrollBar()->setPageStep(viewport()->width());
        verticalScrollBar()->setValue(m_anchor * step);
        // Needed even when the bar's value stays the same, since no scroll then asks for the
        // repaint.
        viewport()->update();
    }

    // Page `index` at the size shown, in the screen's own dots.
    QImage image(int index)
    {
        const qreal ratio = devicePixelRatioF();
        const QSize size(int(std::lround(pageWidth() * ratio)), int(std::lround(pageHeight() * ratio)));
        // The size must match too, so a page kept from another zoom or screen ratio is rendered
        // afresh; the old image stays until newer ones push it out.
        const auto kept = std::find_if(m_kept.begin(), m_kept.end(),
                                       [&](const auto &k) { return k.first == index && k.second.size() == size; });
        if (kept != m_kept.end()) {
            // Moves the page found to the front and keeps the order of the others: 4, 3, 2 with 2
            // wanted becomes 2, 4, 3. The least recent is thus always last, where the cut to Kept
            // drops it.
            std::rotate(m_kept.begin(), kept, kept + 1);
            return m_kept.front().second;
        }
        QImage page(size, QImage::Format_RGB32);
        page.fill(Qt::white);
        {
            // The block ends the painter before the image is stored and returned, as it must not
            // be shared while still being painted on.
            QPainter p(&page);
            p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
            try {
                m_doc.paint(p, [] { return false; }, index + 1, index + 1);
            } catch (const Failure &e) {
                p.setPen(Qt::black);
                p.drawText(page.rect().adjusted(20, 20, -20, -20), Qt::AlignCenter | Qt::TextWordWrap,
                           QStringLiteral("NO SE PUDO MOSTRAR LA PÁGINA\n") + e.cause());
            }
        }
        ++painted;
        m_kept.insert(m_kept.begin(), {index, page});
        if (m_kept.size() > Kept)
            m_kept.resize(Kept);
        return page;
    }

    const ReportDocument &m_doc;
    Fit m_fit = Fit::Width;
    double m_scale = 1;
    int m_anchor = 0;  // the page at the top
    bool m_arranging = false;
    std::vector<std::pair<int, QImage>> m_kept;  // the pages painted last, most recent first
};

ReportPreview::ReportPreview(const ReportDocument &doc, QWidget *parent)
    : QDialog(parent), m_pages(new Pages(doc, this)), m_page(new QSpinBox(this)), m_of(new QLabel(this))
{
    auto *bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    const auto add = [&](const QString &text, const QKeySequence &key, const std::function<void()> &act) {
        QAction *a = bar->addAction(text);
        a->setShortcut(key);
        connect(a, &QAction::triggered, this, act);
        return a;
    };
    add(QStringLiteral("Imprimir..."), QKeySequence::Print, [this] { emit printRequested(); });
    bar->addSeparator();
    add(QStringLiteral("Primera"), QKeySequence(), [this] { m_pages->goTo(0); });
    add(QStringLiteral("Anterior"), QKeySequence(), [this] { m_pages->goTo(std::max(0, m_pages->current() - 1)); });
    m_page->setRange(1, std::max(1, doc.pageCount()));
    m_page->setAccessibleName(QStringLiteral("Página"));
    // Typing 12 goes to page 12 once the entry is finished, without passing through page 1.
    m_page->setKeyboardTracking(false);
    bar->addWidget(m_page);
    m_of->setText(QStringLiteral("de %1").arg(doc.pageCount()));
    bar->addWidget(m_of);
    add(QStringLiteral("Siguiente"), QKeySequence(), [this] { m_pages->goTo(std::min(pageCount() - 1, m_pages->current() + 1)); });
    add(QStringLiteral("Última"), QKeySequence(), [this] { m_pages->goTo(pageCount() - 1); });
    bar->addSeparator();
    add(QStringLiteral("Ajustar al ancho"), QKeySequence(), [this] { m_pages->fit(Pages::Fit::Width); });
    add(QStringLiteral("Página entera"), QKeySequence(), [this] { m_pages->fit(Pages::Fit::Whole); });
    add(QStringLiteral("Acercar"), QKeySequence::ZoomIn, [this] { m_pages->zoom(1.25); });
    add(QStringLiteral("Alejar"), QKeySequence::ZoomOut, [this] { m_pages->zoom(0.8); });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_pages, 1);
    connect(m_page, &QSpinBox::valueChanged, this, [this](int page) {
        if (page - 1 != m_pages->current())
            m_pages->goTo(page - 1);
    });
    m_pages->moved = [this] { showPage(); };
    m_pages->setFocus();
}

ReportPreview::~ReportPreview() = default;

// Read from the box's maximum, so a document without pages counts as 1 here.
int ReportPreview::pageCount() const
{
    return m_page->maximum();
}

int ReportPreview::currentPage() const
{
    return m_pages->current() + 1;
}

void ReportPreview::setCurrentPage(int page)
{
    m_pages->goTo(std::clamp(page, 1, pageCount()) - 1);
}

int ReportPreview::pagesPainted() const
{
    return m_pages->painted;
}

void ReportPreview::showPage()
{
    // The box follows the view here; its signal is held back so that scrolling is not taken for a
    // page the user chose.
    const QSignalBlocker quiet(m_page);
    m_page->setValue(currentPage());
}
