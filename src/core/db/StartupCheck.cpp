#include "core/db/StartupCheck.h"
#include "core/db/Database.h"
#include "core/Failure.h"
#include "core/db/Schema.h"
#include "core/db/StoredText.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QCryptographicHash>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <sqlite3.h>
#include <thread>

#include <QtEndian>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

using StartupCheck::Problem;
using StartupCheck::Result;

// The single-instance lock of one file: an exclusive flock on a file of the
// machine's lock folder named after what identifies the database file (see
// lockKey), held while the program runs. Only its owner removes it, still
// holding the flock: a lock left by a copy that was killed holds no flock and
// is taken over as it is, never removed by another.
struct HeldLock {
    int fd = -1;
    QString path;
    HeldLock(int f, QString p) : fd(f), path(std::move(p)) {}
    ~HeldLock()
    {
        struct stat held {}, now {};
        if (::fstat(fd, &held) == 0 && ::lstat(QFile::encodeName(path).constData(), &now) == 0 && held.st_dev == now.st_dev
            && held.st_ino == now.st_ino)
            ::unlink(QFile::encodeName(path).constData());
        ::close(fd);
    }
    HeldLock(const HeldLock &) = delete;
    HeldLock &operator=(const HeldLock &) = delete;
};

// By the database's absolute path.
std::map<QString, std::unique_ptr<HeldLock>> &locks()
{
    static std::map<QString, std::unique_ptr<HeldLock>> held;
    return held;
}

Result fail(Problem p, const QString &what, const QString &path, const QString &detail = QString())
{
    QString text = what + QStringLiteral(":\r") + QDir::toNativeSeparators(path);
    if (!detail.isEmpty())
        text += QLatin1Char('\r') + detail;
    return {{p, what, detail}, text};
}

// What writing in `dir` tells: an errno (0 when a small file could be
// written there), and whether the folder tells capitals apart. A small file
// is written there and removed; its name in capitals is there too only in a
// folder that does not tell them apart (FAT, as on most USB sticks).
struct FolderProbe {
    int writeError = 0;
    bool ignoresCase = false;
};

FolderProbe probeFolder(const QString &dir)
{
    QByteArray name = QFile::encodeName(dir + QStringLiteral("/.solicitudes-prueba-XXXXXX"));
    FolderProbe probe;
    const int fd = ::mkstemp(name.data());
    if (fd < 0) {
        probe.writeError = errno;
        return probe;
    }
    const QByteArray bytes(256, 'x');
    if (::write(fd, bytes.constData(), size_t(bytes.size())) != bytes.size())
        probe.writeError = errno ? errno : ENOSPC;
    ::close(fd);
    const qsizetype slash = name.lastIndexOf('/') + 1;
    const QByteArray capitals = name.left(slash) + name.mid(slash).toUpper();
    struct stat st {};
    probe.ignoresCase = ::lstat(capitals.constData(), &st) == 0;
    ::unlink(name.constData());
    return probe;
}

// The machine's folder for lock files, shared by every user.
QString lockFolder()
{
    for (const char *folder : {"/run/lock", "/var/lock"})
        if (QFileInfo(QString::fromLatin1(folder)).isDir() && Database::writable(QString::fromLatin1(folder)))
            return QString::fromLatin1(folder);
    return QStringLiteral("/tmp");
}

// What identifies the database file at `path`, whatever name it is opened
// under: its device and inode, so that a hard link or a symbolic link finds
// the lock of the file itself, and the moment the file was made where the
// file system keeps it (an inode number freed by a file deleted while its
// program ran is soon given to a new file). A folder that does not tell
// capitals apart (FAT through FUSE) gives one file other inode numbers under
// other spellings: there the file is its real path with capitals folded.
// Empty when the file cannot be looked at.
QString lockKey(const QString &path, bool ignoresCase)
{
    if (ignoresCase) {
        const QString real = QFileInfo(path).canonicalFilePath();
        if (real.isEmpty())
            return {};
        return QStringLiteral("nombre-")
            + QString::fromLatin1(QCryptographicHash::hash(real.toCaseFolded().toUtf8(), QCryptographicHash::Sha256).toHex().left(32));
    }
    struct statx st {};
    if (::statx(AT_FDCWD, QFile::encodeName(path).constData(), 0, STATX_INO | STATX_BTIME, &st) != 0)
        return {};
    QString key = QStringLiteral("%1-%2")
                      .arg(quint64(::makedev(st.stx_dev_major, st.stx_dev_minor)), 0, 16)
                      .arg(quint64(st.stx_ino), 0, 16);
    if (st.stx_mask & STATX_BTIME)
        key += QStringLiteral("-%1.%2").arg(st.stx_btime.tv_sec, 0, 16).arg(st.stx_btime.tv_nsec, 0, 16);
    return key;
}

QString lockFileFor(const QString &key)
{
    return key.isEmpty() ? QString() : lockFolder() + QStringLiteral("/solicitudes-") + key + QStringLiteral(".lock");
}

