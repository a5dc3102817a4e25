#pragma once
#include <QString>

struct sqlite3;

// The Spanish, upper-case causes the user is told of what SQLite and the
// system answer.
namespace Database {

// Spanish, upper-case cause of SQLite's answer `code` (extended or not), with
// SQLite's own text `detail`, for the user.
QString causeOfSqliteCode(int code, const QString &detail = QString());
// The same for the answer `code` on `db` (null when no connection was made).
// With a `destination` (where the export writes its copy) it is worded as a
// failed write there, naming it, with the system's own reason where SQLite
// has one.
QString causeOfSqlite(sqlite3 *db, int code, const QString &destination = QString());
// The cause of the last failure on the connection.
QString causeOfLast(sqlite3 *db);
// Spanish, upper-case cause of a failed write from its errno: to a folder of
// the program's own (the declaration's, the user's data folder), or, with a
// `destination`, to that place on the export's medium, named in the cause.
QString causeOfErrno(int error, const QString &destination = QString());

} // namespace Database
