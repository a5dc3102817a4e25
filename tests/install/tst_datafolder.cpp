// Where the declaration lives: beside the program when its folder is writable,
// otherwise in the user's data folder, made from the delivered database on the
// first start. Every way to the database (record sets, Form1's connection
// string, the start-up check and its lock, the dialogs) names that one file,
// whatever the working directory, and a restart finds what was stored.
#include "ReadOnlyTree.h"
#include "gui/app/Application.h"
#include "gui/app/Module1.h"
#include "core/db/Database.h"
#include "core/db/InstanceLock.h"
#include "core/db/Causes.h"
#include "core/db/Location.h"
#include "core/db/RecordSet.h"
#include "core/db/StartupCheck.h"
#include "gui/output/frmExportarDb.h"
#include "gui/output/frmImpresion.h"
#include "support/FatMount.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QtTest>
#include <memory>

namespace {

// Runs the test from another working directory, where no database is.
class WorkingDirectory
{
public:
    explicit WorkingDirectory(const QString &dir) : m_before(QDir::currentPath()) { m_ok = QDir::setCurrent(dir); }
    ~WorkingDirectory() { QDir::setCurrent(m_before); }
    bool ok() const { return m_ok; }

private:
    QString m_before;
    bool m_ok = false;
};

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

class TestDataFolder : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void declarationFolder_data();
    void declarationFolder();
    void firstStartRefused_data();
    void firstStartRefused();
    void relativeDataHomeIsIgnored();
    void firstStartSaysAnUnsyncedFolder();
    void twoFirstStartsAtOnceOnFat();

private:
    std::unique_ptr<QTemporaryDir> m_home;
    QString userData() const { return m_home->path() + QStringLiteral("/data"); }
};

void TestDataFolder::init()
{
    m_home = std::make_unique<QTemporaryDir>();
    qputenv("XDG_DATA_HOME", QFile::encodeName(userData()));
}

void TestDataFolder::cleanup()
{
    closeAllWindows();
    Database::closeAll();
    StartupCheck::releaseLocks();
    Location::setProgramDirectory(QString());
    qunsetenv("XDG_DATA_HOME");
    m_home.reset();
}

void TestDataFolder::declarationFolder_data()
{
    QTest::addColumn<bool>("readOnly");
    QTest::newRow("writable program folder: beside the program") << false;
    QTest::newRow("read-only program folder: the user's data folder") << true;
}

void TestDataFolder::declarationFolder()
{
    QFETCH(bool, readOnly);
    QTemporaryDir program;
    QTemporaryDir elsewhere;
    const QString delivered = QDir(program.path()).filePath("Solicitudes.mdb");
    QVERIFY(copyDeliveredDatabase(delivered));
    std::unique_ptr<ReadOnlyTree> installed;
    if (readOnly) {
        installed = std::make_unique<ReadOnlyTree>(program.path());
        if (!installed->ok())
            SKIP_HERE(installed->error());
    }
    const QByteArray deliveredBytes = readAll(delivered);
    QVERIFY(!deliveredBytes.isEmpty());
    const QString userFolder = userData() + "/Solicitudes";
    const QString expected = readOnly ? userFolder + "/Solicitudes.mdb" : delivered;
    WorkingDirectory cwd(elsewhere.path());
    QVERIFY(cwd.ok());

    QCOMPARE(Location::setUp(program.path()).cause, QString());
    QCOMPARE(Location::databasePath(), expected);
    if (readOnly) {
        // A whole copy under its name, and no temporary file left beside it.
        QCOMPARE(readAll(expected), deliveredBytes);
        QCOMPARE(QDir(userFolder).entryList(QDir::Files | QDir::Hidden), QStringList{"Solicitudes.mdb"});
    } else {
        QVERIFY(!QFileInfo::exists(userData()));
    }
    {
        RecordSet declared("SOL_GENERAL");
        QCOMPARE(declared.databasePath(), expected);
        const StartupCheck::Result checked = StartupCheck::check(Location::databasePath());
        QVERIFY2(checked.ok(), qPrintable(checked.cause));
        QVERIFY(QFileInfo::exists(StartupCheck::lockPath(expected)));

        frmExportarDb exportDialog;
        QStringList labels;
        for (const QLabel *label : exportDialog.findChildren<QLabel *>())
            labels << label->text();
        QVERIFY2(labels.join('\n').contains(native(expected)), qPrintable(labels.join('\n')));
        frmImpresion printDialog;
        QVERIFY(control<QPushButton>(&printDialog, "Command1")->toolTip().contains(native(expected)));

        declared.Refresh();
        declared.AddNew();
        declared.setField("NOMBRE", "GUARDADA");
        declared.Update();
    }

    // Quit and start again: the same file, still holding the record.
    Database::closeAll();
    StartupCheck::releaseLocks();
    QVERIFY(!QFileInfo::exists(StartupCheck::lockPath(expected)));
    Location::setProgramDirectory(QString());
    QCOMPARE(Location::setUp(program.path()).cause, QString());
    QCOMPARE(Location::databasePath(), expected);
    QCOMPARE(queryRows(expected, "SELECT NOMBRE FROM SOL_GENERAL"), QList<QVariantList>{{"GUARDADA"}});
    if (readOnly)
        QCOMPARE(readAll(delivered), deliveredBytes);
}

