#include "gui/widgets/Keyboard.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QEvent>
#include <QGroupBox>
#include <QHash>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QShortcutEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QWidget>

namespace Keyboard {

QList<QWidget *> tabChain(QWidget *window)
{
    QList<QWidget *> chain;
    for (QWidget *w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain())
        if ((w->focusPolicy() & Qt::TabFocus) && !w->focusProxy())
            chain << w;
    return chain;
}

void setTabChain(const QList<QWidget *> &chain)
{
    if (chain.isEmpty())
        return;
    // Qt keeps a widget where it is when it already follows the other one
    // round the chain; the window's first stop is what follows the window.
    // So the first is put there on its own (the two moves take it past the
    // window), and then each widget after the one before it.
    const QList<QWidget *> now = tabChain(chain.first()->window());
    if (!now.isEmpty() && now.first() != chain.first()) {
        QWidget::setTabOrder(now.first(), chain.first());
        QWidget::setTabOrder(chain.first(), now.first());
    }
    for (qsizetype i = 0; i + 1 < chain.size(); ++i)
        QWidget::setTabOrder(chain.at(i), chain.at(i + 1));
}

namespace {

// The frame a button belongs to: its part of the page.
QWidget *partOf(QWidget *button)
{
    for (QWidget *w = button->parentWidget(); w && !w->isWindow(); w = w->parentWidget())
        if (qobject_cast<QGroupBox *>(w))
            return w;
    return nullptr;
}

bool usable(const QAbstractButton *b)
{
    return b && b->isVisible() && b->isEnabled();
}

// Buttons of one window that share an access key.
class SharedKeys : public QObject
{
public:
    SharedKeys(QWidget *window, QList<QList<QAbstractButton *>> groups) : QObject(window), m_window(window)
    {
        for (const auto &g : groups) {
            QList<QPointer<QAbstractButton>> group;
            for (QAbstractButton *b : g) {
                group << b;
                b->installEventFilter(this);
            }
            for (QAbstractButton *b : g)
                m_groupOf.insert(b, group);
        }
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Shortcut || !static_cast<QShortcutEvent *>(event)->isAmbiguous())
            return false;
        const auto it = m_groupOf.constFind(watched);
        if (it == m_groupOf.constEnd())
            return false;
        const QList<QPointer<QAbstractButton>> &group = *it;
        QWidget *focus = m_window ? m_window->focusWidget() : nullptr;
        qsizetype at = -1;
        for (qsizetype i = 0; i < group.size(); ++i)
            if (group.at(i) == focus)
                at = i;
        if (at < 0 && focus) {
            for (const QPointer<QAbstractButton> &b : group) {
                QWidget *part = b ? partOf(b) : nullptr;
                if (part && part->isAncestorOf(focus) && usable(b)) {
                    b->animateClick();
                    return true;
                }
            }
        }
        // Not in any of their parts (or on one of them): on to the next one.
        for (qsizetype step = 1; step <= group.size(); ++step) {
            QAbstractButton *next = group.at((at + step + group.size()) % group.size());
            if (usable(next)) {
                next->setFocus(Qt::ShortcutFocusReason);
                break;
            }
        }
        return true;
    }

private:
    QPointer<QWidget> m_window;
    QHash<QObject *, QList<QPointer<QAbstractButton>>> m_groupOf;
};

// An open list stands on its current entry: for a list that is typed into,
// the entry its text names. With none it highlights nothing: Qt would stand
// on the first entry without showing it, and the first Down would skip it.
class PopupStart : public QObject
{
public:
    PopupStart(QComboBox *list) : QObject(list), m_list(list) {}

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::Show || (!m_list->isEditable() && m_list->currentIndex() >= 0))
            return false;
        QAbstractItemView *view = m_list->view();
        const int typed = m_list->isEditable() ? m_list->findText(m_list->currentText(), Qt::MatchFixedString) : -1;
        if (typed >= 0) {
            view->setCurrentIndex(m_list->model()->index(typed, m_list->modelColumn(), m_list->rootModelIndex()));
        } else {
            view->selectionModel()->clear();
            view->setCurrentIndex(QModelIndex());
        }
        return false;
    }

