#pragma once
#include <QString>

#include <initializer_list>

class QComboBox;
class QLineEdit;
class QWidget;

// A store button's checks, tested in order: the first that fails shows its
// message (OK only, titled with the page's group of data), nothing is stored,
// and the focus goes to the box to correct, so the user types at once (unless
// the page keeps the focus where it was, as Form1's company record does).
namespace Checks {

// One condition on one box.
struct Test {
    QWidget *box;
    bool failed;
};
// A check is its message and the boxes it tests (most test one; a few test
// several together and give one message): it fails when any test fails, and
// then the first failing box is the one to correct.
struct Check {
    const char *message;  // exactly as shown, trailing blanks included
    std::initializer_list<Test> tests;
};

// The usual tests.
Test empty(QWidget *box);         // exactly the empty text (blanks count as filled)
Test notDate(QLineEdit *box);     // fails the date test
Test notNumber(QLineEdit *box);   // fails the numeric test
Test notChosen(QComboBox *list);  // a pick-only list with no entry chosen

// Where the focus is after a refused store.
enum class Focus { OnBox, Unmoved };

// True when every check passes; otherwise shows the first failure's message
// and puts the focus on its box (or leaves it where it was).
[[nodiscard]] bool pass(std::initializer_list<Check> checks, const QString &title, Focus focus = Focus::OnBox);

// The focus to a box the user must correct: the box made visible, its text
// selected (typing replaces it).
void focusOn(QWidget *box);

// A "&Grabar" on a page whose every row is stored by its "&Agregar": pressed,
// it says so, rather than doing nothing and leaving the user to wonder.
void nothingElseToStore(QWidget *page, const char *button);

} // namespace Checks
