// A print sent to a printer of the system's print service (CUPS) that does not
// come out says so. The test starts a print service of its own: cupsd with
// its own folder, configuration and socket (no network port), as root, which
// it must be to run cupsd (the Debian packages cups-daemon and cups-client
// come with scripts/deps.sh test). Its queues: some whose backend fails, under
// each of the service's error policies, one that works, one removed after it
// was chosen; and at last the service itself goes away after the choice.
#include "gui/output/ReportComponent.h"
#include "core/declaration/Declaration.h"
#include "core/report/ReportDocument.h"
#include "support/TestSupport.h"

#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>
#include <cups/cups.h>
#include <unistd.h>

namespace {

const QString Failed = QStringLiteral("NO SE PUDO IMPRIMIR EL INFORME\r");

// A print service of the test's own.
class PrintService
{
public:
    // Empty, or why the service cannot run here.
    QString start()
    {
        if (::geteuid() != 0)
            return QStringLiteral("the print service (cupsd) of this test needs root");
        for (const char *tool : {"/usr/sbin/cupsd", "/usr/sbin/lpadmin", "/usr/bin/lpstat"})
            if (!QFileInfo(QString::fromLatin1(tool)).isExecutable())
                return QStringLiteral("%1 is missing (Debian packages cups-daemon and cups-client)").arg(tool);
        const QString d = m_dir.path();
        for (const char *sub : {"bin/backend", "spool", "tmp", "cache", "state", "out"})
            QDir(d).mkpath(QString::fromLatin1(sub));
        for (const char *sub : {"filter", "cgi-bin", "daemon", "notifier", "monitor"})
            QFile::link(QStringLiteral("/usr/lib/cups/") + QLatin1String(sub), d + QStringLiteral("/bin/") + QLatin1String(sub));
        // Backends: "falla" cannot reach its printer; "archivo" keeps each job
        // as a file. Only the owner may run them: the service runs them as root.
        write(d + "/bin/backend/falla", "#!/bin/sh\n[ $# -eq 0 ] && exit 0\necho 'ERROR: la impresora no responde' >&2\nexit 1\n");
        write(d + "/bin/backend/archivo",
              QStringLiteral("#!/bin/sh\n[ $# -eq 0 ] && exit 0\nif [ -n \"$6\" ]; then cat \"$6\"; else cat; fi > '%1/out/job-$1.pdf'\n")
                  .arg(d));
        // "lento" takes its time: it says when it has begun, then prints for a minute.
        write(d + "/bin/backend/lento",
              QStringLiteral("#!/bin/sh\n[ $# -eq 0 ] && exit 0\ntouch '%1/out/started-$1'\nsleep 60\n").arg(d));
        for (const char *backend : {"falla", "archivo", "lento"})
            QFile::setPermissions(d + "/bin/backend/" + backend, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        write(d + "/cupsd.conf", QStringLiteral("LogLevel info\nListen %1\nBrowsing No\nWebInterface No\nDefaultAuthType None\n"
                                                "DefaultPolicy abierta\n<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                                "<Policy abierta>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n")
                                     .arg(socket()));
        write(d + "/cups-files.conf",
              QStringLiteral("ServerRoot %1\nServerBin %1/bin\nDataDir /usr/share/cups\nRequestRoot %1/spool\nTempDir %1/tmp\n"
                             "CacheDir %1/cache\nStateDir %1/state\nErrorLog %1/error_log\nAccessLog %1/access_log\n"
                             "PageLog %1/page_log\nSystemGroup root\nSandboxing Relaxed\n")
                  .arg(d));
        m_cupsd.setProcessChannelMode(QProcess::MergedChannels);
        m_cupsd.start(QStringLiteral("/usr/sbin/cupsd"), {"-f", "-c", d + "/cupsd.conf", "-s", d + "/cups-files.conf"});
        if (!m_cupsd.waitForStarted(10000))
            return QStringLiteral("cupsd did not start: ") + m_cupsd.errorString();
        for (int i = 0; i < 100; ++i) {
            if (QFileInfo::exists(socket()) && run("/usr/bin/lpstat", {"-r"}).contains("scheduler is running"))
                return {};
            QTest::qWait(100);
        }
        return QStringLiteral("cupsd did not answer: ") + QString::fromLocal8Bit(m_cupsd.readAll());
    }
    void stop()
    {
        if (m_cupsd.state() == QProcess::NotRunning)
            return;
        m_cupsd.terminate();
        m_cupsd.waitForFinished(10000);
    }
    ~PrintService() { stop(); }

    QString socket() const { return m_dir.path() + QStringLiteral("/cups.sock"); }
    QString jobFiles() const { return m_dir.path() + QStringLiteral("/out"); }
    QString log() const
    {
        QFile f(m_dir.path() + QStringLiteral("/error_log"));
        f.open(QIODevice::ReadOnly);
        return QString::fromLocal8Bit(f.readAll());
    }
    // Runs a client of the service; returns what it printed.
    QString run(const QString &tool, const QStringList &args)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("CUPS_SERVER"), socket());
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(tool, args);
        p.waitForFinished(30000);
        return QString::fromLocal8Bit(p.readAll());
    }
    bool addQueue(const QString &name, const QString &backend, const QString &policy = QString())
    {
        QStringList args = {"-p", name, "-E", "-v", backend + ":/" + name};
        if (!policy.isEmpty())
            args << "-o" << "printer-error-policy=" + policy;
        run(QStringLiteral("/usr/sbin/lpadmin"), args);
        return run(QStringLiteral("/usr/bin/lpstat"), {"-p", name}).contains(QStringLiteral("printer ") + name);
    }

private:
    static void write(const QString &path, const QString &text)
    {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(text.toUtf8());
    }
    QTemporaryDir m_dir;
    QProcess m_cupsd;
};

int pdfPages(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdf});
    p.waitForFinished(60000);
    const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(QString::fromUtf8(p.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

} // namespace

class tst_PrintService : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void failingQueueIsReported_data();
    void failingQueueIsReported();
    void workingQueuePrintsEveryPage();
    void printerGoneIsReported();
    void serviceGoneIsReported();
    void serviceGoneWhilePrinting();

private:
    // Prints the operator's declaration on `printer`, chosen as in the system
    // print dialog; `afterChoice` runs once the dialog is left.
    void printOn(const QString &printer, const std::function<void()> &afterChoice = {});

    std::unique_ptr<PrintService> service;
    std::unique_ptr<TestProgramDir> dir;
};

