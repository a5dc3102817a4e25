#include "core/db/Database.h"
#include "core/Failure.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>
#include <memory>
#include <optional>
#include <utility>
#include <sqlite3.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A statement kept for its SQL, and whether a Statement is using it now.
struct KeptStatement {
    sqlite3_stmt *statement = nullptr;
    bool inUse = false;
};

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

void closeShared(std::map<QString, std::unique_ptr<Database::Connection>>::iterator it)
{
    ++closings();
    shared().erase(it);
}

// The beginning of the cause a function of the file's own expressions fails
// with (refusedFunction), by which causeOfSqliteCode knows it.
const char FunctionRefusedCause[] = "EL ARCHIVO CALCULA VALORES CON LA FUNCION ";

void refusedFunction(sqlite3_context *context, int, sqlite3_value **)
{
    const QByteArray text = QByteArray(FunctionRefusedCause) + static_cast<const char *>(sqlite3_user_data(context))
        + " DE SQLITE, QUE ESTE PROGRAMA NO EVALUA (NINGUNO DE SUS ARCHIVOS LA USA)";
    sqlite3_result_error(context, text.constData(), int(text.size()));
}

// SQLite's own functions, by name: the same for every connection of the
// library, read once from a connection of no file.
const std::vector<QByteArray> &builtinFunctions()
{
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
    static const bool memoryLimited = [] {
        sqlite3_hard_heap_limit64(Database::Limits::SqliteMemoryBytes);
        return true;
    }();
    Q_UNUSED(memoryLimited);
    sqlite3_limit(db, SQLITE_LIMIT_LENGTH, Database::Limits::ValueBytes);
    sqlite3_limit(db, SQLITE_LIMIT_SQL_LENGTH, Database::Limits::ValueBytes);
    for (const QByteArray &name : builtinFunctions()) {
        if (name == "count")
            continue;
        sqlite3_create_function_v2(db, name.constData(), -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                                   const_cast<char *>(name.constData()), refusedFunction, nullptr, nullptr, nullptr);
    }
}

// Which file a name stood for: its device and inode.
struct FileId {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileId &) const = default;
};

std::optional<FileId> idOf(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return FileId{st.st_dev, st.st_ino};
}

// The file each shared connection opened, by the name it was opened under;
// kept when SQLite's trouble closes the connection (Database::rollback), so
// that opening the name again never reaches another file put there
// meanwhile. Forgotten when the program closes the connection itself.
std::map<QString, FileId> &openedFiles()
{
    static std::map<QString, FileId> files;
    return files;
}

// Where the file open as `id` is now, as the system tells it for the
// program's own descriptor of it: its path, or empty when nothing holds it
// open. `deleted` says whether it has no name left at all.
QString whereOpenFileIs(const FileId &id, bool *deleted)
{
    const QString fds = QStringLiteral("/proc/self/fd");
    for (const QString &fd : QDir(fds).entryList(QDir::Files | QDir::System)) {
        const QByteArray link = QFile::encodeName(fds + QLatin1Char('/') + fd);
        struct stat st {};
        if (::stat(link.constData(), &st) != 0 || st.st_dev != id.device || st.st_ino != id.inode)
            continue;
        *deleted = st.st_nlink == 0;
        QString target = QFile::symLinkTarget(QFile::decodeName(link));
        if (const QLatin1String gone(" (deleted)"); *deleted && target.endsWith(gone))
            target.chop(gone.size());
        return target;
    }
    return {};
}

