#include "gui/app/Messages.h"
#include "gui/app/QtChildren.h"
#include "core/Failure.h"
#include "gui/app/Application.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QSpacerItem>
#include <QMessageBox>
#include <optional>

namespace {
Messages::Handler &handler()
{
    static Messages::Handler h;
    return h;
}
std::optional<QString> &nextFileAnswer()
{
    static std::optional<QString> a;
    return a;
}
int &nextFileWait()
{
    static int ms = 0;
    return ms;
}
} // namespace

namespace Messages {

void setHandler(Handler h)
{
    handler() = std::move(h);
}

Answer show(const QString &text, const QString &title, Buttons buttons, const QString &detail,
            std::optional<Answer> defaultAnswer)
{
    if (handler())
        return handler()(Box{text, title, buttons, detail, defaultAnswer});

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
    // A failure whose cause says it all (a template, an output) has no
    // operation to name.
    const QString text = error.operation().isEmpty()
        ? error.cause()
        : QStringLiteral("NO SE PUDO %1").arg(error.operation()) + QLatin1Char('\r') + error.cause();
    show(text, QStringLiteral("BASE DE DATOS"), Buttons::Ok);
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

bool confirmChangeOfForm(const QString &unsaved)
{
    return show(QStringLiteral("LOS DATOS SIN AGREGAR O GRABAR SE PERDERAN SI CAMBIA DE FORMULARIO\r¿DESEA CONTINUAR?"),
                QStringLiteral("CAMBIO DE FORMULARIO"), Buttons::YesNo, unsaved)
        == Answer::Yes;
}

} // namespace Messages

namespace FileDialogs {

void setNextAnswer(const QString &answer, int waitMs)
{
    nextFileAnswer() = answer;
    nextFileWait() = waitMs;
}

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
    auto a = nextFileAnswer();
    nextFileAnswer().reset();
    if (a && nextFileWait() > 0) {
        QEventLoop wait;
        QTimer::singleShot(nextFileWait(), &wait, &QEventLoop::quit);
        wait.exec();
    }
    nextFileWait() = 0;
    return a;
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
