#pragma once
#include <QString>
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

} // namespace Checks
