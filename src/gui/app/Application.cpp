#include "gui/app/Application.h"
#include "gui/app/Busy.h"
#include "core/app/CommandLine.h"
#include "gui/app/Messages.h"
#include "gui/app/Module1.h"
#include "gui/app/Navigation.h"
#include "core/db/Database.h"
#include "core/db/Location.h"
#include "core/db/IntegrityCheck.h"
#include "core/db/StartupCheck.h"
#include "core/declaration/Commands.h"
#include "gui/app/Page.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QWidget>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTimer>
#include <QTranslator>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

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
    // Nothing waits on it here: a damaged file is said, and the program ends.
    static_cast<void>(declarationSound());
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
    Verdict::beginRun();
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
    Verdict::setStarting(true);
    Page *form1 = Navigation::show(QStringLiteral("Form1"));
    Verdict::setStarting(false);
    if (form1 && !Verdict::refused())
        new BeginAfterFirstPaint(form1, Location::databasePath());
    if (Verdict::refused()) {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isWindow() && w->isVisible())
                w->close();
        Database::closeAll();
        return 1;
    }
    return 0;
}

