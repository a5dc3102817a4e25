#include "gui/output/ReportComponent.h"
#include "gui/app/Busy.h"
#include "gui/app/Messages.h"
#include "gui/app/QtChildren.h"
#include "core/Failure.h"
#include "core/Outcome.h"
#include "core/db/Location.h"
#include "core/declaration/Declaration.h"
#include "core/report/ReportDocument.h"
#include "core/report/OutputTarget.h"
#include "core/report/Cancelled.h"
#include "gui/output/PrintQueue.h"
#include "gui/output/ReportPreview.h"
#include "gui/widgets/Notice.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPrinterInfo>
#include <QScopedValueRollback>
#include <QTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QStandardPaths>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QScreen>
#include <QWidget>

namespace {

const QString Title = QStringLiteral("IMPRESION");

void showFailure(const Failure &e)
{
    Messages::show(QStringLiteral("NO SE PUDO IMPRIMIR EL INFORME\r") + e.text(), Title, Messages::Buttons::Ok);
}

} // namespace

// The progress of one print: a box with Cancel, shown while the program
// itself reads, lays out and paints for more than a moment, and only then.
// Each stretch of that work is a Work; between two, while a dialog waits for
// the user, there is no box at all (a box made earlier would come up over the
// dialog by its own timer and block it). poll() lets the window events
// through now and then and says whether to go on.
class PrintProgress
{
public:
    explicit PrintProgress(QWidget *parent) : m_parent(parent) {}

    class Work
    {
    public:
        Work(PrintProgress &progress, const QString &label) : m_progress(progress)
        {
            m_progress.m_label = label;
            m_progress.m_working = true;
            m_progress.m_clock.start();
            m_progress.m_last = 0;
        }
        ~Work()
        {
            m_progress.m_cancelled = m_progress.m_cancelled || (m_progress.m_dialog && m_progress.m_dialog->wasCanceled());
            m_progress.m_working = false;
            m_progress.m_dialog.reset();
        }
        Work(const Work &) = delete;
        Work &operator=(const Work &) = delete;

    private:
        PrintProgress &m_progress;
        Busy::Scope m_busy;
    };

    bool poll()
    {
        if (!m_working)
            return !m_cancelled;
        const qint64 now = m_clock.elapsed();
        if (!m_dialog && now >= MinimumMs) {
            m_dialog = std::make_unique<QProgressDialog>(m_label, QStringLiteral("Cancelar"), 0, 0, m_parent);
            m_dialog->setWindowTitle(Title);
            m_dialog->setWindowModality(Qt::ApplicationModal);
            m_dialog->setAutoClose(false);
            m_dialog->setAutoReset(false);
            m_dialog->show();
        }
        if (now - m_last >= 50) {
            m_last = now;
            // The box's Cancel works with the wait pointer on.
            QCoreApplication::processEvents();
        }
        // A cancel holds for the rest of the print.
        m_cancelled = m_cancelled || (m_dialog && m_dialog->wasCanceled());
        return !m_cancelled;
    }
    ReportDocument::Poll poller() { return [this] { return poll(); }; }

    static constexpr int MinimumMs = 500;

private:
    QPointer<QWidget> m_parent;
    std::unique_ptr<QProgressDialog> m_dialog;
    QString m_label;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    bool m_working = false;
    bool m_cancelled = false;
};

namespace {

// Where a PDF of the declaration is proposed: the user's documents folder
// (their home when there is none), under a name made of the kind and the CUIT.
QString proposedPdf(const ReportDocument &doc)
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    return QDir(folder).filePath(doc.proposedFileName());
}

// The system print dialog proposes its own PDF choice's file in the working
// folder (the program's, read-only when installed): it proposes ours instead.
// Its file box has no public API (see QtChildren); the printer chosen by
// default stays as it is.
void proposeFile(QPrintDialog &dialog, const QString &path)
{
    if (auto *file = dialog.findChild<QLineEdit *>(QLatin1String(QtChildren::PrintDialogFile)))
        file->setText(QDir::toNativeSeparators(path));
}

// Proposes it when the print dialog it watches is shown (after the dialog has
// filled in its own widgets).
class ProposePdf : public QObject
{
public:
    explicit ProposePdf(QString path) : m_path(std::move(path)) {}
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            if (auto *dialog = qobject_cast<QPrintDialog *>(watched))
                proposeFile(*dialog, m_path);
        return QObject::eventFilter(watched, event);
    }

private:
    QString m_path;
};

// The whole sheet, A4 upright: the pages carry their own margins.
void prepare(QPrinter &printer, const ReportDocument &doc)
{
    printer.setDocName(QFileInfo(doc.proposedFileName()).completeBaseName());
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    printer.setFullPage(true);
}

