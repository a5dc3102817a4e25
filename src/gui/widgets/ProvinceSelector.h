#pragma once
#include <QString>
#include <QStringList>

class QComboBox;
class QLineEdit;

// The province selector: a list of the 24 province names whose choice writes
// the province's three-letter code into a read-only box. Only a choice made
// in the list (mouse or keyboard) counts; typing a name changes nothing until
// a name is chosen. A list that can be typed into offers, while typing, the
// names that begin so (or have a word that does), ignoring case and accents:
// "buenos" offers BUENOS AIRES, and choosing it is a choice.
namespace ProvinceSelector {

// The names in list order.
[[nodiscard]] QStringList names();
// The code of the name (or former name) that equals `name` exactly, or an
// empty text.
[[nodiscard]] QString codeOf(const QString &name);
// The names offered for a typed text, in list order (none for no text).
[[nodiscard]] QStringList completions(const QString &typed);

// Fills `list` (editable or pick-only), leaves it with no choice, makes
// `codeBox` read-only with limit 3 and no Tab stop (it only shows the code),
// and connects the choice to the code box.
void attach(QComboBox *list, QLineEdit *codeBox, bool editable);

} // namespace ProvinceSelector
