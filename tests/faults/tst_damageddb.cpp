// Damaged databases at start-up: the delivered database, with some rows in it,
// cut short at many offsets and hit by random byte damage. Every case must end
// with a clear message (and the file left as it was) or a normal start of
// Form1, never a crash or a hang; and a file that SQLite itself reads just as
// the original (intact, the same catalogue and rows: the damage fell where
// nothing is read) must start normally, so a check that refuses too much
// fails here too. Every page of the file is checked apart from the start, so
// after a normal start a row is stored as a page stores it: a file that fails
// that check must be refused there, with the same clear message, the program
// ended and the file left as it was, and only a file that passes it may take
// the row. SOLICITUDES_DRILL_CASES multiplies the number of random cases
// (scripts/drills.sh runs more of them under the sanitizers).
#include "gui/app/Application.h"
#include "gui/app/Messages.h"
#include "core/db/Database.h"
#include "core/db/IntegrityCheck.h"
#include "core/db/Location.h"
#include "core/db/RecordSet.h"
#include "core/db/Records.h"
#include "core/db/Schema.h"
#include "core/db/StartupCheck.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QtTest>

#include <sqlite3.h>

namespace {

bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// What SQLite itself reads from a file (integrity_check, the catalogue, every
// row of every table), with a connection of its own on a copy; empty when it
// cannot read it all.
QByteArray contentOf(const QByteArray &bytes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("copia.mdb"));
    if (!writeAll(path, bytes))
        return {};
    QStringList statements = {QStringLiteral("PRAGMA integrity_check"),
                              QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_schema ORDER BY rowid")};
    for (const Schema::Table &t : Schema::tables())
        statements << QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(t.name);
    sqlite3 *db = nullptr;
    QByteArray out;
    bool ok = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK;
    for (const QString &sql : statements) {
        sqlite3_stmt *st = nullptr;
        ok = ok && sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK;
        int rc = SQLITE_DONE;
        while (ok && (rc = sqlite3_step(st)) == SQLITE_ROW)
            for (int c = 0; c < sqlite3_column_count(st); ++c)
                out += QByteArray::number(sqlite3_column_type(st, c)) + ':'
                    + QByteArray(static_cast<const char *>(sqlite3_column_blob(st, c)), sqlite3_column_bytes(st, c)) + '|';
        ok = ok && rc == SQLITE_DONE;
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return ok ? out : QByteArray();
}

int scale()
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("SOLICITUDES_DRILL_CASES", &ok);
    return ok && n > 0 ? n : 1;
}

} // namespace

class TestDamagedDb : public QObject
{
    Q_OBJECT
private slots:
    void everyDamageEndsCleanly();

private:
    // What lies beside the file: put there once it is written; what it
    // returns is asked once the start is over (a failure, or empty).
    using Beside = std::function<std::function<QString()>(const QString &db)>;
    QString tryCase(const QString &label, const QByteArray &bytes, const Beside &beside = {});
    int m_refused = 0, m_refusedAtStore = 0, m_started = 0, m_startedWithMessage = 0, m_undamaged = 0, m_besides = 0;
    QByteArray m_originalContent;
};

