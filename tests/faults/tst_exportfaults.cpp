// Export under faults: a full target (at several sizes), a write-protected one,
// a medium pulled out during the copy and put back, and a target folder removed
// during the copy. Every case: a clear cause, the earlier export on the medium
// as it was, no temporary file left behind, the program's database untouched.
#include "core/db/Database.h"
#include "support/TmpfsMount.h"
#include "core/export/SafeCopy.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QtTest>

namespace {

const QString Target = QStringLiteral("SOLICITUDES.MDB");

QStringList leftovers(const QString &folder)
{
    return QDir(folder).entryList({SafeCopy::temporaryPrefix(Target) + QLatin1Char('*')},
                                  QDir::Files | QDir::Hidden | QDir::System);
}

QByteArray earlierExport()
{
    return QByteArray("an earlier export, to be kept as it is\n").repeated(200);
}

// Only the cases really tried count; a case that could not be set up here
// (no mount rights) is counted as skipped.
struct Totals {
    int tried = 0;
    int failures = 0;
    int skipped = 0;
    bool current = false;
} totals;

} // namespace

class TestExportFaults : public QObject
{
    Q_OBJECT
private slots:
    void init() { totals.current = false; }
    void cleanup()
    {
        if (!totals.current) {
            ++totals.skipped;
            return;
        }
        ++totals.tried;
        if (QTest::currentTestFailed())
            ++totals.failures;
    }
    void cleanupTestCase()
    {
        qInfo("export faults: %d cases tried, %d failures, %d skipped", totals.tried, totals.failures, totals.skipped);
    }
    void faultKeepsTheEarlierExport_data();
    void faultKeepsTheEarlierExport();
};

void TestExportFaults::faultKeepsTheEarlierExport_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("size");
    QTest::addColumn<QString>("cause");  // exactly; <folder> and <target> are the case's paths
    for (const char *size : {"16k", "64k", "128k", "200k"})
        QTest::newRow(qPrintable(QStringLiteral("full, %1").arg(QLatin1String(size))))
            << "full" << size << "NO HAY ESPACIO LIBRE SUFICIENTE EN EL DISCO DE DESTINO: <target>";
    QTest::newRow("write-protected") << "readonly" << "1m"
                                     << "EL DISCO DE DESTINO ES DE SOLO LECTURA O ESTA PROTEGIDO CONTRA ESCRITURA: <folder>";
    const QString vanished = "LA COPIA DESAPARECIO DEL DESTINO MIENTRAS SE HACIA (SE RETIRO EL DISCO O SE BORRO LA CARPETA): <target>";
    QTest::newRow("medium pulled out and put back") << "pulled" << "4m" << vanished;
    QTest::newRow("target folder removed") << "removed" << "4m" << vanished;
}

void TestExportFaults::faultKeepsTheEarlierExport()
{
    QFETCH(QString, fault);
    QFETCH(QString, size);
    QFETCH(QString, cause);
    TestProgramDir program;
    const QString db = program.databasePath();
    QVERIFY(execOn(db, "INSERT INTO SOL_GENERAL (CODIGO, NOMBRE) VALUES (1, 'EMPRESA')"));
    QVERIFY(execOn(db, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
                       "INSERT INTO ADMINIST (NOMBRE, TIPDOC, NRODOC) SELECT 'NOMBRE ' || i, 'DNI', i FROM n"));
    Database::connection(db);  // open, as while the dialog runs
    QVERIFY(QFileInfo(db).size() > 200 * 1024);
    const auto rowsBefore = queryRows(db, "SELECT count(*) FROM ADMINIST");

    QTemporaryDir scratch;
    // The medium (a small tmpfs) and the drive folder it shows up in.
    const QString disk = QDir(scratch.path()).filePath("disk");
    const QString drive = QDir(scratch.path()).filePath("drive");
    QVERIFY(QDir().mkpath(drive));
    TmpfsMount medium(disk, QStringLiteral("size=") + size);
    SKIP_UNLESS_MOUNTED(medium);
    totals.current = true;
    QVERIFY(writeFile(QDir(disk).filePath(Target), earlierExport()));
    QVERIFY(TmpfsMount::bind(disk, drive));
    bool inserted = true;
    auto pullOut = [&] {
        if (inserted && TmpfsMount::unbind(drive))
            inserted = false;
    };
    auto putBack = [&] {
        if (!inserted)
            inserted = TmpfsMount::bind(disk, drive);
    };
    const auto unmountAtEnd = qScopeGuard(pullOut);

    QString folder = drive;
    if (fault == "readonly") {
        pullOut();
        QVERIFY(medium.remountReadOnly());
        QVERIFY(TmpfsMount::bind(disk, drive, true));
        inserted = true;
    } else if (fault == "pulled") {
        SafeCopy::afterSnapshot = [&](const QString &) { pullOut(); };
    } else if (fault == "removed") {
        folder = QDir(drive).filePath("EXPORT");
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(writeFile(QDir(folder).filePath(Target), earlierExport()));
        SafeCopy::afterSnapshot = [&](const QString &) { QDir(folder).removeRecursively(); };
    }

    const SafeCopy::Result r = SafeCopy::copyDatabase(db, folder, Target);
    QVERIFY2(!r.ok(), "the copy was reported as done");
    QCOMPARE(r.cause, QString(cause).replace("<folder>", folder).replace("<target>", r.value));
    putBack();

    if (fault == "removed") {
        QVERIFY(!QFileInfo::exists(folder));
        QCOMPARE(leftovers(drive), QStringList());
    } else {
        QCOMPARE(readAll(QDir(drive).filePath(Target)), earlierExport());
    }
    if (fault == "pulled") {
        // The half-written copy stayed on the medium while it was out; the
        // user's next export clears it and completes.
        SafeCopy::afterSnapshot.reset();
        const SafeCopy::Result again = SafeCopy::copyDatabase(db, folder, Target);
        QVERIFY2(again.ok(), qPrintable(again.cause));
        QCOMPARE(queryRows(again.value, "SELECT count(*) FROM ADMINIST"), rowsBefore);
    }
    if (fault != "removed")
        QCOMPARE(leftovers(drive), QStringList());
    // The program's database is untouched and still in use.
    QCOMPARE(queryRows(db, "SELECT count(*) FROM ADMINIST"), rowsBefore);
    QCOMPARE(queryRows(db, "PRAGMA integrity_check").value(0).value(0).toString(), QStringLiteral("ok"));
    QVERIFY(execOn(db, "INSERT INTO ADMINIST (NOMBRE) VALUES ('DESPUES')"));
}

SOLICITUDES_TEST_MAIN(TestExportFaults)
#include "tst_exportfaults.moc"
