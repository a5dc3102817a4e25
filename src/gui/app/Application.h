#pragma once
#include <QString>
#include <functional>

// The window's program, from its command line (CommandLine): the window
// starts, on the declaration file named or the user's own; any other command
// is run, or handed over, as `solicitudes` does it (Commands::run). Returns
// the exit status.
int runProgram(int argc, char **argv);

// The window's start: settles where the declaration lives (the `declaration`
// file when one is given; otherwise beside the program in `programDir`, or in
// the user's data folder when `programDir` is read-only, see Location::setUp),
// checks that database, shows Form1 and returns 0; on a problem with the
// database shows why and returns 1 (the caller then ends without starting the
// event loop). The check of every page of the file goes on once Form1 has
// been painted (see declarationSound). Expects a QApplication.
int startApplication(const QString &programDir, const QString &declaration = QString());

// Ends the program at once: every window closes, nothing more is asked.
// `exitCode` is the program's (1 after a damaged declaration was refused).
void endProgram(int exitCode = 0);

// Whether the declaration passed the check of every page of its file, which
// runs apart from the start (StartupCheck::integrity): waits for the verdict,
// under the busy pointer, while the check runs. On a damaged file shows the
// message the start-up gives it and ends the program, once; false then and
// after. What stores, prints or exports asks this first.
bool declarationSound();
// Tests observe the end instead of leaving the event loop.
void setEndProgramHandler(std::function<void()> handler);

// The screen-wide busy pointer; balanced, so an extra end() does no harm.
namespace Busy {
void begin();
void end();
bool active();
// The pointer for the life of a scope.
struct Scope {
    Scope() { begin(); }
    ~Scope() { end(); }
    Scope(const Scope &) = delete;
    Scope &operator=(const Scope &) = delete;
};
} // namespace Busy
