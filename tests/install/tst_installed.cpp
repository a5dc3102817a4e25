// The installed program: `cmake --install` into a temporary prefix, the
// installed tree made read-only as a package leaves it, then the program
// started as a user starts it, from working directories of no importance:
// the first start makes the user's copy of the declaration, a store survives
// quitting and starting again, and nothing installed is ever written.
#include "ReadOnlyTree.h"
#include "core/app/Programs.h"
#include "core/db/Database.h"
#include "core/db/InstanceLock.h"
#include "core/db/StartupCheck.h"
#include "core/declaration/Fingerprint.h"
#include "support/TestSupport.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QProcess>
#include <QtTest>
#include <memory>

namespace {

const QString AppId = QStringLiteral(SOLICITUDES_APP_ID);

struct Run {
    int code = -1;
    QStringList out;
    QString err;
};

QByteArray sha256(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return "<unreadable>";
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex();
}

QString readText(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Every entry of the tree with what it holds: link target, file digest, or folder.
QMap<QString, QByteArray> snapshot(const QString &root)
{
    QMap<QString, QByteArray> entries;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        const QString name = QDir(root).relativeFilePath(info.filePath());
        if (info.isSymLink())
            entries[name] = "-> " + info.symLinkTarget().toUtf8();
        else if (info.isDir())
            entries[name] = "folder";
        else
            entries[name] = sha256(info.filePath());
    }
    return entries;
}

// The value of `key` in the [Desktop Entry] group of a desktop file.
QString desktopValue(const QString &text, const QString &key)
{
    for (const QString &line : text.split(QLatin1Char('\n')))
        if (line.startsWith(key + QLatin1Char('=')))
            return line.mid(key.size() + 1).trimmed();
    return {};
}

} // namespace

class TestInstalled : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void launcherAndMenuEntry();
    void storeQuitRestart();
    void openWithAFile();
    void commandsWithoutADisplay();

private:
    Run run(const QString &program, const QStringList &args, const QString &cwd);
    QString programFolder() const { return m_prefix + QStringLiteral("/lib/solicitudes"); }

    QTemporaryDir m_root;
    QString m_prefix;
    QString m_home;
    QProcessEnvironment m_env;
    QMap<QString, QByteArray> m_installed;
    std::unique_ptr<ReadOnlyTree> m_readOnly;
};

Run TestInstalled::run(const QString &program, const QStringList &args, const QString &cwd)
{
    QProcess p;
    p.setProcessEnvironment(m_env);
    p.setWorkingDirectory(cwd);
    p.start(program, args);
    Run r;
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit) {
        p.kill();
        p.waitForFinished();
        r.err = QStringLiteral("did not end normally: ") + QString::fromLocal8Bit(p.readAllStandardError());
        return r;
    }
    r.code = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

void TestInstalled::initTestCase()
{
    QVERIFY(m_root.isValid());
    m_prefix = m_root.path() + QStringLiteral("/usr");
    QProcess install;
    install.setProcessChannelMode(QProcess::MergedChannels);
    install.start(QStringLiteral(CMAKE_COMMAND_PATH),
                  {"--install", QStringLiteral(SOLICITUDES_BUILD_DIR), "--prefix", m_prefix});
    QVERIFY(install.waitForFinished(120000));
    QVERIFY2(install.exitStatus() == QProcess::NormalExit && install.exitCode() == 0,
             install.readAll().constData());
    // The driver lies beside the installed program, so it starts from the same folder.
    QVERIFY(QFile::copy(QStringLiteral(INSTALLHARNESS_PATH), programFolder() + QStringLiteral("/installharness")));

    m_installed = snapshot(m_prefix);
    m_readOnly = std::make_unique<ReadOnlyTree>(m_prefix);
    if (!m_readOnly->ok())
        SKIP_HERE(m_readOnly->error());

    m_home = m_root.path() + QStringLiteral("/home");
    const QString runtime = m_root.path() + QStringLiteral("/runtime");
    QVERIFY(QDir().mkpath(m_home) && QDir().mkpath(runtime));
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    m_env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_DIRS"})
        m_env.remove(QString::fromLatin1(name));
    m_env.insert("HOME", m_home);
    m_env.insert("XDG_RUNTIME_DIR", runtime);
    m_env.insert("QT_QPA_PLATFORM", "offscreen");
}

