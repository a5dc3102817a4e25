/*
 * Joins the plant block and the documents' pick list; each part handles its own button, so no
 * slots are needed.
 */
#include "gui/forms/operator/frmOpe1.h"
#include "ui_frmOpe1.h"

#include "gui/forms/common/Plant.h"
#include "gui/forms/common/PickList.h"

frmOpe1::frmOpe1(QWidget *parent) : Page(parent), ui(std::make_unique<Ui::frmOpe1>())
{
    ui->setupUi(this);
    new Fields::Plant(this, Adodc3);
    new PickList(this, "DataGrid4", &Adodc1, &Adodc4);
}

frmOpe1::~frmOpe1() = default;
