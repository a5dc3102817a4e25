#pragma once
#include <QLineEdit>

// A text box that turns each typed letter into its upper-case form (accented
// letters and ñ included) before taking it. Text that arrives otherwise
// (loaded, pasted) is left as it is.
class UpperCaseLineEdit : public QLineEdit
{
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;

protected:
    void keyPressEvent(QKeyEvent *event) override;
};
