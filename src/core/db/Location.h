#pragma once
#include "core/Outcome.h"
#include "core/Seam.h"

#include <QString>
#include <functional>

// Where the program's files are:
//  - the program directory: the program file, the report templates and the
//    delivered empty database;
//  - the declaration's folder: where the user's Solicitudes.mdb lives. It is
//    the program directory whenever the program may write there (a build
//    folder, a copied folder, a stick); for an installed, read-only program
//    (and for the install folder itself, also when root may write there) it
//    is the user's own data folder, where the first start puts a copy of the
//    delivered database;
//  - or, when the program is started on a declaration file of its own
//    ("solicitudes ARCHIVO"), that file, wherever it is and whatever it is
//    called.
// databasePath() is the one answer to "which file", an absolute path: the
// start-up check and its lock, every record set, the print and the export all
// ask it, and nothing reads a path back out of a connection string.
namespace Location {

// The directory of the program file, or the one set by setProgramDirectory()
// or setUp().
QString programDirectory();
// Points the program at a folder and keeps the declaration there too (tests,
// with a temporary folder holding a fresh copy of the database).
void setProgramDirectory(const QString &dir);

// Start-up: sets the program directory and settles, for the whole run, where
// the declaration lives. When the program directory is not writable, or is the
// folder the build installs to, the user's data folder is used, and a missing Solicitudes.mdb there is made from
// the delivered one with an atomic copy; the delivered file is only read.
// With a `declaration` file, that file is the declaration instead (nothing is
// copied or made). Refused with the message for the user (Spanish, upper
// case, naming the file) when the user's copy cannot be made.
Outcome<> setUp(const QString &programDir, const QString &declaration = QString());

// Makes `file` the declaration (absolute, links resolved, so that the lock
// and the side files are those of the file itself); an empty text goes back
// to the Solicitudes.mdb of the declaration's folder.
void setDeclaration(const QString &file);

inline constexpr const char *DatabaseFileName = "Solicitudes.mdb";
// The folder of the declaration, and the declaration itself.
QString dataDirectory();
QString databasePath();
// The database delivered with the program, in the program directory.
QString deliveredDatabasePath();
// The user's data folder for this program: "Solicitudes" in $XDG_DATA_HOME,
// or in ~/.local/share when that is unset or not an absolute path (as the XDG
// rules say), whatever the executable is called. Always absolute.
QString userDataDirectory();

// Maps a path typed with backslashes (a drive box's text) onto this system's
// separator.
QString nativeFromBackslashes(const QString &path);

// Tests only: runs in the first start's copy just before the copy gets its
// name (to start a second copy of the program at that moment).
extern Seams::Seam<std::function<void()>> beforeNaming;

} // namespace Location