// What stands where the lock file goes, when it is not a plain file.
QString notALockFile(const QString &lockPath)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(lockPath).constData(), &st) != 0 || S_ISREG(st.st_mode))
        return {};
    if (S_ISDIR(st.st_mode))
        return QStringLiteral("EN LUGAR DEL ARCHIVO DE BLOQUEO DE LA BASE DE DATOS HAY UNA CARPETA; QUITELA PARA ABRIR EL PROGRAMA");
    if (S_ISLNK(st.st_mode))
        return QStringLiteral("EL ARCHIVO DE BLOQUEO DE LA BASE DE DATOS ES UN ENLACE A OTRO LUGAR; QUITELO PARA ABRIR EL PROGRAMA");
    return QStringLiteral("EL ARCHIVO DE BLOQUEO DE LA BASE DE DATOS NO ES UN ARCHIVO COMUN; QUITELO PARA ABRIR EL PROGRAMA");
}

quint32 be32(const QByteArray &b, qsizetype at)
{
    return at + 4 <= b.size() ? qFromBigEndian<quint32>(b.constData() + at) : 0;
}

int pageSizeOf(const QByteArray &header)
{
    const int v = (quint8(header[16]) << 8) | quint8(header[17]);
    return v == 1 ? 65536 : v;
}

// A hot journal is the sign of a commit cut short, and SQLite rolls it back on
// open. It does not name its file, though: one left from another copy of the
// folder would be played over this one. What tells them apart: the journal
// keeps page 1 as it was before the transaction, and its change counter is
// the file's own, or one less once the commit had reached the file; a journal
// with no records truncates the file to the size it records, which for a
// commit cut before it touched the file is the file's size. Returns true when
// the journal cannot be this file's. One that SQLite would not play (no valid
// header, a torn record) and one that holds records but not page 1 are left to
// SQLite: nothing tells them apart.
bool journalOfAnotherFile(const QString &journalPath, const QByteArray &header, qint64 fileSize)
{
    QFile f(journalPath);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = f.read(28);
    static const QByteArray magic("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8);
    if (head.size() < 28 || !head.startsWith(magic))
        return false;
    const quint32 records = be32(head, 8), nonce = be32(head, 12), originalPages = be32(head, 16);
    const quint32 sector = be32(head, 20), pageSize = be32(head, 24);
    const auto powerOfTwo = [](quint32 v, quint32 lo, quint32 hi) { return v >= lo && v <= hi && (v & (v - 1)) == 0; };
    if (!powerOfTwo(pageSize, 512, 65536) || !powerOfTwo(sector, 32, 65536))
        return false;
    if (int(pageSize) != pageSizeOf(header))
        return true;
    const qint64 recordSize = 4 + qint64(pageSize) + 4;
    qint64 count = records == 0xffffffffu ? (f.size() - sector) / recordSize : qint64(records);
    count = std::min(count, (f.size() - sector) / recordSize);
    if (count <= 0)
        return qint64(originalPages) * pageSize != fileSize;
    const quint32 counter = be32(header, 24);
    for (qint64 i = 0; i < count; ++i) {
        if (!f.seek(sector + i * recordSize))
            return false;
        const QByteArray record = f.read(recordSize);
        if (record.size() != recordSize)
            return false;
        // SQLite stops playing at the first record whose checksum is wrong.
        quint32 sum = nonce;
        for (qsizetype k = qsizetype(pageSize) - 200; k > 0; k -= 200)
            sum += quint8(record[4 + k]);
        if (sum != be32(record, 4 + pageSize))
            return false;
        if (be32(record, 0) == 1) {
            const quint32 before = be32(record, 4 + 24);
            return counter != before && counter != before + 1;
        }
    }
    return false;
}

// The rows of a statement on the file's catalogue.
QList<QVariantList> catalogueRows(sqlite3 *db, const QString &sql, const QVariantList &binds = {})
{
    Database::Statement q(db, sql, QStringLiteral("LEER LA ESTRUCTURA DE LA BASE DE DATOS"), Database::Statement::Once);
    for (int i = 0; i < binds.size(); ++i)
        q.bind(i + 1, binds[i]);
    return q.rows();
}

// A name from the file, as a message shows it: as stored, and not longer
// than a line.
QString nameFromFile(const QVariant &name)
{
    QString n = name.toString();
    if (n.size() > 60)
        n = n.left(59) + QChar(0x2026);
    return StoredText::shown(n);
}

bool hidesRowid(const QString &field)
{
    return field.compare(QLatin1String("rowid"), Qt::CaseInsensitive) == 0
           || field.compare(QLatin1String("oid"), Qt::CaseInsensitive) == 0
           || field.compare(QLatin1String("_rowid_"), Qt::CaseInsensitive) == 0;
}

// What among the catalogue's objects (type, name, tbl_name, sql) the program
// never makes: a table, view, trigger or index of its own, and a field of a
// program's table that is none of its fields. A program's table whose name
// is only spelled in other capitals is told as such by the table check.
QStringList foreignAmong(sqlite3 *db, const QList<QVariantList> &objects)
{
    QHash<QString, const Schema::Table *> program, byCapitals;
    for (const Schema::Table &t : Schema::tables()) {
        program.insert(t.name, &t);
        byCapitals.insert(Database::asciiUpper(t.name), &t);
    }
    QStringList found, remade;
    for (const QVariantList &o : objects) {
        const QString type = o[0].toString(), name = o[1].toString();
        if (type == QLatin1String("view")) {
            found << QStringLiteral("HAY UNA VISTA %1").arg(nameFromFile(name));
        } else if (type == QLatin1String("trigger")) {
            found << QStringLiteral("HAY UN DISPARADOR %1 EN LA TABLA %2").arg(nameFromFile(name), nameFromFile(o[2]));
        } else if (type == QLatin1String("index")) {
            // One without a statement comes with a constraint of its table,
            // which the table check tells.
            if (!o[3].isNull())
                found << QStringLiteral("HAY UN INDICE %1 EN LA TABLA %2").arg(nameFromFile(name), nameFromFile(o[2]));
        } else if (type == QLatin1String("table")) {
            const Schema::Table *t = program.value(name);
            if (!t && !byCapitals.contains(Database::asciiUpper(name)))
                found << QStringLiteral("HAY UNA TABLA %1 QUE NO ES DEL PROGRAMA").arg(nameFromFile(name));
            // A table made as the program makes it has only its fields; the
            // fields of one made otherwise are looked at (a virtual one is
            // not a table the program reads).
            else if (t && o[3].toString() != t->statement
                     && !Database::asciiUpper(o[3].toString()).startsWith(QLatin1String("CREATE VIRTUAL")))
                remade << name;
        }
    }
    if (remade.isEmpty())
        return found;
    const QVariant names = QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(remade)).toJson(QJsonDocument::Compact));
    for (const QVariantList &r : catalogueRows(db, QStringLiteral("SELECT t.value, x.name FROM json_each(?) AS t "
                                                                  "JOIN pragma_table_xinfo(t.value) AS x ORDER BY t.key, x.cid"),
                                               {names})) {
        const QString table = r[0].toString(), field = r[1].toString();
        if (hidesRowid(field))
            found << QStringLiteral("LA TABLA %1 TIENE UN CAMPO LLAMADO %2").arg(table, nameFromFile(field.toUpper()));
        else if (!program.value(table)->fields.contains(Database::asciiUpper(field)))
            found << QStringLiteral("LA TABLA %1 TIENE UN CAMPO %2 QUE NO ES DEL PROGRAMA").arg(table, nameFromFile(field));
    }
    return found;
}

