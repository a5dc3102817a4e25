/*
 * Serves a list of precautions, a hidden billing record and a pick list of documents. Command2
 * appends a precaution and Command1 saves the billing record; the pick list handles its own adds
 * and needs no slot here.
 */
#include "gui/forms/generator/frmGen7.h"
#include "ui_frmGen7.h"

#include "gui/forms/common/Checks.h"
#include "gui/forms/common/Fields.h"
#include "gui/forms/common/PickList.h"

frmGen7::frmGen7(QWidget *parent) : Page(parent), ui(std::make_unique<Ui::frmGen7>())
{
    ui->setupUi(this);
    precautions = new Fields::List(this, Adodc1,
                                   {{.control = "Text1", .field = "MATERIAL", .limit = 30, .filler = "-"},
                                    {.control = "Text2", .field = "DIAGNOSTI", .limit = 20, .filler = "-"},
                                    {.control = "Text3", .field = "OTROS", .limit = 20, .filler = "-"}},
                                   "DataGrid1");
    // All three fields name a row, because any one of them may be the only one filled in.
    ui->DataGrid1->nameRowsBy({QStringLiteral("MATERIAL"), QStringLiteral("DIAGNOSTI"), QStringLiteral("OTROS")});
    // The hidden box shows what is stored; "&Grabar" always writes 0.
    billing = new Fields::Single(this, Adodc2, {{.control = "Text4", .field = "FACTURA", .initial = "0"}});
    new PickList(this, "DataGrid4", &Adodc3, &Adodc4);
    connect(ui->Command1, &QPushButton::clicked, this, &frmGen7::Command1_Click);
    connect(ui->Command2, &QPushButton::clicked, this, &frmGen7::Command2_Click);
}

frmGen7::~frmGen7() = default;

void frmGen7::Command1_Click()
{
    // The 0 comes from this call and not from Text4, which may be showing another stored value.
    billing->save({{QStringLiteral("FACTURA"), 0}}, {QStringLiteral("FACTURA")});
}

void frmGen7::Command2_Click()
{
    // Any one of the three will do; the focus goes to the first.
    using Fields::isEmpty;
    // With only Text2 filled the condition is true, false, true, hence false: the check passes and
    // MATERIAL and OTROS are stored as dashes.
    if (Checks::pass({{"NO HAY DATOS PARA AGREGAR",
                       {{ui->Text1, isEmpty(ui->Text1) && isEmpty(ui->Text2) && isEmpty(ui->Text3)}}}},
                     QStringLiteral("MEDIDAS PRECAUTORIAS")))
        precautions->append();
}
