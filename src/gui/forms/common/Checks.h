#pragma once
#include <QString>

class QWidget;
#include <initializer_list>

// A store button's checks, tested in order: the first that fails shows its
// message (OK only, titled with the page's group of data) and nothing is stored.
namespace Checks {

struct Check {
    bool failed;
    const char *message;  // exactly as shown, trailing blanks included
};

// True when every check passes; otherwise shows the first failure's message.
bool pass(std::initializer_list<Check> checks, const QString &title);

// A "&Grabar" on a page whose every row is stored by its "&Agregar": pressed,
// it says so, rather than doing nothing and leaving the user to wonder.
void nothingElseToStore(QWidget *page, const char *button);

} // namespace Checks