// Whether the file's CREATE statement of every table is the program's own,
// character for character (what the build makes, and what SQLite keeps of
// any change to a table): then the fields are as declared.
bool tablesAsMade(const QList<QVariantList> &objects)
{
    QHash<QString, QString> created;
    for (const QVariantList &o : objects)
        if (o[0].toString() == QLatin1String("table"))
            created.insert(o[1].toString(), o[3].toString());
    return std::all_of(Schema::tables().begin(), Schema::tables().end(), [&](const Schema::Table &t) {
        const auto c = created.constFind(t.name);
        return c != created.constEnd() && *c == t.statement;
    });
}

// What the file holds of its tables, read in a few queries, not three per
// table.
struct FileTables {
    // Every table of the file: name as stored, type, without rowid; and the
    // names by their capitals-blind key.
    QHash<QString, QVariantList> kinds;
    QHash<QString, QString> spelled;
    // The fields (name, type, default, computed, key) and unique indexes of
    // the program's tables that are ordinary tables of the file.
    QHash<QString, QList<QVariantList>> columnsOf, uniqueOf;
};

FileTables fileTables(sqlite3 *db)
{
    FileTables f;
    for (const QVariantList &r : catalogueRows(db, QStringLiteral("SELECT name, type, wr FROM pragma_table_list WHERE schema = 'main'"))) {
        f.kinds.insert(r[0].toString(), r);
        f.spelled.insert(Database::asciiUpper(r[0].toString()), r[0].toString());
    }
    // By their stored names, bound as one list.
    QStringList ordinary;
    for (const Schema::Table &t : Schema::tables()) {
        const auto k = f.kinds.constFind(t.name);
        if (k != f.kinds.constEnd() && (*k)[1].toString() == QLatin1String("table"))
            ordinary << (*k)[0].toString();
    }
    const QVariant names = QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(ordinary)).toJson(QJsonDocument::Compact));
    for (const QVariantList &r : catalogueRows(db, QStringLiteral("SELECT t.value, x.name, x.type, x.dflt_value, x.pk, x.hidden "
                                                                  "FROM json_each(?) AS t JOIN pragma_table_xinfo(t.value) AS x "
                                                                  "ORDER BY t.key, x.cid"), {names}))
        f.columnsOf[r[0].toString()] << r.mid(1);
    for (const QVariantList &r : catalogueRows(db, QStringLiteral("SELECT t.value, i.name FROM json_each(?) AS t "
                                                                  "JOIN pragma_index_list(t.value) AS i WHERE i.origin <> 'c' "
                                                                  "ORDER BY t.key, i.seq"), {names}))
        f.uniqueOf[r[0].toString()] << r.mid(1);
    return f;
}

