// Where the record sets find the database: always the program directory,
// whatever the working directory, and the connection string Form1 builds.
#include "app/Module1.h"
#include "db/Location.h"
#include "db/RecordSet.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QtTest>

class TestLocation : public QObject
{
    Q_OBJECT
private slots:
    void buildConnectionString_data();
    void buildConnectionString();
    void pathFromConnectionString_data();
    void pathFromConnectionString();
    void recordSetsIgnoreWorkingDirectory();
};

void TestLocation::buildConnectionString_data()
{
    QTest::addColumn<QString>("programDir");
    QTest::addColumn<QString>("expectedDir");
    QTest::newRow("plain") << "/opt/solicitudes" << "/opt/solicitudes";
    QTest::newRow("trailing slash") << "/opt/solicitudes/" << "/opt/solicitudes";
    QTest::newRow("root") << "/" << "/";
    QTest::newRow("blank and accent") << "/tmp/Mis Documentos/Declaración" << "/tmp/Mis Documentos/Declaración";
}

void TestLocation::buildConnectionString()
{
    QFETCH(QString, programDir);
    QFETCH(QString, expectedDir);
    Location::setProgramDirectory(programDir);
    const QString s = Module1::BuildConnectionString();
    // The backslash is always inserted, also after a directory ending in a separator.
    QCOMPARE(s, "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + expectedDir
                    + "\\Solicitudes.mdb;Persist Security Info=False");
    // ... and it names the file in the program directory.
    QCOMPARE(Location::databasePathFromConnectionString(s), QDir(expectedDir).filePath("Solicitudes.mdb"));
    Location::setProgramDirectory(QString());
}

void TestLocation::pathFromConnectionString_data()
{
    QTest::addColumn<QString>("connectionString");
    QTest::addColumn<QString>("path");
    const QString declared = RecordSet::DeclaredConnectionString;
    QTest::newRow("declared bare name") << declared << "/prog/Solicitudes.mdb";
    QTest::newRow("root, two separators") << "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/\\Solicitudes.mdb;Persist Security Info=False"
                                          << "/Solicitudes.mdb";
    QTest::newRow("absolute with backslashes") << "Data Source=\\srv\\datos\\Solicitudes.mdb" << "/srv/datos/Solicitudes.mdb";
    QTest::newRow("relative subfolder") << "Data Source=datos\\Solicitudes.mdb" << "/prog/datos/Solicitudes.mdb";
    QTest::newRow("key case and blanks") << "provider=x; data source = Solicitudes.mdb ;" << "/prog/Solicitudes.mdb";
    QTest::newRow("no data source") << "Provider=Microsoft.Jet.OLEDB.4.0" << "/prog/Solicitudes.mdb";
    QTest::newRow("empty") << "" << "/prog/Solicitudes.mdb";
}

void TestLocation::pathFromConnectionString()
{
    QFETCH(QString, connectionString);
    QFETCH(QString, path);
    Location::setProgramDirectory("/prog");
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(QDir::tempPath()));
    QCOMPARE(Location::databasePathFromConnectionString(connectionString), path);
    QDir::setCurrent(before);
    Location::setProgramDirectory(QString());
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

    RecordSet declared("SOL_GENERAL");  // the bare name every page declares
    RecordSet built("SOL_GENERAL");
    built.setConnectionString(Module1::BuildConnectionString());
    for (RecordSet *rs : {&declared, &built}) {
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
    QDir::setCurrent(before);
}

QTEST_MAIN(TestLocation)
#include "tst_location.moc"
