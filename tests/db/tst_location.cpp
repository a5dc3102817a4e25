// Where the record sets find the database: always the declaration that
// Location found, whatever the working directory and whatever the connection
// string says (a text the pages set, never read back as a path).
#include "gui/app/Module1.h"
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
    void buildConnectionString_data();
    void buildConnectionString();
    void recordSetsIgnoreWorkingDirectory();
    void connectionStringIsOnlyAText_data();
    void connectionStringIsOnlyAText();
};

void TestLocation::buildConnectionString_data()
{
    QTest::addColumn<QString>("programDir");
    QTest::addColumn<QString>("expectedDir");
    QTest::newRow("plain") << "/opt/solicitudes" << "/opt/solicitudes";
    QTest::newRow("trailing slash") << "/opt/solicitudes/" << "/opt/solicitudes";
    QTest::newRow("root") << "/" << "/";
    QTest::newRow("blank and accent") << "/tmp/Mis Documentos/Declaración" << "/tmp/Mis Documentos/Declaración";
    QTest::newRow("backslash, semicolon, equals") << "/tmp/a\\b;c=d" << "/tmp/a\\b;c=d";
}

void TestLocation::buildConnectionString()
{
    QFETCH(QString, programDir);
    QFETCH(QString, expectedDir);
    Location::setProgramDirectory(programDir);
    auto restore = qScopeGuard([] { Location::setProgramDirectory(QString()); });
    const QString s = Module1::BuildConnectionString();
    // The backslash is always inserted, also after a directory ending in a separator.
    QCOMPARE(s, "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + expectedDir
                    + "\\Solicitudes.mdb;Persist Security Info=False");
}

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

    RecordSet declared("SOL_GENERAL");  // the bare name every page declares
    RecordSet built("SOL_GENERAL");
    built.setConnectionString(Module1::BuildConnectionString());
    // A connection string naming another file is still only a text.
    RecordSet other("SOL_GENERAL");
    other.setConnectionString("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + decoy + ";Persist Security Info=False");
    for (RecordSet *rs : {&declared, &built, &other}) {
        QCOMPARE(rs->databasePath(), program.databasePath());
        rs->Refresh();
        QCOMPARE(rs->RecordCount(), 1);
        QCOMPARE(rs->Fields("NOMBRE").toString(), QStringLiteral("DEL PROGRAMA"));
    }
    declared.AddNew();
    declared.setField("NOMBRE", "OTRA");
    declared.Update();
    QCOMPARE(queryRows(program.databasePath(), "SELECT COUNT(*) FROM SOL_GENERAL").value(0).value(0).toInt(), 2);
    QCOMPARE(queryRows(decoy, "SELECT COUNT(*) FROM SOL_GENERAL").value(0).value(0).toInt(), 1);
}

// Form1's connection string names the folder with a backslash and ends at a
// semicolon; a folder whose name holds either is still the one opened, never
// a file named by reading the text back.
void TestLocation::connectionStringIsOnlyAText_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("backslash") << "back\\slash";
    QTest::newRow("semicolon") << "punto;y;coma";
    QTest::newRow("equals and quote") << "a=b'c";
}

void TestLocation::connectionStringIsOnlyAText()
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
    built.setConnectionString(Module1::BuildConnectionString());
    QCOMPARE(built.databasePath(), program + "/Solicitudes.mdb");
    built.Refresh();
    Records::append(built, {{"NOMBRE", "GUARDADA"}});
    QCOMPARE(queryRows(program + "/Solicitudes.mdb", "SELECT NOMBRE FROM SOL_GENERAL"), QList<QVariantList>{{"GUARDADA"}});
    if (decoy != program + "/Solicitudes.mdb")
        QVERIFY(queryRows(decoy, "SELECT NOMBRE FROM SOL_GENERAL").isEmpty());
}

QTEST_MAIN(TestLocation)
#include "tst_location.moc"