// How the program's table `t` stands in the file: missing, or what differs.
void tableDifferences(const Schema::Table &t, const FileTables &f, QStringList &missing, QStringList &differ)
{
    const auto kind = f.kinds.constFind(t.name);
    if (kind == f.kinds.constEnd()) {
        if (const QString other = f.spelled.value(t.name); !other.isEmpty())
            differ << QStringLiteral("EL NOMBRE DE LA TABLA %1 ESTA ESCRITO %2").arg(t.name, nameFromFile(other));
        else
            missing << QStringLiteral("TABLA %1").arg(t.name);
        return;
    }
    if ((*kind)[1].toString() == QLatin1String("view")) {
        differ << QStringLiteral("LA TABLA %1 ES UNA VISTA").arg(t.name);
        return;
    }
    if ((*kind)[1].toString() != QLatin1String("table")) {
        differ << QStringLiteral("LA TABLA %1 NO ES UNA TABLA COMUN").arg(t.name);
        return;
    }
    if ((*kind)[2].toInt() != 0)
        differ << QStringLiteral("LA TABLA %1 NO TIENE ROWID").arg(t.name);
    const QList<QVariantList> columns = f.columnsOf.value(t.name);
    for (int i = 0; i < t.fields.size(); ++i) {
        const auto c = std::find_if(columns.begin(), columns.end(), [&](const QVariantList &r) {
            return Database::asciiUpper(r[0].toString()) == t.fields[i];
        });
        const QString where = QStringLiteral("EL CAMPO %1 DE LA TABLA %2").arg(t.fields[i], t.name);
        if (c == columns.end())
            missing << QStringLiteral("CAMPO %1 DE LA TABLA %2").arg(t.fields[i], t.name);
        else if ((*c)[0].toString() != t.fields[i])
            differ << QStringLiteral("EL NOMBRE DEL CAMPO %1 DE LA TABLA %2 ESTA ESCRITO %3").arg(t.fields[i], t.name, nameFromFile((*c)[0]));
        else if ((*c)[4].toInt() != 0)
            differ << where + QStringLiteral(" ES CALCULADO");
        else if ((*c)[1].toString().compare(t.types[i], Qt::CaseInsensitive) != 0)
            differ << where + QStringLiteral(" ES DE TIPO %1 Y NO %2").arg((*c)[1].toString().toUpper(), t.types[i]);
        else if ((*c)[3].toInt() != 0)
            differ << where + QStringLiteral(" ES UNA CLAVE");
        else if (!(*c)[2].isNull())
            differ << where + QStringLiteral(" TIENE UN VALOR POR OMISION");
    }
    // A UNIQUE or PRIMARY KEY constraint may replace or drop stored rows.
    for (const QVariantList &i : f.uniqueOf.value(t.name))
        differ << QStringLiteral("LA TABLA %1 TIENE UNA RESTRICCION DE VALORES UNICOS (%2)").arg(t.name, nameFromFile(i[0]));
}

