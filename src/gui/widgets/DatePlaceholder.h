#pragma once
class QLineEdit;
class QString;

// A date box's placeholder text ("DD/MM/AAAA"): whenever the focus moves into
// the box while it still shows the placeholder (the user's Tab, a click, an
// access key, or the program after a refused store), the box is emptied, ready
// for the date. Moved into by the user, a text that is not a valid date is
// emptied too, and a valid date stays; the focus the program puts there keeps
// a date typed wrong, selected, to be corrected. Nothing puts the placeholder
// back when the box is left empty.
namespace DatePlaceholder {
void attach(QLineEdit *box, const QString &placeholder);
}
