#include "app/Navigation.h"
#include "app/Application.h"
#include "app/Kinds.h"
#include "app/Messages.h"
#include "app/Module1.h"
#include "app/Page.h"
#include "app/Pages.h"
#include "forms/common/Checks.h"
#include "help/PageHelp.h"
#include "widgets/Keyboard.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPointer>
#include <QScreen>

namespace {

enum class Action {
    Go,      // change-of-form confirmation, show the target, unload this page
    ByKind,  // Form1 "&Siguiente": the page follows the kind box (the route's target)
    Print,   // busy pointer, SelectedReport := the kind's template, show the print dialog
    Export,  // show the export dialog, unload this page
    Exit     // exit confirmation
};

struct ButtonRoute {
    const char *page;
    const char *button;
    Action action;
    const char *target;
};

// Every button that moves between pages.
const ButtonRoute routes[] = {
    {"Form1", "Command3", Action::ByKind, "Combo2"},
    {"frmGen1", "Command4", Action::Go, "Form1"},
    {"frmGen1", "Command2", Action::Go, "frmGen2"},
    {"frmGen2", "Command5", Action::Go, "frmGen1"},
    {"frmGen2", "Command2", Action::Go, "frmGen3"},
    {"frmGen3", "Command4", Action::Go, "frmGen2"},
    {"frmGen3", "Command2", Action::Go, "frmGen4"},
    {"frmGen4", "Command4", Action::Go, "frmGen3"},
    {"frmGen4", "Command2", Action::Go, "frmGen5"},
    {"frmGen5", "Command5", Action::Go, "frmGen4"},
    {"frmGen5", "Command2", Action::Go, "frmGen6"},
    {"frmGen6", "Command5", Action::Go, "frmGen5"},
    {"frmGen6", "Command3", Action::Go, "frmGen7"},
    {"frmGen7", "Command3", Action::Go, "frmGen6"},
    {"frmGen7", "Command6", Action::Export, ""},
    {"frmGen7", "Command7", Action::Print, ""},
    {"frmGen7", "Command5", Action::Exit, ""},
    {"frmOpe1", "Command6", Action::Go, "Form1"},
    {"frmOpe1", "Command2", Action::Export, ""},
    {"frmOpe1", "Command1", Action::Print, ""},
    {"frmOpe1", "Command5", Action::Exit, ""},
    {"frmTra1", "Command4", Action::Go, "Form1"},
    {"frmTra1", "Command3", Action::Go, "frmTra2"},
    {"frmTra2", "Command5", Action::Go, "frmTra1"},
    {"frmTra2", "Command3", Action::Go, "frmTra3"},
    {"frmTra3", "Command5", Action::Go, "frmTra2"},
    {"frmTra3", "Command2", Action::Go, "frmTra4"},
    {"frmTra4", "Command5", Action::Go, "frmTra3"},
    {"frmTra4", "Command2", Action::Go, "frmTra5"},
    {"frmTra5", "Command2", Action::Go, "frmTra4"},
    {"frmTra5", "Command3", Action::Export, ""},
    {"frmTra5", "Command5", Action::Print, ""},
    {"frmTra5", "Command6", Action::Exit, ""},
};

void leaveForm1(Page *form1, const char *kindBox)
{
    const QString kind = form1->chosenKind();
    const Kinds::Kind *k = Kinds::byName(kind);
    // Going on without a kind would leave no page open: ask for it first.
    if (!Checks::pass({{"FALTA ACTIVIDAD: ELIJA GENERADOR, OPERADOR O TRANSPORTISTA",
                        {{form1->findChild<QWidget *>(QString::fromLatin1(kindBox)), !k}}}},
                      QStringLiteral("DATOS EMPRESA")))
        return;
    if (!Messages::confirmChangeOfForm())
        return;
    Navigation::show(k->firstPage);
    Module1::ApplicantKind() = kind;
    Navigation::unload(form1);
}

void print(Page *closingPage)
{
    const Kinds::Kind *k = Kinds::byClosingPage(closingPage->objectName());
    if (!k || !declarationSound())
        return;
    // The busy pointer lasts while the dialog loads, and never longer: an
    // open dialog is only brought forward.
    Busy::Scope busy;
    Module1::SelectedReport() = k->report;
    Navigation::show(QStringLiteral("frmImpresion"), closingPage);
}

void run(Page *page, const ButtonRoute &r)
{
    switch (r.action) {
    case Action::Go:
        Navigation::go(page, QString::fromLatin1(r.target));
        break;
    case Action::ByKind:
        leaveForm1(page, r.target);
        break;
    case Action::Print:
        print(page);
        break;
    case Action::Export:
        if (!declarationSound())
            break;
        Navigation::show(QStringLiteral("frmExportarDb"));
        Navigation::unload(page);
        break;
    case Action::Exit:
        Navigation::askExit();
        break;
    }
}

void connectRoutes(Page *page)
{
    const QString name = page->objectName();
    for (const ButtonRoute &r : routes) {
        if (name != QLatin1String(r.page))
            continue;
        auto *button = page->findChild<QAbstractButton *>(QString::fromLatin1(r.button));
        if (!button)
            continue;
        QPointer<Page> p(page);
        QObject::connect(button, &QAbstractButton::clicked, page, [p, &r] {
            if (p)
                run(p, r);
        });
    }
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

} // namespace

namespace Navigation {

Page *find(const QString &name)
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        auto *p = qobject_cast<Page *>(w);
        if (p && p->objectName() == name && !p->testAttribute(Qt::WA_WState_Hidden) && p->isVisible())
            return p;
    }
    return nullptr;
}

Page *show(const QString &name, QWidget *owner)
{
    if (Page *open = find(name)) {
        open->raise();
        open->activateWindow();
        return open;
    }
    Page *page = Pages::create(name);
    if (!page)
        return nullptr;
    page->setObjectName(name);
    if (owner)
        page->setParent(owner, page->windowFlags());
    page->fitToScreen();
    Keyboard::attach(page);
    page->Form_Load();
    PageHelp::attach(page);
    connectRoutes(page);
    page->resize(page->openingSize());
    centre(page);
    page->show();
    return page;
}

void unload(Page *page)
{
    if (!page)
        return;
    page->close();
}

void go(Page *from, const QString &target)
{
    if (!Messages::confirmChangeOfForm())
        return;
    show(target);
    unload(from);
}

QString closingPageOf(const QString &kind)
{
    const Kinds::Kind *k = Kinds::byName(kind);
    return k ? k->closingPage : QString();
}

void askExit()
{
    if (Messages::show(QStringLiteral("ESTA SEGURO QUE DESEA SALIR DEL SISTEMA"), QStringLiteral("SALIR"),
                       Messages::Buttons::YesNo)
        == Messages::Answer::Yes)
        endProgram();
}

QStringList pageNames()
{
    return Pages::names();
}

} // namespace Navigation
