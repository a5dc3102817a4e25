#pragma once
// Bare pages: the baselines a page of the program is measured against. A bare
// page is the page's own design (its .ui through uic, the program's widget
// classes standing for the Qt classes they extend) built on a plain QWidget,
// its grids plain QTableViews over QSqlQueryModels (which read rows as the
// view asks), its record read with one SELECT into its boxes and its lists
// filled, in a window of the size the program's page opens at. None of the
// program's layer: no record sets, page parts, checks, scroll area or panel of
// what the declaration lacks.
#include <QList>
#include <QPair>
#include <QSize>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

class QWidget;

namespace Bare {

struct Page {
    QString name;                                  // the design's: Form1, frmOpe1...
    QList<QPair<QString, QString>> grids;          // view, the SELECT it shows
    QString recordTable;                           // the one record read; empty: none
    QList<QPair<QString, QString>> recordBoxes;    // box, field
    QList<QPair<QString, QString>> lists;          // combo box, SELECT of its items (first column)
    QList<QPair<QString, QStringList>> items;      // combo box or tab bar, fixed items
};

// The pages whose opening the benchmarks time, written out as a bare program
// would: Form1, frmOpe1, frmTra1, frmGen1.
Page page(const QString &name);

// Every page as the program itself describes it (harness_app describe writes
// the file: "name width height view=table ..." per line): its grids over
// every column of their tables, at the size the program opens it.
QList<QPair<Page, QSize>> described(const QString &file);

// Builds `page`, fills it from `db` and shows it at `size`; `painted` gets
// the window and each grid's viewport, whose first paint ends the opening.
// The window deletes itself when closed.
QWidget *open(const Page &page, const QSqlDatabase &db, const QSize &size, QList<QWidget *> *painted);

// The designs built bare, by name.
QStringList names();

} // namespace Bare