// The file's catalogue against the program's schema: every table an ordinary
// rowid table with the fields as declared (no key, no default, not computed),
// and nothing the program never makes (foreignAmong). Table and field names are the program's exactly, as every
// reader of the file (record sets, report, fingerprint, export) looks them
// up: a name spelled in other capitals is a difference. Missing tables and
// fields go first, then what differs.
QStringList catalogueDifferences(sqlite3 *db, bool *onlyMissing)
{
    const QList<QVariantList> objects =
        catalogueRows(db, QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_schema ORDER BY rowid"));
    QStringList missing, differ;
    // The fast way: only triggers and views remain to be told.
    if (!tablesAsMade(objects)) {
        const FileTables tables = fileTables(db);
        for (const Schema::Table &t : Schema::tables())
            tableDifferences(t, tables, missing, differ);
    }
    differ << foreignAmong(db, objects);
    *onlyMissing = differ.isEmpty();
    return missing + differ;
}

// A file that could not be read to its end: damaged, or stopped at a bound
// (`bound`), which `cause` names.
Result unread(const QString &path, const QString &cause, bool bound)
{
    if (bound)
        return fail(Problem::BoundReached, QStringLiteral("NO SE PUDO REVISAR LA BASE DE DATOS"), path, cause);
    return fail(Problem::Damaged, QStringLiteral("LA BASE DE DATOS ESTA DAÑADA"), path, cause);
}

// SQLite's quick_check of the file on `db`: every page read, every b-tree and
// record format checked. The messages are those the start-up gives.
Result integrityOf(sqlite3 *db, const QString &path)
{
    QStringList problems;
    QString cause;
    bool bound = false;
    int rc = SQLITE_DONE;
    try {
        Database::Statement st(db, QStringLiteral("PRAGMA quick_check"), QString(), Database::Statement::Once);
        while ((rc = st.step()) == SQLITE_ROW)
            problems << st.text(0);
        // A failure before the first line of the answer says why.
        if (rc != SQLITE_DONE && problems.isEmpty()) {
            cause = st.cause();
            bound = Database::boundReached(db);
        }
    } catch (const Failure &e) {
        cause = e.cause();
        bound = Database::boundReached(db);
    }
    if (!cause.isEmpty())
        return unread(path, cause, bound);
    if (rc != SQLITE_DONE || problems != QStringList{QStringLiteral("ok")})
        return fail(Problem::Damaged, QStringLiteral("LA BASE DE DATOS ESTA DAÑADA"), path);
    return {};
}

// The file's catalogue against the program's schema. A file whose catalogue
// differs or cannot be read gets the check of every page first, so that a
// damaged file is said to be damaged, whatever its catalogue shows.
Result catalogueOf(sqlite3 *db, const QString &path)
{
    QStringList differences;
    bool onlyMissing = true;
    QString unreadable;
    bool bound = false;
    try {
        differences = catalogueDifferences(db, &onlyMissing);
    } catch (const Failure &e) {
        unreadable = e.cause();
        bound = Database::boundReached(db);
    }
    if (unreadable.isEmpty() && differences.isEmpty())
        return {};
    if (const Result damaged = integrityOf(db, path); !damaged.ok())
        return damaged;
    if (!unreadable.isEmpty())
        return unread(path, unreadable, bound);
    const int shown = 12;
    QStringList lines = differences.mid(0, shown);
    if (differences.size() > shown)
        lines << QStringLiteral("Y %1 MAS").arg(differences.size() - shown);
    return fail(Problem::SchemaMismatch,
                onlyMissing ? QStringLiteral("FALTAN TABLAS O CAMPOS EN LA BASE DE DATOS")
                            : QStringLiteral("LA ESTRUCTURA DE LA BASE DE DATOS NO ES LA DE ESTE PROGRAMA"),
                path, lines.join(QLatin1Char('\r')));
}

// One file's check of every page, in a thread of its own.
struct Integrity {
    explicit Integrity(const QString &file) : path(file) {}
    const QString path;
    std::thread thread;
    std::mutex mutex;  // guards db and verdict
    std::condition_variable done;  // a verdict, or the thread's end
    sqlite3 *db = nullptr;  // while the check reads: what an interrupt stops
    std::optional<Result> verdict;
    std::atomic<bool> stop{false};
    std::atomic<bool> finished{false};
    bool begun = false;  // only the thread that calls check() looks

    // Stops the check and waits for its thread. A file whose check was
    // stopped has not passed it. The interrupt is repeated: SQLite forgets
    // one that comes just before its statement starts.
    void halt()
    {
        stop = true;
        {
            std::unique_lock<std::mutex> lock(mutex);
            while (begun && !finished) {
                if (db)
                    sqlite3_interrupt(db);
                done.wait_for(lock, std::chrono::milliseconds(1));
            }
        }
        if (thread.joinable())
            thread.join();
        const std::lock_guard<std::mutex> lock(mutex);
        if (!verdict)
            verdict = fail(Problem::CannotOpen, QStringLiteral("NO SE PUEDE LEER LA BASE DE DATOS"), path,
                           QStringLiteral("SE DETUVO LA REVISION DEL ARCHIVO"));
    }
};

// The checks begun, by file; used only by the thread that calls check().
struct Integrities {
    std::map<QString, std::unique_ptr<Integrity>> byFile;
    StartupCheck::IntegrityNotifier notifier;
    std::function<void()> hook;
    void haltAll()
    {
        for (auto &[path, integrity] : byFile)
            integrity->halt();
    }
    ~Integrities() { haltAll(); }
};

Integrities &integrities()
{
    static Integrities all;
    return all;
}

// What a later check (the export's) found of a file that had passed: its
// verdict from then on. Used only by the thread that calls check().
std::map<QString, Result> &damagedLater()
{
    static std::map<QString, Result> found;
    return found;
}

// The application ends: no check may still run (and tell its verdict) once
// the event loop's machinery is gone.
void haltAtExit()
{
    integrities().haltAll();
}

void checkApart(Integrity *self, const QString &path, StartupCheck::IntegrityNotifier *notifier,
                const std::function<void()> &hook)
{
    struct Finished {
        Integrity *self;
        ~Finished()
        {
            {
                const std::lock_guard<std::mutex> lock(self->mutex);
                self->finished = true;
            }
            self->done.notify_all();
        }
    } finished{self};
    Result verdict;
    Database::Connection db(path, SQLITE_OPEN_READONLY, 3000);
    if (!db.ok()) {
        verdict = fail(Problem::CannotOpen, QStringLiteral("NO SE PUEDE LEER LA BASE DE DATOS"), path, db.cause());
    } else {
        {
            const std::lock_guard<std::mutex> lock(self->mutex);
            self->db = db;
        }
        // Each page is read once: a small cache keeps what the check reads in
        // the processor's caches (it is faster so, and disturbs the window less).
        sqlite3_exec(db, "PRAGMA cache_size = -128", nullptr, nullptr, nullptr);
        if (!self->stop) {
            const Database::ReadBudget budget(db, [self] { return self->stop.load(); }, Database::ReadBudget::Clock::Counted);
            if (hook)
                hook();
            if (!self->stop)
                verdict = integrityOf(db, path);
        }
        // What a check that could not end means for the user.
        if (verdict.value.problem == Problem::BoundReached)
            verdict = fail(Problem::BoundReached, verdict.value.what, path,
                           verdict.value.detail + QStringLiteral("\rSIN ESA REVISION NO SE GRABA NADA EN EL ARCHIVO"));
        const std::lock_guard<std::mutex> lock(self->mutex);
        self->db = nullptr;
    }
    db.close();
    if (self->stop)
        return;
    {
        const std::lock_guard<std::mutex> lock(self->mutex);
        self->verdict = verdict;
    }
    self->done.notify_all();
    // Queued to the thread that began the check.
    emit notifier->known(path);
}

// The file passed the start-up check: its check of every page is due, and
// nothing is stored into it before that has passed too.
void due(const QString &path)
{
    Integrities &all = integrities();
    if (auto it = all.byFile.find(path); it != all.byFile.end()) {
        it->second->halt();
        all.byFile.erase(it);
    }
    all.byFile[path] = std::make_unique<Integrity>(path);
}

Integrity *dueFor(const QString &databasePath)
{
    Integrities &all = integrities();
    const auto it = all.byFile.find(QFileInfo(databasePath).absoluteFilePath());
    return it == all.byFile.end() ? nullptr : it->second.get();
}

void begin(Integrity &i)
{
    if (i.begun)
        return;
    static const bool atExit = [] {
        qAddPostRoutine(haltAtExit);
        return true;
    }();
    Q_UNUSED(atExit);
    i.begun = true;
    i.thread = std::thread(checkApart, &i, i.path, &integrities().notifier, integrities().hook);
}

// The file itself: there, a plain file, not empty, and by its first bytes
// (left in `header`) a database in the mode the program uses.
Result fileRefusal(const QFileInfo &info, const QString &path, QByteArray *header)
{
    if (!info.exists())
        return fail(Problem::Missing, QStringLiteral("NO SE ENCUENTRA LA BASE DE DATOS"), path);
    if (!info.isFile())
        return fail(Problem::NotAFile, QStringLiteral("LA BASE DE DATOS NO ES UN ARCHIVO"), path, Database::notAPlainFile(path));
    if (info.size() == 0)
        return fail(Problem::Empty, QStringLiteral("EL ARCHIVO DE LA BASE DE DATOS ESTA VACIO"), path);
    if (const QString tooLarge = Database::sizeRefusal(info.size()); !tooLarge.isEmpty())
        return fail(Problem::TooLarge, QStringLiteral("LA BASE DE DATOS ES DEMASIADO GRANDE"), path, tooLarge);

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(Problem::CannotOpen, QStringLiteral("NO SE PUEDE LEER LA BASE DE DATOS"), path);
    *header = file.read(100);
    file.close();
    switch (Database::headerOf(*header)) {
    case Database::Header::Empty:
        return fail(Problem::Empty, QStringLiteral("EL ARCHIVO DE LA BASE DE DATOS ESTA VACIO"), path);
    case Database::Header::Access:
        return fail(Problem::OtherFormat,
                    QStringLiteral("LA BASE DE DATOS ES UN ARCHIVO DE MICROSOFT ACCESS (JET) DE OTRA VERSION DEL PROGRAMA, QUE ESTE PROGRAMA NO PUEDE LEER"),
                    path);
    case Database::Header::Other:
        return fail(Problem::NotADatabase, QStringLiteral("EL ARCHIVO NO ES UNA BASE DE DATOS"), path);
    case Database::Header::Short:
        return fail(Problem::Damaged, QStringLiteral("LA BASE DE DATOS ESTA DAÑADA"), path);
    case Database::Header::SQLiteWal:
        // The program never uses WAL: opening such a file with the program's
        // settings would rewrite its header before anything could be checked.
        return fail(Problem::OtherFormat,
                    QStringLiteral("LA BASE DE DATOS FUE GRABADA POR OTRO PROGRAMA EN UN MODO (WAL) QUE ESTE NO USA"), path);
    case Database::Header::SQLite:
        break;
    }
    return {};
}

// What the program needs around the file: the file and its folder writable,
// and nothing beside it that SQLite would apply to it or hang on.
Result surroundingsRefusal(const QFileInfo &info, const QString &path)
{
    if (!Database::writable(path))
        return fail(Problem::ReadOnly, QStringLiteral("LA BASE DE DATOS ES DE SOLO LECTURA"), path);
    if (!Database::writable(info.absolutePath()))
        return fail(Problem::ReadOnly, QStringLiteral("LA CARPETA DE LA BASE DE DATOS ES DE SOLO LECTURA"), path);

    // The program never uses WAL: a -wal or -shm beside its file comes from
    // elsewhere, and SQLite would apply it to the file on open.
    if (const QString stray = Database::strayCompanion(path); !stray.isEmpty())
        return fail(Problem::StrayFile, QStringLiteral("JUNTO A LA BASE DE DATOS HAY UN ARCHIVO QUE ESTE PROGRAMA NO USA Y QUE "
                                                       "CAMBIARIA SUS DATOS; MUEVALO A OTRA CARPETA"),
                    path, QDir::toNativeSeparators(stray));

    // A FIFO, a device or a link under the name of a side file would be
    // opened by SQLite (or by the journal's check below) and could hold the
    // program for ever: refused by its name alone.
    if (const QString odd = Database::oddSideFile(path); !odd.isEmpty())
        return fail(Problem::StrayFile, QStringLiteral("JUNTO A LA BASE DE DATOS HAY ALGO QUE NO ES UN ARCHIVO COMUN CON EL NOMBRE "
                                                       "DE UNO DE SUS ARCHIVOS; QUITELO PARA ABRIR EL PROGRAMA"),
                    path, QDir::toNativeSeparators(odd));
    return {};
}

// The single-instance lock for the file, held from the first check until the
// program ends: another running copy has the file open, under whatever name,
// when it is held. Writing in the file's folder is tried first, so that a
// full disk is said before the user types anything.
Result takeLock(const QFileInfo &info, const QString &path)
{
    if (locks().find(path) != locks().end())
        return {};
    const FolderProbe probe = probeFolder(info.absolutePath());
    if (probe.writeError)
        return fail(probe.writeError == ENOSPC || probe.writeError == EDQUOT ? Problem::DiskFull : Problem::ReadOnly,
                    QStringLiteral("NO SE PUEDE ESCRIBIR EN LA CARPETA DE LA BASE DE DATOS"), path,
                    Database::causeOfErrno(probe.writeError));
    const QString lockPath = lockFileFor(lockKey(path, probe.ignoresCase));
    if (lockPath.isEmpty())
        return fail(Problem::CannotOpen, QStringLiteral("NO SE PUEDE LEER LA BASE DE DATOS"), path);
    const QByteArray name = QFile::encodeName(lockPath);
    // Another copy may remove its lock between this one's open and its
    // flock: the flock counts only on the file that is still under the name.
    for (int attempt = 0; attempt < 10; ++attempt) {
        if (const QString what = notALockFile(lockPath); !what.isEmpty())
            return fail(Problem::LockNotAFile, what, path, QDir::toNativeSeparators(lockPath));
        int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
        // Another user's lock is locked as well through a descriptor for reading.
        if (fd < 0 && errno == EACCES)
            fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            if (errno == ELOOP || errno == EISDIR || errno == ENXIO)
                continue;  // named for what it is at the next round
            return fail(Problem::ReadOnly, QStringLiteral("NO SE PUEDE CREAR EL ARCHIVO DE BLOQUEO DE LA BASE DE DATOS"), path,
                        QDir::toNativeSeparators(lockPath) + QLatin1Char('\r') + Database::causeOfErrno(errno));
        }
        struct stat held {}, now {};
        if (::fstat(fd, &held) != 0 || !S_ISREG(held.st_mode)) {
            ::close(fd);
            continue;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            return fail(Problem::InUse, QStringLiteral("LA BASE DE DATOS YA ESTA ABIERTA EN OTRA COPIA DEL PROGRAMA"), path);
        }
        if (::lstat(name.constData(), &now) == 0 && held.st_dev == now.st_dev && held.st_ino == now.st_ino) {
            // Who holds it, for whoever looks (a lock made by another user
            // keeps what it says: the flock is what counts).
            const QByteArray who = QByteArray::number(qint64(::getpid())) + '\n' + QFile::encodeName(path) + '\n';
            if (::ftruncate(fd, 0) == 0) {
                [[maybe_unused]] const ssize_t written = ::pwrite(fd, who.constData(), size_t(who.size()), 0);
            }
            locks()[path] = std::make_unique<HeldLock>(fd, lockPath);
            return {};
        }
        ::close(fd);
    }
    return fail(Problem::InUse, QStringLiteral("LA BASE DE DATOS YA ESTA ABIERTA EN OTRA COPIA DEL PROGRAMA"), path);
}

