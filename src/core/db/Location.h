#pragma once
#include <QString>

// Where the program's files are. Two folders:
//  - the program directory: the program file, the report templates and the
//    delivered empty database;
//  - the declaration's folder: where the user's Solicitudes.mdb lives. It is
//    the program directory whenever the program may write there (a build
//    folder, a copied folder, a stick); for an installed, read-only program
//    (and for the install folder itself, also when root may write there) it
//    is the user's own data folder, where the first start puts a copy of the
//    delivered database.
// databasePath() is the one answer to "which file": the start-up check and its
// lock, every record set, the print and the export all ask it.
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
// Returns an empty text, or the message for the user (Spanish, upper case,
// naming the file) when the user's copy cannot be made.
QString setUp(const QString &programDir);

inline constexpr const char *DatabaseFileName = "Solicitudes.mdb";
// The folder of the declaration, and the declaration itself.
QString dataDirectory();
QString databasePath();
// The database delivered with the program, in the program directory.
QString deliveredDatabasePath();
// The user's data folder for this program (QStandardPaths::AppDataLocation of
// an application named "Solicitudes", whatever the executable is called).
QString userDataDirectory();

// The file a connection string names. Its data source may be a bare name
// ("Solicitudes.mdb") or a path written with backslashes; a relative one is
// taken relative to the declaration's folder, never the working directory, so
// every record set opens the same file however the program was started.
QString databasePathFromConnectionString(const QString &connectionString);

// Maps a path written with backslashes (and drive-style roots) onto this
// system's separator.
QString nativeFromBackslashes(const QString &path);

} // namespace Location
