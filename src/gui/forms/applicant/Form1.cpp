#include "forms/applicant/Form1.h"
#include "ui_Form1.h"

#include "app/Messages.h"
#include "app/Module1.h"
#include "db/Records.h"
#include "forms/common/Boxes.h"
#include "forms/common/Checks.h"
#include "widgets/DatePlaceholder.h"
#include "input/InputTests.h"
#include "widgets/ProvinceSelector.h"

namespace {

const QString DatePlaceholderText = QStringLiteral("DD/MM/AAAA");
const QString NotCopied = QStringLiteral("NO SE COPIA");

struct Kind {
    const char *name;
    int code;
};
constexpr Kind kinds[] = {{"GENERADOR", 1}, {"OPERADOR", 2}, {"TRANSPORTISTA", 3}};

struct OfficerTab {
    const char *caption;
    const char *table;
};
const OfficerTab officerTabs[] = {
    {"Administradores de la Sociedad", "ADMINIST"},
    {"Directores de la Sociedad", "DIRECTOR"},
    {"Representante Legal", "REPLEGAL"},
    {"Representante Técnico", "REPTECNI"},
};
constexpr int LegalRepresentativeTab = 3;
constexpr int TechnicalRepresentativeTab = 4;

} // namespace

Form1::Form1(QWidget *parent) : Page(parent), ui(std::make_unique<Ui::Form1>())
{
    ui->setupUi(this);
    for (const OfficerTab &t : officerTabs)
        ui->TabStrip1->addTab(QString::fromUtf8(t.caption));
    ui->Combo2->setCurrentIndex(-1);
    ui->Combo1->setCurrentIndex(0);
    ui->Combo1->setInsertPolicy(QComboBox::NoInsert);
    ProvinceSelector::attach(ui->Combo3, ui->Text10, true);
    ProvinceSelector::attach(ui->Combo4, ui->Text17, true);
    DatePlaceholder::attach(ui->Text3);
    ui->DataGrid1->bind(&Adodc2,
                        {{"NOMBRE", "NOMBRE"},
                         {"TIPO", "TIPDOC"},
                         {"NRO DOC", "NRODOC"},
                         {"CUIT", "CUIT2"},
                         {"CARGO-TITULO", "CARGO"}},
                        true);
    connect(ui->Command1, &QPushButton::clicked, this, &Form1::Command1_Click);
    connect(ui->Command2, &QPushButton::clicked, this, &Form1::Command2_Click);
    connect(ui->TabStrip1, &QTabBar::tabBarClicked, this, [this](int index) {
        // A click on the tab already chosen is a Click too.
        if (index == ui->TabStrip1->currentIndex())
            TabStrip1_Click();
    });
    connect(ui->TabStrip1, &QTabBar::currentChanged, this, &Form1::TabStrip1_Click);
    Form_Initialize();
}

Form1::~Form1() = default;

void Form1::Form_Initialize()
{
    // Only the first Form1 of a run names the database by its full path; both
    // strings open the same file, in the program directory.
    static bool initialized = false;
    if (initialized)
        return;
    initialized = true;
    Adodc1.setConnectionString(Module1::BuildConnectionString());
    Adodc2.setConnectionString(Module1::BuildConnectionString());
}

Boxes::Fields Form1::companyFields() const
{
    return {{"NOMBRE", ui->Text1},      {"CUIT", ui->Text2},       {"FINICIO", ui->Text3},
            {"RCALLE", ui->Text4},      {"RNUMERO", ui->Text5},    {"RPISO", ui->Text6},
            {"ROFICINA", ui->Text7},    {"RLOCALIDAD", ui->Text8}, {"RCODPOS", ui->Text9},
            {"RPROVINCIA", ui->Text10}, {"LCALLE", ui->Text11},    {"LNUMERO", ui->Text12},
            {"LPISO", ui->Text13},      {"LOFICINA", ui->Text14},  {"LLOCALIDAD", ui->Text15},
            {"LCODPOS", ui->Text16},    {"LPROVINCIA", ui->Text17}, {"TELEFONO", ui->Text18},
            {"EMAIL", ui->Text19}};
}

int Form1::selectedTab() const
{
    return ui->TabStrip1->currentIndex() + 1;
}

