#include "gui/app/Application.h"
#include "core/app/CommandLine.h"
#include "gui/app/Messages.h"
#include "gui/app/Module1.h"
#include "gui/app/Navigation.h"
#include "core/db/Database.h"
#include "core/db/Location.h"
#include "core/db/IntegrityCheck.h"
#include "core/declaration/Commands.h"
#include "gui/app/Page.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QWidget>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QProgressDialog>
#include <QTimer>
#include <QTranslator>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

namespace {

std::function<void()> &endHandler()
{
    static std::function<void()> h;
    return h;
}

int &busyDepth()
{
    static int depth = 0;
    return depth;
}

void installSpanish()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Argentina));
    auto *qt = new QTranslator(qApp);
    const QStringList places = {QDir(Location::programDirectory()).filePath(QStringLiteral("translations")),
                                QLibraryInfo::path(QLibraryInfo::TranslationsPath)};
    for (const QString &dir : places) {
        if (qt->load(QStringLiteral("qtbase_es"), dir)) {
            QCoreApplication::installTranslator(qt);
            return;
        }
    }
    delete qt;
}

// The declaration file found damaged, the user told so; empty while none.
QString &refusedFile()
{
    static QString r;
    return r;
}

bool refused()
{
    return !refusedFile().isEmpty() && refusedFile() == Location::databasePath();
}

// The start has not returned yet: a refusal then is the start's.
bool &starting()
{
    static bool s = false;
    return s;
}

// A verdict on the declaration came in: a damaged one is said at once, but
// never over a box or a menu the user is answering (their handler would go
// on under it), only once they are gone.
void verdictKnown(const QString &path)
{
    if (QFileInfo(path).absoluteFilePath() != QFileInfo(Location::databasePath()).absoluteFilePath())
        return;
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget() || Busy::active()) {
        QTimer::singleShot(200, qApp, [path] { verdictKnown(path); });
        return;
    }
    declarationSound();
}

// While an action waits for the check, no window closes under it (a page
// closed meanwhile would be gone when the action goes on); the box's own close
// is its Cancelar.
class ClosingHeld : public QObject
{
public:
    ClosingHeld() { qApp->installEventFilter(this); }
    ~ClosingHeld() override { qApp->removeEventFilter(this); }
    QPointer<QWidget> box;

protected:
    bool eventFilter(QObject *target, QEvent *event) override
    {
        if (event->type() != QEvent::Close || target == box || !target->isWidgetType())
            return false;
        event->ignore();
        return true;
    }
};

// The line under "COMPROBANDO LA BASE DE DATOS..." and the message when the
// user gives the action up.
struct AwaitingTexts {
    const char *meanwhile;
    const char *givenUp;
};

AwaitingTexts textsFor(Awaiting awaiting)
{
    switch (awaiting) {
    case Awaiting::Store:
        return {"LO ESCRITO SE GRABA EN CUANTO TERMINE",
                "NO SE GRABO NADA: SE DEJO DE ESPERAR LA COMPROBACION DE LA BASE DE DATOS, QUE SIGUE EN CURSO\r"
                "LO ESCRITO SIGUE EN EL FORMULARIO; GRABELO DE NUEVO EN UN MOMENTO"};
    case Awaiting::Removal:
        return {"LA FILA SE ELIMINA EN CUANTO TERMINE",
                "NO SE ELIMINO LA FILA: SE DEJO DE ESPERAR LA COMPROBACION DE LA BASE DE DATOS, QUE SIGUE EN CURSO\r"
                "ELIMINELA DE NUEVO EN UN MOMENTO"};
    case Awaiting::Print:
        return {"EL INFORME SE PREPARA EN CUANTO TERMINE",
                "NO SE IMPRIMIO: SE DEJO DE ESPERAR LA COMPROBACION DE LA BASE DE DATOS, QUE SIGUE EN CURSO\r"
                "IMPRIMA DE NUEVO EN UN MOMENTO"};
    case Awaiting::Export:
        return {"LA EXPORTACION SIGUE EN CUANTO TERMINE",
                "NO SE EXPORTO: SE DEJO DE ESPERAR LA COMPROBACION DE LA BASE DE DATOS, QUE SIGUE EN CURSO\r"
                "EXPORTE DE NUEVO EN UN MOMENTO"};
    case Awaiting::Failure:
        break;
    }
    return {nullptr, nullptr};
}

