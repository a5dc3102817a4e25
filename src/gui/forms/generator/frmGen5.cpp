/*
 * Builds two pick lists; the upper grid's name selects each instance, DataGrid2 for elimination
 * and DataGrid4 for recovery.
 */
#include "gui/forms/generator/frmGen5.h"
#include "ui_frmGen5.h"

#include "gui/forms/common/Checks.h"
#include "gui/forms/common/PickList.h"

frmGen5::frmGen5(QWidget *parent) : Page(parent), ui(std::make_unique<Ui::frmGen5>())
{
    ui->setupUi(this);
    new PickList(this, "DataGrid2", &Adodc1, &Adodc2);
    new PickList(this, "DataGrid4", &Adodc3, &Adodc4);
    Checks::nothingElseToStore(this, "Command3");
}

frmGen5::~frmGen5() = default;
