/*
 * Draws the pages of a declaration as one row and offers the same row to screen readers as a list
 * of tabs. setSteps builds the items from a kind and what is lacking, and layOut gives each its
 * rectangle; painting, hit testing, tooltips and the accessible interfaces then read those items.
 * Two indexes are kept apart: m_current, the page the bar stands on, set only by setSteps, and
 * m_cursor, which the arrows move. Clicks, keys and a reader's press all end in choose, which
 * emits pageChosen and leaves the move itself to whoever is connected.
 */
#include "gui/app/StepBar.h"
#include "core/app/Kinds.h"
#include "gui/app/Page.h"
#include "gui/help/Guide.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QToolTip>

namespace {

const char *const Company = "Form1";
constexpr int Padding = 6;  // on each side of a page's mark
constexpr int Spacing = 4;  // between two

// The page's heading in the guide without its caption: "Generador, página 3:
// identificación de residuos".
QString titleOf(const QString &page)
{
    // A page without an entry in the guide goes by its own name; a title such as "A («B»)" is cut
    // to "A".
    const Guide::Entry *e = Guide::program().find(page);
    return e ? e->title.section(QStringLiteral(" («"), 0, 0) : page;
}

// One page of the row, to a reader: a page tab, named by its page and what it
// lacks, selected when it is the page shown; pressing it goes there.
class StepInterface : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    StepInterface(StepBar *bar, int index) : m_bar(bar), m_index(index) {}
    void *interface_cast(QAccessible::InterfaceType t) override
    {
        // With two base classes the cast has to move the pointer to the action part; a bare this,
        // passed on as void, would point at the other base.
        return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }
    // A reader can hold a step after setSteps has shortened the row or the bar is gone, so both
    // are looked at on each call: index 4 is valid with five pages and no longer with four.
    bool isValid() const override { return m_bar && m_index < m_bar->count(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_bar ? m_bar->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(m_bar.data()); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override
    {
        if (!isValid() || t != QAccessible::Name)
            return {};
        return m_bar->said(m_index) + (m_index == m_bar->current() ? QStringLiteral(" (esta página)") : QString());
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect r = m_bar->itemRect(m_index);
        return {m_bar->mapToGlobal(r.topLeft()), r.size()};
    }
    QAccessible::Role role() const override { return QAccessible::PageTab; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid())
            return s;
        s.selectable = true;
        s.focusable = true;
        // Selected and focused part ways while the arrows move: on page 2 with the cursor at 4,
        // step 2 is selected and step 4 has the focus.
        s.selected = m_index == m_bar->current();
        s.focused = m_bar->hasFocus() && m_index == m_bar->cursor();
        s.invisible = !m_bar->isVisible();
        return s;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &action) override
    {
        if (isValid() && action == pressAction())
            m_bar->choose(m_index);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    QPointer<StepBar> m_bar;
    int m_index;
};

// The row, to a reader: a list of page tabs.
class StepBarInterface : public QAccessibleWidget
{
public:
    explicit StepBarInterface(StepBar *bar) : QAccessibleWidget(bar, QAccessible::PageTabList) {}
    ~StepBarInterface() override
    {
        // Registering gave the steps to Qt's accessibility cache, so emptying the hash would not
        // free them; they are deleted by id.
        for (QAccessible::Id id : std::as_const(m_children))
            QAccessible::deleteAccessibleInterface(id);
    }
    StepBar *bar() const { return static_cast<StepBar *>(object()); }
    int childCount() const override { return bar()->count(); }
    QAccessibleInterface *child(int index) const override
    {
        if (index < 0 || index >= bar()->count())
            return nullptr;
        // A step is made when first asked for and found by its id afterwards, so one index keeps
        // giving the same object and indexOfChild can compare pointers.
        if (const auto it = m_children.constFind(index); it != m_children.constEnd())
            return QAccessible::accessibleInterface(*it);
        auto *step = new StepInterface(bar(), index);
        m_children.insert(index, QAccessible::registerAccessibleInterface(step));
        return step;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        for (auto it = m_children.constBegin(); it != m_children.constEnd(); ++it)
            if (QAccessible::accessibleInterface(*it) == child)
                return it.key();
        return -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        const QPoint at = bar()->mapFromGlobal(QPoint(x, y));
        for (int i = 0; i < bar()->count(); ++i)
            if (bar()->itemRect(i).contains(at))
                return child(i);
        return nullptr;
    }
    QAccessibleInterface *focusChild() const override
    {
        return bar()->hasFocus() ? child(bar()->cursor()) : nullptr;
    }

private:
    mutable QHash<int, QAccessible::Id> m_children;
};

QAccessibleInterface *factory(const QString &className, QObject *object)
{
    // Null lets Qt go on to its other factories. The widget test comes before the cast because
    // static_cast checks nothing itself.
    if (className == QLatin1String("StepBar") && object && object->isWidgetType())
        return new StepBarInterface(static_cast<StepBar *>(object));
    return nullptr;
}

} // namespace

StepBar::StepBar(const QString &page, QWidget *parent) : QWidget(parent), m_page(page)
{
    // Before the bar has an interface: an object keeps the one it was first given.
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    Q_UNUSED(installed);
    setObjectName(QStringLiteral("Steps"));
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(QStringLiteral("Páginas de la declaración"));
    setProperty(OwnHelpProperty, true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void StepBar::setSteps(const QString &kind, const QList<Completeness::Item> &missing, bool known)
{
    // The company's page takes index 0 and the kind's pages follow, so a page's index is also its
    // step number.
    QStringList pages = {QString::fromLatin1(Company)};
    if (const Kinds::Kind *k = Kinds::byName(kind))
        pages += k->pages;
    // One page can lack several things: "a" and "b" on the same page read "falta: a; b". An item
    // whose page is not in the row marks nothing, as only the row's pages are looked up.
    QHash<QString, QStringList> lacking;
    for (const Completeness::Item &i : missing)
        lacking[i.pageName] << i.what;

    // With the pages Form1, A, B and C and the bar on B, the index is 2 and the text "Paso 2 de
    // 3", the company's page not being counted. Index 0, or -1 for a page outside the row, gives
    // the company's wording; with -1 no item is drawn as the page shown.
    m_current = int(pages.indexOf(m_page));
    m_step = m_current <= 0 ? QStringLiteral("Datos de la empresa")
                            : QStringLiteral("Paso %1 de %2").arg(m_current).arg(pages.size() - 1);
    m_items.clear();
    for (int i = 0; i < pages.size(); ++i) {
        const QString &page = pages.at(i);
        const bool complete = !lacking.contains(page);
        // Not known is tested first: an empty list of lacking things would otherwise mark every
        // page complete.
        const QString mark = !known ? QString() : complete ? QStringLiteral(" ✓") : QStringLiteral(" ✗");
        const QString state = !known   ? QStringLiteral("sin revisar")
                              : complete ? QStringLiteral("completa")
                                         : QStringLiteral("falta: ") + lacking.value(page).join(QStringLiteral("; "));
        m_items.append({page, (i == 0 ? QStringLiteral("Empresa") : QString::number(i)) + mark,
                        QStringLiteral("%1, %2").arg(titleOf(page), state), QRect()});
    }
    m_cursor = m_current;
    setAccessibleDescription(m_step + QStringLiteral(". Las flechas recorren las páginas; Enter va a la elegida."));
    layOut();
}

void StepBar::layOut()
{
    QFont bold = font();
    bold.setBold(true);
    const QFontMetrics fm(font()), fmBold(bold);
    // The hint's height comes from the font alone, so it can be asked for before the rectangles
    // exist; its width is read from them.
    const int height = sizeHint().height();
    m_stepWidth = fmBold.horizontalAdvance(m_step);
    // A step text 80 wide puts the first item at 88; a bold label of 20 makes that item 32 wide,
    // and the next starts at 124.
    int x = m_stepWidth + 2 * Spacing;
    for (Item &item : m_items) {
        // The page shown is drawn bold: each place is as wide as that needs.
        const int width = fmBold.horizontalAdvance(item.label) + 2 * Padding;
        item.rect = QRect(x, 0, width, height);
        x += width + Spacing;
    }
    updateGeometry();
    update();
}

QSize StepBar::sizeHint() const
{
    const int height = fontMetrics().height() + 6;
    // QRect::right() is one less than left plus width: a last item at 124, 32 wide, has right 155
    // and needs 156.
    const int width = m_items.isEmpty() ? 0 : m_items.last().rect.right() + 1;
    return {width, height};
}

int StepBar::itemAt(const QPoint &at) const
{
    for (int i = 0; i < m_items.size(); ++i)
        if (m_items.at(i).rect.contains(at))
            return i;
    return -1;
}

void StepBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QFont bold = font();
    bold.setBold(true);
    p.setFont(bold);
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(QRect(0, 0, m_stepWidth, height()), Qt::AlignLeft | Qt::AlignVCenter, m_step);
    for (int i = 0; i < m_items.size(); ++i) {
        const Item &item = m_items.at(i);
        p.setFont(i == m_current ? bold : font());
        if (i == m_current) {
            p.fillRect(item.rect, palette().color(QPalette::Highlight));
            p.setPen(palette().color(QPalette::HighlightedText));
        } else {
            p.setPen(palette().color(QPalette::WindowText));
        }
        p.drawText(item.rect, Qt::AlignCenter, item.label);
    }
    if (hasFocus() && m_cursor >= 0 && m_cursor < m_items.size()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = m_items.at(m_cursor).rect.adjusted(1, 1, -1, -1);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &p, this);
    }
}

void StepBar::moveCursor(int to)
{
    if (m_items.isEmpty())
        return;
    // Held at the ends, not wrapped: Left on item 0 stays there, and a cursor of -1 is brought
    // into the row by the first move.
    m_cursor = qBound(0, to, int(m_items.size()) - 1);
    update();
    if (hasFocus()) {
        // The focus stays on the bar as a widget while the cursor moves, so the event carries the
        // index, which StepBarInterface::child turns into a step.
        QAccessibleEvent reached(this, QAccessible::Focus);
        reached.setChild(m_cursor);
        QAccessible::updateAccessibility(&reached);
    }
}

void StepBar::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Left:
        moveCursor(m_cursor - 1);
        return;
    case Qt::Key_Right:
        moveCursor(m_cursor + 1);
        return;
    case Qt::Key_Home:
        moveCursor(0);
        return;
    case Qt::Key_End:
        moveCursor(int(m_items.size()) - 1);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        choose(m_cursor);
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void StepBar::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    const int i = itemAt(event->position().toPoint());
    if (i >= 0)
        choose(i);
}

void StepBar::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    // Called even when the cursor stays put, since it also redraws and tells the reader which page
    // has the focus. If both indexes are -1 it lands on the first item.
    moveCursor(m_cursor < 0 ? m_current : m_cursor);
}

void StepBar::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    m_cursor = m_current;
    update();
}

bool StepBar::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        const int i = itemAt(help->pos());
        if (i >= 0)
            QToolTip::showText(help->globalPos(), m_items.at(i).said, this, m_items.at(i).rect);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

void StepBar::changeEvent(QEvent *event)
{
    // The rectangles and m_stepWidth were measured with the old font.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        layOut();
    QWidget::changeEvent(event);
}

void StepBar::choose(int i)
{
    if (i < 0 || i >= m_items.size())
        return;
    const QString page = m_items.at(i).page;
    // A slot of pageChosen may delete the bar, and self then turns null before any member is
    // touched. The page's name is a copy for a like reason: a slot calling setSteps replaces
    // m_items.
    QPointer<StepBar> self(this);
    if (page != m_page)
        emit pageChosen(page);
    // Still here (the user answered No): the arrows start from this page again.
    if (self) {
        m_cursor = m_current;
        update();
    }
}
