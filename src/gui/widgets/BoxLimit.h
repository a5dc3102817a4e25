#pragma once
#include <QString>

class QLabel;
class QLineEdit;

// What a one-line box takes from the user, and what it says about it under
// itself.
//
// - Never a line break: a text pasted or dropped with one (a spreadsheet
//   cell's "PÉREZ, JUAN CARLOS\n") loses those at its ends, and each run of
//   them inside becomes one blank.
// - The most characters a box takes, counted as the user sees them: an
//   accented letter or an emoji is one character, and none is ever split.
//   Typing stops at the limit; a paste (or a drop) that would pass it is not
//   taken at all, and the box says so. Near the limit and at it, a hint under
//   the box says "Máximo 20 caracteres (quedan 4)"; the box's tooltip always
//   says "Máximo 20 caracteres.".
// - In a CUIT box, a CUIT pasted with its usual separators ("30-71234567-1")
//   is taken as its eleven digits, and eleven digits whose last is not their
//   check digit are said at once ("El dígito verificador no corresponde"),
//   without refusing them.
// - A design text (the "Descripción" of an "Otra" box) is replaced whole by
//   the first edit, as a selected text would be.
//
// A text shown as stored (setShownText) is shown whole and as it is, even if
// longer or holding a line break: these rules are for what the user enters.
// The hint is a Notice: a screen reader hears it.
namespace BoxLimit {

inline constexpr int NoLimit = -1;

void apply(QLineEdit *box, int limit, bool cuit = false);
// The box's limit, or -1 when it has none of these.
int limitOf(const QLineEdit *box);
// Shows a stored text in the box, untouched.
void setShownText(QLineEdit *box, const QString &text);
// The box's design text, shown as stored.
void setDesignText(QLineEdit *box, const QString &text);

// Characters as the user sees them.
int length(const QString &text);
// The first `count` of them.
[[nodiscard]] QString leading(const QString &text, int count);
// `text` on one line, as a box takes it.
[[nodiscard]] QString oneLine(const QString &text);

// "Máximo 20 caracteres": a limit, as every place that states one says it.
[[nodiscard]] QString limitText(int limit);

// The hint a window shows under its box, or nullptr while it has shown none.
QLabel *hintOf(const QLineEdit *box);

} // namespace BoxLimit