void TestInstalled::cleanupTestCase()
{
    m_readOnly.reset();
}

void TestInstalled::launcherAndMenuEntry()
{
    // The launcher on the PATH is the program in its folder, beside its templates.
    const QFileInfo launcher(m_prefix + QStringLiteral("/bin/solicitudes"));
    QVERIFY(launcher.isSymLink());
    QCOMPARE(launcher.canonicalFilePath(), QFileInfo(programFolder() + QStringLiteral("/solicitudes")).canonicalFilePath());
    QVERIFY(launcher.isExecutable());
    for (const char *name : {"Solicitudes.mdb", "GENERADOR.RPT", "OPERADOR.RPT", "TRANSPORTISTA.RPT"})
        QVERIFY2(QFileInfo(programFolder() + QLatin1Char('/') + QLatin1String(name)).isFile(), name);
    // Beside it, the programs it hands the window and the PDF to.
    for (const QString &name : Programs::names())
        QVERIFY2(QFileInfo(programFolder() + QLatin1Char('/') + name).isExecutable(), qPrintable(name));

    // The menu entry starts that launcher with an icon of the theme, and the
    // AppStream data names that entry.
    const QString entry = readText(m_prefix + QStringLiteral("/share/applications/") + AppId + QStringLiteral(".desktop"));
    QVERIFY(entry.startsWith(QLatin1String("[Desktop Entry]\n")));
    QCOMPARE(desktopValue(entry, "Exec").section(QLatin1Char(' '), 0, 0), launcher.fileName());
    // "Abrir con" hands it the file chosen; the database files are offered to it.
    QCOMPARE(desktopValue(entry, "Exec").section(QLatin1Char(' '), 1), QStringLiteral("%f"));
    QCOMPARE(desktopValue(entry, "MimeType"), QStringLiteral("application/vnd.ms-access;"));
    QCOMPARE(desktopValue(entry, "Icon"), AppId);
    QCOMPARE(desktopValue(entry, "Categories"), QStringLiteral("Office;"));
    QVERIFY(QFileInfo::exists(m_prefix + QStringLiteral("/share/icons/hicolor/scalable/apps/") + AppId + QStringLiteral(".svg")));
    const QString metainfo = readText(m_prefix + QStringLiteral("/share/metainfo/") + AppId + QStringLiteral(".metainfo.xml"));
    QVERIFY(metainfo.contains(QStringLiteral("<id>") + AppId + QStringLiteral("</id>")));
    QVERIFY(metainfo.contains(QStringLiteral("<launchable type=\"desktop-id\">") + AppId + QStringLiteral(".desktop</launchable>")));
    QVERIFY(metainfo.contains(QStringLiteral("<binary>solicitudes</binary>")));
}

