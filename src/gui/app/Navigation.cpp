#include "gui/app/Navigation.h"
#include "gui/app/Busy.h"
#include "gui/app/Controls.h"
#include "core/app/Kinds.h"
#include "gui/app/Messages.h"
#include "gui/app/Module1.h"
#include "gui/app/Page.h"
#include "gui/app/Pages.h"
#include "gui/app/StepBar.h"
#include "gui/forms/common/CompletenessPanel.h"
#include "gui/forms/common/Checks.h"
#include "gui/output/frmExportarDb.h"
#include "gui/output/frmImpresion.h"
#include "gui/help/PageHelp.h"
#include "gui/widgets/Keyboard.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPointer>
#include <QScreen>
#include <QWindow>

namespace {

using Navigation::Action;
using Navigation::ButtonRoute;

// Each row's comment is its button's caption.
const ButtonRoute routeTable[] = {
    {"Form1", "Command3", Action::ByKind, "Combo2"},  // &Siguiente
    {"frmGen1", "Command4", Action::Go, "Form1"},     // A&nterior
    {"frmGen1", "Command2", Action::Go, "frmGen2"},   // &Siguiente
    {"frmGen2", "Command5", Action::Go, "frmGen1"},   // A&nterior
    {"frmGen2", "Command2", Action::Go, "frmGen3"},   // &Siguiente
    {"frmGen3", "Command4", Action::Go, "frmGen2"},   // A&nterior
    {"frmGen3", "Command2", Action::Go, "frmGen4"},   // &Siguiente
    {"frmGen4", "Command4", Action::Go, "frmGen3"},   // A&nterior
    {"frmGen4", "Command2", Action::Go, "frmGen5"},   // &Siguiente
    {"frmGen5", "Command5", Action::Go, "frmGen4"},   // A&nterior
    {"frmGen5", "Command2", Action::Go, "frmGen6"},   // &Siguiente
    {"frmGen6", "Command5", Action::Go, "frmGen5"},   // A&nterior
    {"frmGen6", "Command3", Action::Go, "frmGen7"},   // &Siguiente
    {"frmGen7", "Command3", Action::Go, "frmGen6"},   // A&nterior
    {"frmGen7", "Command6", Action::Export, ""},      // &Exportar Base
    {"frmGen7", "Command7", Action::Print, ""},       // &Imprimir
    {"frmGen7", "Command5", Action::Exit, ""},        // &Salir
    {"frmOpe1", "Command6", Action::Go, "Form1"},     // A&nterior
    {"frmOpe1", "Command2", Action::Export, ""},      // &Exportar Base
    {"frmOpe1", "Command1", Action::Print, ""},       // &Imprimir
    {"frmOpe1", "Command5", Action::Exit, ""},        // &Salir
    {"frmTra1", "Command4", Action::Go, "Form1"},     // A&nterior
    {"frmTra1", "Command3", Action::Go, "frmTra2"},   // &Siguiente
    {"frmTra2", "Command5", Action::Go, "frmTra1"},   // A&nterior
    {"frmTra2", "Command3", Action::Go, "frmTra3"},   // &Siguiente
    {"frmTra3", "Command5", Action::Go, "frmTra2"},   // A&nterior
    {"frmTra3", "Command2", Action::Go, "frmTra4"},   // &Siguiente
    {"frmTra4", "Command5", Action::Go, "frmTra3"},   // A&nterior
    {"frmTra4", "Command2", Action::Go, "frmTra5"},   // &Siguiente
    {"frmTra5", "Command2", Action::Go, "frmTra4"},   // A&nterior
    {"frmTra5", "Command3", Action::Export, ""},      // &Exportar Base
    {"frmTra5", "Command5", Action::Print, ""},       // &Imprimir
    {"frmTra5", "Command6", Action::Exit, ""},        // &Salir
};

// Form1 "&Siguiente" (to the kind's first page), or its step bar (to the
// page `target` of that kind).
void leaveForm1(Page *form1, QWidget *kindBox, const QString &target = QString())
{
    const QString kind = form1->chosenKind();
    const Kinds::Kind *k = Kinds::byName(kind);
    // Going on without a kind would leave no page open: ask for it first.
    if (!Checks::pass({{"FALTA ACTIVIDAD: ELIJA GENERADOR, OPERADOR O TRANSPORTISTA", {{kindBox, !k}}}},
                      QStringLiteral("DATOS EMPRESA")))
        return;
    if (!Messages::confirmChangeOfForm(form1->unsavedNote()))
        return;
    Navigation::show(target.isEmpty() ? k->firstPage() : target);
    Module1::session().ApplicantKind = kind;
    Navigation::unload(form1);
}

// The control a page's route reads (Form1's kind box), or nullptr.
QWidget *routeControl(Page *page)
{
    for (const ButtonRoute &r : routeTable)
        if (page->objectName() == QLatin1String(r.page) && r.action == Action::ByKind)
            return Controls::named<QWidget>(page, r.target);
    return nullptr;
}

const QString PrintDialog = QStringLiteral("frmImpresion");

// The page most recently shown (not the print dialog).
QPointer<QWidget> &pageShown()
{
    static QPointer<QWidget> page;
    return page;
}

// The print dialog outlives the page that opened it and stays in front of the
// page shown: that page's window is the dialog's transient parent (the window
// manager keeps it above), and it is raised over the page (where there is no
// window manager to do so). `page` null: the dialog stands on its own.
// The window system reads a transient parent when a window is shown: a
// dialog on the screen is shown again for the new one, where it was and
// without taking the focus from the page.
void setPrintDialogParent(Page *dialog, QWidget *page)
{
    if (!dialog->windowHandle())
        dialog->winId();
    QWindow *parent = page ? page->windowHandle() : nullptr;
    if (dialog->windowHandle()->transientParent() != parent) {
        const bool shown = dialog->isVisible();
        const QPoint at = dialog->pos();
        if (shown)
            dialog->hide();
        dialog->windowHandle()->setTransientParent(parent);
        if (shown) {
            dialog->setAttribute(Qt::WA_ShowWithoutActivating);
            dialog->move(at);
            dialog->show();
            dialog->setAttribute(Qt::WA_ShowWithoutActivating, false);
        }
    }
    if (page && dialog->isVisible())
        dialog->raise();
}

void keepPrintDialogBefore(QWidget *page)
{
    if (Page *dialog = Navigation::find(PrintDialog); dialog && dialog != page)
        setPrintDialogParent(dialog, page);
}

void print(Page *closingPage)
{
    const Kinds::Kind *k = Kinds::byClosingPage(closingPage->objectName());
    if (!k || !declarationSound(Awaiting::Print))
        return;
    // The busy pointer lasts while the dialog loads, and never longer: an
    // open dialog is only brought forward.
    Busy::Scope busy;
    Module1::session().named.SelectedReport = k->report;
    pageShown() = closingPage;
    Navigation::showPrintDialog(k->report);
}

// `control`: the route's target control (ByKind).
void run(Page *page, const ButtonRoute &r, QWidget *control)
{
    switch (r.action) {
    case Action::Go:
        Navigation::go(page, QString::fromLatin1(r.target));
        break;
    case Action::ByKind:
        leaveForm1(page, control);
        break;
    case Action::Print:
        print(page);
        break;
    case Action::Export:
        if (!declarationSound(Awaiting::Export))
            break;
        Navigation::showExportDialog(Navigation::closingPageOf(Module1::ApplicantKind()));
        Navigation::unload(page);
        break;
    case Action::Exit:
        Navigation::askExit(page);
        break;
    }
}

void connectRoutes(Page *page)
{
    const QString name = page->objectName();
    for (const ButtonRoute &r : routeTable) {
        if (name != QLatin1String(r.page))
            continue;
        auto *button = Controls::named<QAbstractButton>(page, r.button);
        QPointer<QWidget> control(r.action == Action::ByKind ? Controls::named<QWidget>(page, r.target) : nullptr);
        QPointer<Page> p(page);
        QObject::connect(button, &QAbstractButton::clicked, page, [p, &r, control] {
            if (p)
                run(p, r, control);
        });
    }
}

// The step bar above a page of a sequence (Form1's too), the panel of what
// the declaration lacks below a closing page; each asks to go to the page it
// names, and shows the checklist the page reads.
Page::Frame frameOf(Page *page)
{
    Page::Frame frame;
    const QString name = page->objectName();
    if (const Kinds::Kind *k = Kinds::byClosingPage(name)) {
        auto *panel = new CompletenessPanel(k->name);
        QObject::connect(panel, &CompletenessPanel::pageChosen, page, &Page::pageChosen);
        QObject::connect(page, &Page::checklistRead, panel,
                         [panel](const QString &, const QList<Completeness::Item> &missing, const QString &failure) {
                             panel->setMissing(missing, failure);
                         });
        frame.below = panel;
        frame.belowStop = panel->findChild<QWidget *>(QStringLiteral("CompletenessList"));
    }
    if (name == QLatin1String("Form1") || Kinds::byPage(name)) {
        auto *steps = new StepBar(name);
        QObject::connect(steps, &StepBar::pageChosen, page, &Page::pageChosen);
        QObject::connect(page, &Page::checklistRead, steps,
                         [steps](const QString &kind, const QList<Completeness::Item> &missing, const QString &failure) {
                             steps->setSteps(kind, missing, failure.isEmpty());
                         });
        frame.above = steps;
        frame.aboveStop = steps;
    }
    return frame;
}

void centre(QWidget *w)
{
    QScreen *screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    QRect frame = w->frameGeometry();
    frame.moveCenter(area.center());
    w->move(frame.topLeft());
}

// Shows a page as show() says; `handOver` gives it what its route hands it:
// before its Load when it is built, before it comes forward when it is open.
Page *open(const QString &name, const std::function<void(Page *)> &handOver)
{
    const bool dialog = name == PrintDialog;
    if (Page *shown = Navigation::find(name)) {
        if (handOver)
            handOver(shown);
        if (dialog)
            setPrintDialogParent(shown, pageShown());
        shown->raise();
        shown->activateWindow();
        if (!dialog) {
            pageShown() = shown;
            keepPrintDialogBefore(shown);
        }
        return shown;
    }
    // The help's keys and the screen reader's list interface come before the
    // page's first control.
    PageHelp::install();
    Page *page = Pages::create(name);
    if (!page)
        return nullptr;
    page->setObjectName(name);
    if (handOver)
        handOver(page);
    QObject::connect(page, &Page::closing, page, [page] { Navigation::closing(page); });
    page->fitToScreen(frameOf(page));
    Keyboard::attach(page);
    page->Form_Load();
    PageHelp::attach(page);
    connectRoutes(page);
    QObject::connect(page, &Page::pageChosen, page, [p = QPointer<Page>(page)](const QString &target) {
        if (p)
            Navigation::goToStep(p, target);
    });
    page->resize(page->openingSize());
    centre(page);
    if (dialog)
        setPrintDialogParent(page, pageShown());
    page->show();
    if (!dialog) {
        pageShown() = page;
        keepPrintDialogBefore(page);
    }
    return page;
}

} // namespace

