/*
 * Opens SQLite files under the program's limits, runs statements on them and turns failures into
 * Failure with a Spanish cause. A caller gets a handle from connection() or readOnlyConnection(),
 * which share one Connection per absolute path, or owns one from readingConnection(). A Statement
 * on that handle borrows its prepared form from a table keyed by handle and SQL, and gives it back
 * when it goes out of scope. Closing a Connection empties its part of that table before the handle
 * goes. Closing a shared one also raises the count behind generation(), which callers must compare
 * before they use a handle they kept.
 */
#include "core/db/Database.h"
#include "core/Failure.h"
#include "core/db/Causes.h"
#include "core/db/OpenedFiles.h"
#include "core/db/FileChecks.h"
#include "core/db/ReadBudget.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>
#include <memory>
#include <optional>
#include <utility>
#include <sqlite3.h>
#include <sys/stat.h>

namespace {

// A statement kept for its SQL, and whether a Statement is using it now.
struct KeptStatement {
    sqlite3_stmt *statement = nullptr;
    // Set when a Statement takes the entry and cleared by its destructor; both happen under
    // statementsLock().
    bool inUse = false;
};

// Keyed by handle, then by the exact SQL text: two texts that differ by one space are two entries.
// Entries are read and changed under statementsLock().
QHash<sqlite3 *, QHash<QString, KeptStatement>> &statements()
{
    static QHash<sqlite3 *, QHash<QString, KeptStatement>> kept;
    return kept;
}

// The check of every page closes its connection in a thread of its own.
std::mutex &statementsLock()
{
    static std::mutex m;
    return m;
}

// Raised by closeShared alone, so closing a connection that a caller owns does not change it.
quint64 &closings()
{
    static quint64 n = 0;
    return n;
}

// The shared connections, by the file's absolute path. Made after the kept
// statements and their lock, so that at the end of the process they close
// first.
std::map<QString, std::unique_ptr<Database::Connection>> &shared()
{
    statements();
    statementsLock();
    static std::map<QString, std::unique_ptr<Database::Connection>> open;
    return open;
}

// Erasing destroys the Connection, which finalizes its kept statements and closes the file. The
// iterator is dead afterwards, so a loop that calls this must stop or start again from begin().
void closeShared(std::map<QString, std::unique_ptr<Database::Connection>>::iterator it)
{
    ++closings();
    shared().erase(it);
}


// Stands in for each function that hold() replaces. The name comes as user data and the text
// begins with FunctionRefusedCause, the mark by which causeOfSqliteCode lets it through untouched.
void refusedFunction(sqlite3_context *context, int, sqlite3_value **)
{
    const QByteArray text = QByteArray(Database::FunctionRefusedCause) + static_cast<const char *>(sqlite3_user_data(context))
        + " DE SQLITE, QUE ESTE PROGRAMA NO EVALUA (NINGUNO DE SUS ARCHIVOS LA USA)";
    // SQLite makes its own copy of the message, so the local array may go when this returns.
    sqlite3_result_error(context, text.constData(), int(text.size()));
}

// SQLite's own functions, by name: the same for every connection of the
// library, read once from a connection of no file.
const std::vector<QByteArray> &builtinFunctions()
{
    // Opened with sqlite3_open_v2 and not as a Connection: that constructor calls hold(), which
    // would enter this initializer again before it had finished. The names are copied, because
    // SQLite's pointer is good only until the next step, and the statement is finalized before the
    // close, which would otherwise be refused.
    static const std::vector<QByteArray> names = [] {
        std::vector<QByteArray> found;
        sqlite3 *db = nullptr;
        sqlite3_stmt *st = nullptr;
        if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK
            && sqlite3_prepare_v2(db, "SELECT DISTINCT name FROM pragma_function_list WHERE builtin", -1, &st, nullptr) == SQLITE_OK)
            while (sqlite3_step(st) == SQLITE_ROW)
                found.emplace_back(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        sqlite3_close(db);
        return found;
    }();
    return names;
}

// The limits of Database::Limits on a connection just opened, before its
// first statement reads the file's catalogue. Every function of SQLite but
// count(), the program's only one, is replaced on it by one that fails
// (deterministic, so that a generated field still parses and fails only when
// computed).
void hold(sqlite3 *db)
{
    // The heap limit belongs to the whole process and not to one connection, so the static sets it
    // once, at the first connection opened.
    static const bool memoryLimited = [] {
        sqlite3_hard_heap_limit64(Database::Limits::SqliteMemoryBytes);
        return true;
    }();
    Q_UNUSED(memoryLimited);
    // A longer value fails with SQLITE_TOOBIG, whose sentence in causeOfSqliteCode shows this same
    // limit.
    sqlite3_limit(db, SQLITE_LIMIT_LENGTH, Database::Limits::ValueBytes);
    sqlite3_limit(db, SQLITE_LIMIT_SQL_LENGTH, Database::Limits::ValueBytes);
    for (const QByteArray &name : builtinFunctions()) {
        if (name == "count")
            continue;
        // With -1 the function takes any number of arguments, so one registration covers every
        // form of the name. SQLITE_INNOCUOUS lets the file's schema call it even where the schema
        // is not trusted, so the failure carries the program's own text. The name pointer stays
        // good because the list is static.
        sqlite3_create_function_v2(db, name.constData(), -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                                   const_cast<char *>(name.constData()), refusedFunction, nullptr, nullptr, nullptr);
    }
}

} // namespace

