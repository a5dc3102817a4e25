#pragma once
#include <QList>

class QWidget;

// What the keyboard does the same way on every window of the program.
namespace Keyboard {

// The widgets Tab stops at, in the window's focus chain order (disabled ones
// included: they take their place when enabled).
QList<QWidget *> tabChain(QWidget *window);
// Links the widgets into that Tab order, the first being the window's first
// stop (Tab goes round from the last to the first).
void setTabChain(const QList<QWidget *> &chain);

// Once per window, when it is built:
// - Buttons that share an access key (two "&Agregar"): the key presses the
//   one of the part (frame) that holds the focus; from anywhere else it moves
//   the focus from one of them to the next, as Qt does with shared keys.
// - Lists: an open list stands on its current entry (for a list typed into,
//   the entry its text names), so the first Down moves from it; with none it
//   highlights nothing, and the first Down goes to the first entry.
// - Return on a button that has the focus presses it.
// - A tab strip of its own changes tab with Ctrl+Tab or Ctrl+PgDn (back with
//   Ctrl+Shift+Tab or Ctrl+PgUp).
// And in every window of the program, Shift+F10 opens the context menu where
// the Menu key does.
void attach(QWidget *window);

} // namespace Keyboard
