#include "export/SafeCopy.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "db/Schema.h"

#include <QCryptographicHash>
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

// What a table holds: its rows in stored order, every value with its type.
// Two files with equal digests hold the same data.
struct TableDigest {
    qint64 rows = -1;  // -1: could not be read
    QByteArray hash;
    QString cause;     // why it could not be read
};

// The digest of every table of the schema. The names come from the compiled
// schema, never from the user; the reading is bounded (Database::ReadBudget).
QList<TableDigest> digestOf(sqlite3 *db)
{
    const Database::ReadBudget budget(db);
    QList<TableDigest> digests;
    for (const Schema::Table &t : Schema::tables()) {
        TableDigest d;
        const QByteArray sql = (QStringLiteral("SELECT * FROM ") + Database::quoted(t.name) + QStringLiteral(" ORDER BY rowid")).toUtf8();
        sqlite3_stmt *st = nullptr;
        int rc = sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr);
        QCryptographicHash hash(QCryptographicHash::Sha256);
        qint64 rows = 0;
        while (rc == SQLITE_OK || rc == SQLITE_ROW) {
            if ((rc = sqlite3_step(st)) != SQLITE_ROW)
                break;
            ++rows;
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                const char type = char('0' + sqlite3_column_type(st, c));
                const int n = sqlite3_column_bytes(st, c);
                const auto *bytes = static_cast<const char *>(sqlite3_column_blob(st, c));
                hash.addData(QByteArrayView(&type, 1));
                hash.addData(QByteArray::number(n) + ':');
                hash.addData(QByteArrayView(bytes, bytes ? n : 0));
            }
        }
        if (rc == SQLITE_DONE) {
            d.rows = rows;
            d.hash = hash.result();
        } else {
            d.cause = Database::causeOfSqliteCode(sqlite3_extended_errcode(db), QString::fromUtf8(sqlite3_errmsg(db)));
        }
        sqlite3_finalize(st);
        digests << d;
    }
    return digests;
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

// Checks the copy at `path`, opened as SQLite opens it (so whatever lies
// beside it counts): intact, and every table holds what the source holds.
void verify(const QString &path, const QList<TableDigest> &expected, const QString &what)
{
    if (!QFileInfo::exists(path))
        throw Failure{QStringLiteral("LA COPIA DESAPARECIO DEL DESTINO MIENTRAS SE HACIA (SE RETIRO EL DISCO O SE BORRO "
                                     "LA CARPETA): %1").arg(what)};
    for (const char *suffix : {"-journal", "-wal"})
        if (QFileInfo::exists(path + QLatin1String(suffix)))
            throw Failure{QStringLiteral("LA COPIA QUEDO INCOMPLETA EN %1").arg(what)};
    Connection copy;
    copy.db = openOwn(path, SQLITE_OPEN_READONLY, what);
    const QString integrity = integrityOf(copy.db);
    if (integrity != QLatin1String("ok"))
        throw Failure{QStringLiteral("LA COPIA EN %1 ESTA DAÑADA (%2)").arg(what, integrity)};
    const QList<TableDigest> copied = digestOf(copy.db);
    for (qsizetype i = 0; i < expected.size(); ++i) {
        const QString table = Schema::tables().at(i).name;
        if (copied[i].rows != expected[i].rows)
            throw Failure{QStringLiteral("LA COPIA EN %1 NO COINCIDE CON LA BASE DE DATOS: LA TABLA %2 TIENE %3 FILAS "
                                         "EN LA COPIA Y %4 EN EL ORIGINAL")
                              .arg(what, table, QString::number(std::max<qint64>(copied[i].rows, 0)),
                                   QString::number(expected[i].rows))};
        if (copied[i].hash != expected[i].hash)
            throw Failure{QStringLiteral("LA COPIA EN %1 NO COINCIDE CON LA BASE DE DATOS: LA TABLA %2 TIENE OTROS DATOS")
                              .arg(what, table)};
    }
}