// Why nothing may be stored any more into the declaration at `path`: the
// file the program opened under that name is no longer there under it.
QString movedCause(const QString &path)
{
    const QString name = QFileInfo(path).absoluteFilePath();
    const QString shown = QDir::toNativeSeparators(name);
    QString now;
    bool deleted = false;
    if (const auto it = openedFiles().find(name); it != openedFiles().end())
        now = whereOpenFileIs(it->second, &deleted);
    const bool replaced = QFileInfo::exists(name) || QFileInfo(name).isSymLink();
    const QString keep = QStringLiteral("LO GRABADO SOLO QUEDA EN EL PROGRAMA ABIERTO: EXPORTE LA DECLARACION ANTES DE CERRARLO");
    const QString reopen = QStringLiteral("CIERRE EL PROGRAMA Y ABRA LA DECLARACION DONDE ESTA AHORA");
    if (replaced) {
        QString cause = QStringLiteral("EL ARCHIVO DE LA DECLARACION FUE REEMPLAZADO POR OTRO MIENTRAS EL PROGRAMA LO TENIA "
                                       "ABIERTO: %1\rNO SE GRABA NADA EN EL ARCHIVO NUEVO").arg(shown);
        if (deleted)
            return cause + QStringLiteral("; ") + keep;
        if (!now.isEmpty())
            return cause + QStringLiteral("; EL QUE ESTABA ABIERTO AHORA ES %1: ").arg(QDir::toNativeSeparators(now)) + reopen;
        return cause;
    }
    if (deleted)
        return QStringLiteral("EL ARCHIVO DE LA DECLARACION SE BORRO MIENTRAS EL PROGRAMA LO TENIA ABIERTO: %1\r").arg(shown) + keep;
    if (!now.isEmpty())
        return QStringLiteral("EL ARCHIVO DE LA DECLARACION SE MOVIO O CAMBIO DE NOMBRE MIENTRAS EL PROGRAMA LO TENIA ABIERTO: "
                              "AHORA ES %1\r").arg(QDir::toNativeSeparators(now)) + reopen;
    return QStringLiteral("EL ARCHIVO DE LA DECLARACION SE MOVIO, SE BORRO O FUE REEMPLAZADO MIENTRAS EL PROGRAMA LO TENIA "
                          "ABIERTO: %1").arg(shown);
}

} // namespace

