#pragma once
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

struct sqlite3;
class QSqlError;

// Connections to database files. Every record set on the same file shares one
// connection, opened once with the settings that make each commit durable:
// rollback journal (the file is always self-contained, nothing to lose in a
// copy) and synchronous=EXTRA (the commit is on disk, journal deletion
// included, when it returns).
namespace Database {

// The open connection for the file at `path`; opens it on first use. Never
// creates a missing file. Throws DbError.
QSqlDatabase connection(const QString &path);
// Closes every connection (tests, and before the database file is replaced).
void closeAll();
void close(const QString &path);

sqlite3 *handle(const QSqlDatabase &db);

// A -wal or -shm file beside the database at `path` (the first found), or
// empty. The program never uses WAL, so such a file is never its own, and
// SQLite would apply it to the database when it opens it.
QString strayCompanion(const QString &path);

// Runs a statement that returns nothing. Throws DbError with `operation`.
void exec(QSqlDatabase &db, const QString &sql, const QString &operation);

// The table's column names in their stored order, or empty when the table
// does not exist.
QStringList columns(QSqlDatabase &db, const QString &table);

// A quoted SQL identifier. Only names already checked against the file's own
// catalogue are quoted; values are always bound.
QString quoted(const QString &identifier);

// Spanish, upper-case cause of a failed statement, for the user.
QString causeOf(const QSqlError &error);
QString causeOfSqliteCode(int code, const QString &detail = QString());

} // namespace Database
