#include "widgets/ProvinceSelector.h"
#include "app/Provinces.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

namespace {
// In an editable list, Enter after typing a name would pick the matching item;
// a typed name must not count as a choice, so Enter is kept from the list.
class SwallowEnter : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter)
                return true;
        }
        return QObject::eventFilter(watched, event);
    }
};
} // namespace

namespace ProvinceSelector {

QStringList names()
{
    QStringList n;
    for (const Provinces::Province &p : Provinces::all())
        n << p.name;
    return n;
}

QString codeOf(const QString &name)
{
    for (const Provinces::Province &p : Provinces::all())
        if (name == p.name)
            return p.code;
    return {};
}

void attach(QComboBox *list, QLineEdit *codeBox, bool editable)
{
    list->clear();
    list->setEditable(editable);
    if (editable) {
        list->setInsertPolicy(QComboBox::NoInsert);
        list->setCompleter(nullptr);
        auto *filter = new SwallowEnter(list);
        list->installEventFilter(filter);
        list->lineEdit()->installEventFilter(filter);
    }
    list->addItems(names());
    list->setCurrentIndex(-1);
    if (editable)
        list->setEditText(QString());
    codeBox->setReadOnly(true);
    codeBox->setMaxLength(3);
    // activated: a choice by the user, never text being typed or set by code.
    QObject::connect(list, &QComboBox::activated, codeBox, [list, codeBox](int index) {
        const QString code = codeOf(list->itemText(index));
        if (!code.isEmpty())
            codeBox->setText(code);
    });
}

} // namespace ProvinceSelector
