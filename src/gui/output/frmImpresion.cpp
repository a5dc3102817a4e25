#include "output/frmImpresion.h"
#include "app/Application.h"
#include "app/Module1.h"
#include "db/Location.h"
#include "output/ReportComponent.h"
#include "ui_frmImpresion.h"

#include <QDir>

frmImpresion::frmImpresion(QWidget *parent) : Page(parent), ui(std::make_unique<Ui::frmImpresion>())
{
    ui->setupUi(this);
    ui->Command1->setToolTip(QStringLiteral("Imprime la declaración guardada en ") + QDir::toNativeSeparators(Location::databasePath()));
    CrystalReport1 = ReportComponent::create(this);
    connect(ui->Command1, &QPushButton::clicked, this, &frmImpresion::Command1_Click);
}

frmImpresion::~frmImpresion() = default;

void frmImpresion::Form_Load()
{
    ui->Option1->setChecked(true);
    Busy::end();
    CrystalReport1->reset();
    ui->Command1->setFocus();
}

void frmImpresion::Command1_Click()
{
    if (ui->Option1->isChecked())
        CrystalReport1->setDestination(ReportComponent::Window);
    if (ui->Option2->isChecked())
        CrystalReport1->setDestination(ReportComponent::Printer);
    if (ui->Option3->isChecked())
        CrystalReport1->setDestination(ReportComponent::PdfFile);
    CrystalReport1->setReportFileName(
        Location::nativeFromBackslashes(Location::programDirectory() + QLatin1Char('\\') + Module1::SelectedReport()));
    CrystalReport1->printReport();
}