void tst_PrintService::initTestCase()
{
    service = std::make_unique<PrintService>();
    const QString cannot = service->start();
    if (!cannot.isEmpty())
        SKIP_HERE(QStringLiteral("no print service of the test's own: ") + cannot);
    // The program and Qt reach the service through the client library.
    qputenv("CUPS_SERVER", QFile::encodeName(service->socket()));
    cupsSetServer(QFile::encodeName(service->socket()).constData());
    dir = std::make_unique<TestProgramDir>();
    QVERIFY(execOn(dir->databasePath(), "INSERT INTO SOL_GENERAL (CODIGO, NOMBRE, CUIT) VALUES (2, 'ACME', '30-71234567-8')"));
}

void tst_PrintService::cleanup()
{
    ReportComponent::printDialogHook.reset();
}

void tst_PrintService::printOn(const QString &printer, const std::function<void()> &afterChoice)
{
    ReportComponent component;
    component.setReportFileName(dir->path() + "/OPERADOR.RPT");
    component.setDestination(ReportComponent::Printer);
    bool chosen = false;
    ReportComponent::printDialogHook = [&](QPrinter &p) {
        p.setPrinterName(printer);
        chosen = p.printerName() == printer && p.outputFormat() == QPrinter::NativeFormat;
        if (afterChoice)
            afterChoice();
        return true;
    };
    component.printReport();
    QVERIFY2(chosen, qPrintable(printer + " could not be chosen"));
}

void tst_PrintService::failingQueueIsReported_data()
{
    QTest::addColumn<QString>("policy");
    QTest::addColumn<QString>("said");  // %1: the queue
    // The service keeps the job to try later, stops the printer, or drops the job.
    QTest::newRow("retry-job") << "retry-job" << "LA IMPRESORA %1 NO IMPRIMIO EL INFORME";
    QTest::newRow("stop-printer") << "stop-printer" << "LA IMPRESORA %1 ESTA DETENIDA";
    QTest::newRow("abort-job") << "abort-job" << "LA IMPRESORA %1 NO PUDO IMPRIMIR EL INFORME";
}

