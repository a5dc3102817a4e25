/*
 * Takes in one vehicle through a long set of boxes and appends it as a row of Adodc1. The
 * constructor creates the ListFill before the vehicle list, so that the catalogue choices are
 * loaded ahead of the stored rows. Form_Load then adjusts the grid that this load has filled, and
 * Command2_Click checks the boxes group by group before the list appends.
 */
#include "gui/forms/transporter/frmTra1.h"
#include "ui_frmTra1.h"

#include "gui/app/Controls.h"
#include "gui/forms/common/Checks.h"
#include "gui/forms/common/Fields.h"

#include <algorithm>

namespace {

// The grid shows the fields under their own names, in an order of its own:
// the company before the receipt.
QList<GridColumn> gridColumns()
{
    // Each name serves as both heading and field. The four fields that Form_Load widens must stay
    // in this list, or their lookup there fails.
    QList<GridColumn> columns;
    for (const char *field : {"DOMINIO", "MARCA", "TIPO", "MODELO", "ANIO", "MOT_MARCA", "MOT_NRO", "MOT_MODELO",
                              "CAR_MARCA", "CAR_NRO", "CAR_MODELO", "CAR_T_CAJA", "TAC_MARCA", "TAC_NRO", "VTOREVTEC",
                              "REGISTRO", "CLASE_CARG", "NRO_POL", "VTO_POL", "COMPANIA", "RECIBO", "TRAFICO"})
        columns.append({QString::fromLatin1(field), QString::fromLatin1(field)});
    return columns;
}

} // namespace

frmTra1::frmTra1(QWidget *parent) : Page(parent), ui(std::make_unique<Ui::frmTra1>())
{
    ui->setupUi(this);
    using Fields::NoLimit;
    // Load fills both lists first, then shows the stored vehicles.
    new Fields::ListFill(this, Adodc2, {{"Combo2", "TAB_TCAJ"}, {"Combo3", "TAB_PROD"}});
    // Every box is empty again after an add, the date boxes too (no placeholder).
    vehicles = new Fields::List(
        this, Adodc1,
        {{"Text1", "DOMINIO", 15},
         {"Text2", "MARCA", 20},
         {.control = "Combo1", .field = "TIPO", .items = {"CAMION", "TRACTOR", "ACOPLADO", "SEMIREMOLQUE", "OTROS"}},
         {"Text4", "MODELO", 20},
         {"Text5", "ANIO", NoLimit},
         {"Text6", "MOT_MARCA", 20},
         {"Text7", "MOT_NRO", 20},
         {"Text8", "MOT_MODELO", 20},
         {"Text9", "CAR_MARCA", 20},
         {"Text10", "CAR_NRO", 20},
         {"Text11", "CAR_MODELO", 20},
         {.control = "Combo2", .field = "CAR_T_CAJA"},
         {"Text13", "TAC_MARCA", 20},
         {"Text14", "TAC_NRO", 10},
         {.control = "Text15", .field = "VTOREVTEC", .limit = 10, .initial = "dd/mm/aaaa", .date = true},
         {"Text16", "REGISTRO", 20},
         {.control = "Combo3", .field = "CLASE_CARG"},
         {"Text18", "NRO_POL", 10},
         {.control = "Text19", .field = "VTO_POL", .limit = 10, .initial = "dd/mm/aaaa", .date = true},
         {"Text20", "RECIBO", 8},
         {"Text21", "COMPANIA", 30},
         {.control = "Combo4", .field = "TRAFICO", .items = {"INTERJURISDICCIONAL", "INTERNACIONAL", "OTRO"}}},
        "DataGrid1", gridColumns(), {{"SOLICITUD", 10}});
    ui->DataGrid1->nameRowsBy({QStringLiteral("DOMINIO"), QStringLiteral("MARCA")});
    connect(ui->Command2, &QPushButton::clicked, this, &frmTra1::Command2_Click);
    Checks::nothingElseToStore(this, "Command1");
}

frmTra1::~frmTra1() = default;

void frmTra1::Form_Load()
{
    Page::Form_Load();
    // The columns of the long list texts get room to be read; the others
    // hold short codes and numbers. (Set after Load: a refresh resets widths.)
    const int ch = ui->DataGrid1->fontMetrics().averageCharWidth();
    // Widths are counted in average characters of the grid's font, so they follow a change of
    // font: 28 characters at an average of 7 pixels give a column of 196 pixels.
    const struct {
        const char *field;
        int characters;
    } wide[] = {{"CAR_T_CAJA", 28}, {"CLASE_CARG", 40}, {"COMPANIA", 28}, {"TRAFICO", 22}};
    // Held in a local so that begin() and end() below belong to the same list, which two separate
    // calls would not ensure if columns() returns by value.
    const QList<GridColumn> columns = ui->DataGrid1->columns();
    // Columns are found by field and not by a fixed number, so gridColumns() can be reordered
    // without touching this loop.
    for (const auto &w : wide) {
        const auto at = std::find_if(columns.begin(), columns.end(),
                                     [&](const GridColumn &c) { return c.field == QLatin1String(w.field); });
        // Not found means a field name here and the grid's columns disagree, a mistake in the
        // program and not in the data. The index would then be one past the last column.
        if (at == columns.end())
            Controls::missing(this, w.field, "column of DataGrid1");
        // The position in the list is the column number: in the order of gridColumns(), CAR_T_CAJA
        // is the twelfth name and gets index 11.
        ui->DataGrid1->setColumnWidth(int(at - columns.begin()), w.characters * ch);
    }
}

void frmTra1::Command2_Click()
{
    using Checks::empty;
    using Checks::notChosen;
    using Checks::notDate;
    // One message covers a whole group of boxes. The two date boxes need notDate and not empty:
    // they open with dd/mm/aaaa, which is not empty but is no date either.
    if (Checks::pass(
            {{"DATOS DEL VEHICULO INVALIDOS",
              {empty(ui->Text1), empty(ui->Text2), empty(ui->Combo1), empty(ui->Text4), Checks::notNumber(ui->Text5)}},
             {"DATOS DEL MOTOR INVALIDOS", {empty(ui->Text6), empty(ui->Text7), empty(ui->Text8)}},
             {"DATOS DE LA CARROCERIA INVALIDOS", {empty(ui->Text9), empty(ui->Text10), empty(ui->Text11)}},
             {"DATOS DE LA CAJA INVALIDOS", {notChosen(ui->Combo2), empty(ui->Text13), empty(ui->Text14)}},
             {"DATOS DE LA REV TECTICA, REGISTRO O CLASE DE CARGA INVALIDOS",
              {notDate(ui->Text15), empty(ui->Text16), notChosen(ui->Combo3)}},
             {"DATOS DEL N° DE POLIZA, VENCIMIENTO, N° DE RECIBO O NOMBRE DE LA CIA DE SEGURO INVALIDOS",
              {empty(ui->Text18), notDate(ui->Text19), empty(ui->Text20), empty(ui->Text21)}},
             {"DEBE ESPECIFICAR TIPO DE TRAFICO", {notChosen(ui->Combo4)}}},
            QStringLiteral("VEHICULOS")))
        vehicles->append();
}
