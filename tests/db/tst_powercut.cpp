// Power cuts: a child stores rows and exports the database through the
// program's own code while a preloaded shim (powercut_shim) records every
// write, sync, rename and unlink it makes, with a note after each store and
// export that returned. From that record the drill rebuilds the disks a power
// cut could leave after every single operation: what was synced, plus any
// subset of the writes that were not (some of them torn, sector by sector),
// with any later part of the unsynced folder changes lost. On each disk the
// program must start (start-up check), the file must be intact, and every
// store and export noted before the cut must be there.
//
// With the program's settings it must find nothing. It is run twice more to
// show that it can see losses: with synchronous=NORMAL (a commit's journal
// unlink is not synced: stores are lost) and with the export folder's syncs
// dropped (the export's rename is not synced: exports are lost).
// SOLICITUDES_DRILL_CASES multiplies the random disks per cut point.
#include "core/db/Database.h"
#include "core/db/IntegrityCheck.h"
#include "core/Failure.h"
#include "core/db/StartupCheck.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QtTest>

#include <optional>
#include <sqlite3.h>
#include <thread>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QString payloadFor(const QString &key, int i)
{
    return key.repeated(1 + (i * 37) % 300);
}

int scale()
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("SOLICITUDES_DRILL_CASES", &ok);
    return ok && n > 0 ? n : 1;
}

struct Op {
    char kind = 0;
    quint64 ino = 0;
    qint64 offset = 0;  // W: where; T: the new size
    QByteArray data;    // W: the bytes; M: the note
    QString path, to;   // C, D, R, U
    int file = -1;      // the file the operation is about (C, W, T, S, R)
};

QString folderOf(const QString &path)
{
    return path.left(path.lastIndexOf(QLatin1Char('/')));
}

QList<Op> readLog(const QString &path)
{
    QFile f(path);
    QList<Op> ops;
    if (!f.open(QIODevice::ReadOnly))
        return ops;
    const QByteArray all = f.readAll();
    qsizetype at = 0;
    const auto u64 = [](const char *p) {
        quint64 v;
        std::memcpy(&v, p, 8);
        return v;
    };
    while (at + 5 <= all.size()) {
        Op op;
        op.kind = all[at];
        quint32 n;
        std::memcpy(&n, all.constData() + at + 1, 4);
        const char *b = all.constData() + at + 5;
        at += 5 + n;
        switch (op.kind) {
        case 'C':
            op.ino = u64(b);
            op.path = QString::fromUtf8(b + 8, n - 8);
            break;
        case 'W':
            op.ino = u64(b);
            op.offset = qint64(u64(b + 8));
            op.data = QByteArray(b + 16, n - 16);
            break;
        case 'T':
            op.ino = u64(b);
            op.offset = qint64(u64(b + 8));
            break;
        case 'S':
            op.ino = u64(b);
            break;
        case 'D':
        case 'U':
            op.path = QString::fromUtf8(b, n);
            break;
        case 'R': {
            const QByteArray both(b, n);
            op.path = QString::fromUtf8(both.left(both.indexOf('\0')));
            op.to = QString::fromUtf8(both.mid(both.indexOf('\0') + 1));
            break;
        }
        case 'M':
            op.data = QByteArray(b, n);
            break;
        default:
            break;
        }
        ops << op;
    }
    return ops;
}

void applyData(QByteArray &content, const Op &op, QRandomGenerator *tear)
{
    if (op.kind == 'T') {
        content.resize(op.offset, '\0');
        return;
    }
    const qint64 end = op.offset + op.data.size();
    if (content.size() < end)
        content.resize(end, '\0');
    if (!tear) {
        content.replace(op.offset, op.data.size(), op.data);
        return;
    }
    // Torn: each 512-byte sector of the write reached the disk or did not.
    for (qint64 s = op.offset - op.offset % 512; s < end; s += 512) {
        if (tear->bounded(2) == 0)
            continue;
        const qint64 from = std::max(s, op.offset), to = std::min(s + 512, end);
        content.replace(from, to - from, op.data.mid(from - op.offset, to - from));
    }
}

