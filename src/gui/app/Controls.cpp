/*
 * Ends the program through qFatal, with abort() behind it to keep the noreturn promise.
 */
#include "gui/app/Controls.h"

#include <QtGlobal>
#include <cstdlib>

namespace Controls {

void missing(const QWidget *page, const char *name, const char *kind)
{
    qFatal("%s: no %s named %s", qPrintable(page->objectName()), kind, name);
    std::abort();
}

} // namespace Controls
