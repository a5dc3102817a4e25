#include "output/frmExportarDb.h"
#include "ui_frmExportarDb.h"

#include "app/Application.h"
#include "app/Messages.h"
#include "app/Module1.h"
#include "app/Navigation.h"
#include "db/DbError.h"
#include "db/Location.h"
#include "declaration/Fingerprint.h"
#include "export/ExportTarget.h"
#include "export/SafeCopy.h"
#include "widgets/CompletenessPanel.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>

namespace {
const QString Title = QStringLiteral("EXPORTAR BASE DE DATOS");
}

frmExportarDb::frmExportarDb(QWidget *parent)
    : Page(parent), ui(std::make_unique<Ui::frmExportarDb>()), m_completeness(new CompletenessPanel(Module1::ApplicantKind()))
{
    ui->setupUi(this);
    // Which file is copied: the user's own data folder when the program is installed.
    ui->main->insertWidget(0, new QLabel(QStringLiteral("Declaración: ") + QDir::toNativeSeparators(Location::databasePath()), this));
    // What the declaration lacks, as the closing page shows it: the last look
    // before the file leaves.
    ui->main->insertWidget(ui->main->indexOf(ui->buttonRow), m_completeness);
    connect(ui->Command1, &QPushButton::clicked, this, &frmExportarDb::Command1_Click);
    connect(ui->Command2, &QPushButton::clicked, this, &frmExportarDb::Command2_Click);
    connect(ui->Command3, &QPushButton::clicked, this, &frmExportarDb::Command3_Click);
}

frmExportarDb::~frmExportarDb() = default;

void frmExportarDb::Form_Load()
{
    // Besides the two diskette drives, whatever removable medium is mounted now.
    for (const QString &folder : ExportTarget::systemRemovableFolders())
        if (ui->Combo1->findText(folder) < 0)
            ui->Combo1->addItem(folder);
    ui->Combo1->setEditText(QStringLiteral("A:"));
    m_completeness->refresh();
    ui->Command1->setFocus();
}

void frmExportarDb::Command3_Click()
{
    // Opens where the box points, when that is a folder; else on the first
    // removable medium, or the home folder.
    const ExportTarget::Resolved now = ExportTarget::folderFor(ui->Combo1->currentText(), ExportTarget::systemProbe());
    QString start = now.ok() && QFileInfo(now.folder).isDir() ? now.folder : QString();
    if (start.isEmpty())
        start = ExportTarget::systemRemovableFolders().value(0, QDir::homePath());
    const QString chosen = FileDialogs::existingFolder(QStringLiteral("Carpeta de destino de la exportación"), start);
    if (!chosen.isEmpty())
        ui->Combo1->setEditText(QDir::toNativeSeparators(chosen));
}

void frmExportarDb::setReady(bool ready)
{
    if (ready) {
        ui->Command2->setEnabled(true);
        ui->Command1->setEnabled(true);
    } else {
        ui->Command1->setEnabled(false);
        ui->Command2->setEnabled(false);
    }
}

void frmExportarDb::Command1_Click()
{
    const QString boxText = ui->Combo1->currentText();
    if (Messages::show(QStringLiteral("COLOQUE UN DISCO VACIO EN LA UNIDAD CORRESPONDIENTE"), Title,
                       Messages::Buttons::OkCancel)
        != Messages::Answer::Ok)
        return;

    setReady(false);
    Busy::begin();
    // The drive is looked up after the prompt: the diskette goes in meanwhile.
    const ExportTarget::Resolved target = ExportTarget::folderFor(boxText, ExportTarget::systemProbe());
    SafeCopy::Result copied{{}, target.cause};
    if (target.ok())
        copied = SafeCopy::copyDatabase(Location::databasePath(), target.folder, QString::fromLatin1(ExportTarget::FileName));
    // The fingerprint of what was written, read from the copy itself, for the
    // office to compare with the paper.
    QString detail;
    if (copied.ok()) {
        try {
            const QString fingerprint = Fingerprint::of(copied.targetPath);
            Module1::LastExport() = {QDir::toNativeSeparators(copied.targetPath), fingerprint};
            detail = QStringLiteral("HUELLA DE LA COPIA EXPORTADA: ") + fingerprint;
        } catch (const DbError &e) {
            detail = QStringLiteral("NO SE PUDO CALCULAR LA HUELLA DE LA COPIA: ") + e.cause();
        }
    }
    Busy::end();
    setReady(true);

    if (!copied.ok()) {
        Messages::show(QStringLiteral("ERROR AL INTENTAR COPIAR ARCHIVO"), Title, Messages::Buttons::Ok, copied.cause);
        return;
    }

    const QString done = QStringLiteral("LA BASE DE DATOS FUE EXPORTADA EN FORMA EXITOSA") + QLatin1Char('\r')
        + QStringLiteral("CON ESTO TERMINA LA CARGA DE DATOS DE LA D.D.J.J.") + QLatin1Char('\r')
        + QStringLiteral("¿DESEA SALIR DEL SISTEMA?");
    if (Messages::show(done, Title, Messages::Buttons::YesNo, detail) == Messages::Answer::Yes) {
        endProgram();
        return;
    }
    returnToClosingPage();
}

void frmExportarDb::Command2_Click()
{
    returnToClosingPage();
}

void frmExportarDb::returnToClosingPage()
{
    const QString closing = Navigation::closingPageOf(Module1::ApplicantKind());
    if (!closing.isEmpty())
        Navigation::show(closing);
    Navigation::unload(this);
}
