/*
 * Puts a problem, its heading, the file's path and an optional detail into a Result whose cause is
 * the finished message; `unread` only picks the problem and heading, then goes through `refused`.
 */
#include "core/db/Refusal.h"

#include <QDir>

namespace StartupCheck {

Result refused(Problem p, const QString &what, const QString &path, const QString &detail)
{
    QString text = what + QStringLiteral(":\r") + QDir::toNativeSeparators(path);
    if (!detail.isEmpty())
        text += QLatin1Char('\r') + detail;
    return {{p, what, detail}, text};
}

Result unread(const QString &path, const QString &cause, bool bound)
{
    if (bound)
        return refused(Problem::BoundReached, QStringLiteral("NO SE PUDO REVISAR LA BASE DE DATOS"), path, cause);
    return refused(Problem::Damaged, QStringLiteral("LA BASE DE DATOS ESTA DAÑADA"), path, cause);
}

} // namespace StartupCheck
