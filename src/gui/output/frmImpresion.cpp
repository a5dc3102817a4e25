#include "gui/output/frmImpresion.h"
#include "core/db/Location.h"
#include "gui/output/ReportComponent.h"
#include "ui_frmImpresion.h"

#include <QDir>
#include <QKeyEvent>
#include <QShortcut>

frmImpresion::frmImpresion(QWidget *parent) : Page(parent), ui(std::make_unique<Ui::frmImpresion>())
{
    ui->setupUi(this);
    // A dialog in front of the page shown (Navigation keeps it there), open
    // until the user closes it: no minimise or maximise, Escape closes it
    // like its frame does.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // The PDF written is named with its folder: a line of its own.
    setStatusLineAbove();
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this, &QWidget::close);
    ui->Command1->setToolTip(QStringLiteral("Imprime la declaración guardada en ") + QDir::toNativeSeparators(Location::databasePath()));
    CrystalReport1 = ReportComponent::create(this);
    connect(ui->Command1, &QPushButton::clicked, this, &frmImpresion::Command1_Click);
}

frmImpresion::~frmImpresion() = default;

void frmImpresion::Form_Load()
{
    ui->Option1->setChecked(true);
    CrystalReport1->reset();
    ui->Command1->setFocus();
}

// "Imprimir" is the default button: Return prints wherever the focus is in
// the dialog (outside a QDialog Qt gives a default button no key of its own).
void frmImpresion::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        ui->Command1->click();
        return;
    }
    Page::keyPressEvent(event);
}

void frmImpresion::Command1_Click()
{
    if (ui->Option1->isChecked())
        CrystalReport1->setDestination(ReportComponent::Window);
    if (ui->Option2->isChecked())
        CrystalReport1->setDestination(ReportComponent::Printer);
    if (ui->Option3->isChecked())
        CrystalReport1->setDestination(ReportComponent::PdfFile);
    CrystalReport1->setReportFileName(QDir(Location::programDirectory()).filePath(m_selectedReport));
    CrystalReport1->printReport();
}
