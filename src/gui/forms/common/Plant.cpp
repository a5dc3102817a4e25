/*
 * Ties the plant's boxes to one record: the constructor hands Single the box table, finds the
 * other controls by name on the page and routes Command3 to store(), which saves only when its
 * checks pass. The page must have run setupUi first.
 */
#include "gui/forms/common/Plant.h"
#include "gui/app/Controls.h"
#include "gui/forms/common/Checks.h"
#include "gui/widgets/ProvinceSelector.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>

namespace Fields {

namespace {

QList<Box> plantBoxes(QList<Box> more)
{
    return QList<Box>{{"Text4", "CALLE", 22},
                      {"Text5", "NUMERO", 5},
                      {"Text6", "PISO", 4},
                      {"Text8", "LOCALIDAD", 20},
                      {"Text9", "CODPOS", NoLimit},
                      {"Text10", "PROVINCIA", 3},
                      {"Text7", "NOMENCLA", 20},
                      {"Text11", "HABILITA", 20}}
        + more;
}

} // namespace

Plant::Plant(QWidget *page, RecordSet &rs, QList<Box> more) : Single(page, rs, plantBoxes(std::move(more)))
{
    ProvinceSelector::attach(Controls::named<QComboBox>(page, "Combo4"), Controls::named<QLineEdit>(page, "Text10"),
                             false);
    connect(Controls::named<QAbstractButton>(page, "Command3"), &QAbstractButton::clicked, this, &Plant::store);
}

void Plant::store()
{
    using Checks::empty;
    // Number, floor, province, cadastral reference and permit are not among the checks, so leaving
    // them empty does not stop the save here.
    if (Checks::pass({{"FALTA CALLE DEL DOMICILIO", {empty(box("Text4"))}},
                      {"FALTA LOCALIDAD DEL DOMICILIO", {empty(box("Text8"))}},
                      {"FALTA CODIGO POSTAL", {empty(box("Text9"))}}},
                     QStringLiteral("DATOS PLANTA")))
        save();
}

} // namespace Fields
