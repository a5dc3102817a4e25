#include "core/export/SafeCopy.h"
#include "core/db/Database.h"
#include "core/db/IntegrityCheck.h"
#include "core/db/ReadBudget.h"
#include "core/db/FileChecks.h"
#include "core/db/Causes.h"
#include "core/Failure.h"
#include "core/db/Schema.h"
#include "core/db/StartupCheck.h"
#include "core/export/ExportTarget.h"
#include "core/db/TableContent.h"
#include "core/declaration/Sha256.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <fcntl.h>
#include <sqlite3.h>
#include <ctime>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace SafeCopy {

Seams::Seam<std::function<void(const QString &)>> afterSnapshot;

namespace {

// The folder flushed, so that a name given in it lasts.
void syncFolder(const QString &folder)
{
    if (const int error = Database::syncFolder(folder))
        throw Failure(Database::causeOfErrno(error, folder));
}

// Opens a database file with a connection of its own.
Database::Connection openOwn(const QString &path, int flags, const QString &what)
{
    Database::Connection db(path, flags, Database::BusyWait::None);
    if (!db.ok())
        throw Failure(Database::causeOfSqlite(db.handle(), db.code(), what));
    return db;
}

void run(sqlite3 *db, const char *sql, const QString &what)
{
    if (const int rc = Database::execute(db, sql); rc != SQLITE_OK)
        throw Failure(Database::causeOfSqlite(db, rc, what));
}

// What a table holds: its rows in stored order, read as the fingerprint
// reads them. Two files with equal digests hold the same data.
struct TableDigest {
    qint64 rows = -1;  // -1: could not be read
    QByteArray hash;
    QString cause;     // why it could not be read
};

// What one table of the schema holds; the name comes from the compiled
// schema, never from the user.
TableDigest digestOfTable(sqlite3 *db, const QString &table)
{
    TableDigest d;
    try {
        Database::Statement st(db, QStringLiteral("SELECT * FROM ") + Database::quoted(table) + QStringLiteral(" ORDER BY rowid"),
                               QString(), Database::Statement::Once);
        Sha256 hash;
        TableContent::Sink out([&hash](const char *bytes, size_t size) { hash.add(bytes, size); });
        d.rows = TableContent::read(st, out);
        out.flush();
        d.hash = hash.result();
    } catch (const Failure &e) {
        d.rows = -1;
        d.cause = e.cause();
    }
    return d;
}

// The digest of every table of the schema; the reading is bounded
// (Database::ReadBudget).
QList<TableDigest> digestOf(sqlite3 *db)
{
    const Database::ReadBudget budget(db);
    QList<TableDigest> digests;
    for (const Schema::Table &t : Schema::tables())
        digests << digestOfTable(db, t.name);
    return digests;
}

// Every table of the schema is an ordinary table of the file, which reads to
// its end. Anything else in its place (a view, a missing table) is read as a
// check by content would read it, within a bound, to say why it cannot be.
void requireReadable(sqlite3 *db)
{
    // Names exactly as the program makes them, as every reader of the file
    // looks them up.
    QSet<QString> stored;
    try {
        Database::Statement st(db, QStringLiteral("SELECT name FROM pragma_table_list WHERE schema = 'main' AND type = 'table'"),
                               QString(), Database::Statement::Once);
        while (st.next())
            stored.insert(st.text(0));
    } catch (const Failure &e) {
        throw Failure(QStringLiteral("NO SE PUDO LEER LA ESTRUCTURA DE LA BASE DE DATOS: %1").arg(e.cause()));
    }
    const Database::ReadBudget budget(db);
    for (const Schema::Table &t : Schema::tables()) {
        if (stored.contains(t.name))
            continue;
        const TableDigest d = digestOfTable(db, t.name);
        throw Failure(QStringLiteral("NO SE PUDO LEER LA TABLA %1 DE LA BASE DE DATOS: %2")
                          .arg(t.name, d.rows < 0 ? d.cause : QStringLiteral("FALTA LA TABLA %1 EN LA BASE DE DATOS").arg(t.name)));
    }
}

QString integrityOf(sqlite3 *db)
{
    QStringList lines;
    try {
        Database::Statement st(db, QStringLiteral("PRAGMA integrity_check"), QString(), Database::Statement::Once);
        int rc;
        while ((rc = st.step()) == SQLITE_ROW)
            lines << st.text(0);
        if (rc != SQLITE_DONE)
            lines << QString::fromUtf8(sqlite3_errmsg(db));
    } catch (const Failure &) {
        return QString::fromUtf8(sqlite3_errmsg(db));
    }
    return lines.join(QStringLiteral("; "));
}

void requireIntact(const QString &path, const QString &what);

// The source file as the program's own connection has it open, read through
// SQLite's file handle: a second descriptor of our own on the file would drop
// SQLite's locks when it is closed.
struct SourceFile {
    sqlite3_file *file = nullptr;
    qint64 size = 0;
    QString path;
    void read(char *into, qint64 n, qint64 offset) const
    {
        if (file->pMethods->xRead(file, into, int(n), offset) != SQLITE_OK)
            throw Failure(QStringLiteral("NO SE PUDO LEER LA BASE DE DATOS %1").arg(path));
    }
};

// The program's connection in a read transaction: no one can commit to the
// file until it ends, so the bytes read meanwhile are one consistent file
// (a hot journal, if any, has been rolled back by the first read).
class ReadLock
{
public:
    ReadLock(sqlite3 *db, const QString &path) : m_db(db)
    {
        const int rc = Database::beginRead(db);
        if (rc != SQLITE_OK) {
            release();
            if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED)
                throw Failure(QStringLiteral("LA BASE DE DATOS ESTA EN USO POR OTRO PROGRAMA"));
            throw Failure(QStringLiteral("NO SE PUDO LEER LA BASE DE DATOS %1: %2").arg(path, Database::causeOfLast(db)));
        }
    }
    ~ReadLock() { release(); }
    void release()
    {
        if (!sqlite3_get_autocommit(m_db))
            Database::rollback(m_db);
    }

private:
    sqlite3 *m_db;
};