// What the child had been told was done before a cut.
struct Acknowledged {
    QStringList rows;
    QString single;
    int exportedRows = -1;  // rows in the last export noted, -1: none yet
};

// One disk a power cut could leave: the names and what each file holds.
struct DiskImage {
    QHash<QString, int> names;
    QHash<int, QByteArray> contents;
};

class Replay
{
public:
    Replay(const QList<Op> &ops, const QHash<QString, QByteArray> &initial) : m_ops(ops)
    {
        for (auto it = initial.cbegin(); it != initial.cend(); ++it) {
            const int id = int(m_durable.size());
            m_durable << it.value();
            m_names.insert(it.key(), id);
            struct stat st {};
            if (::stat(QFile::encodeName(it.key()).constData(), &st) == 0)
                m_inode.insert(quint64(st.st_ino), id);
        }
    }

    // Moves past operation i: what it makes durable becomes durable.
    void step(int i)
    {
        Op &op = m_ops[i];
        switch (op.kind) {
        case 'C':
            op.file = int(m_durable.size());
            m_durable << QByteArray();
            m_inode.insert(op.ino, op.file);
            m_pendingNames[folderOf(op.path)] << i;
            break;
        case 'W':
        case 'T':
            op.file = m_inode.value(op.ino, -1);
            if (op.file >= 0)
                m_pendingData[op.file] << i;
            break;
        case 'S':
            op.file = m_inode.value(op.ino, -1);
            for (int k : m_pendingData.take(op.file))
                applyData(m_durable[op.file], m_ops[k], nullptr);
            break;
        case 'D':
            for (int k : m_pendingNames.take(op.path))
                applyName(m_names, m_ops[k]);
            break;
        case 'R':
        case 'U':
            m_pendingNames[folderOf(op.path)] << i;
            break;
        case 'M':
            note(QString::fromUtf8(op.data));
            break;
        }
    }

    // variant 0: nothing unsynced reached the disk; 1: all of it did;
    // others: a random part, some writes torn, folder changes up to a point.
    DiskImage image(int variant, QRandomGenerator &rng) const
    {
        DiskImage d;
        d.names = m_names;
        for (auto it = m_pendingNames.cbegin(); it != m_pendingNames.cend(); ++it) {
            const qsizetype keep = variant == 0 ? 0 : variant == 1 ? it.value().size() : rng.bounded(int(it.value().size()) + 1);
            for (qsizetype k = 0; k < keep; ++k)
                applyName(d.names, m_ops[it.value()[k]]);
        }
        for (const int id : d.names) {
            QByteArray content = m_durable[id];
            for (int k : m_pendingData.value(id)) {
                if (variant == 0 || (variant > 1 && rng.bounded(2) == 0))
                    continue;
                QRandomGenerator *tear = variant > 1 && rng.bounded(3) == 0 ? &rng : nullptr;
                applyData(content, m_ops[k], tear);
            }
            d.contents.insert(id, content);
        }
        return d;
    }

    const Acknowledged &acknowledged() const { return m_ack; }
    bool quiet() const { return m_pendingNames.isEmpty() && m_pendingData.isEmpty(); }

private:
    static void applyName(QHash<QString, int> &names, const Op &op)
    {
        if (op.kind == 'C')
            names.insert(op.path, op.file);
        else if (op.kind == 'U')
            names.remove(op.path);
        else if (op.kind == 'R' && names.contains(op.path))
            names.insert(op.to, names.take(op.path));
    }

    void note(const QString &text)
    {
        if (text.startsWith(QLatin1String("row ")))
            m_ack.rows << text.mid(4);
        else if (text.startsWith(QLatin1String("single ")))
            m_ack.single = text.mid(7);
        else if (text.startsWith(QLatin1String("export ")))
            m_ack.exportedRows = text.mid(7).toInt();
    }

