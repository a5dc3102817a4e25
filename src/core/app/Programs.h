#pragma once
#include <QString>
#include <QStringList>

// The program is three files in one folder, so that each command loads only
// the libraries it needs: `solicitudes` (Qt Core and SQLite: the commands that
// only read), the PDF program (Qt Gui) and the window (Qt Widgets). The user
// types `solicitudes`; it hands the window and --pdf over to theirs.
namespace Programs {

// The file names of the window and of the PDF program.
extern const char *const Window;
extern const char *const Pdf;
// All three, `solicitudes` first.
QStringList names();

// The running program's file, and its folder (links resolved), from the
// system rather than argv[0], which may be anything.
QString file();
QString folder();

// Replaces this process with the program `name` of the same folder, given
// `argv` as it is (its first element too, so that the window is named as
// before and a session manager restores it the same way): same process,
// same standard streams, and its exit status is the call's. Returns only
// when that program cannot be started, with the cause (Spanish, upper
// case, naming the file).
QString handOver(const char *name, char **argv);

} // namespace Programs
