#pragma once
#include <QString>
#include <QStringList>

class QComboBox;
class QLineEdit;

// The province selector: a list of the 24 province names whose choice writes
// the province's three-letter code into a read-only box. Only a choice made
// in the list (mouse or keyboard) counts; typing a name changes nothing.
namespace ProvinceSelector {

// The names in list order.
QStringList names();
// The code of the name that equals `name` exactly, or an empty text.
QString codeOf(const QString &name);

// Fills `list` (editable or pick-only), leaves it with no choice, makes
// `codeBox` read-only with limit 3, and connects the choice to the code box.
void attach(QComboBox *list, QLineEdit *codeBox, bool editable);

} // namespace ProvinceSelector
