/*
 * Gathers the boxes of one waste into a row of Adodc1 through a single Fields::List, which is also
 * given the grid. Command3 checks the name and only then has the list append the row.
 */
#include "gui/forms/generator/frmGen3.h"
#include "ui_frmGen3.h"

#include "gui/forms/common/Checks.h"
#include "gui/forms/common/Fields.h"

frmGen3::frmGen3(QWidget *parent) : Page(parent), ui(std::make_unique<Ui::frmGen3>())
{
    ui->setupUi(this);
    using Fields::NoLimit;
    // The type stays chosen for the next waste.
    wastes = new Fields::List(this, Adodc1,
                              {{.control = "Combo1", .field = "TIPO", .reset = Fields::Keep,
                                .items = Fields::physicalStates()},
                               {"Text1", "RESIDUO", 30},
                               {"Text2", "CANTIDAD", 6},
                               {"Text3", "HUMEDAD", 6},
                               {"Text4", "CONCENTRA", 10},
                               {"Text5", "ALMACENA", NoLimit},
                               {"Text6", "TRATAMIEN", NoLimit},
                               {"Text7", "TRANSPORTE", NoLimit}},
                              "DataGrid1");
    // RESIDUO is the one box that Command3_Click insists on, so a row added here has a text to be
    // named by.
    ui->DataGrid1->nameRowsBy({QStringLiteral("RESIDUO")});
    connect(ui->Command3, &QPushButton::clicked, this, &frmGen3::Command3_Click);
}

frmGen3::~frmGen3() = default;

void frmGen3::Command3_Click()
{
    // Quantity, humidity and the notes are not checked; a waste can be added with its name alone.
    if (Checks::pass({{"DEBE INGRESAR NOMBRE DE RESIDUO", {Checks::empty(ui->Text1)}}}, QStringLiteral("RESIDUOS")))
        wastes->append();
}