void TestInstalled::storeQuitRestart()
{
    const QString userDb = m_home + QStringLiteral("/.local/share/Solicitudes/Solicitudes.mdb");
    QTemporaryDir first;
    QTemporaryDir second;

    // The first start, through the launcher: the user's copy is made, and the
    // start-up check takes its lock on it. (The program waits for its user
    // from then on; it is stopped here.)
    {
        QProcess program;
        program.setProcessEnvironment(m_env);
        program.setWorkingDirectory(first.path());
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(m_prefix + QStringLiteral("/bin/solicitudes"));
        QVERIFY(program.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(StartupCheck::lockPath(userDb))
                                     || program.state() == QProcess::NotRunning,
                                 120000);
        QCOMPARE(program.state(), QProcess::Running);
        program.kill();
        program.waitForFinished();
    }
    QCOMPARE(sha256(userDb), m_installed.value(QStringLiteral("lib/solicitudes/Solicitudes.mdb")));

    const QString harness = programFolder() + QStringLiteral("/installharness");
    const Run stored = run(harness, {"store", "EMPRESA INSTALADA"}, first.path());
    QVERIFY2(stored.code == 0, qPrintable(stored.err));
    QCOMPARE(stored.out.value(0), QStringLiteral("database ") + userDb);
    QVERIFY(!QFileInfo::exists(StartupCheck::lockPath(userDb)));  // quitting let go of the file

    const Run restarted = run(harness, {"show"}, second.path());
    QVERIFY2(restarted.code == 0, qPrintable(restarted.err));
    QCOMPARE(restarted.out, QStringList({QStringLiteral("database ") + userDb, QStringLiteral("name EMPRESA INSTALADA")}));

    const QList<QVariantList> rows = queryRows(userDb, "SELECT NOMBRE, CODIGO FROM SOL_GENERAL");
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].value(0).toString(), QStringLiteral("EMPRESA INSTALADA"));
    QCOMPARE(rows[0].value(1).toInt(), 2);
    QCOMPARE(snapshot(m_prefix), m_installed);
    for (const QTemporaryDir *cwd : {&first, &second})
        QCOMPARE(QDir(cwd->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

// "Abrir con" from the file manager: the installed program started on a file
// (as its menu entry's %f does) opens that file, wherever it is, with the
// start-up check's lock on it; the user's own declaration is left alone.
void TestInstalled::openWithAFile()
{
    const QString userDb = m_home + QStringLiteral("/.local/share/Solicitudes/Solicitudes.mdb");
    const QByteArray userBefore = sha256(userDb);
    QTemporaryDir received;
    const QString file = received.filePath(QStringLiteral("EMPRESA RECIBIDA.MDB"));
    QVERIFY(QFile::copy(programFolder() + QStringLiteral("/Solicitudes.mdb"), file));
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    QProcess program;
    program.setProcessEnvironment(m_env);
    program.setWorkingDirectory(received.path());
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(m_prefix + QStringLiteral("/bin/solicitudes"), {file});
    QVERIFY(program.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(StartupCheck::lockPath(file)) || program.state() == QProcess::NotRunning,
                             120000);
    QCOMPARE(program.state(), QProcess::Running);
    QVERIFY(!QFileInfo::exists(StartupCheck::lockPath(userDb)));
    const QString lock = StartupCheck::lockPath(file);
    program.kill();
    program.waitForFinished();
    // A killed copy leaves its lock for the next one to take over; this one is the test's to tidy.
    QFile::remove(lock);
    QCOMPARE(sha256(userDb), userBefore);
    QCOMPARE(snapshot(m_prefix), m_installed);
}

// The office's commands from the installed launcher, with no desktop session:
// the PDF from the installed templates, beside the file; the checklist; the
// fingerprint.
void TestInstalled::commandsWithoutADisplay()
{
    QTemporaryDir received;
    const QString file = received.filePath(QStringLiteral("SOLICITUDES.MDB"));
    QVERIFY(QFile::copy(programFolder() + QStringLiteral("/Solicitudes.mdb"), file));
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    QVERIFY(loadSampleOf(file, QStringLiteral("OPERADOR")));
    const QString cuit = queryRows(file, QStringLiteral("SELECT CUIT FROM SOL_GENERAL")).value(0).value(0).toString();
    const QProcessEnvironment withDisplay = m_env;
    auto restore = qScopeGuard([&] { m_env = withDisplay; });
    m_env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    m_env.remove(QStringLiteral("DISPLAY"));
    m_env.remove(QStringLiteral("WAYLAND_DISPLAY"));

    const QString launcher = m_prefix + QStringLiteral("/bin/solicitudes");
    const Run pdf = run(launcher, {QStringLiteral("--pdf"), file}, received.path());
    QVERIFY2(pdf.code == 0, qPrintable(pdf.err));
    const QString written = received.filePath(QStringLiteral("DDJJ_OPERADOR_") + cuit + QStringLiteral(".pdf"));
    QCOMPARE(pdf.out, QStringList{written});
    QFile out(written);
    QVERIFY(out.open(QIODevice::ReadOnly) && out.read(5) == "%PDF-");

    const Run missing = run(launcher, {QStringLiteral("--faltantes"), file}, received.path());
    QVERIFY2(missing.code == 0, qPrintable(missing.err));
    QCOMPARE(missing.out, QStringList{file + QStringLiteral(" (OPERADOR): La declaración está completa.")});

    const Run fingerprint = run(launcher, {QStringLiteral("--huella"), file}, received.path());
    QVERIFY2(fingerprint.code == 0, qPrintable(fingerprint.err));
    QCOMPARE(fingerprint.out, QStringList{Fingerprint::of(file) + QStringLiteral("  ") + file});
    Database::closeAll();
    QCOMPARE(snapshot(m_prefix), m_installed);
}

SOLICITUDES_TEST_MAIN(TestInstalled)
#include "tst_installed.moc"
