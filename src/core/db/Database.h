#pragma once
#include "core/db/Limits.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <memory>
#include <utility>

struct sqlite3;
struct sqlite3_stmt;

// The one way the program reaches SQLite: connections (Connection, and the
// shared ones below) and statements (Statement) over SQLite's C interface.
// Beside it: what a statement may cost (ReadBudget.h), the Spanish causes of
// SQLite's and the system's answers (Causes.h), and what is looked at in a
// file before SQLite opens it (FileChecks.h).
//
// Every record set on the same file shares one connection, opened once with
// the settings that make each commit durable: rollback journal (the file is
// always self-contained, nothing to lose in a copy) and synchronous=EXTRA (the
// commit is on disk, journal deletion included, when it returns).
namespace Database {

class ReadBudget;

// A connection of its own to a database file, closed with this object (the
// statements kept for it finalized first). Every connection is held to
// Limits, and calls none of SQLite's functions from the file's own
// expressions (generated fields, CHECK constraints, defaults, indexes): the
// program's tables have none, and the cost of one such call can be far
// beyond any bound (SQLite looks at its bounds only between the steps of a
// statement). The program's own statements use count(*) alone.
class Connection
{
public:
    Connection() = default;
    // Opens the file at `path` (named as sqliteName says) with SQLite's open
    // `flags`, extended result codes on and `busyWaitMs` of wait for a
    // program that is writing the file. ok() tells whether it opened; when
    // not, code() is SQLite's answer and handle() may still hold its message
    // (cause()).
    Connection(const QString &path, int flags, int busyWaitMs);
    ~Connection();
    Connection(Connection &&other) noexcept;
    Connection &operator=(Connection &&other) noexcept;
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    bool ok() const { return m_code == 0 && m_db; }
    int code() const { return m_code; }
    sqlite3 *handle() const { return m_db; }
    operator sqlite3 *() const { return m_db; }
    // The Spanish cause of the failed open, or of the last failure on it.
    QString cause() const;
    void close();
    // Hands the handle over to the caller, who closes it.
    sqlite3 *release() { return std::exchange(m_db, nullptr); }
    // Bounds the work of every statement on this connection while it lives
    // (ReadBudget, by steps).
    void keepBudget();

private:
    sqlite3 *m_db = nullptr;
    int m_code = 0;
    std::unique_ptr<ReadBudget> m_budget;
};

// The open connection for the file at `path`; opens it on first use. Never
// creates a missing file. Throws Failure. The handle stays good while
// generation() stays the same.
sqlite3 *connection(const QString &path);
// Closes every connection (tests, and before the database file is replaced).
void closeAll();
void close(const QString &path);
// Changes whenever a connection is closed: a handle kept by a caller is good
// only while this stays the same.
quint64 generation();
// The name to give SQLite for the file at `path`: absolute, so that a name
// beginning with "file:" is a file name, never read as a URI.
QByteArray sqliteName(const QString &path);

// How long a connection waits (busyWaitMs) for another that holds the file's
// lock.
namespace BusyWait {
// The program's own connections to its declaration, the shared one and the
// check of every page, which wait for each other's short transactions (and
// for a copy of the program that is storing a moment).
inline constexpr int Declaration = 3000;
// A reader of a file as it is (the commands), for a program writing it.
inline constexpr int Reader = 2000;
// A file on the export's medium (its copy, what lies there before it), which
// no program of this machine is to hold: never waited for.
inline constexpr int None = 0;
} // namespace BusyWait

// Opens the file at `path` to be read only, as it is (readOnlyRefusal first),
// inside a read transaction that lasts until the connection is closed
// (close(path)): everything read through it is of one moment of the file,
// and all of it within one ReadBudget (by steps) for the file's size.
// While it is open, connection(path) returns it, so every reader of the
// program (report, checklist) reads the file without changing it. Throws
// Failure with `operation`.
sqlite3 *readOnlyConnection(const QString &path, const QString &operation);
// The same connection as one of the caller's own, not shared.
Connection readingConnection(const QString &path, const QString &operation);

// Runs SQL that returns nothing (one or more statements, prepared for this
// once): SQLite's answer, SQLITE_OK when every statement ran.
[[nodiscard]] int execute(sqlite3 *db, const char *sql);
// The same, throwing Failure with `operation` and the cause when it fails
// (and when `db` is null: no database open).
void exec(sqlite3 *db, const QString &sql, const QString &operation);
// Begins a read transaction on `db` and reads at once, so that it holds the
// file's read lock from now on: no one commits to the file until it ends,
// and what is read meanwhile is of one moment. A hot journal is rolled back
// by this first read (or, on a read-only connection, fails it with
// SQLITE_READONLY_ROLLBACK). SQLite's answer.
[[nodiscard]] int beginRead(sqlite3 *db);

// A statement of a connection. Kept: prepared on first use and kept until
// the connection is closed (the record sets run the same few statements on
// every store and every block of rows they read), reset when this goes out of
// scope, so that none holds a read lock on the file between operations; a
// kept statement that another Statement is using is never handed out again
// (that one's loop would start over): this one then gets a statement of its
// own. Once: prepared for this use and finalized after it. Failures throw
// Failure with the statement's `operation`.
class Statement
{
public:
    enum Keeping { Kept, Once };
    Statement(sqlite3 *db, const QString &sql, const QString &operation, Keeping keeping = Kept);
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    // Binds `value` to the parameter `index` (from 1): null, an integer, a
    // real, a blob, or else its text. Throws Failure when SQLite refuses it
    // (no such parameter, a value too big).
    Statement &bind(int index, const QVariant &value);
    Statement &bind(int index, qint64 value);
    // The next row: true when there is one, false at the end.
    bool next();
    // One step as SQLite answers it (SQLITE_ROW, SQLITE_DONE or a failure).
    [[nodiscard]] int step();
    // Steps to the end; throws on a failure.
    void done();
    // Every row's values in column order, to the end.
    QList<QVariantList> rows();

    int columnCount() const;
    QString columnName(int column) const;
    // The value as stored: null, qlonglong, double, QByteArray or QString.
    QVariant value(int column) const;
    QVector<QVariant> values(int first, int count) const;
    qint64 integer(int column) const;
    QString text(int column) const;

    sqlite3_stmt *operator*() const { return m_st; }
    sqlite3 *db() const { return m_db; }
    const QString &operation() const { return m_operation; }
    // The Spanish cause of the last failure on the connection.
    QString cause() const;

private:
    void check(int rc, int index) const;
    sqlite3 *m_db;
    sqlite3_stmt *m_st = nullptr;
    QString m_operation;
    Keeping m_keeping;
    QString m_sql;  // kept: the SQL it is kept for
};

// Ends the transaction open on `db`, keeping nothing of it. When SQLite
// cannot (ROLLBACK fails and the transaction is still open), a connection of
// this namespace is closed, which drops the transaction, so that nothing of
// it can be committed by a later statement. Returns the cause of a failed
// ROLLBACK, or an empty text.
QString rollback(sqlite3 *db);

// The column names of the table named exactly `table` (SQLite itself would
// take any capitals), in their stored order; empty when there is none. A view
// of that name counts as one when `views` says so. Throws Failure with
// `operation`.
enum class Views { Count, Ignore };
QStringList columns(sqlite3 *db, const QString &table, const QString &operation, Views views = Views::Count);

// `name` with its ASCII letters in capitals, as SQLite matches names (it
// tells no other letters apart by case).
QString asciiUpper(const QString &name);

// A quoted SQL identifier. Only names already checked against the file's own
// catalogue are quoted; values are always bound.
QString quoted(const QString &identifier);

} // namespace Database