// Paints the pages the printer asks for; refused with the cause when the
// printer cannot take them. Throws Cancelled (the print job aborted) when the
// user cancelled.
[[nodiscard]] Outcome<> paintOn(QPrinter &printer, const ReportDocument &doc, PrintProgress &progress)
{
    if (!printer.isValid())
        return {QStringLiteral("LA IMPRESORA ELEGIDA NO ESTA DISPONIBLE")};
    int from = 0, to = 0;
    if (printer.printRange() == QPrinter::PageRange) {
        from = printer.fromPage();
        to = printer.toPage();
    }
    QPainter painter;
    if (!painter.begin(&printer))
        return {printer.printerName().isEmpty()
                    ? QStringLiteral("NO SE PUDO INICIAR LA IMPRESION")
                    : QStringLiteral("NO SE PUDO INICIAR LA IMPRESION EN %1").arg(printer.printerName().toUpper())};
    bool cancelled = false;
    const bool ok = doc.paint(painter, [&] {
        cancelled = !progress.poll();
        return !cancelled && printer.newPage();
    }, from, to);
    if (cancelled) {
        printer.abort();
        painter.end();
        throw Cancelled();
    }
    painter.end();
    if (!ok || printer.printerState() == QPrinter::Error)
        return {QStringLiteral("LA IMPRESORA INFORMO UN ERROR")};
    return {};
}

const QString Printing = QStringLiteral("IMPRIMIENDO EL INFORME...");

// Writes the PDF file at `path` (pages from..to, 0 for all), unless it would
// replace an input of the program, and says on `window` where it is. Throws
// Failure, or Cancelled (nothing written).
void writePdfFile(QWidget *window, const ReportDocument &doc, const QString &path, const QString &templatePath,
                  PrintProgress &progress, int from = 0, int to = 0)
{
    const QString refused = OutputTarget::refusal(path, OutputTarget::inputs(templatePath));
    if (!refused.isEmpty())
        throw Failure(refused);
    {
        PrintProgress::Work work(progress, Printing);
        doc.writePdf(path, progress.poller(), from, to);
    }
    const QFileInfo written(path);
    Notice::post(window, Notice::done(QStringLiteral("PDF escrito")) + QStringLiteral(": %1,\nen %2").arg(
                             written.fileName(), QDir::toNativeSeparators(written.absolutePath())));
}

// How long a print the service has taken on is followed before the program
// takes it as on its way (a printer may take minutes to print the pages).
constexpr int FollowMs = 20000;

// Prints on what the system print dialog chose: its PDF file, or a printer of
// the print service, whose queue is then followed until it has the pages
// printed, says it failed, or is busy printing them; when the queue cannot be
// read any more, the user is told that it is not known whether the pages
// printed. Throws Failure, or Cancelled (the job is taken back from the
// queue).
void printOn(QWidget *window, QPrinter &printer, const ReportDocument &doc, const QString &templatePath,
             PrintProgress &progress)
{
    int from = 0, to = 0;
    if (printer.printRange() == QPrinter::PageRange) {
        from = printer.fromPage();
        to = printer.toPage();
    }
    // A file through the program's own writer: complete or not written at
    // all (Qt's would leave the pages made so far when cancelled), and never
    // over an input of the program.
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()) {
        writePdfFile(window, doc, printer.outputFileName(), templatePath, progress, from, to);
        return;
    }
    const QString name = printer.printerName();
    if (name.isEmpty())
        throw Failure(QStringLiteral("NO SE ELIGIO IMPRESORA NI ARCHIVO PDF"));
    if (QPrinterInfo::printerInfo(name).isNull())
        throw Failure(QStringLiteral("LA IMPRESORA %1 NO ESTA DISPONIBLE").arg(name.toUpper()));
    const int before = PrintQueue::lastJob(name);
    {
        PrintProgress::Work work(progress, Printing);
        if (const Outcome<> painted = paintOn(printer, doc, progress); !painted.ok())
            throw Failure(painted.cause);
    }
    // The service that took the pages cannot be asked about them: what became
    // of them is not known, and the user is told so, never that they printed.
    const auto notKnown = [&](const QString &why) {
        Messages::show(QStringLiteral("NO SE SABE SI SE IMPRIMIO EL INFORME: NO SE PUDO LEER LA COLA DE LA IMPRESORA %1%2\r"
                                      "REVISE LO QUE SALIO DE LA IMPRESORA ANTES DE IMPRIMIRLO DE NUEVO")
                           .arg(name.toUpper(), why.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(why)),
                       Title, Messages::Buttons::Ok);
    };
    const int job = PrintQueue::jobAfter(name, printer.docName(), before);
    if (job < 0) {
        notKnown(PrintQueue::lastError());
        return;
    }
    if (job == 0) {
        const QString why = PrintQueue::lastError();
        throw Failure(QStringLiteral("LA IMPRESORA %1 NO RECIBIO EL INFORME").arg(name.toUpper())
                          + (why.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(why)));
    }
    PrintProgress::Work work(progress, QStringLiteral("ENVIANDO EL INFORME A LA IMPRESORA %1...").arg(name.toUpper()));
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        const PrintQueue::Status status = PrintQueue::status(name, job);
        if (status.state == PrintQueue::State::Done)
            return;
        if (status.state == PrintQueue::State::Unknown) {
            notKnown(status.cause);
            return;
        }
        if (status.state == PrintQueue::State::Failed) {
            // Said not printed, it must not come out later, when the
            // printer is back (and the user has printed it again).
            if (!status.queued)
                throw Failure(status.cause);
            PrintQueue::cancel(name, job);
            throw Failure(status.cause + QStringLiteral("\rEL INFORME SE RETIRO DE LA COLA DE LA IMPRESORA"));
        }
        if (clock.elapsed() > FollowMs)
            return;
        QEventLoop wait;
        QTimer::singleShot(200, &wait, &QEventLoop::quit);
        wait.exec();
        if (!progress.poll()) {
            PrintQueue::cancel(name, job);
            throw Cancelled();
        }
    }
}

} // namespace