    QList<Op> m_ops;
    QList<QByteArray> m_durable;
    QHash<QString, int> m_names;
    QHash<quint64, int> m_inode;
    QHash<int, QList<int>> m_pendingData;
    QHash<QString, QList<int>> m_pendingNames;
    Acknowledged m_ack;
};

enum Finding { Fine = 0, Damaged = 1, StoreLost = 2, ExportLost = 4 };

int keyIndex(const QString &key)
{
    return key.section(QLatin1Char('-'), 1).toInt();
}

// Opens the export as its reader would (SQLite applies whatever lies beside
// it) and returns its GEN_RESI keys, or nothing when it is missing or damaged.
std::optional<QStringList> exportedKeys(const QString &path)
{
    if (!QFileInfo::exists(path))
        return std::nullopt;
    sqlite3 *db = nullptr;
    std::optional<QStringList> keys;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt *st = nullptr;
        bool ok = sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK
            && sqlite3_step(st) == SQLITE_ROW && qstrcmp(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)), "ok") == 0;
        sqlite3_finalize(st);
        if (ok && sqlite3_prepare_v2(db, "SELECT RESIDUO FROM GEN_RESI ORDER BY rowid", -1, &st, nullptr) == SQLITE_OK) {
            QStringList k;
            int rc;
            while ((rc = sqlite3_step(st)) == SQLITE_ROW)
                k << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
            if (rc == SQLITE_DONE)
                keys = k;
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return keys;
}

// Writes the disk into `dir` (the recorded root mapped onto it) and checks it.
int check(const DiskImage &disk, const QString &root, const QString &dir, const Acknowledged &ack, QString *why)
{
    QDir(dir).removeRecursively();
    QDir().mkpath(dir + QStringLiteral("/prog"));
    QDir().mkpath(dir + QStringLiteral("/exp"));
    for (auto it = disk.names.cbegin(); it != disk.names.cend(); ++it) {
        QFile f(dir + it.key().mid(root.size()));
        if (!f.open(QIODevice::WriteOnly) || f.write(disk.contents.value(it.value())) < 0)
            *why = QStringLiteral("cannot write the disk");
    }
    int found = Fine;
    const QString db = dir + QStringLiteral("/prog/Solicitudes.mdb");
    // The start-up check with its verdict on every page of the file.
    StartupCheck::Result r = StartupCheck::check(db);
    if (r.ok())
        r = StartupCheck::integrity(db);
    if (!r.ok()) {
        found |= Damaged;
        *why = r.cause;
    } else {
        sqlite3 *conn = Database::connection(db);
        const auto rows = [conn](const char *sql) {
            try {
                return Database::Statement(conn, QString::fromLatin1(sql), QString(), Database::Statement::Once).rows();
            } catch (const Failure &) {
                return QList<QVariantList>();
            }
        };
        const QList<QVariantList> integrity = rows("PRAGMA integrity_check");
        if (integrity.isEmpty() || integrity[0][0].toString() != QLatin1String("ok")) {
            found |= Damaged;
            *why = QStringLiteral("integrity_check failed");
        }
        QHash<QString, QString> stored;
        for (const QVariantList &row : rows("SELECT RESIDUO, ALMACENA FROM GEN_RESI"))
            stored.insert(row[0].toString(), row[1].toString());
        for (const QString &key : ack.rows)
            if (stored.value(key) != payloadFor(key, keyIndex(key))) {
                found |= StoreLost;
                *why = QStringLiteral("row %1 lost").arg(key);
            }
        QStringList singles;
        for (const QVariantList &row : rows("SELECT NOMBRE FROM SOL_GENERAL"))
            singles << row[0].toString();
        if (singles.size() > 1 || (!ack.single.isEmpty() && (singles.isEmpty() || singles[0] < ack.single))) {
            found |= StoreLost;
            *why = QStringLiteral("single-record save %1 lost").arg(ack.single);
        }
    }
    StartupCheck::releaseLocks();
    Database::closeAll();
    if (ack.exportedRows >= 0) {
        const auto keys = exportedKeys(dir + QStringLiteral("/exp/SOLICITUDES.MDB"));
        if (!keys || keys->size() < ack.exportedRows || keys->mid(0, ack.exportedRows) != ack.rows.mid(0, ack.exportedRows)) {
            found |= ExportLost;
            *why = QStringLiteral("export of %1 rows lost").arg(ack.exportedRows);
        }
    }
    return found;
}

