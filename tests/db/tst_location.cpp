// Where the record sets find the database: always the declaration that
// Location found, whatever the working directory and whatever its folder is
// called.
#include "core/db/Location.h"
#include "core/db/Database.h"
#include "core/db/RecordSet.h"
#include "core/db/Records.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QtTest>

class TestLocation : public QObject
{
    Q_OBJECT
private slots:
    void recordSetsIgnoreWorkingDirectory();
    void oddFolderNames_data();
    void oddFolderNames();
};

void TestLocation::recordSetsIgnoreWorkingDirectory()
{
    TestProgramDir program;
    QVERIFY(execOn(program.databasePath(), "INSERT INTO SOL_GENERAL (NOMBRE) VALUES ('DEL PROGRAMA')"));
    // Another database of the same name in the working directory.
    QTemporaryDir elsewhere;
    const QString decoy = QDir(elsewhere.path()).filePath("Solicitudes.mdb");
    QVERIFY(copyDeliveredDatabase(decoy));
    QVERIFY(execOn(decoy, "INSERT INTO SOL_GENERAL (NOMBRE) VALUES ('DEL DIRECTORIO DE TRABAJO')"));
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(elsewhere.path()));
    auto back = qScopeGuard([&] { QDir::setCurrent(before); });

    RecordSet declared("SOL_GENERAL");
    QCOMPARE(declared.databasePath(), program.databasePath());
    declared.Refresh();
    QCOMPARE(declared.RecordCount(), 1);
    QCOMPARE(declared.Fields("NOMBRE").toString(), QStringLiteral("DEL PROGRAMA"));
    declared.AddNew();
    declared.setField("NOMBRE", "OTRA");
    declared.Update();
    QCOMPARE(queryRows(program.databasePath(), "SELECT COUNT(*) FROM SOL_GENERAL").value(0).value(0).toInt(), 2);
    QCOMPARE(queryRows(decoy, "SELECT COUNT(*) FROM SOL_GENERAL").value(0).value(0).toInt(), 1);
}

// A folder whose name holds a backslash, a semicolon or an equals sign (what
// a connection string would read as its own) is the one opened, never a file
// named by reading its name otherwise.
void TestLocation::oddFolderNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("backslash") << "back\\slash";
    QTest::newRow("semicolon") << "punto;y;coma";
    QTest::newRow("equals and quote") << "a=b'c";
}

void TestLocation::oddFolderNames()
{
    QFETCH(QString, name);
    QTemporaryDir base;
    const QString program = base.filePath(name);
    QVERIFY(QDir().mkpath(program));
    QVERIFY(copyDeliveredDatabase(program + "/Solicitudes.mdb"));
    // The file a backslash read as a separator would name.
    const QString decoy = base.filePath(QString(name).replace('\\', '/') + "/Solicitudes.mdb");
    if (decoy != program + "/Solicitudes.mdb") {
        QVERIFY(QDir().mkpath(QFileInfo(decoy).path()));
        QVERIFY(copyDeliveredDatabase(decoy));
    }
    Location::setProgramDirectory(program);
    auto restore = qScopeGuard([] {
        Database::closeAll();
        Location::setProgramDirectory(QString());
    });
    RecordSet built("SOL_GENERAL");
    QCOMPARE(built.databasePath(), program + "/Solicitudes.mdb");
    built.Refresh();
    Records::append(built, {{"NOMBRE", "GUARDADA"}});
    QCOMPARE(queryRows(program + "/Solicitudes.mdb", "SELECT NOMBRE FROM SOL_GENERAL"), QList<QVariantList>{{"GUARDADA"}});
    if (decoy != program + "/Solicitudes.mdb")
        QVERIFY(queryRows(decoy, "SELECT NOMBRE FROM SOL_GENERAL").isEmpty());
}

QTEST_MAIN(TestLocation)
#include "tst_location.moc"
