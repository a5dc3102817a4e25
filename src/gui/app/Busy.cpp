/*
 * Counts nested busy requests in one shared depth, each matched by one pushed override cursor;
 * ending the program unwinds them all before closing windows and database.
 */
#include "gui/app/Busy.h"
#include "core/db/Database.h"

#include <QApplication>
#include <QWidget>

namespace {

int &busyDepth()
{
    static int depth = 0;
    return depth;
}

} // namespace

Seams::Seam<std::function<void()>> endProgramInstead;

void endProgram(int exitCode)
{
    while (busyDepth() > 0)
        Busy::end();
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->isWindow() && w->isVisible())
            w->close();
    }
    Database::closeAll();
    if (const auto instead = endProgramInstead.value())
        instead();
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
    // endProgram may have drained the depth while a Scope still lives; its late end() must not pop
    // a cursor pushed elsewhere.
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
