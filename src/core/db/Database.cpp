#include "core/db/Database.h"
#include "core/db/DbError.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QRegularExpression>
#include <QUrl>
#include <cerrno>
#include <cstring>
#include <sqlite3.h>
#include <sys/stat.h>

namespace {
QString connectionName(const QString &path)
{
    return QStringLiteral("solicitudes:") + QFileInfo(path).absoluteFilePath();
}

QHash<sqlite3 *, QHash<QString, sqlite3_stmt *>> &statements()
{
    static QHash<sqlite3 *, QHash<QString, sqlite3_stmt *>> kept;
    return kept;
}

quint64 &closings()
{
    static quint64 n = 0;
    return n;
}

// A connection is closed only with its statements finalized: SQLite refuses
// to close one that has live statements, and the file would stay open.
void closeConnection(const QString &name)
{
    ++closings();
    {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        if (sqlite3 *h = Database::handle(db)) {
            for (sqlite3_stmt *st : statements().take(h))
                sqlite3_finalize(st);
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}
} // namespace

namespace Database {

QSqlDatabase connection(const QString &path)
{
    const QString name = connectionName(path);
    if (QSqlDatabase::contains(name)) {
        {
            QSqlDatabase db = QSqlDatabase::database(name, false);
            if (db.isOpen())
                return db;
        }
        // No handle may be alive when a connection is removed.
        ++closings();
        QSqlDatabase::removeDatabase(name);
    }
    const QString operation = QStringLiteral("ABRIR LA BASE DE DATOS %1").arg(QFileInfo(path).absoluteFilePath());
    if (!QFileInfo::exists(path))
        throw DbError(operation, QStringLiteral("NO SE ENCUENTRA EL ARCHIVO"));
    if (const QString stray = strayCompanion(path); !stray.isEmpty())
        throw DbError(operation, QStringLiteral("HAY UN ARCHIVO AJENO JUNTO A LA BASE DE DATOS: %1").arg(stray));
    if (const QString odd = oddSideFile(path); !odd.isEmpty())
        throw DbError(operation, QStringLiteral("JUNTO A LA BASE DE DATOS HAY ALGO QUE NO ES UN ARCHIVO COMUN: %1").arg(odd));
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    // mode=rw: a missing file is an error, never silently created empty.
    QUrl url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    url.setQuery(QStringLiteral("mode=rw"));
    db.setDatabaseName(url.toString(QUrl::FullyEncoded));
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=3000"));
    if (!db.open()) {
        const QString cause = causeOf(db.lastError());
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
        throw DbError(operation, cause);
    }
    try {
        exec(db, QStringLiteral("PRAGMA journal_mode=DELETE"), operation);
        exec(db, QStringLiteral("PRAGMA synchronous=EXTRA"), operation);
    } catch (...) {
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
        throw;
    }
    return db;
}

void close(const QString &path)
{
    const QString name = connectionName(path);
    if (QSqlDatabase::contains(name))
        closeConnection(name);
}

quint64 generation()
{
    return closings();
}

void closeAll()
{
    for (const QString &name : QSqlDatabase::connectionNames())
        if (name.startsWith(QStringLiteral("solicitudes:")))
            closeConnection(name);
}

sqlite3_stmt *prepared(sqlite3 *db, const QString &sql, const QString &operation)
{
    if (!db)
        throw DbError(operation, QStringLiteral("LA BASE DE DATOS NO ESTA ABIERTA"));
    QHash<QString, sqlite3_stmt *> &kept = statements()[db];
    if (sqlite3_stmt *st = kept.value(sql))
        return st;
    sqlite3_stmt *st = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    if (sqlite3_prepare_v3(db, utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK) {
        sqlite3_finalize(st);
        throw DbError(operation, causeOfLast(db));
    }
    kept.insert(sql, st);
    return st;
}

Use::~Use()
{
    sqlite3_reset(m_st);
    sqlite3_clear_bindings(m_st);
}

void run(sqlite3 *db, const QString &sql, const QString &operation)
{
    const Use st(prepared(db, sql, operation));
    if (sqlite3_step(*st) != SQLITE_DONE)
        throw DbError(operation, causeOfLast(db));
}

QString rollback(sqlite3 *db)
{
    if (sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr) == SQLITE_OK || sqlite3_get_autocommit(db))
        return {};
    const QString cause = causeOfLast(db);
    for (const QString &name : QSqlDatabase::connectionNames()) {
        if (!name.startsWith(QStringLiteral("solicitudes:")))
            continue;
        bool same = false;
        {
            const QSqlDatabase c = QSqlDatabase::database(name, false);
            same = handle(c) == db;
        }
        if (same) {
            closeConnection(name);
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
    if (const QString kind = kindOfOddFile(path, true); !kind.isEmpty())
        return QStringLiteral("NO ES UN ARCHIVO COMUN SINO %1").arg(kind);
    if (!info.exists())
        return QStringLiteral("NO EXISTE EL ARCHIVO");
    if (const QString odd = oddSideFile(path); !odd.isEmpty())
        return QStringLiteral("JUNTO AL ARCHIVO HAY ALGO QUE NO ES UN ARCHIVO COMUN: %1").arg(odd);
    if (const QString stray = strayCompanion(path); !stray.isEmpty())
        return QStringLiteral("JUNTO AL ARCHIVO HAY UN ARCHIVO (%1) QUE CAMBIARIA SUS DATOS: ESTE PROGRAMA NO LO USA").arg(stray);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("NO SE PUEDE LEER EL ARCHIVO");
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

QSqlDatabase readOnlyConnection(const QString &path, const QString &operation)
{
    if (const QString cause = readOnlyRefusal(path); !cause.isEmpty())
        throw DbError(operation, cause);
    const QString name = connectionName(path);
    if (QSqlDatabase::contains(name))
        closeConnection(name);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    // An absolute file name, without the URI option: never read as a URI.
    db.setDatabaseName(QFile::decodeName(sqliteName(path)));
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=%1").arg(ReadBusyWaitMs));
    const auto giveUp = [&](const QString &cause) {
        db = QSqlDatabase();
        closeConnection(name);
        throw DbError(operation, cause);
    };
    if (!db.open())
        giveUp(causeOf(db.lastError()));
    // The first read takes the lock that the transaction keeps; a journal
    // that only a writer may undo shows here.
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("BEGIN")) || !q.exec(QStringLiteral("SELECT count(*) FROM sqlite_schema")) || !q.next()) {
        const QSqlError error = q.lastError();
        q = QSqlQuery();
        if (error.nativeErrorCode().toInt() == SQLITE_READONLY_ROLLBACK)
            giveUp(unfinishedJournalCause(path));
        giveUp(causeOf(error));
    }
    return db;
}

sqlite3 *handle(const QSqlDatabase &db)
{
    const QVariant v = db.driver()->handle();
    if (v.isValid() && qstrcmp(v.typeName(), "sqlite3*") == 0)
        return *static_cast<sqlite3 *const *>(v.data());
    return nullptr;
}

void exec(QSqlDatabase &db, const QString &sql, const QString &operation)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        throw DbError(operation, causeOf(q.lastError()));
}

QStringList columns(QSqlDatabase &db, const QString &table)
{
    // The table named exactly so, as the program makes it (SQLite itself
    // would take any capitals).
    QSqlQuery q(db);
    QStringList names;
    if (!q.prepare(QStringLiteral("SELECT p.name FROM sqlite_schema AS s, pragma_table_info(s.name) AS p "
                                  "WHERE s.type IN ('table', 'view') AND s.name = ? ORDER BY p.cid")))
        throw DbError(QStringLiteral("LEER LA ESTRUCTURA DE LA TABLA %1").arg(table), causeOf(q.lastError()));
    q.addBindValue(table);
    if (!q.exec())
        throw DbError(QStringLiteral("LEER LA ESTRUCTURA DE LA TABLA %1").arg(table), causeOf(q.lastError()));
    while (q.next())
        names << q.value(0).toString();
    return names;
}

namespace {
constexpr int StepsPerCall = 10000;
constexpr qint64 BaseSteps = 20'000'000;
constexpr qint64 StepsPerByte = 50;

qint64 pragmaValue(sqlite3 *db, const char *sql)
{
    sqlite3_stmt *st = nullptr;
    qint64 v = 0;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        v = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    return v;
}
} // namespace

ReadBudget::ReadBudget(sqlite3 *db, std::function<bool()> cancelled) : m_db(db), m_cancelled(std::move(cancelled))
{
    if (!m_db)
        return;
    const qint64 bytes = pragmaValue(m_db, "PRAGMA page_count") * pragmaValue(m_db, "PRAGMA page_size");
    m_left = (BaseSteps + StepsPerByte * bytes) / StepsPerCall;
    sqlite3_progress_handler(m_db, StepsPerCall, &ReadBudget::onProgress, this);
}

ReadBudget::~ReadBudget()
{
    if (m_db)
        sqlite3_progress_handler(m_db, 0, nullptr, nullptr);
}

int ReadBudget::onProgress(void *p)
{
    auto *self = static_cast<ReadBudget *>(p);
    if (self->m_cancelled && self->m_cancelled()) {
        self->m_cancelledSeen = true;
        return 1;
    }
    return --self->m_left < 0 ? 1 : 0;
}

QString quoted(const QString &identifier)
{
    QString s = identifier;
    s.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

QString causeOfSqliteCode(int code, const QString &detail)
{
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
        return QStringLiteral("EL VALOR ES DEMASIADO GRANDE PARA LA BASE DE DATOS");
    case SQLITE_NOMEM:
        return QStringLiteral("NO HAY MEMORIA SUFICIENTE");
    case SQLITE_INTERRUPT:
        return QStringLiteral("LA LECTURA NO TERMINABA Y SE DETUVO: EL ARCHIVO TIENE ALGO QUE ESTE PROGRAMA NO CREO");
    default:
        break;
    }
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

QString causeOfErrno(int error)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("NO HAY ESPACIO LIBRE EN EL DISCO");
    case EACCES:
    case EPERM:
    case EROFS:
        return QStringLiteral("NO HAY PERMISO PARA ESCRIBIR EN LA CARPETA");
    default:
        return QStringLiteral("ERROR DEL SISTEMA %1 (%2)").arg(error).arg(QString::fromLocal8Bit(std::strerror(error)));
    }
}

QString causeOfLast(sqlite3 *db)
{
    return causeOfSqliteCode(sqlite3_extended_errcode(db), QString::fromUtf8(sqlite3_errmsg(db)));
}

QString causeOf(const QSqlError &error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    const QString detail = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    return causeOfSqliteCode(ok ? code : SQLITE_ERROR, detail);
}

} // namespace Database