private:
    QComboBox *m_list;
};

// Return (or Enter) on a button that has the focus presses it, as Space
// does: outside a dialog Qt gives Return to no button.
class ReturnPresses : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto *k = static_cast<QKeyEvent *>(event);
        if ((k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter) || (k->modifiers() & ~Qt::KeypadModifier))
            return false;
        auto *b = static_cast<QPushButton *>(watched);
        if (b->isEnabled())
            b->click();
        return true;
    }
};

// Shift+F10 opens the context menu of the widget that has the focus, as the
// Menu key does (keyboards without one, and the habit of other programs).
class ShiftF10 : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        const auto *k = static_cast<QKeyEvent *>(event);
        if (k->key() != Qt::Key_F10 || k->modifiers() != Qt::ShiftModifier)
            return false;
        auto *w = static_cast<QWidget *>(watched);
        if (QWidget *focus = QApplication::focusWidget(); focus && focus->window() == w->window())
            w = focus;
        if (!w->isEnabled())
            return true;
        // Where the Menu key would open it: at the text cursor, at a list's
        // current row, else in the middle of the widget.
        QPoint at = w->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
        if (auto *view = qobject_cast<QAbstractItemView *>(w); view && view->currentIndex().isValid())
            at = view->viewport()->mapTo(view, view->visualRect(view->currentIndex()).center());
        else if (!w->rect().contains(at))
            at = w->rect().center();
        QContextMenuEvent menu(QContextMenuEvent::Keyboard, at, w->mapToGlobal(at), Qt::NoModifier);
        QApplication::sendEvent(w, &menu);
        return true;
    }
};

// A tab strip on its own (not a QTabWidget's) changes tab with Ctrl+Tab and
// Ctrl+PgDn, back with Ctrl+Shift+Tab and Ctrl+PgUp, wherever the focus is in
// its window, as a QTabWidget does.
void tabKeys(QWidget *window, QTabBar *bar)
{
    const auto step = [bar = QPointer<QTabBar>(bar)](int by) {
        if (!bar || bar->count() == 0 || !bar->isEnabled())
            return;
        bar->setCurrentIndex((bar->currentIndex() + by + bar->count()) % bar->count());
    };
    for (const QKeySequence &next : {QKeySequence(Qt::CTRL | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::Key_PageDown)})
        QObject::connect(new QShortcut(next, window), &QShortcut::activated, bar, [step] { step(1); });
    for (const QKeySequence &back : {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab),
                                     QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::Key_PageUp)})
        QObject::connect(new QShortcut(back, window), &QShortcut::activated, bar, [step] { step(-1); });
}

} // namespace

void attach(QWidget *window)
{
    static ShiftF10 *const shiftF10 = [] {
        auto *f = new ShiftF10(qApp);
        qApp->installEventFilter(f);
        return f;
    }();
    Q_UNUSED(shiftF10);
    auto *returnPresses = new ReturnPresses(window);
    for (QPushButton *b : window->findChildren<QPushButton *>())
        b->installEventFilter(returnPresses);
    for (QTabBar *bar : window->findChildren<QTabBar *>())
        if (!qobject_cast<QTabWidget *>(bar->parentWidget()))
            tabKeys(window, bar);

    QHash<QKeySequence, QList<QAbstractButton *>> byKey;
    QList<QKeySequence> keys;
    for (QAbstractButton *b : window->findChildren<QAbstractButton *>()) {
        const QKeySequence key = QKeySequence::mnemonic(b->text());
        if (key.isEmpty())
            continue;
        if (!byKey.contains(key))
            keys << key;
        byKey[key] << b;
    }
    QList<QList<QAbstractButton *>> shared;
    for (const QKeySequence &k : keys)
        if (byKey.value(k).size() > 1)
            shared << byKey.value(k);
    if (!shared.isEmpty())
        new SharedKeys(window, shared);

    for (QComboBox *list : window->findChildren<QComboBox *>())
        list->view()->parentWidget()->installEventFilter(new PopupStart(list));
}

} // namespace Keyboard