ReportComponent::ReportComponent(QObject *parent) : QObject(parent) {}

ReportComponent *ReportComponent::create(QObject *parent)
{
    if (const Factory made = factory.value())
        return made(parent);
    return new ReportComponent(parent);
}

Seams::Seam<ReportComponent::Factory> ReportComponent::factory;
Seams::Seam<ReportComponent::PreviewHook> ReportComponent::previewHook;
Seams::Seam<ReportComponent::PrintDialogHook> ReportComponent::printDialogHook;

void ReportComponent::reset()
{
    m_destination = Window;
    m_reportFileName = QString::fromLatin1(StoredReportName);
}

void ReportComponent::setDestination(int destination)
{
    m_destination = destination;
}

void ReportComponent::setReportFileName(const QString &path)
{
    m_reportFileName = path;
}

QWidget *ReportComponent::window() const
{
    auto *w = qobject_cast<QWidget *>(parent());
    return w ? w->window() : QApplication::activeWindow();
}

void ReportComponent::printReport()
{
    // The window events go on while a print runs: a second "Imprimir" then
    // waits for the first to end.
    if (m_running)
        return;
    const QScopedValueRollback running(m_running, true);
    try {
        if (m_destination != Window && m_destination != Printer && m_destination != PdfFile)
            throw Failure(QStringLiteral("DESTINO DE IMPRESION DESCONOCIDO (%1)").arg(m_destination));
        PrintProgress progress(window());
        std::unique_ptr<ReportDocument> doc;
        {
            PrintProgress::Work work(progress, QStringLiteral("PREPARANDO EL INFORME..."));
            doc = Declaration::print(m_reportFileName, Location::databasePath(), progress.poller());
        }
        switch (m_destination) {
        case Window:
            toWindow(*doc, progress);
            break;
        case Printer:
            toPrinter(*doc, progress, window());
            break;
        case PdfFile:
            toPdfFile(*doc, progress);
            break;
        }
    } catch (const Cancelled &) {
        // Stopped by the user: nothing was made, nothing to tell.
    } catch (const Failure &e) {
        showFailure(e);
    }
}

void ReportComponent::toWindow(const ReportDocument &doc, PrintProgress &progress)
{
    ReportPreview preview(doc, window());
    preview.setWindowTitle(QStringLiteral("IMPRESION - %1").arg(doc.title()));
    // Its print button prints as "Impresora" does, in front of it: the system
    // print dialog, then the printer or file chosen there. A failure is told
    // at once; a cancelled print leaves the preview as it was.
    connect(&preview, &ReportPreview::printRequested, &preview, [&] {
        try {
            toPrinter(doc, progress, &preview);
        } catch (const Cancelled &) {
        } catch (const Failure &e) {
            showFailure(e);
        }
    });
    if (const PreviewHook instead = previewHook.value()) {
        instead(preview);
        return;
    }
    if (QWidget *w = window()) {
        const QRect screen = w->screen()->availableGeometry();
        preview.resize(std::min(screen.width(), std::max(800, screen.width() * 2 / 3)),
                       std::min(screen.height(), std::max(600, screen.height() * 5 / 6)));
    }
    preview.exec();
}

void ReportComponent::toPrinter(const ReportDocument &doc, PrintProgress &progress, QWidget *parent)
{
    QPrinter printer(QPrinter::HighResolution);
    prepare(printer, doc);
    bool accepted = false;
    if (const PrintDialogHook instead = printDialogHook.value()) {
        accepted = instead(printer);
    } else {
        QPrintDialog dialog(&printer, parent);
        dialog.setWindowTitle(Title);
        dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintPageRange
                          | QAbstractPrintDialog::PrintCollateCopies | QAbstractPrintDialog::PrintShowPageSize);
        dialog.setMinMax(1, doc.pageCount());
        proposeFile(dialog, proposedPdf(doc));
        ProposePdf propose(proposedPdf(doc));
        dialog.installEventFilter(&propose);
        accepted = dialog.exec() == QDialog::Accepted;
    }
    if (accepted)
        printOn(window(), printer, doc, m_reportFileName, progress);
}

void ReportComponent::toPdfFile(const ReportDocument &doc, PrintProgress &progress)
{
    QString path = FileDialogs::saveFileName(Title, proposedPdf(doc), QStringLiteral("Archivo PDF (*.pdf)"));
    if (path.isEmpty())
        return;
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".pdf");
    writePdfFile(window(), doc, path, m_reportFileName, progress);
}