namespace Database {

Connection::Connection(const QString &path, int flags, int busyWaitMs)
{
    // SQLite usually gives a handle even when the open fails, and that handle holds the message
    // and must still be closed. So m_db can be set while ok() is false, and the destructor closes
    // it either way.
    m_code = sqlite3_open_v2(sqliteName(path).constData(), &m_db, flags, nullptr);
    if (m_db) {
        sqlite3_extended_result_codes(m_db, 1);
        sqlite3_busy_timeout(m_db, busyWaitMs);
        if (m_code == SQLITE_OK)
            hold(m_db);
    }
}

Connection::~Connection()
{
    close();
}

// The other object is left with a null handle, so its destructor does nothing. The budget object
// stays where it is in memory; just its pointer changes hands.
Connection::Connection(Connection &&other) noexcept
    : m_db(std::exchange(other.m_db, nullptr)), m_code(other.m_code), m_budget(std::move(other.m_budget))
{
}

Connection &Connection::operator=(Connection &&other) noexcept
{
    // Without this test, assigning a connection to itself would close the file and lose the
    // handle.
    if (this != &other) {
        close();
        m_db = std::exchange(other.m_db, nullptr);
        m_code = other.m_code;
        m_budget = std::move(other.m_budget);
    }
    return *this;
}

void Connection::keepBudget()
{
    // A second call keeps the budget already there, so the work counted so far is not forgotten.
    if (m_db && !m_budget)
        m_budget = std::make_unique<ReadBudget>(m_db);
}

QString Connection::cause() const
{
    // After a failed open there may be no handle, so the stored code decides; after a good one the
    // failure is read from the connection.
    return m_code != SQLITE_OK ? causeOfSqlite(m_db, m_code) : causeOfLast(m_db);
}

// A connection is closed only with its statements finalized: SQLite would
// keep the file open for a live one.
void Connection::close()
{
    // Makes a second close harmless, and also the close of an object that was moved from or
    // released.
    if (!m_db)
        return;
    // Goes first, while the handle it was made for is still open.
    m_budget.reset();
    QHash<QString, KeptStatement> kept;
    {
        const std::lock_guard<std::mutex> lock(statementsLock());
        // Taken out of the table, not just read: a later connection may get the same address and
        // would find finalized statements under it. The lock covers the removal alone, and the
        // finalizing works on the local copy.
        kept = statements().take(m_db);
    }
    for (const KeptStatement &k : kept)
        sqlite3_finalize(k.statement);
    sqlite3_close_v2(m_db);
    m_db = nullptr;
}

// A connection already shared is returned before any check. Otherwise the file's surroundings are
// examined first, since opening it for writing could already act on what lies beside it.
sqlite3 *connection(const QString &path)
{
    const QString name = QFileInfo(path).absoluteFilePath();
    if (const auto it = shared().find(name); it != shared().end())
        return it->second->handle();
    const QString operation = QStringLiteral("ABRIR LA BASE DE DATOS %1").arg(name);
    if (openedElsewhere(name))
        throw Failure(operation, movedCause(name));
    if (!QFileInfo::exists(path))
        throw Failure(operation, QStringLiteral("NO SE ENCUENTRA EL ARCHIVO"));
    if (const QString stray = strayCompanion(path); !stray.isEmpty())
        throw Failure(operation, QStringLiteral("HAY UN ARCHIVO AJENO JUNTO A LA BASE DE DATOS: %1").arg(stray));
    if (const QString odd = oddSideFile(path); !odd.isEmpty())
        throw Failure(operation, QStringLiteral("JUNTO A LA BASE DE DATOS HAY ALGO QUE NO ES UN ARCHIVO COMUN: %1").arg(odd));
    // Without SQLITE_OPEN_CREATE: a missing file is an error, never silently
    // created empty.
    auto db = std::make_unique<Connection>(path, SQLITE_OPEN_READWRITE, BusyWait::Declaration);
    if (!db->ok())
        throw Failure(operation, db->cause());
    exec(*db, QStringLiteral("PRAGMA journal_mode=DELETE"), operation);
    exec(*db, QStringLiteral("PRAGMA synchronous=EXTRA"), operation);
    rememberOpened(name);
    // Read before the move, which leaves `db` null.
    sqlite3 *h = db->handle();
    shared()[name] = std::move(db);
    return h;
}

void close(const QString &path)
{
    // Done even when no connection is open for the path.
    forgetOpened(QFileInfo(path).absoluteFilePath());
    if (const auto it = shared().find(QFileInfo(path).absoluteFilePath()); it != shared().end())
        closeShared(it);
}

quint64 generation()
{
    return closings();
}

void closeAll()
{
    forgetAllOpened();
    // begin() is asked for again on each turn because closeShared erases the element it is given.
    while (!shared().empty())
        closeShared(shared().begin());
}

// Ends in one of three ways: it takes the idle kept statement, prepares and keeps a new one, or
// prepares one of its own. With two nested loops over the same SQL, the outer one holds the kept
// statement and the inner one gets its own. A constructor that throws runs no destructor, so each
// failure path cleans up before it throws.
Statement::Statement(sqlite3 *db, const QString &sql, const QString &operation, Keeping keeping)
    : m_db(db), m_operation(operation), m_keeping(keeping)
{
    if (!db)
        throw Failure(operation, QStringLiteral("LA BASE DE DATOS NO ESTA ABIERTA"));
    const QByteArray utf8 = sql.toUtf8();
    if (keeping == Kept) {
        const std::lock_guard<std::mutex> lock(statementsLock());
        // This adds an empty entry when there is none. The reference holds only until the table
        // changes, so it is used under the lock and before any other insertion.
        KeptStatement &kept = statements()[db][sql];
        // One in use is never handed out twice: resetting it would restart
        // the loop of the Statement that holds it. A second one of the same
        // SQL meanwhile gets a statement of its own.
        if (kept.statement && !kept.inUse) {
            kept.inUse = true;
            m_st = kept.statement;
            m_sql = sql;
            return;
        }
        if (!kept.statement) {
            if (sqlite3_prepare_v3(db, utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT, &m_st, nullptr)
                != SQLITE_OK) {
                sqlite3_finalize(m_st);
                // Drops the empty entry made by the lookup above, so that SQL that does not parse
                // leaves nothing behind.
                statements()[db].remove(sql);
                throw Failure(operation, causeOfLast(db));
            }
            kept = {m_st, true};
            m_sql = sql;
            return;
        }
        // From here on it counts as a statement for one use, so the destructor finalizes it and
        // leaves the kept one to its holder.
        m_keeping = Once;
    }
    if (sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &m_st, nullptr) != SQLITE_OK) {
        sqlite3_finalize(m_st);
        throw Failure(operation, causeOfLast(db));
    }
}

