#include "gui/app/Page.h"
#include "core/app/Kinds.h"
#include "gui/app/Messages.h"
#include "gui/app/Navigation.h"
#include "gui/help/PageHelp.h"
#include "gui/forms/common/CompletenessPanel.h"

#include <QBoxLayout>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>

Page::Page(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setAttribute(Qt::WA_DeleteOnClose);
    PageHelp::install();
}

void Page::closeEvent(QCloseEvent *event)
{
    Navigation::closing(this);
    QWidget::closeEvent(event);
}

void Page::Form_Load()
{
    const QList<PagePart *> parts = findChildren<PagePart *>(Qt::FindDirectChildrenOnly);
    for (PagePart *p : parts)
        p->prepare();
    for (PagePart *p : parts)
        Messages::guarded([p] { p->open(); });
    if (m_completeness)
        m_completeness->refresh();
}

void Page::fitToScreen()
{
    auto *top = qobject_cast<QBoxLayout *>(layout());
    if (m_content || !top || top->count() < 2)
        return;
    // Moving a widget to another parent puts it at the end of the focus
    // chain; the page's own tab order is taken down first and set again.
    QList<QWidget *> chain;
    for (QWidget *w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain())
        if ((w->focusPolicy() & Qt::TabFocus) && !w->focusProxy())
            chain << w;

    m_content = new QWidget;
    m_content->setObjectName(objectName() + QStringLiteral("Content"));
    auto *inner = new QVBoxLayout(m_content);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(top->spacing());
    // Everything but the bottom row moves, with its stretch, in its order.
    while (top->count() > 1) {
        const int stretch = top->stretch(0);
        QLayoutItem *item = top->takeAt(0);
        if (QWidget *w = item->widget()) {
            inner->addWidget(w, stretch);
            delete item;
        } else if (QLayout *l = item->layout()) {
            l->setParent(nullptr);
            inner->addLayout(l, stretch);
        } else {
            inner->addItem(item);
        }
    }
    auto *scroll = new QScrollArea;
    scroll->setObjectName(objectName() + QStringLiteral("Scroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus);
    // The scroll area sizes what it holds to itself; marked as sized, the
    // content is not measured for a size of its own before its Load.
    m_content->setAttribute(Qt::WA_Resized);
    scroll->setWidget(m_content);
    top->insertWidget(0, scroll, 1);
    if (const Kinds::Kind *k = Kinds::byClosingPage(objectName())) {
        m_completeness = new CompletenessPanel(k->name);
        top->insertWidget(1, m_completeness);
    }
    for (int i = 0; i + 1 < chain.size(); ++i)
        QWidget::setTabOrder(chain.at(i), chain.at(i + 1));
    if (chain.size() > 2)
        QWidget::setTabOrder(chain.last(), chain.first());
    // The page opens on the first box of its tab order (a Load may choose
    // another), not on whatever widget moved last.
    if (!chain.isEmpty())
        chain.first()->setFocus();
}

QSize Page::openingSize() const
{
    QSize wanted;
    if (!m_content) {
        wanted = sizeHint();
    } else {
        // The scroll area's own hint is capped; ask the content instead.
        const QMargins m = layout()->contentsMargins();
        const QSize content = m_content->sizeHint();
        const QSize bottom = layout()->itemAt(layout()->count() - 1)->sizeHint();
        const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        wanted = QSize(qMax(content.width(), bottom.width()) + m.left() + m.right() + bar,
                       content.height() + bottom.height() + layout()->spacing() + m.top() + m.bottom());
    }
    wanted = wanted.expandedTo(minimumSizeHint());
    const QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!s)
        return wanted;
    // Room for the window frame and title bar, which the toolkit adds.
    const QSize frame(16, 48);
    return wanted.boundedTo(s->availableGeometry().size() - frame);
}
