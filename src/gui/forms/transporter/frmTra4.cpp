#include "gui/forms/transporter/frmTra4.h"
#include "ui_frmTra4.h"

#include "gui/forms/common/Checks.h"
#include "gui/forms/common/PickList.h"

frmTra4::frmTra4(QWidget *parent) : Page(parent), ui(std::make_unique<Ui::frmTra4>())
{
    ui->setupUi(this);
    // Both pick lists append to TRA_RESI through Adodc2 and its one grid.
    new PickList(this, "DataGrid2", &Adodc1, &Adodc2);
    new PickList(this, "DataGrid4", &Adodc3, &Adodc2);
    Checks::nothingElseToStore(this, "Command3");
}

frmTra4::~frmTra4() = default;
