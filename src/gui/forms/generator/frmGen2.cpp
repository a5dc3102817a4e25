/*
 * Joins two pick lists, each given its catalogue's record set first and then the one that receives
 * the rows.
 */
#include "gui/forms/generator/frmGen2.h"
#include "ui_frmGen2.h"

#include "gui/forms/common/Checks.h"
#include "gui/forms/common/PickList.h"

frmGen2::frmGen2(QWidget *parent) : Page(parent), ui(std::make_unique<Ui::frmGen2>())
{
    ui->setupUi(this);
    new PickList(this, "DataGrid2", &Adodc1, &Adodc2);
    new PickList(this, "DataGrid4", &Adodc3, &Adodc4);
    Checks::nothingElseToStore(this, "Command3");
}

frmGen2::~frmGen2() = default;