struct Tally {
    int cuts = 0, disks = 0, rows = 0, exports = 0;
    int findings[8] = {};
    QString first;  // the first finding, for the log
    int count(int mask) const
    {
        int n = 0;
        for (int f = 1; f < 8; ++f)
            if (f & mask)
                n += findings[f];
        return n;
    }
};

} // namespace

class TestPowerCut : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void everyCutPoint();

private:
    Tally run(const QString &mode, int stores, int exportEvery);
    quint32 m_seed = 0;
};

void TestPowerCut::initTestCase()
{
    m_seed = qEnvironmentVariableIsSet("SOLICITUDES_DRILL_SEED") ? quint32(qEnvironmentVariableIntValue("SOLICITUDES_DRILL_SEED"))
                                                                 : QRandomGenerator::global()->generate();
    qInfo("power cut: seed %u (SOLICITUDES_DRILL_SEED repeats a run)", m_seed);
}

// Runs the child under the shim and checks the disks at every cut point, in
// parallel worker processes.
Tally TestPowerCut::run(const QString &mode, int stores, int exportEvery)
{
    Tally t;
    QTemporaryDir scratch;
    const QString root = QFileInfo(scratch.path()).canonicalFilePath() + QStringLiteral("/disk");
    QDir().mkpath(root + QStringLiteral("/prog"));
    QDir().mkpath(root + QStringLiteral("/exp"));
    const QString db = root + QStringLiteral("/prog/Solicitudes.mdb");
    if (!copyDeliveredDatabase(db))
        return t;
    QHash<QString, QByteArray> initial;
    {
        QFile f(db);
        f.open(QIODevice::ReadOnly);
        initial.insert(db, f.readAll());
    }
    const QString log = scratch.path() + QStringLiteral("/ops.log");
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(POWERCUT_SHIM_PATH));
    env.insert(QStringLiteral("POWERCUT_ROOT"), root);
    env.insert(QStringLiteral("POWERCUT_LOG"), log);
    // A sanitizer build's runtime would insist on coming before the shim.
    env.insert(QStringLiteral("ASAN_OPTIONS"), env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":verify_asan_link_order=0"));
    if (mode == QLatin1String("nodirsync"))
        env.insert(QStringLiteral("POWERCUT_NO_DIRSYNC"), root + QStringLiteral("/exp"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    QStringList args = {QStringLiteral("stream"), db, root + QStringLiteral("/exp"), QString::number(stores), QString::number(exportEvery)};
    if (mode == QLatin1String("normal"))
        args << QStringLiteral("normal");
    child.start(QStringLiteral(CRASHCHILD_PATH), args);
    if (!child.waitForFinished(120000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        qWarning("the workload failed (%d)", child.exitCode());
        return t;
    }

    const QList<Op> ops = readLog(log);
    const int workers = std::clamp(int(std::thread::hardware_concurrency()), 1, 12);
    const int variants = 2 + 2 * scale();
    struct Worker {
        pid_t pid;
        int fd;
    };
    QList<Worker> running;
    for (int w = 0; w < workers; ++w) {
        int pipefd[2];
        if (::pipe(pipefd) != 0)
            return t;
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(pipefd[0]);
            Replay replay(ops, initial);
            Tally mine;
            QRandomGenerator rng(m_seed ^ quint32(w * 7919) ^ quint32(qHash(mode)));
            const QString dir = scratch.path() + QStringLiteral("/w%1").arg(w);
            for (int i = 0; i < ops.size(); ++i) {
                replay.step(i);
                if (i % workers != w)
                    continue;
                ++mine.cuts;
                // With nothing unsynced, every variant is the same disk.
                for (int v = 0; v < (replay.quiet() ? 1 : variants); ++v) {
                    ++mine.disks;
                    QString why;
                    const int f = check(replay.image(v, rng), root, dir, replay.acknowledged(), &why);
                    ++mine.findings[f];
                    if (f && mine.first.isEmpty())
                        mine.first = QStringLiteral("after operation %1 of %2 (disk %3): %4").arg(i).arg(ops.size()).arg(v).arg(why);
                }
            }
            QByteArray out;
            for (int f = 0; f < 8; ++f)
                out += QByteArray::number(mine.findings[f]) + ' ';
            out += QByteArray::number(mine.cuts) + ' ' + QByteArray::number(mine.disks) + '\n' + mine.first.toUtf8();
            (void)!::write(pipefd[1], out.constData(), size_t(out.size()));
            ::_exit(0);
        }
        ::close(pipefd[1]);
        running << Worker{pid, pipefd[0]};
    }
    for (const Worker &w : running) {
        QByteArray out;
        char buf[4096];
        ssize_t n;
        while ((n = ::read(w.fd, buf, sizeof buf)) > 0)
            out.append(buf, n);
        ::close(w.fd);
        int status = 0;
        ::waitpid(w.pid, &status, 0);
        const QList<QByteArray> numbers = out.left(out.indexOf('\n')).split(' ');
        if (numbers.size() < 10 || !WIFEXITED(status)) {
            t.findings[Damaged] += 1;
            t.first = QStringLiteral("a worker failed");
            continue;
        }
        for (int f = 0; f < 8; ++f)
            t.findings[f] += numbers[f].toInt();
        t.cuts += numbers[8].toInt();
        t.disks += numbers[9].toInt();
        if (t.first.isEmpty())
            t.first = QString::fromUtf8(out.mid(out.indexOf('\n') + 1));
    }
    Replay all(ops, initial);
    for (int i = 0; i < ops.size(); ++i)
        all.step(i);
    t.rows = int(all.acknowledged().rows.size());
    t.exports = all.acknowledged().exportedRows < 0 ? 0 : all.acknowledged().exportedRows / exportEvery;
    if (!t.first.isEmpty())
        qInfo("power cut (%s): first finding %s", qPrintable(mode), qPrintable(t.first));
    return t;
}

void TestPowerCut::everyCutPoint()
{
    const Tally ours = run(QStringLiteral("program"), 45, 15);
    const Tally normal = run(QStringLiteral("normal"), 20, 1000);
    const Tally nodirsync = run(QStringLiteral("nodirsync"), 12, 4);
    qInfo("power cut: %d cut points, %d disks, %d stores and %d exports acknowledged, %d disks lost a store, %d lost an "
          "export, %d refused or damaged; with synchronous=NORMAL %d of %d disks lost a store; without the folder sync "
          "%d of %d disks lost an export",
          ours.cuts, ours.disks, ours.rows, ours.exports, ours.count(StoreLost), ours.count(ExportLost), ours.count(Damaged),
          normal.count(StoreLost), normal.disks, nodirsync.count(ExportLost), nodirsync.disks);
    QVERIFY2(ours.cuts > 0 && ours.rows == 45 && ours.exports == 3, "the workload did not run through");
    QCOMPARE(ours.count(Damaged), 0);
    QCOMPARE(ours.count(StoreLost), 0);
    QCOMPARE(ours.count(ExportLost), 0);
    // The drill sees losses where the settings allow them.
    QVERIFY2(normal.count(StoreLost) > 0, "synchronous=NORMAL lost nothing: the drill cannot see a lost commit");
    QVERIFY2(nodirsync.count(ExportLost) > 0, "an unsynced export folder lost nothing: the drill cannot see a lost export");
}

QTEST_GUILESS_MAIN(TestPowerCut)
#include "tst_powercut.moc"
