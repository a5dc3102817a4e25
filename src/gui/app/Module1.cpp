#include "app/Module1.h"
#include "db/Location.h"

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
    return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + Location::dataDirectory()
        + QStringLiteral("\\Solicitudes.mdb;Persist Security Info=False");
}

} // namespace Module1
