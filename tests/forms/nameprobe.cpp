// Run by tst_names: builds one mechanism that finds controls by designer
// name over a page that lacks the control it names; the program must stop
// there with the one message for a name that finds nothing.
#include "gui/app/Controls.h"
#include "core/db/RecordSet.h"
#include "gui/forms/common/Checks.h"
#include "gui/forms/common/Fields.h"
#include "gui/forms/common/PickList.h"

#include <QApplication>
#include <QLineEdit>
#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString mechanism = app.arguments().value(1);
    QWidget page;
    page.setObjectName(app.arguments().value(2, QStringLiteral("frmProbe")));
    // A control that is there, but not of the kind a grid's name asks for.
    (new QLineEdit(&page))->setObjectName(QStringLiteral("DataGrid1"));
    RecordSet lookup(QStringLiteral("TAB_OPE_DOCU"));
    RecordSet target(QStringLiteral("OPE_DOCU"));
    if (mechanism == QLatin1String("field"))
        new Fields::Single(&page, target, {{"Text99", "CODIGO"}});
    else if (mechanism == QLatin1String("grid"))
        new Fields::List(&page, target, {}, "DataGrid1");
    else if (mechanism == QLatin1String("list"))
        new Fields::ListFill(&page, target, {{"Combo9", "TAB_TCAJ"}});
    else if (mechanism == QLatin1String("picklist"))
        new PickList(&page, app.arguments().value(3).toLatin1().constData(), &lookup, &target);
    else if (mechanism == QLatin1String("store"))
        Checks::nothingElseToStore(&page, "Command9");
    else
        return 2;
    std::puts("built");
    return 0;
}
