#pragma once
class QLineEdit;

// A date box's placeholder text ("DD/MM/AAAA"): when the box gets the focus
// and its text is not a valid date, the box is emptied; a valid date stays.
// Nothing puts the placeholder back when the box is left empty.
namespace DatePlaceholder {
void attach(QLineEdit *box);
}
