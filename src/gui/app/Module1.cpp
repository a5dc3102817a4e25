#include "app/Module1.h"
#include "db/Location.h"

#include <QFileInfo>

namespace Module1 {

QString &ApplicantKind()
{
    static QString value;
    return value;
}

QString &SelectedReport()
{
    static QString value;
    return value;
}

Export &LastExport()
{
    static Export value;
    return value;
}

QString BuildConnectionString()
{
    return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + Location::dataDirectory() + QLatin1Char('\\')
        + QFileInfo(Location::databasePath()).fileName() + QStringLiteral(";Persist Security Info=False");
}

} // namespace Module1
