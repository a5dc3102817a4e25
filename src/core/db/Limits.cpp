/*
 * Decides whether a declaration's size is accepted and words sizes for the user.
 */
#include "core/db/Limits.h"

namespace Database {

QString shownMegabytes(qint64 bytes)
{
    // Only sizes under 10 MB keep a decimal: 283115 bytes give "0,3", 12 MB gives "12".
    return QString::number(double(bytes) / Limits::Megabyte, 'f', bytes < 10 * Limits::Megabyte ? 1 : 0)
        .replace(QLatin1Char('.'), QLatin1Char(','));
}

Outcome<> sizeRefusal(qint64 bytes)
{
    if (bytes <= Limits::DeclarationBytes)
        return {};
    return {QStringLiteral("EL ARCHIVO OCUPA %1 MB Y PASA EL LIMITE DE %2 MB DE UNA DECLARACION")
                .arg(shownMegabytes(bytes))
                .arg(Limits::DeclarationBytes / Limits::Megabyte)};
}

} // namespace Database
