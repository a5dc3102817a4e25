#include "forms/generator/frmGen7.h"
#include "ui_frmGen7.h"

#include "forms/common/Checks.h"
#include "forms/common/Fields.h"
#include "widgets/PickList.h"

frmGen7::frmGen7(QWidget *parent) : Page(parent), ui(std::make_unique<Ui::frmGen7>())
{
    ui->setupUi(this);
    precautions = new Fields::List(this, Adodc1,
                                   {{.control = "Text1", .field = "MATERIAL", .limit = 30, .filler = "-"},
                                    {.control = "Text2", .field = "DIAGNOSTI", .limit = 20, .filler = "-"},
                                    {.control = "Text3", .field = "OTROS", .limit = 20, .filler = "-"}},
                                   "DataGrid1");
    // The hidden box shows what is stored; "&Grabar" always writes 0.
    billing = new Fields::Single(this, Adodc2, {{.control = "Text4", .field = "FACTURA", .initial = "0"}});
    new PickList(6, this, &Adodc3, &Adodc4);
    connect(ui->Command1, &QPushButton::clicked, this, &frmGen7::Command1_Click);
    connect(ui->Command2, &QPushButton::clicked, this, &frmGen7::Command2_Click);
}

frmGen7::~frmGen7() = default;

void frmGen7::Command1_Click()
{
    billing->save({{QStringLiteral("FACTURA"), 0}}, {QStringLiteral("FACTURA")});
}

void frmGen7::Command2_Click()
{
    if (Checks::pass({{ui->Text1->text().isEmpty() && ui->Text2->text().isEmpty() && ui->Text3->text().isEmpty(),
                       "NO HAY DATOS PARA AGREGAR"}},
                     QStringLiteral("MEDIDAS PRECAUTORIAS")))
        precautions->append();
}