// A hot journal beside the file that cannot be its own.
Result foreignJournal(const QString &path, const QByteArray &header, qint64 size)
{
    const QString journal = path + QStringLiteral("-journal");
    if (journalOfAnotherFile(journal, header, size))
        return fail(Problem::StrayFile, QStringLiteral("JUNTO A LA BASE DE DATOS HAY UN DIARIO DE TRANSACCIONES QUE NO ES DE "
                                                       "ESTE ARCHIVO; MUEVALO A OTRA CARPETA"),
                    path, QDir::toNativeSeparators(journal));
    return {};
}

// The program's connection opened and the file's catalogue compared with the
// program's schema. Reading the catalogue is the connection's first read: a
// hot journal is rolled back then, before any other connection opens the
// file.
Result openAndCompare(const QString &path)
{
    sqlite3 *db = nullptr;
    try {
        db = Database::connection(path);
    } catch (const Failure &e) {
        return fail(Problem::Damaged, QStringLiteral("NO SE PUEDE ABRIR LA BASE DE DATOS"), path, e.cause());
    }
    {
        // A catalogue that is not the program's gets the check of every page
        // here, before any page: within its bounds.
        const Database::ReadBudget budget(db, {}, Database::ReadBudget::Clock::Counted);
        if (Result r = catalogueOf(db, path); !r.ok())
            return r;
    }
    // A file whose header names a later format for writers is read by SQLite
    // but never written: refused here, before the user types anything that
    // no store could keep.
    if (sqlite3_db_readonly(db, "main") == 1)
        return fail(Problem::ReadOnly, QStringLiteral("LA BASE DE DATOS ES DE SOLO LECTURA"), path,
                    QStringLiteral("FUE GRABADA EN UN FORMATO POSTERIOR AL QUE ESTE PROGRAMA PUEDE GRABAR"));
    return {};
}

} // namespace

