#include "forms/generator/frmGen1.h"
#include "ui_frmGen1.h"

#include "forms/common/Checks.h"
#include "forms/common/Fields.h"
#include "widgets/PickList.h"
#include "widgets/ProvinceSelector.h"

frmGen1::frmGen1(QWidget *parent) : Page(parent), ui(std::make_unique<Ui::frmGen1>())
{
    ui->setupUi(this);
    using Fields::NoLimit;
    new PickList(this, "DataGrid2", &Adodc1, &Adodc2);
    ProvinceSelector::attach(ui->Combo4, ui->Text10, false);
    plant = new Fields::Single(this, Adodc3,
                               {{"Text4", "CALLE", 22},
                                {"Text5", "NUMERO", 5},
                                {"Text6", "PISO", 4},
                                {"Text8", "LOCALIDAD", 20},
                                {"Text9", "CODPOS", NoLimit},
                                {"Text10", "PROVINCIA", 3},
                                {"Text7", "NOMENCLA", 20},
                                {"Text11", "HABILITA", 20},
                                {"Text2", "MEMORIA", NoLimit},
                                {"Text3", "EQUIPRIN", NoLimit}});
    connect(ui->Command3, &QPushButton::clicked, this, &frmGen1::Command3_Click);
}

frmGen1::~frmGen1() = default;

void frmGen1::Command3_Click()
{
    using Checks::empty;
    if (Checks::pass({{"FALTA CALLE DEL DOMICILIO", {empty(ui->Text4)}},
                      {"FALTA LOCALIDAD DEL DOMICILIO", {empty(ui->Text8)}},
                      {"FALTA CODIGO POSTAL", {empty(ui->Text9)}}},
                     QStringLiteral("DATOS PLANTA")))
        plant->save();
}
