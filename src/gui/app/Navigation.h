#pragma once
#include <QString>
#include <functional>
#include <span>

class Page;
class QWidget;

// Moving between pages. Which button goes where is one table
// (Navigation.cpp); pages only name their buttons.
namespace Navigation {

enum class Action {
    Go,      // change-of-form confirmation, show the target, unload this page
    ByKind,  // Form1 "&Siguiente": the page follows the kind box (the route's target)
    Print,   // busy pointer, SelectedReport := the kind's template, show the print dialog
    Export,  // show the export dialog, unload this page
    Exit     // exit confirmation
};

// A button that moves between pages, by designer names: the page, its
// button, and the page it shows (Go) or the control it reads (ByKind).
struct ButtonRoute {
    const char *page;
    const char *button;
    Action action;
    const char *target;
};
// Every such button; a page's are connected when it is built.
std::span<const ButtonRoute> routes();

// Shows a page: an open one is brought forward; otherwise it is built, its
// Form_Load runs, its navigation buttons are connected, and it is shown
// centred on the screen. Returns the page, or nullptr for an unknown name.
// An open print dialog stays in front of the page shown.
Page *show(const QString &name);
// The print dialog, handed the template it prints (`report`, a file name in
// the program directory): shown as show() does; an open one is brought
// forward and prints `report` from then on.
Page *showPrintDialog(const QString &report);
// The export dialog, handed the closing page its "&Cancelar" and its No after
// a copy reopen (empty: none).
Page *showExportDialog(const QString &closingPage);
// A page is closing (its close event): a print dialog kept in front of it
// moves to another open page.
void closing(Page *page);
// The open page of that name, if any.
Page *find(const QString &name);
// Unloads a page (its window and controls are destroyed).
void unload(Page *page);

// The change-of-form confirmation (with the boxes of `from` that hold text
// not stored), then show `target`, then unload `from`.
void go(Page *from, const QString &target);
// To a page the step bar or the checklist chose: from Form1 as its
// "&Siguiente" goes (the kind chosen first), from the export dialog as its
// "&Cancelar" goes, from any other page as go().
void goToStep(Page *from, const QString &target);

// The closing page of a kind (from the kind table); empty for anything else.
QString closingPageOf(const QString &kind);

// The exit confirmation (with the boxes of `from` that hold text not
// stored); ends the program on Yes.
void askExit(const Page *from = nullptr);

// For tests and pages: the names of every page the program has.
QStringList pageNames();

} // namespace Navigation
