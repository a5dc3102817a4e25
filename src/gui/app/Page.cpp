#include "gui/app/Page.h"
#include "core/app/Kinds.h"
#include "core/Failure.h"
#include "core/db/Location.h"
#include "core/db/RecordSet.h"
#include "gui/app/Messages.h"
#include "gui/widgets/Keyboard.h"
#include "gui/widgets/Notice.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>

Page::Page(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setAttribute(Qt::WA_DeleteOnClose);
}

void Page::closeEvent(QCloseEvent *event)
{
    emit closing();
    QWidget::closeEvent(event);
}

void Page::Form_Load()
{
    const QList<PagePart *> parts = findChildren<PagePart *>(Qt::FindDirectChildrenOnly);
    for (PagePart *p : parts)
        p->prepare();
    for (PagePart *p : parts)
        Messages::guarded([p] { p->open(); });
    refreshChecklist();
}

QString Page::unsavedNote() const
{
    QStringList names;
    for (const PagePart *p : findChildren<PagePart *>(Qt::FindDirectChildrenOnly))
        names += p->unsaved();
    return names.isEmpty() ? QString() : QStringLiteral("Escrito sin grabar: ") + names.join(QStringLiteral("; "));
}

void Page::refreshChecklist()
{
    if (!m_framed)
        return;
    // A page of a kind shows that kind's; Form1 the one its kind box shows.
    const Kinds::Kind *own = Kinds::byPage(objectName());
    const QString kind = own ? own->name : chosenKind();
    QList<Completeness::Item> missing;
    QString failure;
    try {
        missing = m_panelBelow ? Completeness::checklist(Location::databasePath(), kind)
                               : Completeness::missing(Location::databasePath(), kind);
    } catch (const Failure &e) {
        failure = e.cause();
    }
    emit checklistRead(kind, missing, failure);
}

void Page::fitToScreen(const Frame &frame)
{
    auto *top = qobject_cast<QBoxLayout *>(layout());
    if (m_content || !top || top->count() < 2) {
        delete frame.above;
        delete frame.below;
        return;
    }
    // Moving a widget to another parent puts it at the end of the focus
    // chain; the page's own tab order is taken down first and set again.
    QList<QWidget *> chain = Keyboard::tabChain(this);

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

    // The bottom row's buttons, after which the panel's list comes in the Tab
    // order, and the step bar after them: the page opens on its first box.
    QLayout *bottom = top->itemAt(top->count() - 1)->layout();
    qsizetype firstButton = chain.size();
    for (qsizetype i = 0; i < chain.size(); ++i)
        if (bottom && bottom->indexOf(chain.at(i)) >= 0) {
            firstButton = i;
            break;
        }
    if (frame.below) {
        top->insertWidget(1, frame.below);
        chain.insert(firstButton, frame.belowStop);
    }
    if (frame.above) {
        top->insertWidget(0, frame.above);
        chain.append(frame.aboveStop);
    }
    m_framed = frame.above || frame.below;
    m_panelBelow = frame.below != nullptr;
    if (m_framed)
        connect(&RecordSet::changes(), &RecordSetChanges::committed, this, &Page::refreshChecklist);

    // The quiet line of what was just done ("Grabado 17:02"): in the bottom
    // row's free room, or on a line of its own above it.
    auto *status = new Notice;
    status->setObjectName(QStringLiteral("StatusLine"));
    status->hide();
    auto *row = qobject_cast<QBoxLayout *>(bottom);
    int room = -1;
    for (int i = 0; row && i < row->count(); ++i)
        if (row->itemAt(i)->spacerItem()) {
            room = i;
            break;
        }
    // Unwrapped: the window grows to what it says (a word-wrapped label would
    // squeeze the rest of a small dialog instead).
    if (row && room >= 0 && !m_statusAbove)
        row->insertWidget(room, status);
    else
        top->insertWidget(top->count() - 1, status);
    // A line of its own takes room from the page's content: the window grows
    // instead, as far as the screen lets it.
    connect(status, &Notice::said, this, [this] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QSize wanted = openingSize();
        if (wanted.width() > width() || wanted.height() > height())
            resize(size().expandedTo(wanted));
    });

    Keyboard::setTabChain(chain);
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
        // The scroll area's own hint is capped; ask the content instead, and
        // each line around it (the step bar, the panel, the bottom row).
        const QMargins m = layout()->contentsMargins();
        const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        int width = 0, height = 0, lines = 0;
        for (int i = 0; i < layout()->count(); ++i) {
            QLayoutItem *item = layout()->itemAt(i);
            if (item->isEmpty() && !item->widget())
                continue;
            if (item->widget() && item->widget()->isHidden())
                continue;
            const QSize hint = qobject_cast<QScrollArea *>(item->widget()) ? m_content->sizeHint() : item->sizeHint();
            width = qMax(width, hint.width());
            height += hint.height();
            ++lines;
        }
        wanted = QSize(width + m.left() + m.right() + bar,
                       height + qMax(0, lines - 1) * layout()->spacing() + m.top() + m.bottom());
    }
    wanted = wanted.expandedTo(minimumSizeHint());
    const QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!s)
        return wanted;
    // Room for the window frame and title bar, which the toolkit adds.
    const QSize frame(16, 48);
    return wanted.boundedTo(s->availableGeometry().size() - frame);
}
