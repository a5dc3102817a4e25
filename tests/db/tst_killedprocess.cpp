// A killed process: a child stores rows through the record sets and is
// killed with SIGKILL at random moments; after every kill the file must be
// intact and hold every store the child had reported as done. The operating
// system keeps what a killed process wrote, so this shows the program's own
// order of writes, not durability on the disk: tst_powercut shows that.
#include "core/db/Database.h"
#include "core/db/RecordSet.h"
#include "support/TestSupport.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QThread>
#include <QtTest>

#include <csignal>
#include <sys/types.h>

static QString payloadFor(const QString &key, int i)
{
    return key.repeated(1 + (i * 37) % 300);
}

class TestKilledProcess : public QObject
{
    Q_OBJECT
private slots:
    void connectionIsDurable();
    void killedWhileStoring();
};

void TestKilledProcess::connectionIsDurable()
{
    TestProgramDir dir;
    sqlite3 *db = Database::connection(dir.databasePath());
    const auto pragma = [db](const char *sql) {
        return Database::Statement(db, QString::fromLatin1(sql), QString(), Database::Statement::Once).rows().value(0).value(0);
    };
    QCOMPARE(pragma("PRAGMA journal_mode").toString(), QStringLiteral("delete"));
    QCOMPARE(pragma("PRAGMA synchronous").toInt(), 3);  // EXTRA
}

void TestKilledProcess::killedWhileStoring()
{
#ifndef Q_OS_UNIX
    SKIP_HERE(QStringLiteral("needs SIGKILL"));
#endif
    TestProgramDir dir;
    const QString db = dir.databasePath();
    const quint32 seed = QRandomGenerator::global()->generate();
    QRandomGenerator rng(seed);
    qInfo("killed process: seed %u", seed);

    // At least 200 kills, and more while the child has stored too little to
    // tell anything (a busy machine gives it less time between kills).
    const int kills = 200;
    int run = 0;
    int acknowledged = 0, lost = 0, integrityFailures = 0, singles = 0, doubleSingles = 0, staleSingles = 0,
        tornRows = 0;
    QMap<QString, int> rowIndex;  // every acknowledged row key -> its number in its run
    QString lastSingle;           // the newest acknowledged single-record save

    for (; run < kills || (acknowledged <= kills && run < 10 * kills); ++run) {
        const QString tag = QStringLiteral("r%1").arg(run, 4, 10, QLatin1Char('0'));
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QStringLiteral(CRASHCHILD_PATH), {QStringLiteral("append"), db, tag});
        QVERIFY2(child.waitForStarted(10000), qPrintable(child.errorString()));
        // Kill at a random moment once it has begun storing; now and then
        // before its first store is through.
        QByteArray out;
        while (!out.contains("ready\n") && child.state() == QProcess::Running && child.waitForReadyRead(10000))
            out += child.readAllStandardOutput();
        QVERIFY2(out.contains("ready\n"), out.constData());
        QThread::usleep(rng.bounded(60000));
        QVERIFY2(child.state() == QProcess::Running, "the child ended by itself");
        ::kill(pid_t(child.processId()), SIGKILL);
        QVERIFY(child.waitForFinished(10000));
        out += child.readAllStandardOutput();
        QVERIFY2(!out.contains("\nerror "), out.constData());

        // Only complete lines were reported.
        const int end = out.lastIndexOf('\n');
        for (const QByteArray &line : out.left(end < 0 ? 0 : end).split('\n')) {
            if (line.startsWith("row ")) {
                const QString key = QString::fromUtf8(line.mid(4));
                rowIndex.insert(key, key.section(QLatin1Char('-'), 1).toInt());
                ++acknowledged;
            } else if (line.startsWith("single ")) {
                lastSingle = QString::fromUtf8(line.mid(7));
                ++singles;
            }
        }

        const auto check = queryRows(db, QStringLiteral("PRAGMA integrity_check"));
        if (check.size() != 1 || check[0].value(0).toString() != QLatin1String("ok")) {
            ++integrityFailures;
            qWarning("run %d: integrity_check failed", run);
            break;
        }
        QHash<QString, QString> stored;
        for (const QVariantList &r : queryRows(db, QStringLiteral("SELECT RESIDUO, ALMACENA FROM GEN_RESI")))
            stored.insert(r.value(0).toString(), r.value(1).toString());
        for (auto it = rowIndex.cbegin(); it != rowIndex.cend(); ++it) {
            if (!stored.contains(it.key()))
                ++lost;
            else if (stored.value(it.key()) != payloadFor(it.key(), it.value()))
                ++tornRows;
        }
        const auto single = queryRows(db, QStringLiteral("SELECT NOMBRE FROM SOL_GENERAL"));
        if (single.size() > 1)
            ++doubleSingles;
        // The stored single row is the last acknowledged save or one after it
        // (keys grow with run and row number).
        if (!lastSingle.isEmpty() && (single.isEmpty() || single[0].value(0).toString() < lastSingle))
            ++staleSingles;
        if (lost || tornRows || doubleSingles || staleSingles)
            break;
    }
    qInfo("killed process: %d single-record saves acknowledged, %d single-record tables with two rows, %d stale single rows, "
          "%d rows stored wrongly",
          singles, doubleSingles, staleSingles, tornRows);
    qInfo("killed process: %d kills, %d rows acknowledged, %d rows lost, %d integrity failures", run, acknowledged, lost,
          integrityFailures);
    QVERIFY2(acknowledged > kills, "the child stored too little to tell anything");
    QCOMPARE(integrityFailures, 0);
    QCOMPARE(lost, 0);
    QCOMPARE(tornRows, 0);
    QCOMPARE(doubleSingles, 0);
    QCOMPARE(staleSingles, 0);
}

SOLICITUDES_TEST_MAIN(TestKilledProcess)
#include "tst_killedprocess.moc"
