#include "gui/app/Application.h"
#include "core/app/CommandLine.h"
#include "gui/app/Messages.h"
#include "gui/app/Module1.h"
#include "gui/app/Navigation.h"
#include "core/db/Database.h"
#include "core/db/Location.h"
#include "core/db/StartupCheck.h"
#include "core/declaration/Commands.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QWidget>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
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

} // namespace

int runProgram(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QFile::decodeName(argv[i]);
    const CommandLine::Request request = CommandLine::parse(arguments);
    if (request.action != CommandLine::Action::Window)
        return Commands::run(request, argv[0]);

    // The toolkit gets its own options and nothing else: a file name is never read as one.
    QList<QByteArray> kept = {QByteArray(argv[0])};
    for (const QString &option : request.toolkit)
        kept << QFile::encodeName(option);
    std::vector<char *> toolkitArgv;
    for (QByteArray &k : kept)
        toolkitArgv.push_back(k.data());
    toolkitArgv.push_back(nullptr);
    int toolkitArgc = int(kept.size());
    QApplication app(toolkitArgc, toolkitArgv.data());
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
    const QString notMade = Location::setUp(programDir, declaration);
    installSpanish();
    if (!notMade.isEmpty()) {
        Messages::show(notMade, QStringLiteral("BASE DE DATOS"), Messages::Buttons::Ok);
        return 1;
    }
    const StartupCheck::Result r = StartupCheck::check(Location::databasePath());
    if (!r.ok()) {
        Messages::show(r.message, QStringLiteral("BASE DE DATOS"), Messages::Buttons::Ok);
        return 1;
    }
    Navigation::show(QStringLiteral("Form1"));
    return 0;
}

void setEndProgramHandler(std::function<void()> handler)
{
    endHandler() = std::move(handler);
}

void endProgram()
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
        QCoreApplication::exit(0);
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
