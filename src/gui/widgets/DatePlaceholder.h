#pragma once
class QLineEdit;

// A date box's placeholder text ("DD/MM/AAAA"): when the user moves into the
// box (Tab, Shift+Tab, a click, an access key) and its text is not a valid
// date, the box is emptied; a valid date stays. Nothing puts the placeholder
// back when the box is left empty.
namespace DatePlaceholder {
void attach(QLineEdit *box);
}
