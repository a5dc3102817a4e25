#include "gui/widgets/DatePlaceholder.h"
#include "core/input/InputTests.h"

#include <QFocusEvent>
#include <QLineEdit>

namespace {
bool enteredByUser(Qt::FocusReason reason)
{
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::MouseFocusReason
        || reason == Qt::ShortcutFocusReason;
}

class ClearOnFocus : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only when the user moves into the box: the focus put there after a
        // refused store, or coming back with its window, keeps what was typed.
        if (event->type() == QEvent::FocusIn && enteredByUser(static_cast<QFocusEvent *>(event)->reason())) {
            auto *box = static_cast<QLineEdit *>(watched);
            if (!InputTests::isDate(box->text()))
                box->clear();
        }
        return QObject::eventFilter(watched, event);
    }
};
} // namespace

namespace DatePlaceholder {
void attach(QLineEdit *box)
{
    box->installEventFilter(new ClearOnFocus(box));
}
} // namespace DatePlaceholder
