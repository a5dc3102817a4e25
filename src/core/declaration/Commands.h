#pragma once
#include "core/app/CommandLine.h"

// The commands that need no window (--help, --version, --pdf, --faltantes,
// --huella, and a mistake in the command line): for the office that receives
// declarations and for scripts. Every file named is only read, as it is:
// nothing is written into it or beside it, nothing would have to be played
// back (a hot journal, WAL mode), and what is not a plain file is never
// opened (a FIFO, a device). A file that cannot be read gets two lines on
// standard error, "ARCHIVO: NO SE PUDO <what>" and the cause; the others go
// on.
namespace Commands {

// Runs `request` (any action but the window) and returns the exit status
// (CommandLine::Exit). Makes the application object it needs itself, never
// one with a display: a PDF is laid out on the offscreen platform, whatever
// the environment says. `programName` is argv[0].
int run(const CommandLine::Request &request, char *programName);

} // namespace Commands