constexpr qint64 Chunk = 1 << 20;

// Writes the source's bytes into the temporary file and flushes it to the medium.
void copyBytes(const SourceFile &source, const QString &temporaryPath, const QString &what)
{
    const int fd = ::open(QFile::encodeName(temporaryPath).constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0)
        throw Failure(Database::causeOfErrno(errno, what));
    QByteArray buffer(int(Chunk), Qt::Uninitialized);
    int err = 0;
    for (qint64 at = 0; at < source.size && !err;) {
        const qint64 n = std::min(Chunk, source.size - at);
        try {
            source.read(buffer.data(), n, at);
        } catch (...) {
            ::close(fd);
            throw;
        }
        for (qint64 done = 0; done < n;) {
            const ssize_t w = ::write(fd, buffer.constData() + done, size_t(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0) {
                err = w < 0 ? errno : ENOSPC;
                break;
            }
            done += w;
        }
        at += n;
    }
    if (!err && ::fsync(fd) != 0)
        err = errno;
    // Once on the medium its pages leave the cache, so that the comparison
    // reads what the medium holds.
    if (!err)
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    if (::close(fd) != 0 && !err && errno != EINTR)
        err = errno;
    if (err)
        throw Failure(Database::causeOfErrno(err, what));
}

// Whether the file at `path` holds exactly the source's bytes.
bool sameBytes(const SourceFile &source, const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    bool same = ::fstat(fd, &st) == 0 && st.st_size == source.size;
    QByteArray ours(int(Chunk), Qt::Uninitialized), theirs(int(Chunk), Qt::Uninitialized);
    for (qint64 at = 0; same && at < source.size;) {
        const qint64 n = std::min(Chunk, source.size - at);
        qint64 got = 0;
        while (got < n) {
            const ssize_t r = ::pread(fd, theirs.data() + got, size_t(n - got), at + got);
            if (r < 0 && errno == EINTR)
                continue;
            if (r <= 0)
                break;
            got += r;
        }
        if (got != n) {
            same = false;
            break;
        }
        source.read(ours.data(), n, at);
        same = std::memcmp(ours.constData(), theirs.constData(), size_t(n)) == 0;
        at += n;
    }
    ::close(fd);
    return same;
}

// Checks the copy at `path`, opened as SQLite opens it (so whatever lies
// beside it counts): intact, and every table holds what the source holds.
// The copy is still where it was written, with nothing beside it that
// SQLite would apply to it.
void requirePresent(const QString &path, const QString &what)
{
    if (!QFileInfo::exists(path))
        throw Failure(QStringLiteral("LA COPIA DESAPARECIO DEL DESTINO MIENTRAS SE HACIA (SE RETIRO EL DISCO O SE BORRO "
                                     "LA CARPETA): %1").arg(what));
    for (const Database::SideFile side : {Database::Journal, Database::Wal})
        if (QFileInfo::exists(Database::sideFile(path, side)))
            throw Failure(QStringLiteral("LA COPIA QUEDO INCOMPLETA EN %1").arg(what));
}

void verify(const QString &path, const QList<TableDigest> &expected, const QString &what)
{
    requirePresent(path, what);
    requireIntact(path, what);
    const Database::Connection copy = openOwn(path, SQLITE_OPEN_READONLY, what);
    const QList<TableDigest> copied = digestOf(copy);
    for (qsizetype i = 0; i < expected.size(); ++i) {
        const QString table = Schema::tables().at(i).name;
        if (copied[i].rows != expected[i].rows)
            throw Failure(QStringLiteral("LA COPIA EN %1 NO COINCIDE CON LA BASE DE DATOS: LA TABLA %2 TIENE %3 FILAS "
                                         "EN LA COPIA Y %4 EN EL ORIGINAL")
                              .arg(what, table, QString::number(std::max<qint64>(copied[i].rows, 0)),
                                   QString::number(expected[i].rows)));
        if (copied[i].hash != expected[i].hash)
            throw Failure(QStringLiteral("LA COPIA EN %1 NO COINCIDE CON LA BASE DE DATOS: LA TABLA %2 TIENE OTROS DATOS")
                              .arg(what, table));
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
    // A FIFO or a device there would be opened by SQLite and hold the export
    // for ever: refused by its name alone.
    if (const QString odd = Database::oddSideFile(target); !odd.isEmpty())
        throw Failure(QStringLiteral("JUNTO AL DESTINO HAY ALGO QUE NO ES UN ARCHIVO COMUN; QUITELO O USE OTRA CARPETA: %1").arg(odd));
    const auto present = [&] {
        QStringList found;
        for (const char *suffix : Database::SideSuffixes)
            if (Database::somethingAt(target + QLatin1String(suffix)))
                found << target + QLatin1String(suffix);
        return found;
    };
    if (present().isEmpty())
        return false;
    const std::optional<QByteArray> header = QFileInfo(target).isFile() ? Database::headerBytes(target) : std::nullopt;
    if (header && Database::isSqlite(Database::headerOf(*header))) {
        Database::Connection db(target, SQLITE_OPEN_READWRITE, Database::BusyWait::None);
        int rc = db.code();
        // A rollback journal, synced and removed with its folder synced; a
        // -wal checkpointed into the file and removed.
        for (const char *sql : {"PRAGMA synchronous=EXTRA", "SELECT count(*) FROM sqlite_schema", "PRAGMA journal_mode=DELETE"})
            if (rc == SQLITE_OK)
                rc = Database::execute(db, sql);
        if (sqlite3_close(db.release()) != SQLITE_OK && rc == SQLITE_OK)
            rc = SQLITE_BUSY;
        if (rc != SQLITE_OK)
            throw Failure(QStringLiteral("EN EL DESTINO HAY UNA BASE DE DATOS CON CAMBIOS A MEDIO GRABAR QUE NO SE PUDO "
                                         "RECUPERAR; QUITELA O USE OTRO DISCO: %1").arg(what));
    }
    for (const QString &left : present())
        if (::unlink(QFile::encodeName(left).constData()) != 0)
            throw Failure(Database::causeOfErrno(errno, left));
    return true;
}

// How long a temporary file nobody holds may be empty before it is taken for
// one left behind: an export holds its own from just after making it.
constexpr int FreshTemporarySeconds = 60;

// Whether the temporary file at `path` was left behind: no running export
// holds it (each holds an exclusive flock on its own from the start), and it
// is not one made a moment ago and not yet locked. When so, it is removed,
// still under the lock, with whatever SQLite left beside it.
void removeIfLeftBehind(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat held {};
    if (Database::lockStillNamed(fd, path) == Database::FileLock::Held && ::fstat(fd, &held) == 0
        && (held.st_size > 0 || ::time(nullptr) - held.st_mtime > FreshTemporarySeconds)) {
        for (const char *suffix : Database::SideSuffixes)
            ::unlink((name + suffix).constData());
        ::unlink(name.constData());
    }
    ::close(fd);
}

// A copy cut off by a medium pulled out mid-way leaves its temporary file on
// the medium, where nothing could remove it then; the next export into the
// folder clears it, and what SQLite left beside one that is gone. Only names
// this function makes are touched, and never those of an export running now.
void removeStaleTemporaries(const QString &folder, const QString &fileName)
{
    const QDir dir(folder);
    const QString stem = temporaryPrefix(fileName) + QStringLiteral("??????");
    const QDir::Filters all = QDir::Files | QDir::Hidden | QDir::System;
    for (const QString &name : dir.entryList({stem}, all))
        removeIfLeftBehind(dir.filePath(name));
    QStringList sides;
    for (const char *suffix : Database::SideSuffixes)
        sides << stem + QLatin1String(suffix);
    for (const QString &name : dir.entryList(sides, all)) {
        const QString base = dir.filePath(name.left(name.lastIndexOf(QLatin1Char('-'))));
        if (!Database::somethingAt(base))
            ::unlink(QFile::encodeName(dir.filePath(name)).constData());
    }
}

// Whether `target` names the program's own file `source`. The same device
// and inode say so; but a FAT medium, which does not tell capitals apart,
// gives one file other inode numbers under other spellings, so the names are
// compared as that folder compares them: `probe`, a file just made beside the
// target under a name of its own, shows in the source's folder only when the
// two folders are one, and under its name in capitals only when that folder
// does not tell capitals apart.
bool sameFile(const QString &target, const QString &source, const QString &probe)
{
    struct stat st {}, ss {};
    if (::stat(QFile::encodeName(target).constData(), &st) == 0 && ::stat(QFile::encodeName(source).constData(), &ss) == 0
        && st.st_dev == ss.st_dev && st.st_ino == ss.st_ino)
        return true;
    const QFileInfo t(target), s(source), p(probe);
    if (!Database::somethingAt(QDir(s.absolutePath()).filePath(p.fileName())))
        return false;
    if (t.fileName() == s.fileName())
        return true;
    return Database::somethingAt(QDir(p.absolutePath()).filePath(p.fileName().toUpper()))
        && t.fileName().compare(s.fileName(), Qt::CaseInsensitive) == 0;
}

// The medium chosen from the list is still the one in its folder: its folder
// is a mount point, of the device it was listed on. Pulled out, its mount
// folder may stay behind as a plain folder of the disk underneath, and the
// copy would go there. `device` is the device of what was made in the folder
// (0: the folder's own).
void requireMedium(const ExportTarget::Medium *medium, quint64 device = 0)
{
    if (!medium || !medium->device)
        return;
    const ExportTarget::Probe probe = ExportTarget::systemProbe();
    const bool mounted = probe.isMountPoint && probe.isMountPoint(medium->folder);
    if (!device)
        device = ExportTarget::deviceOf(medium->folder);
    if (!mounted || device != medium->device)
        throw Failure(QStringLiteral("EL DISCO %1 YA NO ESTA EN %2: SE RETIRO O SE DESMONTO. COLOQUELO DE NUEVO Y VUELVA A "
                                     "EXPORTAR, O ELIJA OTRO DESTINO")
                          .arg(medium->label, medium->folder));
}

// The folder is there and is a folder.
void requireFolder(const QString &folder)
{
    const QFileInfo dir(folder);
    if (!dir.exists())
        throw Failure(Database::causeOfErrno(ENOENT, folder));
    if (!dir.isDir())
        throw Failure(QStringLiteral("EL DESTINO NO ES UNA CARPETA: %1").arg(folder));
}

// SQLite opens no file whose name, with "-journal" after it, is longer than
// its limit.
void requireShortEnough(const QString &folder, const QString &fileName)
{
    const qint64 limit = sqlite3_vfs_find(nullptr)->mxPathname - 8;
    const QString real = QFileInfo(folder).canonicalFilePath();
    const qint64 longest =
        QFile::encodeName(QDir(real.isEmpty() ? folder : real).filePath(temporaryPrefix(fileName) + QStringLiteral("XXXXXX"))).size();
    if (longest > limit)
        throw Failure(QStringLiteral("LA RUTA DE LA CARPETA DE DESTINO ES DEMASIADO LARGA: LA BASE DE DATOS ADMITE "
                                     "HASTA %1 BYTES PARA EL NOMBRE COMPLETO DE SU ARCHIVO Y LA COPIA NECESITA %2: %3")
                          .arg(limit).arg(longest).arg(folder));
}

// The temporary file, open and locked while the export runs; closed (the
// lock let go) only once its name is gone. Created exclusively with a unique
// name: nothing of the user's is overwritten. Held with a lock until the
// export ends, so that another export into the folder meanwhile knows it is
// in use.
struct Temporary {
    int fd = -1;
    QString path;  // empty once the copy has taken the target's name
    Temporary(const QString &folder, const QString &fileName)
    {
        QByteArray name = QFile::encodeName(QDir(folder).filePath(temporaryPrefix(fileName) + QStringLiteral("XXXXXX")));
        fd = ::mkstemp(name.data());
        if (fd < 0)
            throw Failure(Database::causeOfErrno(errno, folder));
        path = QFile::decodeName(name);
        // mkstemp makes it private to the owner; the export is an ordinary file.
        ::fchmod(fd, 0644);
        ::flock(fd, LOCK_EX);
    }
    ~Temporary()
    {
        if (!path.isEmpty()) {
            QFile::remove(Database::sideFile(path, Database::Journal));
            QFile::remove(path);
        }
        ::close(fd);
    }
    Temporary(const Temporary &) = delete;
    Temporary &operator=(const Temporary &) = delete;
};

// The declaration as it is in its file, before anything is written on the
// medium: its tables readable, and every page as the start-up check reads
// them, with the start-up's message for a damaged one. The pages the
// program's connection keeps in memory are let go first, so that the file's
// own bytes are checked (another program, or a failing disk, may have
// changed them behind SQLite, which then goes on trusting its memory).
void requireSound(sqlite3 *source, const QString &sourcePath)
{
    const ReadLock lock(source, sourcePath);
    requireReadable(source);
    sqlite3_db_release_memory(source);
    const Database::ReadBudget budget(source);
    if (const StartupCheck::Result r = StartupCheck::checkPages(source, sourcePath); !r.ok())
        throw Failure(r.cause);
}

// The copy read whole by SQLite, as the office will open it, whatever the
// comparison said: a copy is exported only when SQLite finds it intact.
void requireIntact(const QString &path, const QString &what)
{
    const Database::Connection copy = openOwn(path, SQLITE_OPEN_READONLY, what);
    const Database::ReadBudget budget(copy);
    if (const QString integrity = integrityOf(copy); integrity != QLatin1String("ok"))
        throw Failure(QStringLiteral("LA COPIA EN %1 ESTA DAÑADA (%2)").arg(what, integrity));
}

// The source's bytes into the temporary file, compared with the source under
// one read lock: equal bytes prove a complete, identical copy.
void snapshot(sqlite3 *source, const QString &sourcePath, const QString &temporaryPath, const QString &target)
{
    const ReadLock lock(source, sourcePath);
    requireReadable(source);
    SourceFile file;
    file.path = sourcePath;
    sqlite3_int64 size = 0;
    if (sqlite3_file_control(source, "main", SQLITE_FCNTL_FILE_POINTER, &file.file) != SQLITE_OK || !file.file
        || !file.file->pMethods || file.file->pMethods->xFileSize(file.file, &size) != SQLITE_OK)
        throw Failure(QStringLiteral("NO SE PUDO LEER LA BASE DE DATOS %1").arg(sourcePath));
    file.size = size;
    copyBytes(file, temporaryPath, target);
    if (const auto hook = afterSnapshot.value())
        hook(temporaryPath);
    requirePresent(temporaryPath, target);
    if (!sameBytes(file, temporaryPath)) {
        // Say what differs, as a check by content sees it.
        verify(temporaryPath, digestOf(source), target);
        throw Failure(QStringLiteral("LA COPIA EN %1 NO COINCIDE CON LA BASE DE DATOS").arg(target));
    }
    requireIntact(temporaryPath, target);
}

// The compared copy takes the target's name, durably: what lies beside the
// target is dealt with first, and the folder flushed after each change.
// Returns what the file was when it was compared.
struct stat putInPlace(Temporary &temporary, const QString &target, const QString &folder)
{
    struct stat written {};
    if (::stat(QFile::encodeName(temporary.path).constData(), &written) != 0)
        throw Failure(Database::causeOfErrno(errno, target));
    if (clearCompanions(target, target))
        syncFolder(folder);
    if (std::rename(QFile::encodeName(temporary.path).constData(), QFile::encodeName(target).constData()) != 0)
        throw Failure(Database::causeOfErrno(errno, target));
    temporary.path.clear();
    syncFolder(folder);
    return written;
}

// The copy as it will be read from now on: under its own name the very file
// that was compared (`written`), nothing beside it, and SQLite opens it.
void requireInPlace(const QString &target, const struct stat &written)
{
    requirePresent(target, target);
    struct stat now {};
    if (::stat(QFile::encodeName(target).constData(), &now) != 0 || now.st_dev != written.st_dev
        || now.st_ino != written.st_ino || now.st_size != written.st_size)
        throw Failure(QStringLiteral("LA COPIA EN %1 NO COINCIDE CON LA BASE DE DATOS").arg(target));
    const Database::Connection copy = openOwn(target, SQLITE_OPEN_READONLY, target);
    run(copy, "SELECT count(*) FROM sqlite_schema", target);
}

} // namespace

QString temporaryPrefix(const QString &fileName)
{
    return QLatin1Char('.') + fileName + QStringLiteral(".tmp-");
}

namespace {
QString sameAsSource(const QString &target)
{
    return QStringLiteral("EL DESTINO ES LA MISMA BASE DE DATOS QUE USA EL PROGRAMA: %1").arg(target);
}
} // namespace

Result copyDatabase(const QString &sourcePath, const QString &folder, const QString &fileName,
                    const ExportTarget::Medium *medium)
{
    const QString target = QDir(folder).filePath(fileName);
    try {
        requireMedium(medium);
        requireFolder(folder);
        sqlite3 *source = Database::connection(sourcePath);
        requireShortEnough(folder, fileName);
        // Nothing is written on the medium for a declaration that is damaged.
        requireSound(source, sourcePath);
        requireMedium(medium);
        removeStaleTemporaries(folder, fileName);
        Temporary temporary(folder, fileName);
        // Made where the medium is, or it is not there any more.
        struct stat made {};
        requireMedium(medium, ::fstat(temporary.fd, &made) == 0 ? quint64(made.st_dev) : quint64(-1));
        // Renaming over the open database would cut the program off its own file.
        if (sameFile(target, sourcePath, temporary.path))
            throw Failure(sameAsSource(target));
        snapshot(source, sourcePath, temporary.path, target);
        requireInPlace(target, putInPlace(temporary, target, folder));
    } catch (const Failure &f) {
        return {target, f.message()};
    }
    return {target, {}};
}

Result isTheSource(const QString &sourcePath, const QString &folder, const QString &fileName)
{
    const QString target = QDir(folder).filePath(fileName);
    if (!QFileInfo::exists(target))
        return {target, {}};
    QByteArray probe = QFile::encodeName(QDir(folder).filePath(temporaryPrefix(fileName) + QStringLiteral("XXXXXX")));
    const int fd = ::mkstemp(probe.data());
    if (fd < 0)
        return {target, {}};
    const bool same = sameFile(target, sourcePath, QFile::decodeName(probe));
    ::close(fd);
    ::unlink(probe.constData());
    return {target, same ? sameAsSource(target) : QString()};
}

} // namespace SafeCopy
