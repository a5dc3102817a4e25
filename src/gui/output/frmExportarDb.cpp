#include "gui/output/frmExportarDb.h"
#include "ui_frmExportarDb.h"

#include "gui/app/Busy.h"
#include "gui/app/Messages.h"
#include "core/app/Kinds.h"
#include "gui/app/Module1.h"
#include "core/Failure.h"
#include "core/db/Location.h"
#include "core/db/StoredText.h"
#include "core/declaration/Fingerprint.h"
#include "core/export/ExportTarget.h"
#include "core/export/SafeCopy.h"
#include "gui/forms/common/CompletenessPanel.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

namespace {
const QString Title = QStringLiteral("EXPORTAR BASE DE DATOS");

// A path shown whole however long: it breaks after a "/" where the line is
// full (a path has no blanks to break at). The breaks are real line ends, so
// a screen reader, which reads the name (the path on one line), hears no
// sign that is not there.
class PathLabel : public QLabel
{
public:
    explicit PathLabel(QWidget *parent) : QLabel(parent)
    {
        setTextFormat(Qt::PlainText);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }
    void setPath(const QString &whole)
    {
        m_whole = whole;
        setAccessibleName(whole);
        setText(broken(width()));
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        const QMargins m = contentsMargins();
        return int(broken(width).count(QLatin1Char('\n')) + 1) * fontMetrics().lineSpacing() + m.top() + m.bottom();
    }
    QSize sizeHint() const override
    {
        const int width = qMin(fontMetrics().horizontalAdvance(m_whole), 60 * fontMetrics().averageCharWidth());
        return {width, heightForWidth(width)};
    }
    QSize minimumSizeHint() const override { return {20 * fontMetrics().averageCharWidth(), fontMetrics().lineSpacing()}; }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        const QString text = broken(width());
        if (text != this->text())
            setText(text);
    }

private:
    // The path in lines no wider than `width`, each ending after a "/".
    QString broken(int width) const
    {
        const QFontMetrics fm = fontMetrics();
        QStringList lines;
        QString line;
        qsizetype from = 0;
        while (from < m_whole.size()) {
            qsizetype to = m_whole.indexOf(QLatin1Char('/'), from);
            to = to < 0 ? m_whole.size() : to + 1;
            const QString piece = m_whole.mid(from, to - from);
            if (!line.isEmpty() && fm.horizontalAdvance(line + piece) > width) {
                lines << line;
                line.clear();
            }
            line += piece;
            from = to;
        }
        lines << line;
        return lines.join(QLatin1Char('\n'));
    }
    QString m_whole;
};
} // namespace

frmExportarDb::frmExportarDb(QWidget *parent)
    : Page(parent), ui(std::make_unique<Ui::frmExportarDb>()), m_completenessRow(new QWidget(this))
{
    ui->setupUi(this);
    // Which file is copied: the user's own data folder when the program is installed.
    ui->main->insertWidget(0, new QLabel(QStringLiteral("Declaración: ") + QDir::toNativeSeparators(Location::databasePath()), this));
    // What the declaration lacks, as the closing page shows it: the last look
    // before the file leaves.
    (new QVBoxLayout(m_completenessRow))->setContentsMargins(0, 0, 0, 0);
    ui->main->insertWidget(ui->main->indexOf(ui->buttonRow), m_completenessRow);
    // Where the copy goes, whole, however long the path.
    m_target = new PathLabel(this);
    m_target->setObjectName(QStringLiteral("TargetPath"));
    ui->main->insertWidget(ui->main->indexOf(ui->driveRow) + 1, m_target);
    connect(ui->Combo1, &QComboBox::editTextChanged, this, &frmExportarDb::showTarget);
    connect(ui->Command1, &QPushButton::clicked, this, &frmExportarDb::Command1_Click);
    connect(ui->Command2, &QPushButton::clicked, this, &frmExportarDb::Command2_Click);
    connect(ui->Command3, &QPushButton::clicked, this, &frmExportarDb::Command3_Click);
}

frmExportarDb::~frmExportarDb() = default;

namespace {
// The device a listed medium's folder was on when it was listed.
constexpr int DeviceRole = Qt::UserRole + 1;
} // namespace

