#pragma once
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>
#include <utility>

struct sqlite3;
struct sqlite3_stmt;

// The one way the program reaches SQLite: connections (Connection, and the
// shared ones below) and statements (Statement) over SQLite's C interface.
//
// Every record set on the same file shares one connection, opened once with
// the settings that make each commit durable: rollback journal (the file is
// always self-contained, nothing to lose in a copy) and synchronous=EXTRA (the
// commit is on disk, journal deletion included, when it returns).
namespace Database {

class ReadBudget;

// What any file may cost the program, whoever made it. A declaration the
// program makes is far below each of them (the delivered file is 0.25 MB, one
// with thousands of rows in its lists a few MB; a value is what one box
// takes); a file made to cost more is stopped at the bound, which the user is
// told.
namespace Limits {
// The largest declaration read at all: the check of every page and the
// fingerprint read the whole file, and a print reads every row of it.
inline constexpr qint64 DeclarationBytes = qint64(1024) << 20;
// The largest value (or row) SQLite reads or makes on a connection of the
// program.
inline constexpr int ValueBytes = 16 << 20;
// The memory SQLite may take in the whole process.
inline constexpr qint64 SqliteMemoryBytes = qint64(256) << 20;
} // namespace Limits

// Why a declaration of `bytes` is not read, or empty when it is within
// Limits::DeclarationBytes (Spanish, upper case).
QString sizeRefusal(qint64 bytes);

// A connection of its own to a database file, closed with this object (the
// statements kept for it finalized first). Every connection is held to the
// limits above, and calls none of SQLite's functions from the file's own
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

// A -wal or -shm file beside the database at `path` (the first found), or
// empty. The program never uses WAL, so such a file is never its own, and
// SQLite would apply it to the database when it opens it.
QString strayCompanion(const QString &path);

// What stands at `path` when it is there but is not a plain file, as the user
// is told it ("UNA CARPETA", "UNA TUBERIA (FIFO)", "UN DISPOSITIVO", ...);
// empty for a plain file or nothing. `followLinks` false names a link itself.
QString kindOfOddFile(const QString &path, bool followLinks);
// Why what stands at `path` is not a file to read or write, as every command
// says it ("NO ES UN ARCHIVO COMUN SINO UNA TUBERIA (FIFO)"), following
// links; empty for a plain file or nothing.
QString notAPlainFile(const QString &path);
// The first side file of the database at `path` that SQLite would open (its
// -journal, -wal, -shm) and that is there but is not a plain file, with what
// it is ("/x/Solicitudes.mdb-journal: UNA TUBERIA (FIFO)"); empty when none.
// Such a name is refused, never opened: opening a FIFO waits for ever, and a
// link sends SQLite's writes elsewhere.
QString oddSideFile(const QString &path);

// The name to give SQLite for the file at `path`: absolute, so that a name
// beginning with "file:" is a file name, never read as a URI.
QByteArray sqliteName(const QString &path);

// What the first bytes of a file say it is.
enum class Header {
    Empty,
    SQLite,     // a database in the rollback-journal mode the program uses
    SQLiteWal,  // a database in WAL mode, which SQLite reads only through files it makes beside it
    Short,      // begins as a database but is cut before the end of its header
    Access,     // a Microsoft Access (Jet or ACE) file
    Other
};
// `first` holds the file's first 100 bytes (fewer for a shorter file).
Header headerOf(const QByteArray &first);

// Why the file at `path` cannot be read as it is, without SQLite writing or
// playing anything beside it, or empty when it can (Spanish, upper case):
// missing, not a plain file (a FIFO, a device, a folder: named for what it
// is), something not a plain file under a side file's name, a -wal or -shm
// beside it, unreadable, or by its first bytes not such a database. Looks at
// names and the first bytes only: never opens anything but a plain file.
QString readOnlyRefusal(const QString &path);
// The cause for a file whose journal holds a commit cut short, which only a
// writer may undo.
QString unfinishedJournalCause(const QString &path);
// How long a reader waits for a program that is writing the file.
inline constexpr int ReadBusyWaitMs = 2000;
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
// once). Throws Failure with `operation`.
void exec(sqlite3 *db, const QString &sql, const QString &operation);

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
    int step();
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

// Runs a prepared statement that returns nothing. Throws Failure.
void run(sqlite3 *db, const QString &sql, const QString &operation);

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

// Bounds the work of the statements run on a connection while it lives, so
// that a file holding what the program never makes (a view over an endless
// query, a field computed over and over) ends with an error instead of a
// hang: reading every table of a file takes far fewer steps than the budget,
// which grows with the file's size (stepsFor). A check, where the work under
// the budget is SQLite's alone, is bounded in time too (Clock::Counted: from
// the budget's making, millisecondsFor the file's size, time to read it even
// from a slow medium). `cancelled` (optional) is asked now and
// then too; true stops the statement. A stopped statement fails with
// SQLITE_INTERRUPT, and its cause (causeOfLast) names the bound it reached.
// Budgets on one connection nest: each counts while it lives.
class ReadBudget
{
public:
    enum class Clock { NotCounted, Counted };
    explicit ReadBudget(sqlite3 *db, std::function<bool()> cancelled = {}, Clock clock = Clock::NotCounted);
    ~ReadBudget();
    ReadBudget(const ReadBudget &) = delete;
    ReadBudget &operator=(const ReadBudget &) = delete;
    bool cancelled() const { return m_cancelledSeen; }
    // The bound this budget stopped a statement at, as the user is told it;
    // empty while none was reached.
    QString spent() const;
    // The bound a budget on `db` stopped its last statement at, or empty.
    static QString spentOn(sqlite3 *db);

    static qint64 stepsFor(qint64 fileBytes);
    static qint64 millisecondsFor(qint64 fileBytes);
    // Tests: the time bound of the budgets made from now on, instead of
    // millisecondsFor's (0: millisecondsFor's again).
    static void setMillisecondsForTests(qint64 ms);

private:
    enum class Reached { Nothing, Steps, Time };
    static int onProgress(void *self);
    bool over();
    sqlite3 *m_db;
    std::function<bool()> m_cancelled;
    ReadBudget *m_outer = nullptr;
    qint64 m_bytes = 0;
    qint64 m_steps = 0;
    qint64 m_left = 0;
    qint64 m_deadline = 0;  // steady clock, ms; 0: none
    qint64 m_limitMs = 0;
    Reached m_reached = Reached::Nothing;
    bool m_cancelledSeen = false;
};

// Whether the last failure on `db` was a bound reached (a budget, the memory
// or value limits, a function the program does not call), not damage.
bool boundReached(sqlite3 *db);

// `name` with its ASCII letters in capitals, as SQLite matches names (it
// tells no other letters apart by case).
QString asciiUpper(const QString &name);

// A quoted SQL identifier. Only names already checked against the file's own
// catalogue are quoted; values are always bound.
QString quoted(const QString &identifier);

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

// Whether the program may write `path` (access(): read-only mounts count,
// which permission bits do not show for root).
bool writable(const QString &path);
// Flushes the folder `path` to its medium, so that a name given in it lasts;
// 0, or the errno of the failure. A file system that cannot flush a folder
// counts as done: its files are flushed on their own.
int syncFolder(const QString &path);

} // namespace Database