// One start-up on `bytes` as the database; returns what went wrong, or empty.
QString TestDamagedDb::tryCase(const QString &label, const QByteArray &bytes, const Beside &beside)
{
    QTemporaryDir dir;
    const QString db = QDir(dir.path()).filePath(QStringLiteral("Solicitudes.mdb"));
    if (!writeAll(db, bytes))
        return label + QStringLiteral(": cannot write the case");
    std::function<QString()> afterwards;
    if (beside) {
        ++m_besides;
        afterwards = beside(db);
    }
    const QByteArray given = readAll(db);
    QList<Messages::Box> boxes;
    Messages::handler = [&boxes](const Messages::Box &box) {
        boxes << box;
        return box.buttons == Messages::Buttons::YesNo ? Messages::Answer::No : Messages::Answer::Ok;
    };
    const bool undamaged = !beside && contentOf(bytes) == m_originalContent;
    m_undamaged += undamaged;
    EndProgramSpy ended;
    const QString native = QDir::toNativeSeparators(QFileInfo(db).absoluteFilePath());
    // The refusal of a damaged file: one box that names the file, the file
    // as it was.
    const auto refusal = [&](const QString &when) {
        if (boxes.size() != 1 || boxes[0].title != QLatin1String("BASE DE DATOS") || !boxes[0].text.contains(native)
            || boxes[0].text.startsWith(QLatin1String("NO SE PUDO ")))
            return QStringLiteral("refused %1 without one clear message naming the file (%2 boxes: %3)")
                .arg(when)
                .arg(boxes.size())
                .arg(boxes.isEmpty() ? QString() : boxes[0].text);
        if (readAll(db) != given)
            return QStringLiteral("the file was changed before it was refused %1").arg(when);
        return QString();
    };
    const int rc = startApplication(dir.path());
    QString failure;
    bool refusedAtStore = false;
    qsizetype boxesAtStart = boxes.size();
    if (rc == 1) {
        ++m_refused;
        failure = refusal(QStringLiteral("at the start"));
    } else if (rc == 0) {
        ++m_started;
        if (!openWindow(QStringLiteral("Form1")))
            failure = QStringLiteral("started without showing Form1");
        for (const Messages::Box &b : boxes) {
            if (b.title != QLatin1String("BASE DE DATOS") || !b.text.startsWith(QLatin1String("NO SE PUDO ")))
                failure = QStringLiteral("unclear box after start: [%1] %2").arg(b.title, b.text);
        }
        if (!boxes.isEmpty())
            ++m_startedWithMessage;
        // The first store, as a page makes it: it waits for the check of
        // every page, and a file that fails it is refused there.
        const qsizetype before = boxesAtStart = boxes.size();
        RecordSet officers(QStringLiteral("ADMINIST"));
        const bool stored = failure.isEmpty() && Messages::guarded([&] {
            officers.Refresh();
            Records::append(officers, {{QStringLiteral("NOMBRE"), QStringLiteral("PRUEBA")}});
        });
        const bool sound = StartupCheck::integrity(db).ok();
        refusedAtStore = ended.count() > 0;
        if (!failure.isEmpty()) {
        } else if (refusedAtStore) {
            ++m_refusedAtStore;
            if (sound)
                failure = QStringLiteral("refused at the first store although every page passed");
            else if (before != 0)
                failure = QStringLiteral("a box before the refusal: %1").arg(boxes[0].text);
            else
                failure = refusal(QStringLiteral("at the first store"));
        } else if (!sound) {
            failure = QStringLiteral("a file that fails the check of every page was not refused at the first store (%1)")
                          .arg(stored ? QStringLiteral("the row was stored") : boxes.value(before).text);
        } else if (!stored && boxes.size() == before) {
            failure = QStringLiteral("the store failed without a message");
        }
    } else {
        failure = QStringLiteral("start-up returned %1").arg(rc);
    }
    // One whose header asks for a later format to write it is read alike and
    // written by none: the start refuses it as read only, with the reason.
    const bool laterWriteFormat = bytes.size() > 18 && quint8(bytes.at(18)) > 2;
    if (undamaged && laterWriteFormat) {
        if (rc != 1 || !boxes.value(0).text.endsWith(QLatin1String("FUE GRABADA EN UN FORMATO POSTERIOR AL QUE ESTE PROGRAMA PUEDE GRABAR")))
            failure = QStringLiteral("a file in a later format for writers was not refused at the start as read only (%1)")
                          .arg(boxes.isEmpty() ? QString() : boxes[0].text);
    } else if (undamaged && (rc != 0 || refusedAtStore || boxesAtStart != 0))
        failure = QStringLiteral("SQLite reads it as the original, yet it did not start normally (%1)")
                      .arg(boxes.isEmpty() ? QString() : boxes[0].text);
    if (afterwards && failure.isEmpty())
        failure = afterwards();
    closeAllWindows();
    Messages::handler.reset();
    Database::closeAll();
    StartupCheck::releaseLocks();
    Location::setProgramDirectory(QString());
    return failure.isEmpty() ? QString() : label + QStringLiteral(": ") + failure;
}

