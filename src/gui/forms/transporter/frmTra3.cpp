/*
 * Fills the page from its designer form and couples each of the two TAB_ record sets with its TRA_
 * one through a PickList.
 */
#include "gui/forms/transporter/frmTra3.h"
#include "ui_frmTra3.h"

#include "gui/forms/common/Checks.h"
#include "gui/forms/common/PickList.h"

frmTra3::frmTra3(QWidget *parent) : Page(parent), ui(std::make_unique<Ui::frmTra3>())
{
    ui->setupUi(this);
    // Load refreshes Adodc1 to Adodc4 in this order.
    new PickList(this, "DataGrid2", &Adodc1, &Adodc2);
    new PickList(this, "DataGrid4", &Adodc3, &Adodc4);
    Checks::nothingElseToStore(this, "Command3");
}

frmTra3::~frmTra3() = default;
