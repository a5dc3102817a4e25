#pragma once
#include <QString>

class QLabel;
class QLineEdit;

// The most characters a box takes, counted as the user sees them: an accented
// letter or an emoji is one character, and none is ever split. Typing stops
// at the limit; a paste (or a drop) that would pass it is not taken at all,
// and the box says so. Near the limit and at it, a hint under the box says
// "máximo 20 caracteres"; the box's tooltip always does. A text that reaches
// the box otherwise (read from the database) is shown whole, even if longer.
//
// In a CUIT box, a CUIT pasted with its usual separators ("30-71234567-1")
// is taken as its eleven digits, and the hint says so.
namespace BoxLimit {

void apply(QLineEdit *box, int limit, bool cuit = false);
// The box's limit, or -1 when it has none of these.
int limitOf(const QLineEdit *box);

// Characters as the user sees them.
int length(const QString &text);
// The first `count` of them.
QString leading(const QString &text, int count);

// The hint a window shows under its box, or nullptr while it has shown none.
QLabel *hintOf(const QLineEdit *box);

} // namespace BoxLimit
