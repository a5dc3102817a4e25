#include "app/Application.h"
#include "app/Messages.h"
#include "app/Navigation.h"
#include "db/Database.h"
#include "db/Location.h"
#include "db/StartupCheck.h"

#include <QApplication>
#include <QIcon>
#include <QWidget>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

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
    const QStringList places = {Location::programDirectory() + QStringLiteral("/translations"),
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

int startApplication(const QString &programDir)
{
    // The desktop ties the windows to the menu entry and its icon by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral(SOLICITUDES_APP_ID));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral(SOLICITUDES_APP_ID)));
    const QString notMade = Location::setUp(programDir);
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
