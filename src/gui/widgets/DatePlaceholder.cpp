/*
 * An event filter sees each FocusIn before the box does and decides, from the focus reason and the
 * text, whether to empty it.
 */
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
    ClearOnFocus(QLineEdit *box, const QString &placeholder) : QObject(box), m_placeholder(placeholder) {}
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::FocusIn) {
            auto *box = static_cast<QLineEdit *>(watched);
            const bool user = enteredByUser(static_cast<QFocusEvent *>(event)->reason());
            // A text that fails isDate goes on a Tab, but stays after a plain setFocus(), whose
            // reason is OtherFocusReason.
            if (box->text() == m_placeholder || (user && !InputTests::isDate(box->text())))
                box->clear();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QString m_placeholder;
};
} // namespace

namespace DatePlaceholder {
void attach(QLineEdit *box, const QString &placeholder)
{
    // The box is the filter's parent and deletes it; attaching twice would stack two filters.
    box->installEventFilter(new ClearOnFocus(box, placeholder));
}
} // namespace DatePlaceholder
