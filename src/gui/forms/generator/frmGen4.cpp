/*
 * Runs two independent blocks, each on its own record set: Command3 saves the one record of
 * measures, and each accepted Command1 appends a procedure. Neither button stores the boxes of the
 * other block.
 */
#include "gui/forms/generator/frmGen4.h"
#include "ui_frmGen4.h"

#include "gui/forms/common/Checks.h"
#include "gui/forms/common/Fields.h"

frmGen4::frmGen4(QWidget *parent) : Page(parent), ui(std::make_unique<Ui::frmGen4>())
{
    ui->setupUi(this);
    using Fields::NoLimit;
    // An empty measure is stored as one blank, never as the empty text.
    measures = new Fields::Single(this, Adodc1,
                                  {{.control = "Text1", .field = "SUSTITUC", .limit = 78, .filler = " "},
                                   {.control = "Text2", .field = "CAMBIOTEC", .limit = 78, .filler = " "},
                                   {.control = "Text3", .field = "RECUPERA", .limit = NoLimit, .filler = " "},
                                   {.control = "Text4", .field = "SEPARACI", .limit = 78, .filler = " "},
                                   {.control = "Text5", .field = "OTROS", .limit = 78, .filler = " "}});
    // The type goes back to SOLIDOS after each add, unlike the waste type on frmGen3, which stays
    // as chosen.
    procedures = new Fields::List(this, Adodc2,
                                  {{.control = "Combo1", .field = "TIPO", .reset = "SOLIDOS",
                                    .items = Fields::physicalStates()},
                                   {"Text7", "SITIO", 30},
                                   {"Text6", "PROCEDIMI", NoLimit}},
                                  "DataGrid2");
    ui->DataGrid2->nameRowsBy({QStringLiteral("SITIO")});
    connect(ui->Command1, &QPushButton::clicked, this, &frmGen4::Command1_Click);
    connect(ui->Command3, &QPushButton::clicked, this, &frmGen4::Command3_Click);
}

frmGen4::~frmGen4() = default;

void frmGen4::Command1_Click()
{
    // Only the site is required; an empty procedure text does not stop the add.
    if (Checks::pass({{"NO INGRESO EL SITIO DE EXTRACCIÓN", {Checks::empty(ui->Text7)}}},
                     QStringLiteral("PROCEDIMIENTOS")))
        procedures->append();
}

void frmGen4::Command3_Click()
{
    // No check comes first: a measure may be left empty, since its filler gives the field a blank
    // to store.
    measures->save();
}
