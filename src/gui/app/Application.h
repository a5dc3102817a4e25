#pragma once
#include "gui/app/Busy.h"
#include "gui/app/Messages.h"

#include <QString>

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
