/*
 * Runs two lists side by side, containers on Adodc1 and washing sites on Adodc2, each with its own
 * boxes, grid and add slot. A slot checks only its own boxes and appends when they pass, so a
 * half-filled washing site does not hold up a container.
 */
#include "gui/forms/transporter/frmTra2.h"
#include "ui_frmTra2.h"

#include "gui/forms/common/Checks.h"
#include "gui/forms/common/Fields.h"
#include "gui/widgets/ProvinceSelector.h"

frmTra2::frmTra2(QWidget *parent) : Page(parent), ui(std::make_unique<Ui::frmTra2>())
{
    ui->setupUi(this);
    // The choice in Combo4 reaches the table by way of the code in Text9. That is why Combo4
    // stands among the washing-site boxes without a field: it is reset with them, and Text9
    // carries the value to store.
    ProvinceSelector::attach(ui->Combo4, ui->Text9, false);
    // Type and FIJO return to CISTERNA and SI after each add, so any other choice has to be made
    // again for the next container.
    containers = new Fields::List(
        this, Adodc1,
        {{.control = "Combo1", .field = "TIPO", .initial = "CISTERNA", .reset = "CISTERNA",
          .items = {"CISTERNA", "TANQUE", "ROLL OFF", "OTROS"}},
         {.control = "Combo2", .field = "FIJO", .initial = "SI", .reset = "SI", .items = {"SI", "NO"}},
         {"Text1", "CAPACIDAD", 8},
         {"Text2", "IDENTIFICA", 10},
         {.control = "Text3", .field = "OBSERVAC", .limit = 78, .filler = "-"}},
        "DataGrid1",
        {{"TIPO", "TIPO"}, {"IDENTIFICA", "IDENTIFICA"}, {"CAPACIDAD", "CAPACIDAD"}, {"OBSERVAC", "OBSERVAC"}, {"FIJO", "FIJO"}},
        {{"SOLICITUD", 10}});
    // TIPO has only four choices and would often name several rows alike; IDENTIFICA helps to tell
    // them apart.
    ui->DataGrid1->nameRowsBy({QStringLiteral("TIPO"), QStringLiteral("IDENTIFICA")});
    // After an add the province list shows no choice, as the emptied code box
    // does: the screen never shows a province that the next add would not store.
    washingSites = new Fields::List(this, Adodc2,
                                    {{"Text4", "EMPRESA", 30},
                                     {.control = "Text5", .field = "CUIT2", .limit = 11, .cuit = true},
                                     {"Text6", "CALLE", 30},
                                     {.control = "Text7", .field = "NUMERO", .limit = 5, .filler = "S/N"},
                                     {"Text8", "LOCALIDAD", 20},
                                     {.control = "Combo4"},
                                     {"Text9", "PROVINCIA", 3}},
                                    "DataGrid2",
                                    {{"EMPRESA", "EMPRESA"},
                                     {"CUIT EMP.", "CUIT2"},
                                     {"CALLE", "CALLE"},
                                     {"NUMERO", "NUMERO"},
                                     {"LOCALIDAD", "LOCALIDAD"},
                                     {"PROVINCIA", "PROVINCIA"}},
                                    {{"SOLICITUD", 10}});
    connect(ui->Command2, &QPushButton::clicked, this, &frmTra2::Command2_Click);
    connect(ui->Command4, &QPushButton::clicked, this, &frmTra2::Command4_Click);
    Checks::nothingElseToStore(this, "Command1");
}

frmTra2::~frmTra2() = default;

void frmTra2::Command2_Click()
{
    // The observations need no check, since an empty box is stored as a dash.
    if (Checks::pass({{"CAPACIDAD INVALIDA", {Checks::notNumber(ui->Text1)}},
                      {"DATOS DE IDENTIFICACION INVALIDOS", {Checks::empty(ui->Text2)}}},
                     QStringLiteral("CONTENEDORES")))
        containers->append();
}

void frmTra2::Command4_Click()
{
    // The province code box only shows the choice: the list is where it is corrected.
    using Checks::empty;
    // The number is not checked because an empty one is stored as S/N. The province entry pairs
    // one control with a test on another: an empty code in Text9 fails the check, and Combo4 is
    // the control named for it.
    if (Checks::pass({{"NOMBRE DE EMPRESA INVALIDO", {empty(ui->Text4)}},
                      {"CUIT INVALIDO", {empty(ui->Text5)}},
                      {"CALLE INVALIDA", {empty(ui->Text6)}},
                      {"LOCALIDAD INVALIDA", {empty(ui->Text8)}},
                      {"PROVINCIA INVALIDA", {{ui->Combo4, ui->Text9->text().isEmpty()}}}},
                     QStringLiteral("LAVADEROS")))
        washingSites->append();
}