// Waits with the event loop going on until the check of `path` has its
// verdict (true) or the user gives up (false). Before the box shows, what the
// user does waits in the queue (a second click is no second store); the box
// is modal.
bool awaitVerdict(const QString &path, Awaiting awaiting)
{
    StartupCheck::beginIntegrity(path);
    QEventLoop loop;
    // Connected before it is asked whether the check still runs: a verdict
    // coming in between is not missed.
    QObject::connect(&StartupCheck::notifier(), &StartupCheck::IntegrityNotifier::known, &loop, [&loop] { loop.quit(); });
    if (!StartupCheck::integrityPending(path))
        return true;
    Busy::Scope busy;
    ClosingHeld held;
    QTimer moment;
    moment.setSingleShot(true);
    QObject::connect(&moment, &QTimer::timeout, &loop, [&loop] { loop.quit(); });
    moment.start(WaitBoxMs);
    std::unique_ptr<QProgressDialog> box;
    bool gaveUp = false;
    while (StartupCheck::integrityPending(path) && !gaveUp) {
        if (!box && !moment.isActive()) {
            const AwaitingTexts texts = textsFor(awaiting);
            QString label = QStringLiteral("COMPROBANDO LA BASE DE DATOS...");
            if (texts.meanwhile)
                label += QLatin1Char('\n') + QString::fromUtf8(texts.meanwhile);
            box = std::make_unique<QProgressDialog>(label, QStringLiteral("Cancelar"), 0, 0, QApplication::activeWindow());
            box->setObjectName(QStringLiteral("ComprobandoBaseDeDatos"));
            box->setWindowTitle(QStringLiteral("BASE DE DATOS"));
            box->setWindowModality(Qt::ApplicationModal);
            box->setAutoClose(false);
            box->setAutoReset(false);
            QObject::connect(box.get(), &QProgressDialog::canceled, &loop, [&] {
                gaveUp = true;
                loop.quit();
            });
            held.box = box.get();
            box->show();
            // The wait pointer must not hide the box's button.
            QApplication::setOverrideCursor(Qt::ArrowCursor);
        }
        loop.exec(box ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    }
    if (box)
        QApplication::restoreOverrideCursor();
    return !gaveUp || !StartupCheck::integrityPending(path);
}

// Begins the check of every page of the declaration once Form1 has been
// painted (or after a moment, should it never be painted; a store begins it
// anyway). Begun earlier, while the start builds and paints the page, it
// slowed the start by up to 18 ms on a 100 MB file (both read memory hard) and
// gave its verdict no sooner.
class BeginAfterFirstPaint : public QObject
{
public:
    BeginAfterFirstPaint(QWidget *page, const QString &path) : QObject(qApp), m_path(path)
    {
        page->installEventFilter(this);
        connect(page, &QObject::destroyed, this, &BeginAfterFirstPaint::begin);
        QTimer::singleShot(500, this, &BeginAfterFirstPaint::begin);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // After the paint, once the event loop is back.
        if (event->type() == QEvent::Paint)
            QTimer::singleShot(0, this, &BeginAfterFirstPaint::begin);
        return false;
    }

private:
    void begin()
    {
        if (m_begun)
            return;
        m_begun = true;
        StartupCheck::beginIntegrity(m_path);
        deleteLater();
    }
    QString m_path;
    bool m_begun = false;
};

// Without a desktop session Qt would end the program with its own English
// text and an abort (status 134): the window says why in Spanish and ends
// with 1, as the manual page promises.
const char NoDesktop[] = "solicitudes: la ventana necesita una sesión de escritorio (X11 o Wayland) y no se pudo "
                         "abrir ninguna; --pdf, --faltantes y --huella funcionan sin ella.\n";

// Whether Qt may find a platform to open the window on: one named
// (QT_QPA_PLATFORM, -platform, -display), or a display to connect to.
bool desktopNamed(const QStringList &toolkit)
{
    if (toolkit.contains(QStringLiteral("-platform")) || toolkit.contains(QStringLiteral("-display")))
        return true;
    for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        if (!qEnvironmentVariableIsEmpty(name))
            return true;
    return false;
}

// While the application object is made, a platform that cannot be opened
// (a display named but not there) is Qt's fatal message: the program ends
// there with the same line instead. Qt's own notes before it still say which
// display it tried.
QtMessageHandler toolkitHandler = nullptr;

void noPlatform(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type != QtFatalMsg) {
        toolkitHandler(type, context, message);
        return;
    }
    std::fputs(NoDesktop, stderr);
    std::fflush(stderr);
    std::_Exit(1);
}

} // namespace

