#include "forms/generator/frmGen2.h"
#include "ui_frmGen2.h"

#include "forms/common/Checks.h"
#include "widgets/PickList.h"

frmGen2::frmGen2(QWidget *parent) : Page(parent), ui(std::make_unique<Ui::frmGen2>())
{
    ui->setupUi(this);
    new PickList(2, this, &Adodc1, &Adodc2);
    new PickList(3, this, &Adodc3, &Adodc4);
    Checks::nothingElseToStore(this, "Command3");
}

frmGen2::~frmGen2() = default;
