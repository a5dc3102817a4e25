/*
 * Keeps three blocks that are stored separately, each with its own record set and button. Command1
 * saves the single leachate record without a check, while Command2 and Command4 check their boxes
 * and then append a row to the materials or the personnel.
 */
#include "gui/forms/generator/frmGen6.h"
#include "ui_frmGen6.h"

#include "gui/forms/common/Checks.h"
#include "gui/forms/common/Fields.h"

frmGen6::frmGen6(QWidget *parent) : Page(parent), ui(std::make_unique<Ui::frmGen6>())
{
    ui->setupUi(this);
    using Fields::NoLimit;
    leachate = new Fields::Single(this, Adodc1, {{.control = "Text5", .field = "LIXIVIADO", .filler = " "}});
    // The last list gives the grid its columns in an order of their own: ESFISICO is the second
    // box but the last column. The unit opens at TN and returns to it after an add, so M3 has to
    // be chosen again for each material.
    materials = new Fields::List(this, Adodc2,
                                 {{"Text1", "COMPONE", 20},
                                  {.control = "Combo1", .field = "ESFISICO", .reset = "SOLIDOS",
                                   .items = Fields::physicalStates()},
                                  {"Text2", "CANTIDAD", 10},
                                  {.control = "Combo2", .field = "UNIDAD", .initial = "TN", .reset = "TN", .items = {"TN", "M3"}},
                                  {.control = "Text3", .field = "CLASIFIC", .limit = 5, .filler = "-"}},
                                 "DataGrid1",
                                 {{"COMPONE", "COMPONE"},
                                  {"CANTIDAD", "CANTIDAD"},
                                  {"UNIDAD", "UNIDAD"},
                                  {"CLASIFIC", "CLASIFIC"},
                                  {"ESFISICO", "ESFISICO"}});
    personnel = new Fields::List(this, Adodc3,
                                 {{"Text4", "NOMBRE", 30},
                                  {"Text6", "FUNCION", 20},
                                  // Entering it clears a text that is not a date, as on Form1.
                                  {.control = "Text7", .field = "FINGRESO", .limit = NoLimit, .date = true}},
                                 "DataGrid2");
    connect(ui->Command1, &QPushButton::clicked, this, &frmGen6::Command1_Click);
    connect(ui->Command2, &QPushButton::clicked, this, &frmGen6::Command2_Click);
    connect(ui->Command4, &QPushButton::clicked, this, &frmGen6::Command4_Click);
}

frmGen6::~frmGen6() = default;

void frmGen6::Command1_Click()
{
    leachate->save();
}

void frmGen6::Command2_Click()
{
    using Checks::empty;
    // The classification has no check because its box has a filler: left empty, it is stored as a
    // dash.
    if (Checks::pass({{"NO INGRESO COMPONENTE QUIMICO", {empty(ui->Text1)}},
                      {"NO INGRESO UNA CANTIDAD VALIDA", {empty(ui->Text2)}}},
                     QStringLiteral("MATERIAS PRIMAS")))
        materials->append();
}

void frmGen6::Command4_Click()
{
    using Checks::empty;
    // The box clears a text that is not a date, but that alone would let a row through without
    // one; this check makes the date required.
    if (Checks::pass({{"NO INGRESO NOMBRE DE PERSONAL", {empty(ui->Text4)}},
                      {"NO INGRESO UNA FUNCION", {empty(ui->Text6)}},
                      {"NO INGRESO UNA FECHA DE INGRESO VALIDA", {Checks::notDate(ui->Text7)}}},
                     QStringLiteral("PERSONAL AFECTADO")))
        personnel->append();
}
