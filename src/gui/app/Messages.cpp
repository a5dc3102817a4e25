#include "gui/app/Messages.h"
#include "gui/app/QtChildren.h"
#include "gui/widgets/DataGrid.h"
#include "core/Failure.h"
#include "gui/app/Busy.h"
#include "core/db/Location.h"
#include "core/db/IntegrityCheck.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QSpacerItem>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <memory>
#include <optional>

namespace {

// The declaration file found damaged, the user told so; empty while none.
QString &refusedFile()
{
    static QString r;
    return r;
}

bool refused()
{
    return !refusedFile().isEmpty() && refusedFile() == Location::databasePath();
}

// The start has not returned yet: a refusal then is the start's.
bool &starting()
{
    static bool s = false;
    return s;
}
// While an action waits for the check, no window closes under it (a page
// closed meanwhile would be gone when the action goes on); the box's own close
// is its Cancelar.
class ClosingHeld : public QObject
{
public:
    ClosingHeld() { qApp->installEventFilter(this); }
    ~ClosingHeld() override { qApp->removeEventFilter(this); }
    QPointer<QWidget> box;

protected:
    bool eventFilter(QObject *target, QEvent *event) override
    {
        if (event->type() != QEvent::Close || target == box || !target->isWidgetType())
            return false;
        event->ignore();
        return true;
    }
};

// The line under "COMPROBANDO LA BASE DE DATOS..." and the message when the
// user gives the action up.
struct AwaitingTexts {
    const char *meanwhile;
    const char *givenUp;
};

AwaitingTexts textsFor(Awaiting awaiting)
{
    switch (awaiting) {
    case Awaiting::Store:
        return {"LO ESCRITO SE GRABA EN CUANTO TERMINE",
                "NO SE GRABO NADA: SE DEJO DE ESPERAR LA COMPROBACION DE LA BASE DE DATOS, QUE SIGUE EN CURSO\r"
                "LO ESCRITO SIGUE EN EL FORMULARIO; GRABELO DE NUEVO EN UN MOMENTO"};
    case Awaiting::Removal:
        return {"LA FILA SE ELIMINA EN CUANTO TERMINE",
                "NO SE ELIMINO LA FILA: SE DEJO DE ESPERAR LA COMPROBACION DE LA BASE DE DATOS, QUE SIGUE EN CURSO\r"
                "ELIMINELA DE NUEVO EN UN MOMENTO"};
    case Awaiting::Print:
        return {"EL INFORME SE PREPARA EN CUANTO TERMINE",
                "NO SE IMPRIMIO: SE DEJO DE ESPERAR LA COMPROBACION DE LA BASE DE DATOS, QUE SIGUE EN CURSO\r"
                "IMPRIMA DE NUEVO EN UN MOMENTO"};
    case Awaiting::Export:
        return {"LA EXPORTACION SIGUE EN CUANTO TERMINE",
                "NO SE EXPORTO: SE DEJO DE ESPERAR LA COMPROBACION DE LA BASE DE DATOS, QUE SIGUE EN CURSO\r"
                "EXPORTE DE NUEVO EN UN MOMENTO"};
    case Awaiting::Failure:
        break;
    }
    return {nullptr, nullptr};
}

// Waits with the event loop going on until the check of `path` has its
// verdict (true) or the user gives up (false). Before the box shows, what the
// user does waits in the queue (a second click is no second store); the box
// is modal.
bool awaitVerdict(const QString &path, Awaiting awaiting)
{
    StartupCheck::beginIntegrity(path);
    QEventLoop loop;
    // Connected before it is asked whether the check still runs: a verdict
    // coming in between is not missed.
    QObject::connect(&StartupCheck::notifier(), &StartupCheck::IntegrityNotifier::known, &loop, [&loop] { loop.quit(); });
    if (!StartupCheck::integrityPending(path))
        return true;
    Busy::Scope busy;
    ClosingHeld held;
    QTimer moment;
    moment.setSingleShot(true);
    QObject::connect(&moment, &QTimer::timeout, &loop, [&loop] { loop.quit(); });
    moment.start(WaitBoxMs);
    std::unique_ptr<QProgressDialog> box;
    bool gaveUp = false;
    while (StartupCheck::integrityPending(path) && !gaveUp) {
        if (!box && !moment.isActive()) {
            const AwaitingTexts texts = textsFor(awaiting);
            QString label = QStringLiteral("COMPROBANDO LA BASE DE DATOS...");
            if (texts.meanwhile)
                label += QLatin1Char('\n') + QString::fromUtf8(texts.meanwhile);
            box = std::make_unique<QProgressDialog>(label, QStringLiteral("Cancelar"), 0, 0, QApplication::activeWindow());
            box->setObjectName(QStringLiteral("ComprobandoBaseDeDatos"));
            box->setWindowTitle(QStringLiteral("BASE DE DATOS"));
            box->setWindowModality(Qt::ApplicationModal);
            box->setAutoClose(false);
            box->setAutoReset(false);
            QObject::connect(box.get(), &QProgressDialog::canceled, &loop, [&] {
                gaveUp = true;
                loop.quit();
            });
            held.box = box.get();
            box->show();
            // The wait pointer must not hide the box's button.
            QApplication::setOverrideCursor(Qt::ArrowCursor);
        }
        loop.exec(box ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    }
    if (box)
        QApplication::restoreOverrideCursor();
    return !gaveUp || !StartupCheck::integrityPending(path);
}

} // namespace

bool declarationSound(Awaiting awaiting)
{
    if (refused())
        return false;
    const QString path = Location::databasePath();
    if (!awaitVerdict(path, awaiting)) {
        if (awaiting == Awaiting::Failure)
            return true;
        Messages::show(QString::fromUtf8(textsFor(awaiting).givenUp), QStringLiteral("BASE DE DATOS"), Messages::Buttons::Ok);
        return false;
    }
    // Known by now: no wait.
    const StartupCheck::Result verdict = StartupCheck::integrity(path);
    if (verdict.ok())
        return true;
    refusedFile() = path;
    Messages::show(verdict.cause, QStringLiteral("BASE DE DATOS"), Messages::Buttons::Ok);
    // A refusal during the start ends it there (startApplication returns 1).
    if (!starting())
        endProgram(1);
    return false;
}

namespace Verdict {

void beginRun()
{
    refusedFile().clear();
}

void setStarting(bool s)
{
    starting() = s;
}

bool refused()
{
    return ::refused();
}

} // namespace Verdict

namespace Messages {

Seams::Seam<Handler> handler;

Answer show(const QString &text, const QString &title, Buttons buttons, const QString &detail,
            std::optional<Answer> defaultAnswer)
{
    if (const Handler answer = handler.value())
        return answer(Box{text, title, buttons, detail, defaultAnswer});

    QMessageBox box(QApplication::activeWindow());
    box.setIcon(QMessageBox::NoIcon);
    box.setWindowTitle(title);
    // A carriage return alone is the line break of the messages.
    QString shown = text;
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    box.setText(shown);
    box.setTextFormat(Qt::PlainText);
    if (!detail.isEmpty()) {
        box.setInformativeText(detail);
        // The detail holds paths the user typed: never read as markup.
        if (auto *label = box.findChild<QLabel *>(QLatin1String(QtChildren::MessageBoxDetail)))
            label->setTextFormat(Qt::PlainText);
    }
    switch (buttons) {
    case Buttons::Ok:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case Buttons::OkCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        box.setEscapeButton(QMessageBox::Cancel);
        break;
    case Buttons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setEscapeButton(QMessageBox::No);
        break;
    }
    if (defaultAnswer) {
        const QMessageBox::StandardButton b = *defaultAnswer == Answer::Yes  ? QMessageBox::Yes
                                              : *defaultAnswer == Answer::No ? QMessageBox::No
                                              : *defaultAnswer == Answer::Ok ? QMessageBox::Ok
                                                                             : QMessageBox::Cancel;
        box.setDefaultButton(b);
    }
    // The box is at least as wide as its title, which would be cut otherwise.
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout())) {
        QFont titleFont = box.font();
        titleFont.setBold(true);
        const int width = QFontMetrics(titleFont).horizontalAdvance(title) + 120;
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), grid->rowCount(), 0, 1,
                      grid->columnCount());
    }
    // The wait pointer must not hide the box's buttons.
    const bool busy = QApplication::overrideCursor() != nullptr;
    if (busy)
        QApplication::setOverrideCursor(Qt::ArrowCursor);
    const int r = box.exec();
    if (busy)
        QApplication::restoreOverrideCursor();
    switch (r) {
    case QMessageBox::Ok:
        return Answer::Ok;
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    default:
        return buttons == Buttons::YesNo ? Answer::No : Answer::Cancel;
    }
}