void TestDataFolder::firstStartRefused_data()
{
    QTest::addColumn<bool>("delivered");
    QTest::addColumn<bool>("dataFolderIsAFile");
    QTest::addColumn<QString>("message");  // %1 program folder, %2 user data
    QTest::newRow("no delivered database") << false << false
                                           << "NO SE ENCUENTRA LA BASE DE DATOS VACIA QUE ACOMPAÑA AL PROGRAMA:\r"
                                              "%1/Solicitudes.mdb";
    QTest::newRow("data folder cannot be made") << true << true
                                                << "NO SE PUEDE CREAR LA CARPETA DE DATOS DEL USUARIO:\r%2/Solicitudes";
}

void TestDataFolder::firstStartRefused()
{
    QFETCH(bool, delivered);
    QFETCH(bool, dataFolderIsAFile);
    QFETCH(QString, message);
    QTemporaryDir program;
    if (delivered)
        QVERIFY(copyDeliveredDatabase(QDir(program.path()).filePath("Solicitudes.mdb")));
    if (dataFolderIsAFile) {
        QFile blocker(userData());
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    }
    ReadOnlyTree installed(program.path());
    if (!installed.ok())
        SKIP_HERE(installed.error());

    BoxScript boxes;
    message.replace("%1", native(program.path())).replace("%2", native(userData()));
    boxes.expect(message, "BASE DE DATOS", Messages::Buttons::Ok, Messages::Answer::Ok);
    QCOMPARE(startApplication(program.path()), 1);
    VERIFY_BOXES(boxes);
    QVERIFY(openWindowNames().isEmpty());
    // Even so the declaration is not looked for in the program folder.
    QCOMPARE(Location::databasePath(), userData() + "/Solicitudes/Solicitudes.mdb");
    QVERIFY(!QFileInfo::exists(Location::databasePath()));
}