void tst_PrintService::failingQueueIsReported()
{
    QFETCH(QString, policy);
    QFETCH(QString, said);
    const QString queue = "FALLA_" + QString(policy).replace('-', '_').toUpper();
    QVERIFY(service->addQueue(queue, "falla", policy));
    BoxScript boxes;
    boxes.expectAnyText("IMPRESION", Messages::Buttons::Ok, Messages::Answer::Ok);
    printOn(queue);
    VERIFY_BOXES(boxes);
    const QString text = boxes.shown().first().text;
    QVERIFY2(text.startsWith(Failed + said.arg(queue)), qPrintable(text + "\n" + service->log().right(2000)));
    // The backend's own word, as the service gives it, when it gives one; a
    // job the service kept to try again is taken back, so that it does not
    // come out later.
    if (policy != "abort-job") {
        QVERIFY2(text.contains("(LA IMPRESORA NO RESPONDE)"), qPrintable(text));
        QVERIFY2(text.endsWith("\rEL INFORME SE RETIRO DE LA COLA DE LA IMPRESORA"), qPrintable(text));
    }
    QCOMPARE(service->run("/usr/bin/lpstat", {"-o", queue}).trimmed(), QString());
}

void tst_PrintService::workingQueuePrintsEveryPage()
{
    QVERIFY(service->addQueue("SANA", "archivo"));
    BoxScript none;
    printOn("SANA");
    VERIFY_BOXES(none);
    // The print waited until the service had the pages printed.
    const QStringList jobs = QDir(service->jobFiles()).entryList({"job-*.pdf"}, QDir::Files);
    QCOMPARE(jobs.size(), 1);
    const int pages = Declaration::print(dir->path() + "/OPERADOR.RPT", dir->databasePath())->pageCount();
    QCOMPARE(pdfPages(QDir(service->jobFiles()).filePath(jobs.first())), pages);
}

void tst_PrintService::printerGoneIsReported()
{
    QVERIFY(service->addQueue("QUITADA", "archivo"));
    BoxScript boxes;
    boxes.expect(Failed + "LA IMPRESORA QUITADA NO ESTA DISPONIBLE", "IMPRESION", Messages::Buttons::Ok, Messages::Answer::Ok);
    printOn("QUITADA", [&] { service->run("/usr/sbin/lpadmin", {"-x", "QUITADA"}); });
    VERIFY_BOXES(boxes);
}

// Last: the service goes away between the choice of its printer and the print.
void tst_PrintService::serviceGoneIsReported()
{
    QVERIFY(service->addQueue("SIN_SERVICIO", "archivo"));
    BoxScript boxes;
    boxes.expect(Failed + "LA IMPRESORA SIN_SERVICIO NO ESTA DISPONIBLE", "IMPRESION", Messages::Buttons::Ok,
                 Messages::Answer::Ok);
    printOn("SIN_SERVICIO", [&] { service->stop(); });
    VERIFY_BOXES(boxes);
}

// The service goes away while the printer prints: what became of the pages is
// not known, and the user is told so, never that they printed. (Last: the
// service is started again for it, and stopped by it.)
void tst_PrintService::serviceGoneWhilePrinting()
{
    QCOMPARE(service->start(), QString());
    QVERIFY(service->addQueue("LENTA", "lento"));
    // Once the printer has begun, the service goes.
    QTimer watch;
    connect(&watch, &QTimer::timeout, this, [&] {
        if (!QDir(service->jobFiles()).entryList({"started-*"}, QDir::Files).isEmpty()) {
            watch.stop();
            service->stop();
        }
    });
    watch.start(50);
    BoxScript boxes;
    boxes.expectAnyText("IMPRESION", Messages::Buttons::Ok, Messages::Answer::Ok);
    printOn("LENTA");
    QVERIFY(!watch.isActive());
    VERIFY_BOXES(boxes);
    const QString text = boxes.shown().first().text;
    const QRegularExpression said(QStringLiteral("^NO SE SABE SI SE IMPRIMIO EL INFORME: NO SE PUDO LEER LA COLA DE LA "
                                                 "IMPRESORA LENTA( \\([^\r]*\\))?\rREVISE LO QUE SALIO DE LA IMPRESORA "
                                                 "ANTES DE IMPRIMIRLO DE NUEVO$"));
    QVERIFY2(said.match(text).hasMatch(), qPrintable(text));
}

SOLICITUDES_TEST_MAIN(tst_PrintService)
#include "tst_printservice.moc"
