#include "export/SafeCopy.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "db/Schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace SafeCopy {

namespace {

std::function<void(const QString &)> &afterSnapshotHook()
{
    static std::function<void(const QString &)> h;
    return h;
}

// A failure on the way; carries the cause for the user.
struct Failure {
    QString cause;
};

QString causeOfErrno(int err, const QString &what)
{
    switch (err) {
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("LA CARPETA DE DESTINO NO EXISTE: %1").arg(what);
    case EROFS:
        return QStringLiteral("EL DISCO DE DESTINO ES DE SOLO LECTURA O ESTA PROTEGIDO CONTRA ESCRITURA: %1").arg(what);
    case EACCES:
    case EPERM:
        return QStringLiteral("NO HAY PERMISO PARA ESCRIBIR EN LA CARPETA DE DESTINO: %1").arg(what);
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("NO HAY ESPACIO LIBRE SUFICIENTE EN EL DISCO DE DESTINO: %1").arg(what);
    case EIO:
        return QStringLiteral("ERROR DE LECTURA O ESCRITURA EN EL DISCO DE DESTINO: %1").arg(what);
    case ENOMEDIUM:
        return QStringLiteral("NO HAY UN DISCO EN LA UNIDAD: %1").arg(what);
    default:
        return QStringLiteral("NO SE PUDO ESCRIBIR EN %1 (%2)").arg(what, QString::fromLocal8Bit(std::strerror(err)));
    }
}

QString causeOfSqlite(int code, sqlite3 *db, const QString &what)
{
    switch (code & 0xff) {
    case SQLITE_FULL:
        return causeOfErrno(ENOSPC, what);
    case SQLITE_READONLY:
        return causeOfErrno(EROFS, what);
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_IOERR:
        // The system's own reason is the clearer one where there is one.
        if (db && sqlite3_system_errno(db) != 0)
            return causeOfErrno(sqlite3_system_errno(db), what);
        return (code & 0xff) == SQLITE_IOERR ? causeOfErrno(EIO, what)
                                              : QStringLiteral("NO SE PUDO CREAR EL ARCHIVO %1").arg(what);
    default:
        return QStringLiteral("NO SE PUDO COPIAR LA BASE DE DATOS A %1 (%2)")
            .arg(what, QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(code)));
    }
}

void fsyncPath(const QString &path, bool directory, const QString &what)
{
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), directory ? (O_RDONLY | O_DIRECTORY) : O_RDWR);
    if (fd < 0)
        throw Failure{causeOfErrno(errno, what)};
    int rc = ::fsync(fd);
    const int err = errno;
    ::close(fd);
    // Some file systems cannot flush a folder; the file itself is flushed already.
    if (rc != 0 && !(directory && (err == EINVAL || err == ENOTSUP)))
        throw Failure{causeOfErrno(err, what)};
}

// Opens a database file with a connection of its own.
sqlite3 *openOwn(const QString &path, int flags, const QString &what)
{
    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString cause = causeOfSqlite(rc, db, what);
        sqlite3_close(db);
        throw Failure{cause};
    }
    sqlite3_extended_result_codes(db, 1);
    return db;
}

struct Connection {
    sqlite3 *db = nullptr;
    ~Connection() { close(); }
    void close()
    {
        if (db)
            sqlite3_close_v2(db);
        db = nullptr;
    }
};

void run(sqlite3 *db, const char *sql, const QString &what)
{
    char *msg = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &msg);
    sqlite3_free(msg);
    if (rc != SQLITE_OK)
        throw Failure{causeOfSqlite(rc, db, what)};
}

// Number of rows of a table, or -1 when it cannot be read. The name comes from
// the compiled schema, never from the user.
qint64 rowCount(sqlite3 *db, const QString &table)
{
    const QByteArray sql = (QStringLiteral("SELECT count(*) FROM ") + Database::quoted(table)).toUtf8();
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK) {
        sqlite3_finalize(st);
        return -1;
    }
    qint64 n = -1;
    if (sqlite3_step(st) == SQLITE_ROW)
        n = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    return n;
}

QString integrityOf(sqlite3 *db)
{
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) != SQLITE_OK) {
        const QString msg = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_finalize(st);
        return msg;
    }
    QStringList lines;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW)
        lines << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
    if (rc != SQLITE_DONE)
        lines << QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(st);
    return lines.join(QStringLiteral("; "));
}

void snapshot(sqlite3 *source, const QString &temporaryPath, const QString &what)
{
    Connection dest;
    dest.db = openOwn(temporaryPath, SQLITE_OPEN_READWRITE, what);
    run(dest.db, "PRAGMA journal_mode=DELETE", what);
    run(dest.db, "PRAGMA synchronous=FULL", what);
    sqlite3_backup *backup = sqlite3_backup_init(dest.db, "main", source, "main");
    if (!backup)
        throw Failure{causeOfSqlite(sqlite3_extended_errcode(dest.db), dest.db, what)};
    int rc;
    int waits = 0;
    // The whole file in one step: the snapshot is of one moment.
    while ((rc = sqlite3_backup_step(backup, -1)) == SQLITE_BUSY || rc == SQLITE_LOCKED) {
        if (++waits > 50)
            break;
        sqlite3_sleep(100);
    }
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE) {
        if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED)
            throw Failure{QStringLiteral("LA BASE DE DATOS ESTA EN USO POR OTRO PROGRAMA")};
        throw Failure{causeOfSqlite(sqlite3_extended_errcode(dest.db) != SQLITE_OK ? sqlite3_extended_errcode(dest.db) : rc,
                                    dest.db, what)};
    }
    // The backup copies the source's header: make sure the copy needs no -wal beside it.
    run(dest.db, "PRAGMA journal_mode=DELETE", what);
    if (sqlite3_close(dest.db) != SQLITE_OK)
        throw Failure{causeOfSqlite(sqlite3_extended_errcode(dest.db), dest.db, what)};
    dest.db = nullptr;
}

