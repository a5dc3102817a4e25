#include "forms/operator/frmOpe1.h"
#include "ui_frmOpe1.h"

#include "forms/common/Checks.h"
#include "forms/common/Fields.h"
#include "widgets/PickList.h"
#include "widgets/ProvinceSelector.h"

frmOpe1::frmOpe1(QWidget *parent) : Page(parent), ui(std::make_unique<Ui::frmOpe1>())
{
    ui->setupUi(this);
    ProvinceSelector::attach(ui->Combo4, ui->Text10, false);
    plant = new Fields::Single(this, Adodc3,
                               {{"Text4", "CALLE", 22},
                                {"Text5", "NUMERO", 5},
                                {"Text6", "PISO", 4},
                                {"Text8", "LOCALIDAD", 20},
                                {"Text9", "CODPOS", Fields::NoLimit},
                                {"Text10", "PROVINCIA", 3},
                                {"Text7", "NOMENCLA", 20},
                                {"Text11", "HABILITA", 20}});
    new PickList(this, "DataGrid4", &Adodc1, &Adodc4);
    connect(ui->Command3, &QPushButton::clicked, this, &frmOpe1::Command3_Click);
}

frmOpe1::~frmOpe1() = default;

void frmOpe1::Command3_Click()
{
    using Checks::empty;
    if (Checks::pass({{"FALTA CALLE DEL DOMICILIO", {empty(ui->Text4)}},
                      {"FALTA LOCALIDAD DEL DOMICILIO", {empty(ui->Text8)}},
                      {"FALTA CODIGO POSTAL", {empty(ui->Text9)}}},
                     QStringLiteral("DATOS PLANTA")))
        plant->save();
}
