#include "forms/operator/frmOpe1.h"
#include "ui_frmOpe1.h"

#include "app/Messages.h"
#include "db/Records.h"
#include "widgets/PickList.h"
#include "forms/common/Boxes.h"
#include "forms/common/Checks.h"
#include "widgets/ProvinceSelector.h"


frmOpe1::frmOpe1(QWidget *parent) : Page(parent), ui(std::make_unique<Ui::frmOpe1>())
{
    ui->setupUi(this);
    ProvinceSelector::attach(ui->Combo4, ui->Text10, false);
    Documentacion = new PickList(7, this, &Adodc1, &Adodc4, this);
    connect(ui->Command3, &QPushButton::clicked, this, &frmOpe1::Command3_Click);
    connect(ui->Command4, &QPushButton::clicked, this, &frmOpe1::Command4_Click);
}

frmOpe1::~frmOpe1() = default;

Boxes::Fields frmOpe1::plantFields() const
{
    // OPE_UBIC in the order its fields are read and written.
    return {{"CALLE", ui->Text4},     {"NUMERO", ui->Text5},    {"PISO", ui->Text6},
            {"LOCALIDAD", ui->Text8}, {"CODPOS", ui->Text9},    {"PROVINCIA", ui->Text10},
            {"NOMENCLA", ui->Text7},  {"HABILITA", ui->Text11}};
}

QSize frmOpe1::sizeHint() const
{
    return QSize(592, 446).expandedTo(minimumSizeHint());
}

void frmOpe1::Form_Load()
{
    for (const Boxes::Field &f : plantFields())
        Boxes::setText(f.box, QString());
    ui->Text4->setMaxLength(22);
    ui->Text5->setMaxLength(5);
    ui->Text6->setMaxLength(4);
    ui->Text8->setMaxLength(20);
    ui->Text10->setMaxLength(3);
    ui->Text7->setMaxLength(20);
    ui->Text11->setMaxLength(20);

    Messages::guarded([this] { Boxes::load(Adodc3, plantFields()); });
    Messages::guarded([this] { Documentacion->open(); });
}

void frmOpe1::Command3_Click()
{
    if (!Checks::pass({{ui->Text4->text().isEmpty(), "FALTA CALLE DEL DOMICILIO"},
                       {ui->Text8->text().isEmpty(), "FALTA LOCALIDAD DEL DOMICILIO"},
                       {ui->Text9->text().isEmpty(), "FALTA CODIGO POSTAL"}},
                      QStringLiteral("DATOS PLANTA")))
        return;
    Messages::guarded([this] { Records::saveSingle(Adodc3, Boxes::values(plantFields())); });
}

void frmOpe1::Command4_Click()
{
    Documentacion->add();
}