namespace Database {

Connection::Connection(const QString &path, int flags, int busyWaitMs)
{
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

Connection::Connection(Connection &&other) noexcept
    : m_db(std::exchange(other.m_db, nullptr)), m_code(other.m_code), m_budget(std::move(other.m_budget))
{
}

Connection &Connection::operator=(Connection &&other) noexcept
{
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
    if (m_db && !m_budget)
        m_budget = std::make_unique<ReadBudget>(m_db);
}

QString Connection::cause() const
{
    return m_code != SQLITE_OK ? causeOfSqlite(m_db, m_code) : causeOfLast(m_db);
}

// A connection is closed only with its statements finalized: SQLite would
// keep the file open for a live one.
void Connection::close()
{
    if (!m_db)
        return;
    m_budget.reset();
    QHash<QString, KeptStatement> kept;
    {
        const std::lock_guard<std::mutex> lock(statementsLock());
        kept = statements().take(m_db);
    }
    for (const KeptStatement &k : kept)
        sqlite3_finalize(k.statement);
    sqlite3_close_v2(m_db);
    m_db = nullptr;
}

sqlite3 *connection(const QString &path)
{
    const QString name = QFileInfo(path).absoluteFilePath();
    if (const auto it = shared().find(name); it != shared().end())
        return it->second->handle();
    const QString operation = QStringLiteral("ABRIR LA BASE DE DATOS %1").arg(name);
    if (const auto it = openedFiles().find(name); it != openedFiles().end() && idOf(name) != it->second)
        throw Failure(operation, movedCause(name));
    if (!QFileInfo::exists(path))
        throw Failure(operation, QStringLiteral("NO SE ENCUENTRA EL ARCHIVO"));
    if (const QString stray = strayCompanion(path); !stray.isEmpty())
        throw Failure(operation, QStringLiteral("HAY UN ARCHIVO AJENO JUNTO A LA BASE DE DATOS: %1").arg(stray));
    if (const QString odd = oddSideFile(path); !odd.isEmpty())
        throw Failure(operation, QStringLiteral("JUNTO A LA BASE DE DATOS HAY ALGO QUE NO ES UN ARCHIVO COMUN: %1").arg(odd));
    // Without SQLITE_OPEN_CREATE: a missing file is an error, never silently
    // created empty.
    auto db = std::make_unique<Connection>(path, SQLITE_OPEN_READWRITE, 3000);
    if (!db->ok())
        throw Failure(operation, db->cause());
    exec(*db, QStringLiteral("PRAGMA journal_mode=DELETE"), operation);
    exec(*db, QStringLiteral("PRAGMA synchronous=EXTRA"), operation);
    if (const std::optional<FileId> id = idOf(name))
        openedFiles().emplace(name, *id);
    sqlite3 *h = db->handle();
    shared()[name] = std::move(db);
    return h;
}

void close(const QString &path)
{
    openedFiles().erase(QFileInfo(path).absoluteFilePath());
    if (const auto it = shared().find(QFileInfo(path).absoluteFilePath()); it != shared().end())
        closeShared(it);
}

quint64 generation()
{
    return closings();
}

void closeAll()
{
    openedFiles().clear();
    while (!shared().empty())
        closeShared(shared().begin());
}

Statement::Statement(sqlite3 *db, const QString &sql, const QString &operation, Keeping keeping)
    : m_db(db), m_operation(operation), m_keeping(keeping)
{
    if (!db)
        throw Failure(operation, QStringLiteral("LA BASE DE DATOS NO ESTA ABIERTA"));
    const QByteArray utf8 = sql.toUtf8();
    if (keeping == Kept) {
        const std::lock_guard<std::mutex> lock(statementsLock());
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
                statements()[db].remove(sql);
                throw Failure(operation, causeOfLast(db));
            }
            kept = {m_st, true};
            m_sql = sql;
            return;
        }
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
    sqlite3_reset(m_st);
    sqlite3_clear_bindings(m_st);
    const std::lock_guard<std::mutex> lock(statementsLock());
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

Statement &Statement::bind(int index, qint64 value)
{
    check(sqlite3_bind_int64(m_st, index, value), index);
    return *this;
}

Statement &Statement::bind(int index, const QVariant &v)
{
    int rc = SQLITE_OK;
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
        return QVariant(QByteArray(static_cast<const char *>(b), b ? sqlite3_column_bytes(m_st, i) : 0));
    }
    case SQLITE_TEXT: {
        const auto *t = reinterpret_cast<const char *>(sqlite3_column_text(m_st, i));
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

qint64 Statement::integer(int column) const
{
    return sqlite3_column_int64(m_st, column);
}

QString Statement::text(int column) const
{
    const auto *t = reinterpret_cast<const char *>(sqlite3_column_text(m_st, column));
    return storedText(t, sqlite3_column_bytes(m_st, column));
}

QString Statement::cause() const
{
    return causeOfLast(m_db);
}

void run(sqlite3 *db, const QString &sql, const QString &operation)
{
    Statement st(db, sql, operation);
    if (st.step() != SQLITE_DONE)
        throw Failure(operation, causeOfLast(db));
}

void exec(sqlite3 *db, const QString &sql, const QString &operation)
{
    if (!db)
        throw Failure(operation, QStringLiteral("LA BASE DE DATOS NO ESTA ABIERTA"));
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
        throw Failure(operation, causeOfLast(db));
}

QString rollback(sqlite3 *db)
{
    if (sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr) == SQLITE_OK || sqlite3_get_autocommit(db))
        return {};
    const QString cause = causeOfLast(db);
    for (auto it = shared().begin(); it != shared().end(); ++it) {
        if (it->second->handle() == db) {
            closeShared(it);
            break;
        }
    }
    return cause;
}

QString strayCompanion(const QString &path)
{
    for (const char *suffix : {"-wal", "-shm"}) {
        const QString companion = QFileInfo(path).absoluteFilePath() + QLatin1String(suffix);
        // A dangling link counts too: SQLite would create the file it names.
        if (QFileInfo(companion).exists() || QFileInfo(companion).isSymLink())
            return companion;
    }
    return {};
}

QString kindOfOddFile(const QString &path, bool followLinks)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if ((followLinks ? ::stat(name.constData(), &st) : ::lstat(name.constData(), &st)) != 0 || S_ISREG(st.st_mode))
        return {};
    if (S_ISDIR(st.st_mode))
        return QStringLiteral("UNA CARPETA");
    if (S_ISFIFO(st.st_mode))
        return QStringLiteral("UNA TUBERIA (FIFO)");
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
        return QStringLiteral("UN DISPOSITIVO");
    if (S_ISSOCK(st.st_mode))
        return QStringLiteral("UN SOCKET");
    if (S_ISLNK(st.st_mode))
        return QStringLiteral("UN ENLACE A OTRO LUGAR");
    return QStringLiteral("UN ARCHIVO ESPECIAL");
}

QString notAPlainFile(const QString &path)
{
    const QString kind = kindOfOddFile(path, true);
    return kind.isEmpty() ? QString() : QStringLiteral("NO ES UN ARCHIVO COMUN SINO %1").arg(kind);
}

QString oddSideFile(const QString &path)
{
    for (const char *suffix : {"-journal", "-wal", "-shm"}) {
        const QString side = QFileInfo(path).absoluteFilePath() + QLatin1String(suffix);
        if (const QString kind = kindOfOddFile(side, false); !kind.isEmpty())
            return side + QStringLiteral(": ") + kind;
    }
    return {};
}

QByteArray sqliteName(const QString &path)
{
    return QFile::encodeName(QFileInfo(path).absoluteFilePath());
}

Header headerOf(const QByteArray &first)
{
    static const QByteArray magic("SQLite format 3\0", 16);
    if (first.isEmpty())
        return Header::Empty;
    if (!first.startsWith(magic)) {
        const QByteArray kind = first.mid(4, 15);
        return kind == "Standard Jet DB" || kind == "Standard ACE DB" ? Header::Access : Header::Other;
    }
    if (first.size() < 100)
        return Header::Short;
    // File format version 2 (bytes 18 and 19) is WAL.
    return first[18] == 2 || first[19] == 2 ? Header::SQLiteWal : Header::SQLite;
}

QString readOnlyRefusal(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return QStringLiteral("NO EXISTE EL ARCHIVO");
    if (const QString odd = notAPlainFile(path); !odd.isEmpty())
        return odd;
    if (!info.exists())
        return QStringLiteral("NO EXISTE EL ARCHIVO");
    if (const QString odd = oddSideFile(path); !odd.isEmpty())
        return QStringLiteral("JUNTO AL ARCHIVO HAY ALGO QUE NO ES UN ARCHIVO COMUN: %1").arg(odd);
    if (const QString stray = strayCompanion(path); !stray.isEmpty())
        return QStringLiteral("JUNTO AL ARCHIVO HAY UN ARCHIVO (%1) QUE CAMBIARIA SUS DATOS: ESTE PROGRAMA NO LO USA").arg(stray);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("NO SE PUEDE LEER EL ARCHIVO");
    if (const QString tooLarge = sizeRefusal(file.size()); !tooLarge.isEmpty())
        return tooLarge;
    switch (headerOf(file.read(100))) {
    case Header::Empty:
        return QStringLiteral("EL ARCHIVO ESTA VACIO");
    case Header::Access:
        return QStringLiteral("ES UN ARCHIVO DE MICROSOFT ACCESS (JET) DE OTRA VERSION DEL PROGRAMA, QUE ESTE PROGRAMA NO PUEDE LEER");
    case Header::Other:
        return QStringLiteral("EL ARCHIVO NO ES UNA BASE DE DATOS");
    case Header::Short:
        return QStringLiteral("EL ARCHIVO DE LA BASE DE DATOS ESTA DAÑADO");
    case Header::SQLiteWal:
        // The program never writes one; SQLite would make a -shm and a -wal beside it.
        return QStringLiteral("EL ARCHIVO FUE GRABADO POR OTRO PROGRAMA EN UN MODO (WAL) QUE ESTE NO USA, Y NO SE PUEDE LEER SIN "
                              "CREAR ARCHIVOS JUNTO A EL");
    case Header::SQLite:
        break;
    }
    return {};
}

QString unfinishedJournalCause(const QString &path)
{
    return QStringLiteral("JUNTO AL ARCHIVO ESTA EL DIARIO DE UNA GRABACION QUE NO TERMINO (%1): EL ARCHIVO NO "
                          "ESTA COMPLETO HASTA QUE SE DESHAGA, Y NO SE LO CAMBIA PARA LEERLO")
        .arg(QFileInfo(path).absoluteFilePath() + QStringLiteral("-journal"));
}

Connection readingConnection(const QString &path, const QString &operation)
{
    if (const QString cause = readOnlyRefusal(path); !cause.isEmpty())
        throw Failure(operation, cause);
    // An absolute file name, without the URI option: never read as a URI.
    Connection db(path, SQLITE_OPEN_READONLY, ReadBusyWaitMs);
    if (!db.ok())
        throw Failure(operation, db.cause());
    // The first read takes the lock that the transaction keeps; a journal
    // that only a writer may undo shows here.
    if (sqlite3_exec(db, "BEGIN; SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr) != SQLITE_OK) {
        if (sqlite3_extended_errcode(db) == SQLITE_READONLY_ROLLBACK)
            throw Failure(operation, unfinishedJournalCause(path));
        throw Failure(operation, db.cause());
    }
    db.keepBudget();
    return db;
}

sqlite3 *readOnlyConnection(const QString &path, const QString &operation)
{
    if (const QString cause = readOnlyRefusal(path); !cause.isEmpty())
        throw Failure(operation, cause);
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

namespace {
// Steps between two looks at the budget: a step is cheap, except one of the
// file's own that copies a value (Limits::ValueBytes at most).
constexpr int StepsPerCall = 100;
constexpr qint64 BaseSteps = 20'000'000;
constexpr qint64 StepsPerByte = 50;
// Time enough to read the file at 2 MB/s, a slow USB stick's speed, beyond
// a few seconds that any file gets.
constexpr qint64 BaseMs = 5000;
constexpr qint64 MsPerMegabyte = 500;
constexpr qint64 Megabyte = 1 << 20;
std::atomic<qint64> testMs{0};

qint64 pragmaValue(sqlite3 *db, const char *sql)
{
    sqlite3_stmt *st = nullptr;
    qint64 v = 0;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        v = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    return v;
}

qint64 nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The budget each connection is under now, the innermost (its outer ones in
// a chain); a budget is made and ended in the thread that uses its connection.
std::mutex &budgetsLock()
{
    static std::mutex m;
    return m;
}

std::map<sqlite3 *, Database::ReadBudget *> &budgets()
{
    static std::map<sqlite3 *, Database::ReadBudget *> current;
    return current;
}

// "0,3" for 0.27 MB: the size as the user is told it.
QString megabytes(qint64 bytes)
{
    return QString::number(double(bytes) / Megabyte, 'f', bytes < 10 * Megabyte ? 1 : 0).replace(QLatin1Char('.'), QLatin1Char(','));
}
} // namespace

QString sizeRefusal(qint64 bytes)
{
    if (bytes <= Limits::DeclarationBytes)
        return {};
    return QStringLiteral("EL ARCHIVO OCUPA %1 MB Y PASA EL LIMITE DE %2 MB DE UNA DECLARACION")
        .arg(megabytes(bytes))
        .arg(Limits::DeclarationBytes / Megabyte);
}

qint64 ReadBudget::stepsFor(qint64 fileBytes)
{
    return BaseSteps + StepsPerByte * fileBytes;
}

qint64 ReadBudget::millisecondsFor(qint64 fileBytes)
{
    return BaseMs + MsPerMegabyte * fileBytes / Megabyte;
}

void ReadBudget::setMillisecondsForTests(qint64 ms)
{
    testMs = ms;
}

ReadBudget::ReadBudget(sqlite3 *db, std::function<bool()> cancelled, Clock clock)
    : m_db(db), m_cancelled(std::move(cancelled))
{
    if (!m_db)
        return;
    m_bytes = pragmaValue(m_db, "PRAGMA page_count") * pragmaValue(m_db, "PRAGMA page_size");
    // In whole millions and whole seconds, as the user is told them.
    m_steps = (stepsFor(m_bytes) + 999'999) / 1'000'000 * 1'000'000;
    m_left = m_steps;
    if (clock == Clock::Counted) {
        const qint64 forTests = testMs;
        m_limitMs = forTests > 0 ? forTests : (millisecondsFor(m_bytes) + 999) / 1000 * 1000;
        m_deadline = nowMs() + m_limitMs;
    }
    {
        const std::lock_guard<std::mutex> lock(budgetsLock());
        ReadBudget *&current = budgets()[m_db];
        m_outer = current;
        current = this;
    }
    sqlite3_progress_handler(m_db, StepsPerCall, &ReadBudget::onProgress, this);
}

ReadBudget::~ReadBudget()
{
    if (!m_db)
        return;
    {
        const std::lock_guard<std::mutex> lock(budgetsLock());
        if (m_outer)
            budgets()[m_db] = m_outer;
        else
            budgets().erase(m_db);
    }
    if (m_outer)
        sqlite3_progress_handler(m_db, StepsPerCall, &ReadBudget::onProgress, m_outer);
    else
        sqlite3_progress_handler(m_db, 0, nullptr, nullptr);
}

bool ReadBudget::over()
{
    if (m_cancelled && m_cancelled()) {
        m_cancelledSeen = true;
        return true;
    }
    if ((m_left -= StepsPerCall) < 0)
        m_reached = Reached::Steps;
    else if (m_deadline && nowMs() > m_deadline)
        m_reached = Reached::Time;
    return m_reached != Reached::Nothing;
}

int ReadBudget::onProgress(void *p)
{
    for (auto *b = static_cast<ReadBudget *>(p); b; b = b->m_outer)
        if (b->over())
            return 1;
    return 0;
}

QString ReadBudget::spent() const
{
    const QString file = QStringLiteral("UN ARCHIVO DE %1 MB").arg(megabytes(m_bytes));
    const QString why = QStringLiteral(" Y SE DETUVO: EL ARCHIVO TIENE ALGO QUE ESTE PROGRAMA NO CREO");
    switch (m_reached) {
    case Reached::Steps:
        return QStringLiteral("LA LECTURA DEL ARCHIVO LLEGO A SU LIMITE DE TRABAJO (%1 MILLONES DE PASOS DE SQLITE PARA %2)")
                   .arg(m_steps / 1'000'000)
                   .arg(file)
            + why;
    case Reached::Time:
        return QStringLiteral("LA LECTURA DEL ARCHIVO LLEGO A SU LIMITE DE TIEMPO (%1 SEGUNDOS PARA %2)")
                   .arg(QString::number(double(m_limitMs) / 1000, 'g', 3).replace(QLatin1Char('.'), QLatin1Char(',')))
                   .arg(file)
            + why;
    case Reached::Nothing:
        break;
    }
    return {};
}

QString ReadBudget::spentOn(sqlite3 *db)
{
    const std::lock_guard<std::mutex> lock(budgetsLock());
    const auto it = budgets().find(db);
    for (const ReadBudget *b = it == budgets().end() ? nullptr : it->second; b; b = b->m_outer)
        if (b->m_reached != Reached::Nothing)
            return b->spent();
    return {};
}

bool boundReached(sqlite3 *db)
{
    switch (sqlite3_errcode(db)) {
    case SQLITE_NOMEM:
    case SQLITE_TOOBIG:
        return true;
    case SQLITE_INTERRUPT:
        return !ReadBudget::spentOn(db).isEmpty();
    case SQLITE_ERROR:
        return QByteArray(sqlite3_errmsg(db)).startsWith(FunctionRefusedCause);
    default:
        return false;
    }
}

QString asciiUpper(const QString &name)
{
    QString key = name;
    for (QChar &c : key)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    return key;
}

QString quoted(const QString &identifier)
{
    QString s = identifier;
    s.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

QString causeOfSqliteCode(int code, const QString &detail)
{
    if (code == SQLITE_READONLY_DBMOVED)
        return QStringLiteral("EL ARCHIVO DE LA BASE DE DATOS SE MOVIO, SE BORRO O FUE REEMPLAZADO MIENTRAS EL PROGRAMA LO "
                              "TENIA ABIERTO");
    switch (code & 0xff) {
    case SQLITE_FULL:
        return QStringLiteral("NO HAY ESPACIO LIBRE EN EL DISCO");
    case SQLITE_READONLY:
        return QStringLiteral("EL ARCHIVO O LA CARPETA DE LA BASE DE DATOS ES DE SOLO LECTURA");
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return QStringLiteral("NO HAY PERMISO PARA ESCRIBIR LA BASE DE DATOS");
    case SQLITE_CANTOPEN:
        return QStringLiteral("NO SE PUEDE ABRIR EL ARCHIVO DE LA BASE DE DATOS");
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return QStringLiteral("EL ARCHIVO DE LA BASE DE DATOS ESTA DAÑADO");
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("LA BASE DE DATOS ESTA EN USO POR OTRO PROGRAMA");
    case SQLITE_IOERR:
        return QStringLiteral("ERROR DE LECTURA O ESCRITURA EN EL DISCO");
    case SQLITE_CONSTRAINT:
    case SQLITE_MISMATCH:
        return QStringLiteral("LA BASE DE DATOS NO ACEPTA EL VALOR");
    case SQLITE_TOOBIG:
        return QStringLiteral("EL VALOR ES DEMASIADO GRANDE PARA LA BASE DE DATOS: EL LIMITE ES DE %1 MB POR VALOR")
            .arg(Limits::ValueBytes >> 20);
    case SQLITE_NOMEM:
        return QStringLiteral("NO HAY MEMORIA SUFICIENTE: LA BASE DE DATOS NO PUEDE USAR MAS DE %1 MB")
            .arg(Limits::SqliteMemoryBytes >> 20);
    case SQLITE_INTERRUPT:
        return QStringLiteral("LA LECTURA NO TERMINABA Y SE DETUVO: EL ARCHIVO TIENE ALGO QUE ESTE PROGRAMA NO CREO");
    default:
        break;
    }
    if (detail.startsWith(QLatin1String(FunctionRefusedCause)))
        return detail;
    // SQLite names the missing table or field in English; the user gets the
    // name in a Spanish sentence.
    static const QRegularExpression noTable(QStringLiteral(R"(no such table: (?:\w+\.)?([^\s]+))"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression noColumn(
        QStringLiteral(R"((?:no such column: |has no column named )([^\s]+))"),
        QRegularExpression::CaseInsensitiveOption);
    if (const auto m = noTable.match(detail); m.hasMatch())
        return QStringLiteral("FALTA LA TABLA %1 EN LA BASE DE DATOS").arg(m.captured(1));
    if (const auto m = noColumn.match(detail); m.hasMatch())
        return QStringLiteral("FALTA EL CAMPO %1 EN LA BASE DE DATOS").arg(m.captured(1));
    return QStringLiteral("ERROR DE LA BASE DE DATOS (%1)").arg(detail);
}

QString causeOfSqlite(sqlite3 *db, int code, const QString &destination)
{
    if (destination.isEmpty()) {
        if (db && (code & 0xff) == SQLITE_INTERRUPT)
            if (const QString spent = ReadBudget::spentOn(db); !spent.isEmpty())
                return spent;
        return causeOfSqliteCode(code, db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString());
    }
    switch (code & 0xff) {
    case SQLITE_FULL:
        return causeOfErrno(ENOSPC, destination);
    case SQLITE_READONLY:
        return causeOfErrno(EROFS, destination);
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_IOERR:
        // The system's own reason is the clearer one where there is one.
        if (db && sqlite3_system_errno(db) != 0)
            return causeOfErrno(sqlite3_system_errno(db), destination);
        return (code & 0xff) == SQLITE_IOERR ? causeOfErrno(EIO, destination)
                                              : QStringLiteral("NO SE PUDO CREAR EL ARCHIVO %1").arg(destination);
    default:
        return QStringLiteral("NO SE PUDO COPIAR LA BASE DE DATOS A %1 (%2)")
            .arg(destination, QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(code)));
    }
}

QString causeOfErrno(int error, const QString &destination)
{
    const bool out = !destination.isEmpty();
    const auto at = [&](const char *text) { return QString::fromUtf8(text) + QStringLiteral(": ") + destination; };
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return out ? at("NO HAY ESPACIO LIBRE SUFICIENTE EN EL DISCO DE DESTINO") : QStringLiteral("NO HAY ESPACIO LIBRE EN EL DISCO");
    case EACCES:
    case EPERM:
        return out ? at("NO HAY PERMISO PARA ESCRIBIR EN LA CARPETA DE DESTINO")
                   : QStringLiteral("NO HAY PERMISO PARA ESCRIBIR EN LA CARPETA");
    case EROFS:
        return out ? at("EL DISCO DE DESTINO ES DE SOLO LECTURA O ESTA PROTEGIDO CONTRA ESCRITURA")
                   : QStringLiteral("NO HAY PERMISO PARA ESCRIBIR EN LA CARPETA");
    case ENOENT:
    case ENOTDIR:
        if (out)
            return at("LA CARPETA DE DESTINO NO EXISTE");
        break;
    case EIO:
        if (out)
            return at("ERROR DE LECTURA O ESCRITURA EN EL DISCO DE DESTINO");
        break;
    case ENOMEDIUM:
        if (out)
            return at("NO HAY UN DISCO EN LA UNIDAD");
        break;
    default:
        break;
    }
    const QString system = QString::fromLocal8Bit(std::strerror(error));
    return out ? QStringLiteral("NO SE PUDO ESCRIBIR EN %1 (%2)").arg(destination, system)
               : QStringLiteral("ERROR DEL SISTEMA %1 (%2)").arg(error).arg(system);
}

bool writable(const QString &path)
{
    return ::access(QFile::encodeName(path).constData(), W_OK) == 0;
}

int syncFolder(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    const int rc = ::fsync(fd);
    const int error = errno;
    ::close(fd);
    return rc != 0 && error != EINVAL && error != ENOTSUP ? error : 0;
}

QString causeOfLast(sqlite3 *db)
{
    // A statement stopped by its budget: which bound.
    if (sqlite3_errcode(db) == SQLITE_INTERRUPT)
        if (const QString spent = ReadBudget::spentOn(db); !spent.isEmpty())
            return spent;
    // SQLite refuses to write a file that is no longer under the name it was
    // opened by, and says so as "read only".
    if (sqlite3_extended_errcode(db) == SQLITE_READONLY_DBMOVED)
        if (const char *path = sqlite3_db_filename(db, "main"); path && *path)
            return movedCause(QFile::decodeName(path));
    return causeOfSqliteCode(sqlite3_extended_errcode(db), QString::fromUtf8(sqlite3_errmsg(db)));
}

} // namespace Database