void frmExportarDb::listMedia()
{
    // Besides the two diskette drives, whatever removable medium is mounted
    // now, by its label (with its folder where two share one), and the device
    // it is on now, which the copy must still find there.
    const QString text = ui->Combo1->currentText();
    while (ui->Combo1->count() > 2)
        ui->Combo1->removeItem(ui->Combo1->count() - 1);
    const QList<ExportTarget::Medium> media = ExportTarget::systemProbe().removableMedia();
    for (const ExportTarget::Medium &m : media) {
        const bool shared = std::count_if(media.begin(), media.end(), [&](const auto &o) { return o.label == m.label; }) > 1;
        const QString shown = m.label.isEmpty() || shared ? QStringLiteral("%1 (%2)").arg(m.label, m.folder) : m.label;
        if (ui->Combo1->findText(shown) >= 0)
            continue;
        ui->Combo1->addItem(shown, m.folder);
        const int i = ui->Combo1->count() - 1;
        ui->Combo1->setItemData(i, m.folder, Qt::ToolTipRole);
        ui->Combo1->setItemData(i, ExportTarget::deviceOf(m.folder), DeviceRole);
    }
    ui->Combo1->setEditText(text);
}

std::optional<ExportTarget::Medium> frmExportarDb::listedMediumOf(const QString &folder) const
{
    std::optional<ExportTarget::Medium> found;
    for (int i = 2; i < ui->Combo1->count(); ++i) {
        const QString root = ui->Combo1->itemData(i).toString();
        const bool inside = folder == root || folder.startsWith(root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/'));
        if (inside && (!found || root.size() > found->folder.size()))
            found = ExportTarget::Medium{ui->Combo1->itemText(i), root, ui->Combo1->itemData(i, DeviceRole).toULongLong()};
    }
    return found;
}

void frmExportarDb::Form_Load()
{
    ui->Combo1->setEditText(QStringLiteral("A:"));
    listMedia();
    showTarget();
    const Kinds::Kind *kind = Kinds::byClosingPage(m_returnPage);
    m_completeness = new CompletenessPanel(kind ? kind->name : QString());
    m_completenessRow->layout()->addWidget(m_completeness);
    connect(m_completeness, &CompletenessPanel::pageChosen, this, &Page::pageChosen);
    // Its lines after the dialog's own stops.
    QWidget::setTabOrder(ui->Command3, m_completeness->findChild<QWidget *>(QStringLiteral("CompletenessList")));
    m_completeness->refresh();
    ui->Command1->setFocus();
}

QString frmExportarDb::targetText() const
{
    const QString text = ui->Combo1->currentText();
    const int i = ui->Combo1->findText(text, Qt::MatchExactly);
    const QVariant folder = i >= 0 ? ui->Combo1->itemData(i) : QVariant();
    return folder.isValid() ? folder.toString() : text;
}

void frmExportarDb::showTarget()
{
    const ExportTarget::Resolved now = ExportTarget::folderFor(targetText(), ExportTarget::systemProbe());
    const QString path = QDir::toNativeSeparators(QDir(now.value).filePath(QString::fromLatin1(ExportTarget::FileName)));
    static_cast<PathLabel *>(m_target)->setPath(now.ok() ? QStringLiteral("Se copiará en: ") + path : QString());
    m_target->setVisible(now.ok());
    // The box shows its whole text, up to half the screen's width (the line
    // under it shows the rest); the dialog grows with it.
    const QFontMetrics fm = ui->Combo1->fontMetrics();
    const int wanted = fm.horizontalAdvance(ui->Combo1->currentText()) + 8 * fm.averageCharWidth();
    const QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen();
    ui->Combo1->setMinimumWidth(qMin(wanted, s ? s->availableGeometry().width() / 2 : wanted));
    if (!isVisible())
        return;
    // The layouts take the new width first.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const QSize fits = openingSize();
    if (fits.width() > width() || fits.height() > height())
        resize(qMax(width(), fits.width()), qMax(height(), fits.height()));
}

void frmExportarDb::Command3_Click()
{
    // Opens where the box points, when that is a folder; else where the
    // removable media are.
    const ExportTarget::Probe probe = ExportTarget::systemProbe();
    const ExportTarget::Resolved now = ExportTarget::folderFor(targetText(), probe);
    const QString start = now.ok() && QFileInfo(now.value).isDir() ? now.value
                                                                    : ExportTarget::browseStart(probe.removableMedia());
    const QString chosen = FileDialogs::existingFolder(QStringLiteral("Carpeta de destino de la exportación"), start);
    if (!chosen.isEmpty())
        ui->Combo1->setEditText(QDir::toNativeSeparators(chosen));
}

void frmExportarDb::setReady(bool ready)
{
    ui->Command1->setEnabled(ready);
    ui->Command2->setEnabled(ready);
}

void frmExportarDb::Command1_Click()
{
    // The media as mounted now: the copy must find the chosen one where it
    // is listed, on the device it is on now.
    listMedia();
    const QString boxText = targetText();
    // A declaration already there is named, so that Cancel can keep it; but
    // the declaration itself, there under another name, is refused first.
    QString there;
    if (const ExportTarget::Resolved now = ExportTarget::folderFor(boxText, ExportTarget::systemProbe()); now.ok()) {
        if (const SafeCopy::Result same = SafeCopy::isTheSource(Location::databasePath(), now.value,
                                                                 QString::fromLatin1(ExportTarget::FileName));
            !same.ok()) {
            Messages::show(QStringLiteral("ERROR AL INTENTAR COPIAR ARCHIVO"), Title, Messages::Buttons::Ok, same.cause);
            return;
        }
        const auto [e, cause] = ExportTarget::existingDeclaration(now.value);
        if (!e.path.isEmpty() && cause.isEmpty())
            there = QStringLiteral("EN EL DESTINO YA HAY UNA DECLARACION (%1): %2, CUIT %3, HUELLA %4. ACEPTAR LA "
                                   "REEMPLAZA; CANCELAR LA DEJA COMO ESTÁ.")
                        .arg(QDir::toNativeSeparators(e.path), e.name.isEmpty() ? QStringLiteral("SIN NOMBRE") : StoredText::shown(e.name),
                             e.cuit.isEmpty() ? QStringLiteral("SIN CUIT") : StoredText::shown(e.cuit), Fingerprint::unbroken(e.fingerprint));
        else if (!e.path.isEmpty())
            there = QStringLiteral("EN EL DESTINO YA HAY UN ARCHIVO %1 QUE NO SE PUDO LEER COMO DECLARACION (%2). "
                                   "ACEPTAR LO REEMPLAZA; CANCELAR LO DEJA COMO ESTÁ.")
                        .arg(QDir::toNativeSeparators(e.path), cause);
    }
    if (Messages::show(QStringLiteral("COLOQUE UN DISCO VACIO EN LA UNIDAD CORRESPONDIENTE"), Title,
                       Messages::Buttons::OkCancel, there)
        != Messages::Answer::Ok)
        return;

    SafeCopy::Result copied;
    QString detail;
    {
        setReady(false);
        Busy::Scope busy;
        // The drive is looked up after the prompt: the diskette goes in meanwhile.
        const ExportTarget::Resolved target = ExportTarget::folderFor(boxText, ExportTarget::systemProbe());
        copied = {{}, target.cause};
        if (target.ok()) {
            // A medium chosen from the list must still be the one there.
            const std::optional<ExportTarget::Medium> medium = listedMediumOf(target.value);
            copied = SafeCopy::copyDatabase(Location::databasePath(), target.value,
                                            QString::fromLatin1(ExportTarget::FileName), medium ? &*medium : nullptr);
        }
        // The fingerprint of what was written, read from the copy itself, for
        // the office to compare with the paper.
        if (copied.ok()) {
            try {
                const QString fingerprint = Fingerprint::of(copied.value);
                Module1::session().LastExport = {QDir::toNativeSeparators(copied.value), fingerprint};
                detail = QStringLiteral("HUELLA DE LA COPIA EXPORTADA: ") + Fingerprint::unbroken(fingerprint);
            } catch (const Failure &e) {
                detail = QStringLiteral("NO SE PUDO CALCULAR LA HUELLA DE LA COPIA: ") + e.cause();
            }
        }
    }
    setReady(true);

    if (!copied.ok()) {
        // A declaration found damaged is refused as the start refuses it.
        if (!declarationSound())
            return;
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
    // The closing page comes back as a page chosen from the panel does.
    if (!m_returnPage.isEmpty())
        emit pageChosen(m_returnPage);
    else
        close();
}
