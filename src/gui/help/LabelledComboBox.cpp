/*
 * Describes a combo box to assistive technology with its shown entry as the value and its name
 * left to the base class. Qt obtains an Interface through factory() and then asks it for children,
 * state and actions, all read from the live box on each call. The child numbers are shared by
 * several methods and have to agree.
 */
#include "gui/help/LabelledComboBox.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QLineEdit>

namespace {

class Interface : public QAccessibleWidget
{
public:
    explicit Interface(QComboBox *box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

    QComboBox *box() const { return static_cast<QComboBox *>(object()); }

    // Child 0 is the drop-down list and child 1 the line edit, which exists only in an editable
    // box. child() and indexOfChild() use the same numbers.
    int childCount() const override { return box()->isEditable() ? 2 : 1; }

    QAccessibleInterface *child(int index) const override
    {
        if (index == 0)
            return box()->view() ? QAccessible::queryAccessibleInterface(box()->view()) : nullptr;
        if (index == 1 && box()->isEditable())
            return QAccessible::queryAccessibleInterface(box()->lineEdit());
        return nullptr;
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        if (!child)
            return -1;
        if (child->object() == box()->view())
            return 0;
        if (box()->isEditable() && child->object() == box()->lineEdit())
            return 1;
        return -1;
    }

    QAccessibleInterface *childAt(int x, int y) const override
    {
        // The position comes in screen coordinates and is turned into the line edit's own before
        // the test.
        if (box()->isEditable() && box()->lineEdit()->rect().contains(box()->lineEdit()->mapFromGlobal(QPoint(x, y))))
            return child(1);
        return nullptr;
    }

    // An editable list is typed into through its line edit, which has the focus.
    QAccessibleInterface *focusChild() const override { return box()->isEditable() ? child(1) : nullptr; }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return box()->isEditable() ? box()->lineEdit()->text() : box()->currentText();
        // Name and description: the accessible name, else the label (buddy).
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.expandable = true;
        s.expanded = box()->view() && box()->view()->isVisible();
        s.editable = box()->isEditable();
        return s;
    }

    QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }

    void doAction(const QString &action) override
    {
        // Both actions do the same: they close the list when it is open and open it otherwise.
        if (action != showMenuAction() && action != pressAction())
            return;
        if (box()->view() && box()->view()->isVisible())
            box()->hidePopup();
        else
            box()->showPopup();
    }

    QStringList keyBindingsForAction(const QString &) const override { return {}; }
};

} // namespace

namespace LabelledComboBox {

QAccessibleInterface *factory(const QString &className, QObject *object)
{
    // Qt asks with the name of each class an object derives from, so subclasses of QComboBox are
    // answered too. A null answer lets Qt go on looking.
    if (className == QLatin1String("QComboBox") && object && object->isWidgetType())
        return new Interface(static_cast<QComboBox *>(object));
    return nullptr;
}

} // namespace LabelledComboBox