namespace StartupCheck {

QString lockPath(const QString &databasePath)
{
    const QFileInfo info(databasePath);
    return lockFileFor(lockKey(info.absoluteFilePath(), probeFolder(info.absolutePath()).ignoresCase));
}

void releaseLocks()
{
    Integrities &all = integrities();
    all.haltAll();
    all.byFile.clear();
    damagedLater().clear();
    locks().clear();
}

void beginIntegrity(const QString &databasePath)
{
    if (Integrity *i = dueFor(databasePath))
        begin(*i);
}

Result integrity(const QString &databasePath)
{
    if (const auto later = damagedLater().find(QFileInfo(databasePath).absoluteFilePath()); later != damagedLater().end())
        return later->second;
    Integrity *i = dueFor(databasePath);
    if (!i)
        return {};
    begin(*i);
    std::unique_lock<std::mutex> lock(i->mutex);
    i->done.wait(lock, [i] { return i->verdict.has_value(); });
    return *i->verdict;
}

bool integrityPending(const QString &databasePath)
{
    if (damagedLater().count(QFileInfo(databasePath).absoluteFilePath()))
        return false;
    Integrity *i = dueFor(databasePath);
    if (!i)
        return false;
    const std::lock_guard<std::mutex> lock(i->mutex);
    return !i->verdict.has_value();
}

IntegrityNotifier &notifier()
{
    return integrities().notifier;
}

void setBeforeIntegrityHook(std::function<void()> hook)
{
    integrities().hook = std::move(hook);
}

Result check(const QString &databasePath)
{
    const QFileInfo info(databasePath);
    const QString path = info.absoluteFilePath();
    QByteArray header;
    if (Result r = fileRefusal(info, path, &header); !r.ok())
        return r;
    if (Result r = surroundingsRefusal(info, path); !r.ok())
        return r;
    if (Result r = takeLock(info, path); !r.ok())
        return r;
    if (Result r = foreignJournal(path, header, info.size()); !r.ok()) {
        locks().erase(path);
        return r;
    }
    if (Result r = openAndCompare(path); !r.ok()) {
        Database::close(path);
        locks().erase(path);
        return r;
    }
    // A new start of the file: what an earlier run's later check found is
    // found again by this one's, or not.
    damagedLater().erase(path);
    due(path);
    return {};
}

Result checkPages(sqlite3 *db, const QString &path)
{
    const QString file = QFileInfo(path).absoluteFilePath();
    Result r = integrityOf(db, file);
    if (!r.ok() && r.value.problem == Problem::Damaged)
        damagedLater()[file] = r;
    return r;
}

QStringList foreignObjects(sqlite3 *db)
{
    return foreignAmong(db, catalogueRows(db, QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_schema ORDER BY rowid")));
}

Result examine(sqlite3 *db, const QString &path)
{
    const Database::ReadBudget budget(db, {}, Database::ReadBudget::Clock::Counted);
    if (Result r = integrityOf(db, path); !r.ok())
        return r;
    return catalogueOf(db, path);
}

} // namespace StartupCheck