bool declarationSound(Awaiting awaiting)
{
    if (refused())
        return false;
    const QString path = Location::databasePath();
    if (!awaitVerdict(path, awaiting)) {
        if (awaiting == Awaiting::Failure)
            return true;
        Messages::show(QString::fromUtf8(textsFor(awaiting).givenUp), QStringLiteral("BASE DE DATOS"), Messages::Buttons::Ok);
        return false;
    }
    // Known by now: no wait.
    const StartupCheck::Result verdict = StartupCheck::integrity(path);
    if (verdict.ok())
        return true;
    refusedFile() = path;
    Messages::show(verdict.cause, QStringLiteral("BASE DE DATOS"), Messages::Buttons::Ok);
    // A refusal during the start ends it there (startApplication returns 1).
    if (!starting())
        endProgram(1);
    return false;
}


int runProgram(int argc, char **argv)
{
    const CommandLine::Request request = CommandLine::parse(CommandLine::arguments(argc, argv));
    // A command is run, or handed to its program, as `solicitudes` does it.
    if (request.action != CommandLine::Action::Window)
        return Commands::run(request, argv);

    // The toolkit gets its own options and nothing else: a file name is never read as one.
    QList<QByteArray> kept = {QByteArray(argv[0])};
    for (const QString &option : request.toolkit)
        kept << QFile::encodeName(option);
    std::vector<char *> toolkitArgv;
    for (QByteArray &k : kept)
        toolkitArgv.push_back(k.data());
    toolkitArgv.push_back(nullptr);
    int toolkitArgc = int(kept.size());
    if (!desktopNamed(request.toolkit)) {
        std::fputs(NoDesktop, stderr);
        return 1;
    }
    toolkitHandler = qInstallMessageHandler(noPlatform);
    QApplication app(toolkitArgc, toolkitArgv.data());
    qInstallMessageHandler(toolkitHandler);
    if (startApplication(QCoreApplication::applicationDirPath(), request.files.value(0)) != 0)
        return 1;
    return app.exec();
}

int startApplication(const QString &programDir, const QString &declaration)
{
    // The desktop ties the windows to the menu entry and its icon by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral(SOLICITUDES_APP_ID));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral(SOLICITUDES_APP_ID)));
    // A start is a new run: its application-wide values begin empty.
    Module1::session() = {};
    const Outcome<> setUp = Location::setUp(programDir, declaration);
    installSpanish();
    if (!setUp.ok()) {
        Messages::show(setUp.cause, QStringLiteral("BASE DE DATOS"), Messages::Buttons::Ok);
        return 1;
    }
    refusedFile().clear();
    const StartupCheck::Result r = StartupCheck::check(Location::databasePath());
    if (!r.ok()) {
        Messages::show(r.cause, QStringLiteral("BASE DE DATOS"), Messages::Buttons::Ok);
        return 1;
    }
    static const QMetaObject::Connection watching =
        QObject::connect(&StartupCheck::notifier(), &StartupCheck::IntegrityNotifier::known, qApp, &verdictKnown);
    Q_UNUSED(watching);
    // Form1 opens before every page of the file has been checked; a
    // page that cannot read its rows waits for the verdict before it says so
    // (Messages::showDbError).
    starting() = true;
    Page *form1 = Navigation::show(QStringLiteral("Form1"));
    starting() = false;
    if (form1 && !refused())
        new BeginAfterFirstPaint(form1, Location::databasePath());
    if (refused()) {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isWindow() && w->isVisible())
                w->close();
        Database::closeAll();
        return 1;
    }
    return 0;
}

void setEndProgramHandler(std::function<void()> handler)
{
    endHandler() = std::move(handler);
}

void endProgram(int exitCode)
{
    while (busyDepth() > 0)
        Busy::end();
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->isWindow() && w->isVisible())
            w->close();
    }
    Database::closeAll();
    if (endHandler())
        endHandler()();
    else
        QCoreApplication::exit(exitCode);
}

namespace Busy {

void begin()
{
    ++busyDepth();
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

void end()
{
    if (busyDepth() == 0)
        return;
    --busyDepth();
    QApplication::restoreOverrideCursor();
}

bool active()
{
    return busyDepth() > 0;
}

} // namespace Busy