Statement::~Statement()
{
    if (m_keeping == Once) {
        sqlite3_finalize(m_st);
        return;
    }
    // Reset and cleared before it is marked free: the next user finds it at its start with every
    // parameter null, and not with values left from this use. The reset also ends the read it may
    // hold on the file.
    sqlite3_reset(m_st);
    sqlite3_clear_bindings(m_st);
    const std::lock_guard<std::mutex> lock(statementsLock());
    // Looked up with find, which adds no entry when the connection's part of the table is already
    // gone.
    if (const auto db = statements().find(m_db); db != statements().end())
        if (const auto k = db->find(m_sql); k != db->end() && k->statement == m_st)
            k->inUse = false;
}

void Statement::check(int rc, int index) const
{
    if (rc == SQLITE_OK)
        return;
    // A value bound nowhere would leave its parameter null, and the row
    // would be stored without it.
    if (rc == SQLITE_RANGE)
        throw Failure(m_operation, QStringLiteral("LA CONSULTA NO TIENE EL PARAMETRO %1").arg(index));
    throw Failure(m_operation, causeOfSqliteCode(rc, QString::fromUtf8(sqlite3_errmsg(m_db))));
}

// C++ prefers this overload for any bare number, a double included, so a real must be passed as a
// QVariant to keep its fraction.
Statement &Statement::bind(int index, qint64 value)
{
    check(sqlite3_bind_int64(m_st, index, value), index);
    return *this;
}