// Before the copy takes the target's name, nothing may be left beside that
// name for SQLite to apply to the copy: a hot -journal, or a -wal and -shm,
// of the file there now. That file's own are applied to it first, by SQLite
// (recovered: rolled back, or checkpointed, and left self-contained); side
// files of no database (no file, an empty one, or not a database) belong to
// nothing and are removed. A file there that cannot be recovered stops the
// export. Returns whether anything changed in the folder.
bool clearCompanions(const QString &target, const QString &what)
{
    static const char *const suffixes[] = {"-journal", "-wal", "-shm"};
    const auto present = [&] {
        QStringList found;
        for (const char *suffix : suffixes)
            if (QFileInfo(target + QLatin1String(suffix)).exists() || QFileInfo(target + QLatin1String(suffix)).isSymLink())
                found << target + QLatin1String(suffix);
        return found;
    };
    if (present().isEmpty())
        return false;
    QByteArray header;
    {
        QFile f(target);
        if (QFileInfo(target).isFile() && f.open(QIODevice::ReadOnly))
            header = f.read(16);
    }
    if (header == QByteArray("SQLite format 3\0", 16)) {
        sqlite3 *db = nullptr;
        int rc = sqlite3_open_v2(QFile::encodeName(target).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        // A rollback journal, synced and removed with its folder synced; a
        // -wal checkpointed into the file and removed.
        for (const char *sql : {"PRAGMA synchronous=EXTRA", "SELECT count(*) FROM sqlite_schema", "PRAGMA journal_mode=DELETE"})
            if (rc == SQLITE_OK)
                rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
        if (sqlite3_close(db) != SQLITE_OK && rc == SQLITE_OK)
            rc = SQLITE_BUSY;
        if (rc != SQLITE_OK)
            throw Failure{QStringLiteral("EN EL DESTINO HAY UNA BASE DE DATOS CON CAMBIOS A MEDIO GRABAR QUE NO SE PUDO "
                                         "RECUPERAR; QUITELA O USE OTRO DISCO: %1").arg(what)};
    }
    for (const QString &left : present())
        if (::unlink(QFile::encodeName(left).constData()) != 0)
            throw Failure{causeOfErrno(errno, left)};
    return true;
}

// A copy cut off by a medium pulled out mid-way leaves its temporary file on
// the medium, where nothing could remove it then; the next export into the
// folder clears it. Only names this function makes are touched.
void removeStaleTemporaries(const QString &folder, const QString &fileName)
{
    const QString prefix = temporaryPrefix(fileName);
    const QDir dir(folder);
    const QString stem = prefix + QStringLiteral("??????");
    for (const QString &name : dir.entryList({stem, stem + QStringLiteral("-journal"), stem + QStringLiteral("-wal"), stem + QStringLiteral("-shm")},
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

        // SQLite opens no file whose name, with "-journal" after it, is
        // longer than its limit.
        {
            const qint64 limit = sqlite3_vfs_find(nullptr)->mxPathname - 8;
            const QString real = QFileInfo(folder).canonicalFilePath();
            const qint64 longest = QFile::encodeName(QDir(real.isEmpty() ? folder : real)
                                                         .filePath(temporaryPrefix(fileName) + QStringLiteral("XXXXXX")))
                                       .size();
            if (longest > limit)
                throw Failure{QStringLiteral("LA RUTA DE LA CARPETA DE DESTINO ES DEMASIADO LARGA: LA BASE DE DATOS ADMITE "
                                             "HASTA %1 BYTES PARA EL NOMBRE COMPLETO DE SU ARCHIVO Y LA COPIA NECESITA %2: %3")
                                  .arg(limit).arg(longest).arg(folder)};
        }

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
        const QList<TableDigest> expected = digestOf(source);
        for (qsizetype i = 0; i < expected.size(); ++i)
            if (expected[i].rows < 0)
                throw Failure{QStringLiteral("NO SE PUDO LEER LA TABLA %1 DE LA BASE DE DATOS: %2")
                                  .arg(Schema::tables().at(i).name, expected[i].cause)};
        verify(temporaryPath, expected, target);

        // What lies beside the target is dealt with, durably, before the
        // copy takes its name.
        if (clearCompanions(target, target))
            fsyncPath(folder, true, folder);
        if (std::rename(QFile::encodeName(temporaryPath).constData(), QFile::encodeName(target).constData()) != 0)
            throw Failure{causeOfErrno(errno, target)};
        temporaryPath.clear();
        fsyncPath(folder, true, folder);
        // The copy as it will be read from now on, under its own name.
        verify(target, expected, target);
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
