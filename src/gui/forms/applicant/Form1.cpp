#include "gui/forms/applicant/Form1.h"
#include "ui_Form1.h"

#include "core/app/Kinds.h"
#include "gui/app/Messages.h"
#include "gui/app/Module1.h"
#include "gui/forms/common/Checks.h"
#include "gui/forms/common/Fields.h"
#include "gui/widgets/ProvinceSelector.h"

namespace {

const char *const NotCopied = "NO SE COPIA";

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
    for (const Kinds::Kind &k : Kinds::all())
        ui->Combo2->addItem(k.name);
    ui->Combo2->setCurrentIndex(-1);
    ui->Combo1->setInsertPolicy(QComboBox::NoInsert);
    ProvinceSelector::attach(ui->Combo3, ui->Text10, true);
    ProvinceSelector::attach(ui->Combo4, ui->Text17, true);

    using Fields::NoLimit;
    company = new Fields::Single(this, Adodc1,
                                 {{"Text1", "NOMBRE", 50},
                                  {.control = "Text2", .field = "CUIT", .limit = 11, .cuit = true},
                                  {.control = "Text3", .field = "FINICIO", .limit = 10, .initial = "DD/MM/AAAA", .date = true},
                                  {"Text4", "RCALLE", 22},
                                  {"Text5", "RNUMERO", 5},
                                  {"Text6", "RPISO", 4},
                                  {"Text7", "ROFICINA", 4},
                                  {"Text8", "RLOCALIDAD", 20},
                                  {"Text9", "RCODPOS", NoLimit},
                                  {"Text10", "RPROVINCIA", 3},
                                  {"Text11", "LCALLE", 22},
                                  {"Text12", "LNUMERO", 5},
                                  {"Text13", "LPISO", 4},
                                  {"Text14", "LOFICINA", 4},
                                  {"Text15", "LLOCALIDAD", 20},
                                  {"Text16", "LCODPOS", NoLimit},
                                  {"Text17", "LPROVINCIA", 3},
                                  {"Text18", "TELEFONO", 20},
                                  {"Text19", "EMAIL", 30}});
    officers = new Fields::List(this, Adodc2,
                                {{"Text20", "NOMBRE", 30},
                                 {.control = "Combo1", .field = "TIPDOC", .initial = "DNI", .reset = "DNI",
                                  .items = {"DNI", "CI", "LE", "PAS"}},
                                 {"Text21", "NRODOC", 8},
                                 {"Text23", "CARGO", 20},
                                 {.control = "Text22", .field = "CUIT2", .limit = 11, .cuit = true}},
                                "DataGrid1",
                                {{"NOMBRE", "NOMBRE"},
                                 {"TIPO", "TIPDOC"},
                                 {"NRO DOC", "NRODOC"},
                                 {"CUIT", "CUIT2"},
                                 {"CARGO-TITULO", "CARGO"}});

    connect(ui->Command1, &QPushButton::clicked, this, &Form1::Command1_Click);
    connect(ui->Command2, &QPushButton::clicked, this, &Form1::Command2_Click);
    connect(ui->TabStrip1, &QTabBar::tabBarClicked, this, [this](int index) {
        // A click on the tab already chosen is a Click too.
        if (index == ui->TabStrip1->currentIndex())
            TabStrip1_Click();
    });
    connect(ui->TabStrip1, &QTabBar::currentChanged, this, &Form1::TabStrip1_Click);
    // The step bar lists the pages of the kind chosen.
    connect(ui->Combo2, &QComboBox::currentIndexChanged, this, &Page::refreshChecklist);
    Form_Initialize();
}

Form1::~Form1() = default;

void Form1::Form_Initialize()
{
    // Only the first Form1 of a run names the database by its full path; the
    // text is kept for its name (Module1::Named): the record sets open the
    // declaration whatever it says.
    Module1::Named &named = Module1::session().named;
    if (named.form1Initialized)
        return;
    named.form1Initialized = true;
    named.Adodc1ConnectionString = Module1::BuildConnectionString();
    named.Adodc2ConnectionString = Module1::BuildConnectionString();
}

int Form1::selectedTab() const
{
    return ui->TabStrip1->currentIndex() + 1;
}

QString Form1::chosenKind() const
{
    return ui->Combo2->currentText();
}

void Form1::Form_Load()
{
    Page::Form_Load();
    if (!company->stored())
        return;
    // The kind code is read as it is: anything but a known code leaves no kind chosen.
    Messages::guarded([this] {
        const Kinds::Kind *k = Kinds::byCode(Adodc1.Fields(QStringLiteral("CODIGO")).toInt());
        ui->Combo2->setCurrentIndex(k ? ui->Combo2->findText(k->name) : -1);
    });
}

void Form1::Command1_Click()
{
    using Checks::empty;
    if (!Checks::pass({{"FALTA NOMBRE O RAZON SOCIAL", {empty(ui->Text1)}},
                       {"FALTA CUIT", {empty(ui->Text2)}},
                       {"FECHA DE INICIO ERRONEA", {Checks::notDate(ui->Text3)}},
                       {"FALTA CALLE DEL DOMICILIO REAL", {empty(ui->Text4)}},
                       {"FALTA LOCALIDAD DEL DOMICILIO REAL", {empty(ui->Text8)}},
                       {"FALTA CODIGO POSTAL REAL ", {empty(ui->Text9)}},
                       {"FALTA CALLE DEL DOMICILIO LEGAL", {empty(ui->Text11)}},
                       {"FALTA LOCALIDAD DEL DOMICILIO LEGAL", {empty(ui->Text15)}},
                       {"FALTA CODIGO POSTAL LEGAL", {empty(ui->Text16)}}},
                      // The company record's checks have always left the focus
                      // where it was; their messages name the box.
                      QStringLiteral("DATOS EMPRESA"), Checks::Focus::Unmoved))
        return;
    // No kind chosen: CODIGO is not assigned, a stored kind stays.
    Records::FieldValues kind;
    if (const Kinds::Kind *k = Kinds::byName(ui->Combo2->currentText()))
        kind.append({QStringLiteral("CODIGO"), k->code});
    company->save(kind);
}

void Form1::TabStrip1_Click()
{
    ui->Label22->setText(QStringLiteral("Cargo"));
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
        ui->Text23->setText(QString::fromLatin1(NotCopied));
    } else if (tab == TechnicalRepresentativeTab) {
        ui->Label22->setText(QStringLiteral("Título"));
    }
    Adodc2.setRecordSource(QString::fromLatin1(officerTabs[tab - 1].table));
    Messages::guarded([this] { Adodc2.Refresh(); });
}

void Form1::Command2_Click()
{
    // The four conditions give one message together; the focus goes to the
    // first box, top to bottom, that fails. (On tab 3 the hidden cargo box
    // holds "NO SE COPIA" and never fails.)
    using Checks::empty;
    if (!Checks::pass({{"DATOS INSUFICIENTES O ERRONEOS",
                        {empty(ui->Text20), Checks::notNumber(ui->Text21), empty(ui->Text22), empty(ui->Text23)}}},
                      QStringLiteral("DATOS PERSONAL")))
        return;
    const bool legal = selectedTab() == LegalRepresentativeTab;
    // The legal representative has no CARGO: the field is not assigned at all.
    if (officers->append(legal ? QStringList{QStringLiteral("CARGO")} : QStringList()) && legal)
        ui->Text23->setText(QString::fromLatin1(NotCopied));
}
