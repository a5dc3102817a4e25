#include "gui/widgets/Notice.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QTime>

namespace {

// Qt's interface for a label reads its text as its name; as a plain widget
// interface in the role of a notification it would have none.
class NoticeInterface : public QAccessibleWidget
{
public:
    explicit NoticeInterface(Notice *notice) : QAccessibleWidget(notice, QAccessible::Notification) {}
    QString text(QAccessible::Text t) const override
    {
        const auto *label = static_cast<const Notice *>(object());
        if (t == QAccessible::Name)
            return label->accessibleName().isEmpty() ? label->text() : label->accessibleName();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface *factory(const QString &className, QObject *object)
{
    if (className == QLatin1String("Notice") && object && object->isWidgetType())
        return new NoticeInterface(static_cast<Notice *>(object));
    return nullptr;
}

} // namespace

Notice::Notice(QWidget *parent) : QLabel(parent)
{
    // Before the first notice has an interface: an object keeps the one it
    // was first given.
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    Q_UNUSED(installed);
    setTextFormat(Qt::PlainText);
}

void Notice::say(const QString &text)
{
    if (text.isEmpty()) {
        clear();
        hide();
        return;
    }
    const bool again = isVisible() && text == this->text();
    setText(text);
    if (!isVisible()) {
        show();  // shown: a reader hears it
    } else {
        if (again) {
            // The same words once more (a second store in the same minute)
            // are news too: the name is said changed.
            QAccessibleEvent named(this, QAccessible::NameChanged);
            QAccessible::updateAccessibility(&named);
        }
        QAccessibleEvent shown(this, QAccessible::ObjectShow);
        QAccessible::updateAccessibility(&shown);
    }
    emit said();
}

void Notice::post(const QWidget *w, const QString &text)
{
    if (!w)
        return;
    if (auto *n = w->window()->findChild<Notice *>(QStringLiteral("StatusLine")))
        n->say(text);
}

QString Notice::done(const QString &what)
{
    return what + QLatin1Char(' ') + QTime::currentTime().toString(QStringLiteral("HH:mm"));
}