namespace Navigation {

std::span<const ButtonRoute> routes()
{
    return routeTable;
}

Page *find(const QString &name)
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        auto *p = qobject_cast<Page *>(w);
        if (p && p->objectName() == name && !p->testAttribute(Qt::WA_WState_Hidden) && p->isVisible())
            return p;
    }
    return nullptr;
}

Page *show(const QString &name)
{
    return open(name, {});
}

Page *showPrintDialog(const QString &report)
{
    return open(PrintDialog, [&report](Page *p) { static_cast<frmImpresion *>(p)->setSelectedReport(report); });
}

Page *showExportDialog(const QString &closingPage)
{
    return open(QStringLiteral("frmExportarDb"),
                [&closingPage](Page *p) { static_cast<frmExportarDb *>(p)->setReturnPage(closingPage); });
}

void closing(Page *page)
{
    Page *dialog = find(PrintDialog);
    if (!dialog || page == dialog || !dialog->windowHandle() || dialog->windowHandle()->transientParent() != page->windowHandle())
        return;
    // Before the page goes: a dialog tied to it would not count as a window
    // of its own, and the program would end with it still open.
    QWidget *other = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<Page *>(w) && w != page && w != dialog && w->isVisible())
            other = w;
    pageShown() = other;
    setPrintDialogParent(dialog, other);
}

void unload(Page *page)
{
    if (!page)
        return;
    page->close();
}

void go(Page *from, const QString &target)
{
    if (!Messages::confirmChangeOfForm(from->unsavedNote()))
        return;
    show(target);
    unload(from);
}

void goToStep(Page *from, const QString &target)
{
    if (from->objectName() == target)
        return;
    // The export dialog is no page of the sequence: nothing typed there is lost.
    if (from->objectName() == QLatin1String("frmExportarDb")) {
        show(target);
        unload(from);
    } else if (QWidget *kindBox = routeControl(from)) {
        leaveForm1(from, kindBox, target);
    } else {
        go(from, target);
    }
}

QString closingPageOf(const QString &kind)
{
    const Kinds::Kind *k = Kinds::byName(kind);
    return k ? k->closingPage() : QString();
}

void askExit(const Page *from)
{
    if (Messages::show(QStringLiteral("ESTA SEGURO QUE DESEA SALIR DEL SISTEMA"), QStringLiteral("SALIR"),
                       Messages::Buttons::YesNo, from ? from->unsavedNote() : QString())
        == Messages::Answer::Yes)
        endProgram();
}

QStringList pageNames()
{
    return Pages::names();
}

} // namespace Navigation