void Form1::Form_Load()
{
    QLineEdit *const boxes[] = {ui->Text1,  ui->Text2,  ui->Text3,  ui->Text4,  ui->Text5,  ui->Text6,
                                ui->Text7,  ui->Text8,  ui->Text9,  ui->Text10, ui->Text11, ui->Text12,
                                ui->Text13, ui->Text14, ui->Text15, ui->Text16, ui->Text17, ui->Text18,
                                ui->Text19, ui->Text20, ui->Text21, ui->Text22, ui->Text23};
    for (QLineEdit *box : boxes)
        box->setText(box == ui->Text3 ? DatePlaceholderText : QString());

    const QPair<QLineEdit *, int> limits[] = {
        {ui->Text1, 50},  {ui->Text2, 11},  {ui->Text4, 22},  {ui->Text5, 5},   {ui->Text6, 4},
        {ui->Text7, 4},   {ui->Text8, 20},  {ui->Text10, 3},  {ui->Text11, 22}, {ui->Text12, 5},
        {ui->Text13, 4},  {ui->Text14, 4},  {ui->Text15, 20}, {ui->Text17, 3},  {ui->Text18, 20},
        {ui->Text19, 30}, {ui->Text20, 30}, {ui->Text22, 11}, {ui->Text23, 20}};
    for (const auto &[box, limit] : limits)
        box->setMaxLength(limit);

    // The officer grid shows the table of tab 1, where every load starts.
    Messages::guarded([this] { Adodc2.Refresh(); });

    Messages::guarded([this] {
        const bool stored = Boxes::load(Adodc1, companyFields());
        if (!stored)
            return;
        // The kind code is read as it is: anything but 1, 2 or 3 leaves no kind chosen.
        const int code = Adodc1.Fields("CODIGO").toInt();
        for (int i = 0; i < int(std::size(kinds)); ++i)
            if (kinds[i].code == code)
                ui->Combo2->setCurrentIndex(i);
    });
}

void Form1::Command1_Click()
{
    if (!Checks::pass({{ui->Text1->text().isEmpty(), "FALTA NOMBRE O RAZON SOCIAL"},
                       {ui->Text2->text().isEmpty(), "FALTA CUIT"},
                       {!InputTests::isDate(ui->Text3->text()), "FECHA DE INICIO ERRONEA"},
                       {ui->Text4->text().isEmpty(), "FALTA CALLE DEL DOMICILIO REAL"},
                       {ui->Text8->text().isEmpty(), "FALTA LOCALIDAD DEL DOMICILIO REAL"},
                       {ui->Text9->text().isEmpty(), "FALTA CODIGO POSTAL REAL "},
                       {ui->Text11->text().isEmpty(), "FALTA CALLE DEL DOMICILIO LEGAL"},
                       {ui->Text15->text().isEmpty(), "FALTA LOCALIDAD DEL DOMICILIO LEGAL"},
                       {ui->Text16->text().isEmpty(), "FALTA CODIGO POSTAL LEGAL"}},
                      QStringLiteral("DATOS EMPRESA")))
        return;

    Records::FieldValues values;
    const QString kind = ui->Combo2->currentText();
    for (const Kind &k : kinds)
        if (kind == QLatin1String(k.name))
            values.append({QStringLiteral("CODIGO"), k.code});
    values += Boxes::values(companyFields());
    Messages::guarded([&] { Records::saveSingle(Adodc1, values); });
}

void Form1::TabStrip1_Click()
{
    ui->Label22->setText(QStringLiteral("Cargo"));
    ui->Text23->clear();
    ui->Label22->show();
    ui->Text23->show();
    ui->Text20->clear();
    ui->Text21->clear();
    ui->Text22->clear();
    ui->Text23->clear();

    const int tab = selectedTab();
    if (tab == LegalRepresentativeTab) {
        ui->Label22->hide();
        ui->Text23->hide();
        ui->Text23->setText(NotCopied);
    } else if (tab == TechnicalRepresentativeTab) {
        ui->Label22->setText(QStringLiteral("Título"));
    }
    Adodc2.setRecordSource(QString::fromLatin1(officerTabs[tab - 1].table));
    Messages::guarded([this] { Adodc2.Refresh(); });
}

void Form1::Command2_Click()
{
    if (ui->Text20->text().isEmpty() || ui->Text22->text().isEmpty() || ui->Text23->text().isEmpty()
        || !InputTests::isNumber(ui->Text21->text())) {
        Messages::show(QStringLiteral("DATOS INSUFICIENTES O ERRONEOS"), QStringLiteral("DATOS PERSONAL"),
                       Messages::Buttons::Ok);
        return;
    }
    const bool legal = selectedTab() == LegalRepresentativeTab;
    Records::FieldValues values = {{"NOMBRE", ui->Text20->text()},
                                   {"TIPDOC", ui->Combo1->currentText()},
                                   {"NRODOC", ui->Text21->text()}};
    if (!legal)
        values.append({"CARGO", ui->Text23->text()});
    values.append({"CUIT2", ui->Text22->text()});
    const bool stored = Messages::guarded([&] { Records::append(Adodc2, values); });
    if (!stored)
        return;  // the boxes keep what was typed
    ui->Text20->clear();
    ui->Combo1->setCurrentIndex(0);
    ui->Combo1->setEditText(QStringLiteral("DNI"));
    ui->Text21->clear();
    ui->Text22->clear();
    ui->Text23->clear();
    if (legal)
        ui->Text23->setText(NotCopied);
}
