#pragma once
// What the benchmarks of pages and printouts share (they link the gui library).
#include <QString>

class QLineEdit;
class QWidget;
#include <benchmark/benchmark.h>

namespace Bench {

// No one answers boxes in a benchmark: each is printed and taken as OK / No.
void answerBoxes();
// The declaration in `programDir` printed by the program to a PDF file with
// `templateName`, once per iteration; the "pages" counter is the PDF's.
void printOurs(benchmark::State &state, const QString &programDir, const QString &templateName);
// The same declaration's HTML printed by the bare document (printBare), once
// per iteration.
void printBaseline(benchmark::State &state, const QString &programDir, const QString &databasePath,
                   const QString &templateName);
// The program's page `name` opened once per iteration, timed from
// Navigation::show to the first paint of the page and of its grids, then
// closed.
void openOurs(benchmark::State &state, const QString &name);
// Its bare page (BarePages.h) over the same database, with a connection of
// its own, in a window of the size the program's page opens at (measured
// once, untimed), timed the same way.
void openBare(benchmark::State &state, const QString &name, const QString &databasePath);
// Bare QTableViews over QSqlQueryModels of `selects`, one under the other in
// a window of their own (no page), opened once per iteration and timed to
// their first paint; `readAll` reads every row at once.
void openViews(benchmark::State &state, const QString &databasePath, const QStringList &selects, bool readAll);
// One key of `typed` typed into `box` per iteration (a search box, or the
// line edit `text` of a list) and `viewport` painted again, timed; `text` is
// emptied (not timed) whenever the whole of `typed` has been typed.
void typeAndPaint(benchmark::State &state, QWidget *box, QLineEdit *text, QWidget *viewport, const QString &typed);
// Deleted widgets gone and their events handled.
void processDeletes();
// main() of a benchmark program that needs a QApplication (offscreen by default).
int runWithQt(int argc, char **argv);

} // namespace Bench