void verify(sqlite3 *source, const QString &temporaryPath, const QString &what)
{
    if (QFileInfo::exists(temporaryPath + QStringLiteral("-journal")))
        throw Failure{QStringLiteral("LA COPIA QUEDO INCOMPLETA EN %1").arg(what)};
    Connection copy;
    copy.db = openOwn(temporaryPath, SQLITE_OPEN_READONLY, what);
    const QString integrity = integrityOf(copy.db);
    if (integrity != QLatin1String("ok"))
        throw Failure{QStringLiteral("LA COPIA EN %1 ESTA DAÑADA (%2)").arg(what, integrity)};
    for (const Schema::Table &t : Schema::tables()) {
        const qint64 expected = rowCount(source, t.name);
        const qint64 copied = rowCount(copy.db, t.name);
        if (expected < 0)
            throw Failure{QStringLiteral("NO SE PUDO LEER LA TABLA %1 DE LA BASE DE DATOS").arg(t.name)};
        if (copied != expected)
            throw Failure{QStringLiteral("LA COPIA EN %1 NO COINCIDE CON LA BASE DE DATOS: LA TABLA %2 TIENE %3 FILAS "
                                         "EN LA COPIA Y %4 EN EL ORIGINAL")
                              .arg(what, t.name, copied < 0 ? QStringLiteral("0") : QString::number(copied),
                                   QString::number(expected))};
    }
}

// A copy cut off by a medium pulled out mid-way leaves its temporary file on
// the medium, where nothing could remove it then; the next export into the
// folder clears it. Only names this function makes are touched.
void removeStaleTemporaries(const QString &folder, const QString &fileName)
{
    const QString prefix = temporaryPrefix(fileName);
    const QDir dir(folder);
    for (const QString &name : dir.entryList({prefix + QStringLiteral("??????"), prefix + QStringLiteral("??????") + QStringLiteral("-journal")},
                                             QDir::Files | QDir::Hidden | QDir::System))
        QFile::remove(dir.filePath(name));
}

bool sameFile(const QString &a, const QString &b)
{
    struct stat sa {}, sb {};
    if (::stat(QFile::encodeName(a).constData(), &sa) != 0 || ::stat(QFile::encodeName(b).constData(), &sb) != 0)
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

} // namespace

QString temporaryPrefix(const QString &fileName)
{
    return QLatin1Char('.') + fileName + QStringLiteral(".tmp-");
}

void setAfterSnapshotHook(std::function<void(const QString &)> hook)
{
    afterSnapshotHook() = std::move(hook);
}

Result copyDatabase(const QString &sourcePath, const QString &folder, const QString &fileName)
{
    const QString target = QDir(folder).filePath(fileName);
    Result result{target, {}};
    QString temporaryPath;
    try {
        const QFileInfo dir(folder);
        if (!dir.exists())
            throw Failure{causeOfErrno(ENOENT, folder)};
        if (!dir.isDir())
            throw Failure{QStringLiteral("EL DESTINO NO ES UNA CARPETA: %1").arg(folder)};
        // Renaming over the open database would cut the program off its own file.
        if (sameFile(target, sourcePath))
            throw Failure{QStringLiteral("EL DESTINO ES LA MISMA BASE DE DATOS QUE USA EL PROGRAMA: %1").arg(target)};

        QSqlDatabase sourceDb;
        try {
            sourceDb = Database::connection(sourcePath);
        } catch (const DbError &e) {
            throw Failure{e.operation() + QStringLiteral(": ") + e.cause()};
        }
        sqlite3 *source = Database::handle(sourceDb);
        if (!source)
            throw Failure{QStringLiteral("NO SE PUDO LEER LA BASE DE DATOS %1").arg(sourcePath)};

        removeStaleTemporaries(folder, fileName);
        {
            // Created exclusively with a unique name: nothing of the user's is overwritten.
            QByteArray name = QFile::encodeName(QDir(folder).filePath(temporaryPrefix(fileName) + QStringLiteral("XXXXXX")));
            const int fd = ::mkstemp(name.data());
            if (fd < 0)
                throw Failure{causeOfErrno(errno, folder)};
            // mkstemp makes it private to the owner; the export is an ordinary file.
            ::fchmod(fd, 0644);
            ::close(fd);
            temporaryPath = QFile::decodeName(name);
        }

        snapshot(source, temporaryPath, target);
        fsyncPath(temporaryPath, false, target);
        if (afterSnapshotHook())
            afterSnapshotHook()(temporaryPath);
        verify(source, temporaryPath, target);

        if (std::rename(QFile::encodeName(temporaryPath).constData(), QFile::encodeName(target).constData()) != 0)
            throw Failure{causeOfErrno(errno, target)};
        temporaryPath.clear();
        fsyncPath(folder, true, folder);
    } catch (const Failure &f) {
        result.cause = f.cause;
    }
    if (!temporaryPath.isEmpty()) {
        QFile::remove(temporaryPath + QStringLiteral("-journal"));
        QFile::remove(temporaryPath);
    }
    return result;
}

} // namespace SafeCopy