void TestDamagedDb::everyDamageEndsCleanly()
{
    // A database as a user leaves it: the record, and lists long enough to
    // fill overflow and interior pages.
    QByteArray original;
    {
        TestProgramDir dir;
        const QString db = dir.databasePath();
        QVERIFY(execOn(db, "INSERT INTO SOL_GENERAL (CODIGO, NOMBRE, CUIT, FINICIO) VALUES (1, 'EMPRESA', '30712345678', '01/03/1998')"));
        QVERIFY(execOn(db, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400) "
                           "INSERT INTO ADMINIST (NOMBRE, TIPDOC, NRODOC, CARGO, CUIT2) "
                           "SELECT 'NOMBRE ' || i, 'DNI', i, 'CARGO', '20' || i FROM n"));
        QVERIFY(execOn(db, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 60) "
                           "INSERT INTO GEN_RESI (TIPO, RESIDUO, ALMACENA) SELECT 'LIQUIDOS ', 'Y' || i, "
                           "substr(replace(hex(zeroblob(3000)), '0', 'X'), 1, 3000 + i) FROM n"));
        Database::closeAll();
        original = readAll(db);
    }
    QVERIFY(original.size() > 64 * 1024);
    m_originalContent = contentOf(original);
    QVERIFY(!m_originalContent.isEmpty());
    const int pageSize = (quint8(original[16]) << 8) | quint8(original[17]);
    QVERIFY(pageSize >= 512);

    const quint32 seed = qEnvironmentVariableIsSet("SOLICITUDES_DRILL_SEED")
                             ? quint32(qEnvironmentVariableIntValue("SOLICITUDES_DRILL_SEED"))
                             : QRandomGenerator::global()->generate();
    QRandomGenerator rng(seed);
    qInfo("damaged databases: seed %u (SOLICITUDES_DRILL_SEED repeats a run), %lld bytes, page size %d", seed,
          qlonglong(original.size()), pageSize);

    QStringList failures;
    int cases = 0;
    auto run = [&](const QString &label, const QByteArray &bytes) {
        ++cases;
        const QString f = tryCase(label, bytes);
        if (!f.isEmpty()) {
            failures << f;
            qWarning("%s", qPrintable(f));
        }
    };

    // Truncation: inside the header, at every page boundary and beside it, and anywhere.
    QList<qint64> cuts = {0, 1, 15, 16, 17, 50, 99, 100, 101, 511, 512, 1023, 1024};
    for (qint64 at = pageSize; at < original.size(); at += pageSize)
        cuts << at - 1 << at << at + 1;
    for (int i = 0; i < 60 * scale(); ++i)
        cuts << rng.bounded(qint64(original.size()));
    for (qint64 at : cuts)
        run(QStringLiteral("cut at %1").arg(at), original.left(at));

    // Damage: a few random bytes, a burst, a whole page of zeros, header fields.
    for (int i = 0; i < 150 * scale(); ++i) {
        QByteArray bytes = original;
        QString label;
        switch (i % 3) {
        case 0: {
            const int n = 1 + int(rng.bounded(8));
            label = QStringLiteral("%1 random bytes at").arg(n);
            for (int k = 0; k < n; ++k) {
                const qint64 at = rng.bounded(qint64(bytes.size()));
                bytes[at] = char(rng.bounded(256));
                label += QStringLiteral(" %1").arg(at);
            }
            break;
        }
        case 1: {
            const qint64 at = rng.bounded(qint64(bytes.size()));
            const int n = 1 + int(rng.bounded(256));
            for (qint64 k = at; k < std::min<qint64>(bytes.size(), at + n); ++k)
                bytes[k] = char(rng.bounded(256));
            label = QStringLiteral("burst of %1 bytes at %2").arg(n).arg(at);
            break;
        }
        default: {
            const qint64 page = rng.bounded(qint64(bytes.size() / pageSize));
            const char fill = rng.bounded(2) ? '\0' : '\xff';
            std::fill(bytes.begin() + page * pageSize, bytes.begin() + (page + 1) * pageSize, fill);
            label = QStringLiteral("page %1 filled with %2").arg(page + 1).arg(int(quint8(fill)));
            if (page == 0)
                bytes.replace(0, 16, QByteArray("SQLite format 3\0", 16));
            break;
        }
        }
        run(label, bytes);
    }
    for (int offset : {18, 19, 20, 21, 24, 28, 32, 36, 44, 48, 52, 56, 60, 64, 92, 96}) {
        for (const char v : {'\0', '\x01', '\x7f', '\xff'}) {
            QByteArray bytes = original;
            bytes[offset] = v;
            run(QStringLiteral("header byte %1 set to %2").arg(offset).arg(int(quint8(v))), bytes);
        }
    }
    run(QStringLiteral("undamaged"), original);

    // What lies beside the file: a FIFO, a folder or a link under the name of
    // one of its side files is refused by name, never opened (opening a FIFO
    // would wait for ever); names spelled in other capitals are refused too.
    const auto beside = [&](const QString &label, const Beside &put) {
        ++cases;
        const QString f = tryCase(label, original, put);
        if (!f.isEmpty()) {
            failures << f;
            qWarning("%s", qPrintable(f));
        }
    };
    const auto nothingAfter = [] { return std::function<QString()>(); };
    for (const char *suffix : {"-journal", "-wal", "-shm", ".lock"}) {
        beside(QStringLiteral("FIFO as %1").arg(QLatin1String(suffix)), [suffix](const QString &db) {
            auto fifo = std::make_shared<Fifo>(db + QLatin1String(suffix));
            return std::function<QString()>([fifo] {
                return !fifo->made() ? QStringLiteral("cannot make the FIFO")
                     : fifo->opened() ? QStringLiteral("the FIFO beside the file was opened")
                                      : QString();
            });
        });
    }
    beside(QStringLiteral("folder as -journal"), [&](const QString &db) {
        QDir().mkdir(db + QStringLiteral("-journal"));
        return nothingAfter();
    });
    beside(QStringLiteral("link as -journal"), [&](const QString &db) {
        QFile::link(QStringLiteral("/nonexistent/elsewhere-journal"), db + QStringLiteral("-journal"));
        return nothingAfter();
    });
    for (const auto &[label, sql] : {std::pair{"a table's name in other capitals",
                                               "ALTER TABLE ADMINIST RENAME TO ADMINIST_; ALTER TABLE ADMINIST_ RENAME TO administ"},
                                     std::pair{"a field's name in other capitals", "ALTER TABLE GEN_RESI RENAME COLUMN RESIDUO TO residuo"}})
        beside(QLatin1String(label), [&, sql = QLatin1String(sql)](const QString &db) {
            for (const QString &statement : QString(sql).split(QStringLiteral("; ")))
                execOn(db, statement);
            return nothingAfter();
        });

    qInfo("damaged databases: %d cases, %d refused with a message at the start, %d normal starts (%d with a message "
          "after the start, %d refused with a message at the first store), %d read by SQLite as the original (each "
          "must start normally, or be refused as read only where its header names a later format for writers), %d with a FIFO, a folder or a link under a side file's name or names in other "
          "capitals, %lld failures",
          cases, m_refused, m_started, m_startedWithMessage, m_refusedAtStore, m_undamaged, m_besides,
          qlonglong(failures.size()));
    QVERIFY(m_undamaged > 0);
    QVERIFY2(failures.isEmpty(), qPrintable(failures.mid(0, 10).join(QLatin1Char('\n'))));
}

QTEST_MAIN(TestDamagedDb)
#include "tst_damageddb.moc"
