/*
 * Upper-cases typed text by handing QLineEdit a copy of the key event with its text replaced.
 */
#include "gui/widgets/UpperCaseLineEdit.h"

#include <QKeyEvent>
#include <QLocale>

void UpperCaseLineEdit::keyPressEvent(QKeyEvent *event)
{
    const QString text = event->text();
    // Backspace and Return carry control characters as text, so isPrint() lets them through
    // unchanged, as Ctrl shortcuts are.
    const bool typed = !text.isEmpty() && text.at(0).isPrint()
        && !(event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier));
    if (typed) {
        const QString upper = QLocale().toUpper(text);
        if (upper != text) {
            QKeyEvent replaced(event->type(), event->key(), event->modifiers(), upper, event->isAutoRepeat(),
                               ushort(event->count()));
            QLineEdit::keyPressEvent(&replaced);
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}