// The XDG rules: a relative $XDG_DATA_HOME is ignored, never taken from the
// working folder.
void TestDataFolder::relativeDataHomeIsIgnored()
{
    QTemporaryDir program;
    QVERIFY(copyDeliveredDatabase(QDir(program.path()).filePath("Solicitudes.mdb")));
    ReadOnlyTree installed(program.path());
    if (!installed.ok())
        SKIP_HERE(installed.error());
    QTemporaryDir elsewhere;
    WorkingDirectory cwd(elsewhere.path());
    QVERIFY(cwd.ok());
    qputenv("XDG_DATA_HOME", "reldata");
    const QByteArray home = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(m_home->path()));
    auto restore = qScopeGuard([&] { qputenv("HOME", home); });
    QCOMPARE(Location::setUp(program.path()).cause, QString());
    const QString expected = m_home->path() + "/.local/share/Solicitudes/Solicitudes.mdb";
    QCOMPARE(Location::databasePath(), expected);
    QVERIFY(QFileInfo::exists(expected));
    QVERIFY(!QFileInfo::exists(elsewhere.filePath("reldata")));
    RecordSet rs("SOL_GENERAL");
    QCOMPARE(rs.databasePath(), expected);
    rs.Refresh();
}

// Two copies of the program started at the same moment on a FAT data folder
// (no hard links): the second finds the first one's file and keeps it, and
// what it stores stays there.
void TestDataFolder::twoFirstStartsAtOnceOnFat()
{
    QTemporaryDir program;
    QVERIFY(copyDeliveredDatabase(QDir(program.path()).filePath("Solicitudes.mdb")));
    FatMount fat(userData());
    SKIP_UNLESS_FAT(fat);
    ReadOnlyTree installed(program.path());
    if (!installed.ok())
        SKIP_HERE(installed.error());
    QProcess second;
    auto stop = qScopeGuard([&] {
        Location::beforeNaming.reset();
        second.kill();
        second.waitForFinished();
    });
    // Just before the first names its copy, the second starts, makes its own
    // copy if it may, and stores.
    bool started = false;
    Location::beforeNaming = [&] {
        if (std::exchange(started, true))
            return;
        second.start(QStringLiteral(CRASHCHILD_PATH), {"firststart", program.path(), "LA SEGUNDA"});
        second.waitForFinished(3000);
    };
    QCOMPARE(Location::setUp(program.path()).cause, QString());
    QVERIFY(started);
    QVERIFY(second.state() == QProcess::NotRunning || second.waitForFinished(20000));
    QCOMPARE(QString::fromUtf8(second.readAllStandardOutput()), QStringLiteral("stored\n"));
    const QString db = userData() + "/Solicitudes/Solicitudes.mdb";
    QCOMPARE(Location::databasePath(), db);
    QCOMPARE(queryRows(db, "SELECT NOMBRE FROM SOL_GENERAL"), QList<QVariantList>{{"LA SEGUNDA"}});
    QCOMPARE(QDir(userData() + "/Solicitudes").entryList(QDir::Files | QDir::Hidden), QStringList{"Solicitudes.mdb"});
}

// The first start's copy has its name only once its folder is on the disk:
// when the folder cannot be synced the start says so, and stores nothing.
void TestDataFolder::firstStartSaysAnUnsyncedFolder()
{
    QTemporaryDir program;
    QVERIFY(copyDeliveredDatabase(QDir(program.path()).filePath("Solicitudes.mdb")));
    ReadOnlyTree installed(program.path());
    if (!installed.ok())
        SKIP_HERE(installed.error());
    const QString folder = userData() + "/Solicitudes";
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LD_PRELOAD", POWERCUT_SHIM_PATH);
    env.insert("POWERCUT_ROOT", userData());
    env.insert("POWERCUT_FAIL_DIRSYNC", folder);
    child.setProcessEnvironment(env);
    child.start(QStringLiteral(CRASHCHILD_PATH), {"firststart", program.path(), "EMPRESA"});
    QVERIFY(child.waitForFinished(20000));
    QCOMPARE(QString::fromUtf8(child.readAllStandardOutput()),
             "failed NO SE PUEDE CREAR LA BASE DE DATOS DEL USUARIO:\r" + native(folder + "/Solicitudes.mdb") + "\r"
                 + Database::causeOfErrno(EIO) + "\n");
    QCOMPARE(child.exitCode(), 2);
}

SOLICITUDES_TEST_MAIN(TestDataFolder)
#include "tst_datafolder.moc"
