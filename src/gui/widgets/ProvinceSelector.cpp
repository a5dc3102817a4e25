#include "widgets/ProvinceSelector.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

namespace {
struct Province {
    const char *name;
    const char *code;
};
// In the order the list shows them (not alphabetical).
constexpr Province provinces[] = {
    {"BUENOS AIRES", "BAI"}, {"CATAMARCA", "CAT"}, {"CORDOBA", "CBA"}, {"CAPITAL FEDERAL", "CFE"},
    {"CHACO", "CHA"}, {"CHUBUT", "CHU"}, {"CORRIENTES", "COR"}, {"ENTRE RIOS", "ERI"},
    {"FORMOSA", "FOR"}, {"JUJUY", "JUJ"}, {"LA PLATA", "LPA"}, {"LA RIOJA", "LRI"},
    {"MENDOZA", "MEN"}, {"MISIONES", "MIS"}, {"NEUQUEN", "NEU"}, {"RIO NEGRO", "RNE"},
    {"SALTA", "SAL"}, {"SANTA CRUZ", "SCR"}, {"STGO DEL ESTERO", "SDE"}, {"SANTA FE", "SFE"},
    {"SAN JUAN", "SJU"}, {"SAN LUIS", "SLU"}, {"TIERRA DEL FUEGO", "TDF"}, {"TUCUMAN", "TUC"},
};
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
    for (const Province &p : provinces)
        n << QString::fromLatin1(p.name);
    return n;
}

QString codeOf(const QString &name)
{
    for (const Province &p : provinces)
        if (name == QLatin1String(p.name))
            return QString::fromLatin1(p.code);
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
