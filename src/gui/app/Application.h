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
// event loop). The check of every page of the file begins, in a thread of its
// own, once Form1 has been painted (see declarationSound). Expects a
// QApplication.
int startApplication(const QString &programDir, const QString &declaration = QString());

// Ends the program at once: every window closes, nothing more is asked.
// `exitCode` is the program's (1 after a damaged declaration was refused).
void endProgram(int exitCode = 0);

// What waits for the check of every page of the declaration.
enum class Awaiting { Store, Removal, Print, Export, Failure };

// Whether the declaration passed the check of every page of its file, which
// runs apart from the start (StartupCheck::integrity). While the check runs it
// waits for the verdict with the window going on (painted, its timers run;
// what the user does is held, and no window closes under the action that
// waits), under the busy pointer; after a moment (WaitBoxMs) a box says what
// is waiting, with Cancelar: the user may give up the `awaiting` action, told
// so (what was typed stays on the page), and false is returned; the check
// goes on. On a damaged file, or one whose check reached its bound, shows the
// message the start-up gives it and ends the program, once; false then and
// after. What stores, removes, prints or exports asks this first; a failure
// (Awaiting::Failure) asks it before it is shown, and gets true when the user
// gives up (the failure itself is then said).
bool declarationSound(Awaiting awaiting = Awaiting::Store);
// How long a wait for the check goes on before its box shows.
inline constexpr int WaitBoxMs = 400;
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
