#pragma once
#include <QString>

// The only location the program computes is its own directory: the database
// and the report templates live there.
namespace Location {

// The directory of the program file, or the one set by setProgramDirectory().
QString programDirectory();
// Used by the application entry point (and by tests, to point the program at a
// temporary folder holding a fresh copy of the database).
void setProgramDirectory(const QString &dir);

// Name of the database file in the program directory.
inline constexpr const char *DatabaseFileName = "Solicitudes.mdb";
QString databasePath();

// The file a connection string names. Its data source may be a bare name
// ("Solicitudes.mdb") or a path written with backslashes; a relative one is
// taken relative to the program directory, never the working directory, so
// every record set opens the same file however the program was started.
QString databasePathFromConnectionString(const QString &connectionString);

// Maps a path written with backslashes (and drive-style roots) onto this
// system's separator.
QString nativeFromBackslashes(const QString &path);

} // namespace Location
