#include "widgets/DatePlaceholder.h"
#include "input/InputTests.h"

#include <QEvent>
#include <QLineEdit>

namespace {
class ClearOnFocus : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::FocusIn) {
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