Statement &Statement::bind(int index, const QVariant &v)
{
    int rc = SQLITE_OK;
    // In Qt 6 a variant that holds a null QString is not null itself: it goes on to the default
    // case and is stored as empty text.
    if (v.isNull()) {
        rc = sqlite3_bind_null(m_st, index);
    } else {
        switch (v.typeId()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
            rc = sqlite3_bind_int64(m_st, index, v.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(m_st, index, v.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray b = v.toByteArray();
            // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because the local
            // array is gone before the statement runs. An empty array has a non-null pointer, so
            // it is stored as a blob of no bytes and not as null.
            rc = sqlite3_bind_blob64(m_st, index, b.constData(), sqlite3_uint64(b.size()), SQLITE_TRANSIENT);
            break;
        }
        default: {
            const QByteArray utf8 = v.toString().toUtf8();
            rc = sqlite3_bind_text64(m_st, index, utf8.constData(), sqlite3_uint64(utf8.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
            break;
        }
        }
    }
    check(rc, index);
    return *this;
}

int Statement::step()
{
    return sqlite3_step(m_st);
}

bool Statement::next()
{
    const int rc = sqlite3_step(m_st);
    if (rc == SQLITE_ROW)
        return true;
    if (rc != SQLITE_DONE)
        throw Failure(m_operation, cause());
    return false;
}

void Statement::done()
{
    while (next()) {
    }
}

// Starts from the row after the current one: rows already passed with next() are not in the list.
QList<QVariantList> Statement::rows()
{
    QList<QVariantList> out;
    const int n = columnCount();
    while (next()) {
        QVariantList r;
        r.reserve(n);
        for (int i = 0; i < n; ++i)
            r << value(i);
        out << r;
    }
    return out;
}

int Statement::columnCount() const
{
    return sqlite3_column_count(m_st);
}

QString Statement::columnName(int column) const
{
    return QString::fromUtf8(sqlite3_column_name(m_st, column));
}

namespace {

// A stored text as it is: QString::fromUtf8 drops a byte order mark at the
// start, which is a character of the value like any other.
QString storedText(const char *text, int size)
{
    static const char Bom[] = "\xEF\xBB\xBF";
    int marks = 0;
    // Counts every mark at the start, because removing one alone would leave the next at the
    // start, to be dropped in turn. For the 7 bytes EF BB BF EF BB BF 41 the sizes left are 7, 4
    // and 1, so two marks are counted and the result is two U+FEFF and "A".
    while (size - 3 * marks >= 3 && std::memcmp(text + 3 * marks, Bom, 3) == 0)
        ++marks;
    if (marks == 0)
        return QString::fromUtf8(text, size);
    return QString(marks, QChar(0xFEFF)) + QString::fromUtf8(text + 3 * marks, size - 3 * marks);
}

} // namespace

QVariant Statement::value(int i) const
{
    switch (sqlite3_column_type(m_st, i)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(m_st, i)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(m_st, i));
    case SQLITE_BLOB: {
        const void *b = sqlite3_column_blob(m_st, i);
        // SQLite gives a null pointer for a blob of no bytes. It becomes an empty QByteArray,
        // still distinct from a stored null, which comes back as an invalid QVariant.
        return QVariant(QByteArray(static_cast<const char *>(b), b ? sqlite3_column_bytes(m_st, i) : 0));
    }
    case SQLITE_TEXT: {
        const auto *t = reinterpret_cast<const char *>(sqlite3_column_text(m_st, i));
        // The size is asked for after the text, so that it measures the UTF-8 form. Passing it on
        // keeps a value with a zero byte inside whole.
        return QVariant(storedText(t, sqlite3_column_bytes(m_st, i)));
    }
    default:
        return QVariant();
    }
}

QVector<QVariant> Statement::values(int first, int count) const
{
    QVector<QVariant> row(count);
    for (int i = 0; i < count; ++i)
        row[i] = value(first + i);
    return row;
}

// SQLite converts what is stored: a null reads as 0 and the text "12" as 12. Where that difference
// matters, value() tells them apart.
qint64 Statement::integer(int column) const
{
    return sqlite3_column_int64(m_st, column);
}

// A null gives an empty text, the same as a stored empty one, and a number comes as its digits.
QString Statement::text(int column) const
{
    const auto *t = reinterpret_cast<const char *>(sqlite3_column_text(m_st, column));
    return storedText(t, sqlite3_column_bytes(m_st, column));
}

QString Statement::cause() const
{
    return causeOfLast(m_db);
}

int execute(sqlite3 *db, const char *sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

void exec(sqlite3 *db, const QString &sql, const QString &operation)
{
    if (!db)
        throw Failure(operation, QStringLiteral("LA BASE DE DATOS NO ESTA ABIERTA"));
    if (execute(db, sql.toUtf8().constData()) != SQLITE_OK)
        throw Failure(operation, causeOfLast(db));
}

int beginRead(sqlite3 *db)
{
    // BEGIN alone takes no lock; the count does, as it has to read the file. If the count fails,
    // the transaction stays open and is left to the caller to end.
    return execute(db, "BEGIN; SELECT count(*) FROM sqlite_schema");
}

QString rollback(sqlite3 *db)
{
    // SQLite may already have ended the transaction itself after a serious error, and then
    // ROLLBACK fails with nothing to undo. Autocommit being on shows that no transaction is open,
    // so this counts as success.
    if (execute(db, "ROLLBACK") == SQLITE_OK || sqlite3_get_autocommit(db))
        return {};
    // Read before the loop, which may close the connection that holds the message.
    const QString cause = causeOfLast(db);
    // The handle is looked up among the shared connections; one that a caller owns is not found
    // here and stays open. The loop stops at the match because closeShared ends the iterator.
    for (auto it = shared().begin(); it != shared().end(); ++it) {
        if (it->second->handle() == db) {
            closeShared(it);
            break;
        }
    }
    return cause;
}

QByteArray sqliteName(const QString &path)
{
    return QFile::encodeName(QFileInfo(path).absoluteFilePath());
}

Connection readingConnection(const QString &path, const QString &operation)
{
    if (const Outcome<> readable = readOnlyRefusal(path); !readable.ok())
        throw Failure(operation, readable.cause);
    // An absolute file name, without the URI option: never read as a URI.
    Connection db(path, SQLITE_OPEN_READONLY, BusyWait::Reader);
    if (!db.ok())
        throw Failure(operation, db.cause());
    // The first read takes the lock that the transaction keeps; a journal
    // that only a writer may undo shows here.
    if (beginRead(db) != SQLITE_OK) {
        if (sqlite3_extended_errcode(db) == SQLITE_READONLY_ROLLBACK)
            throw Failure(operation, unfinishedJournalCause(path));
        throw Failure(operation, db.cause());
    }
    // Set after the first read, which is therefore not counted. Returning the connection does not
    // change the handle, so the budget and the kept statements still belong to it.
    db.keepBudget();
    return db;
}

sqlite3 *readOnlyConnection(const QString &path, const QString &operation)
{
    // Asked here as well as in readingConnection, so that a refused file leaves the shared
    // connection as it was.
    if (const Outcome<> readable = readOnlyRefusal(path); !readable.ok())
        throw Failure(operation, readable.cause);
    // Any connection already shared for the path is closed first, which makes handles kept from it
    // stale. If the opening below then throws, the path has no shared connection and connection()
    // will open it anew.
    close(path);
    auto db = std::make_unique<Connection>(readingConnection(path, operation));
    sqlite3 *h = db->handle();
    shared()[QFileInfo(path).absoluteFilePath()] = std::move(db);
    return h;
}

QStringList columns(sqlite3 *db, const QString &table, const QString &operation, Views views)
{
    Statement q(db,
                QStringLiteral("SELECT p.name FROM sqlite_schema AS s, pragma_table_info(s.name) AS p "
                               "WHERE s.type IN ('table', ?) AND s.name = ? ORDER BY p.cid"),
                operation);
    q.bind(1, views == Views::Count ? QStringLiteral("view") : QStringLiteral("table"));
    q.bind(2, table);
    QStringList names;
    while (q.next())
        names << q.text(0);
    return names;
}

// "cañon" becomes "CAñON": QString::toUpper would also change the ñ, and two names that SQLite
// holds apart would look the same.
QString asciiUpper(const QString &name)
{
    QString key = name;
    for (QChar &c : key)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    return key;
}

// Quotes inside the name are doubled, so a"b becomes "a""b"; otherwise the identifier would end at
// its own quote.
QString quoted(const QString &identifier)
{
    QString s = identifier;
    s.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

} // namespace Database
