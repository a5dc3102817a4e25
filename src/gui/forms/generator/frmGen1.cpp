#include "gui/forms/generator/frmGen1.h"
#include "ui_frmGen1.h"

#include "gui/forms/common/Plant.h"
#include "gui/forms/common/PickList.h"

frmGen1::frmGen1(QWidget *parent) : Page(parent), ui(std::make_unique<Ui::frmGen1>())
{
    ui->setupUi(this);
    new PickList(this, "DataGrid2", &Adodc1, &Adodc2);
    // The generator's plant record also holds its memo and main equipment.
    new Fields::Plant(this, Adodc3, {{"Text2", "MEMORIA", Fields::NoLimit}, {"Text3", "EQUIPRIN", Fields::NoLimit}});
}

frmGen1::~frmGen1() = default;