void showDbError(const Failure &error)
{
    // A failure on a file whose check of every page is still running may be
    // that damage: the verdict first, and on a damaged file what the start
    // says of it, instead of this.
    if (!declarationSound(Awaiting::Failure))
        return;
    show(error.text(), QStringLiteral("BASE DE DATOS"), Buttons::Ok);
}

bool guarded(const std::function<void()> &operation)
{
    try {
        operation();
        return true;
    } catch (const Failure &e) {
        showDbError(e);
        return false;
    }
}

bool guardedStore(const std::function<void()> &store, bool removal)
{
    return declarationSound(removal ? Awaiting::Removal : Awaiting::Store) && guarded(store);
}

GridActions gridActions()
{
    return {[](const QString &question) {
                return show(question, QStringLiteral("ELIMINAR FILA"), Buttons::YesNo, {}, Answer::No) == Answer::Yes;
            },
            [](const std::function<void()> &operation, bool removal) {
                return removal ? guardedStore(operation, true) : guarded(operation);
            }};
}

bool confirmChangeOfForm(const QString &unsaved)
{
    return show(QStringLiteral("LOS DATOS SIN AGREGAR O GRABAR SE PERDERAN SI CAMBIA DE FORMULARIO\r¿DESEA CONTINUAR?"),
                QStringLiteral("CAMBIO DE FORMULARIO"), Buttons::YesNo, unsaved)
        == Answer::Yes;
}

} // namespace Messages

namespace FileDialogs {

Seams::Seam<std::optional<Answer>> nextAnswer;

static QString &lastStart()
{
    static QString s;
    return s;
}

const QString &lastSuggested()
{
    return lastStart();
}

static std::optional<QString> takeAnswer()
{
    const std::optional<Answer> a = nextAnswer.value();
    nextAnswer.reset();
    if (!a)
        return std::nullopt;
    if (a->waitMs > 0) {
        QEventLoop wait;
        QTimer::singleShot(a->waitMs, &wait, &QEventLoop::quit);
        wait.exec();
    }
    return a->text;
}

QString saveFileName(const QString &title, const QString &suggested, const QString &filter)
{
    lastStart() = suggested;
    if (auto a = takeAnswer())
        return *a;
    return QFileDialog::getSaveFileName(QApplication::activeWindow(), title, suggested, filter);
}

QString existingFolder(const QString &title, const QString &start)
{
    lastStart() = start;
    if (auto a = takeAnswer())
        return *a;
    return QFileDialog::getExistingDirectory(QApplication::activeWindow(), title, start);
}

} // namespace FileDialogs
