// The operator's page and the export: frmOpe1 opening with 1,000, 10,000 and
// 100,000 rows in each of its grids, against its own design built bare over
// the same tables (and, at 10,000, against two bare views without the page),
// and exporting a 50 MB database against cp + sync; and the help window's
// search over the whole guide; each pair in the same run.
#include "BenchSupport.h"
#include "GuiBench.h"
#include "PaintWatch.h"
#include "gui/app/Messages.h"
#include "gui/app/Navigation.h"
#include "gui/app/Page.h"
#include "gui/help/Guide.h"
#include "gui/help/HelpWindow.h"
#include "core/db/Database.h"
#include "core/report/ReportDocument.h"
#include "core/report/ReportTemplate.h"
#include "core/export/SafeCopy.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QSqlQueryModel>
#include <QLineEdit>
#include <QTableView>
#include <QTextBrowser>
#include <QTextDocument>
#include <QVBoxLayout>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>

namespace {

// frmOpe1 with `rows` rows in each of its two grids, made once per run.
BenchProgramDir operatorDir(int rows)
{
    return BenchProgramDir(QStringLiteral("operator-%1").arg(rows),
                           [rows](const QString &db) { Bench::fillOperatorGrids(db, rows); });
}

void OpenOpe1_ours(benchmark::State &state)
{
    BenchProgramDir dir = operatorDir(int(state.range(0)));
    Bench::openOurs(state, QStringLiteral("frmOpe1"));
}

// The like-for-like baseline: frmOpe1's own design built bare.
void OpenOpe1_bare(benchmark::State &state)
{
    BenchProgramDir dir = operatorDir(int(state.range(0)));
    Bench::openBare(state, QStringLiteral("frmOpe1"), dir.databasePath());
}

// Two bare views of the same tables in a window of their own, without the page.
void openViews(benchmark::State &state, bool readAll)
{
    BenchProgramDir dir = operatorDir(10000);
    Bench::openViews(state, dir.databasePath(),
                     {QStringLiteral("SELECT CODIGO, DESCRIP FROM TAB_OPE_DOCU"), QStringLiteral("SELECT CODIGO, DESCRIP FROM OPE_DOCU")},
                     readAll);
}

// As the grid shows it: the model reads 256 rows, more when scrolled.
void OpenPage_baseline(benchmark::State &state)
{
    openViews(state, false);
}

// The same bare views with every row read at once.
void OpenPage_allRowsBaseline(benchmark::State &state)
{
    openViews(state, true);
}

// A large declaration: the applicant and 500 rows in each of five lists.
// About 50 MB of declaration rows.
void fillLarge(const QString &db)
{
    const QByteArray text(1000, 'X');
    Bench::fillTable(db, QStringLiteral("INSERT INTO GEN_RESI (TIPO, RESIDUO, ALMACENA) VALUES ('LIQUIDOS ', ?, ?)"), 36000,
                     [&text](sqlite3_stmt *st, int i) {
                         const QByteArray key = QByteArray::number(i);
                         sqlite3_bind_text(st, 1, key.constData(), int(key.size()), SQLITE_TRANSIENT);
                         sqlite3_bind_text(st, 2, text.constData(), int(text.size()), SQLITE_STATIC);
                     });
}

void Export_ours(benchmark::State &state)
{
    BenchProgramDir dir;
    fillLarge(dir.databasePath());
    QTemporaryDir target(Bench::scratchRoot() + QStringLiteral("/target-XXXXXX"));
    QElapsedTimer t;
    double copying = 0, checking = 0;
    qint64 snapshotDone = 0;
    SafeCopy::afterSnapshot = [&](const QString &) { snapshotDone = t.nsecsElapsed(); };
    for (auto _ : state) {
        t.start();
        const SafeCopy::Result r = SafeCopy::copyDatabase(dir.databasePath(), target.path(), QStringLiteral("SOLICITUDES.MDB"));
        if (!r.ok())
            state.SkipWithError(qPrintable(r.cause));
        copying += snapshotDone / 1e6;
        checking += (t.nsecsElapsed() - snapshotDone) / 1e6;
    }
    SafeCopy::afterSnapshot.reset();
    state.counters["snapshot_ms"] = benchmark::Counter(copying, benchmark::Counter::kAvgIterations);
    state.counters["check_ms"] = benchmark::Counter(checking, benchmark::Counter::kAvgIterations);
    state.counters["MB"] = QFileInfo(dir.databasePath()).size() / 1e6;
}

void Export_baseline(benchmark::State &state)
{
    BenchProgramDir dir;
    fillLarge(dir.databasePath());
    QTemporaryDir target(Bench::scratchRoot() + QStringLiteral("/target-XXXXXX"));
    const QString to = QDir(target.path()).filePath(QStringLiteral("SOLICITUDES.MDB"));
    const QByteArray command = QStringLiteral("cp '%1' '%2' && sync '%2'").arg(dir.databasePath(), to).toLocal8Bit();
    for (auto _ : state) {
        if (std::system(command.constData()) != 0)
            state.SkipWithError("cp failed");
    }
    state.counters["MB"] = QFileInfo(dir.databasePath()).size() / 1e6;
}

// The costliest search within the search's bounds: ten different one-letter
// words, the commonest letters of the guide, so that every place of the text
// that holds one is found and marked.
const QString CostliestQuery = QStringLiteral("e a o s n r i l d t");

// The help window over the whole guide: one key of the costliest query typed
// into its search box and the text painted again.
void HelpSearch_ours(benchmark::State &state)
{
    HelpWindow *h = HelpWindow::open();
    auto *box = h->findChild<QLineEdit *>(QStringLiteral("Buscar"));
    auto *text = h->findChild<QTextBrowser *>(QStringLiteral("Texto"));
    PaintWatch({text->viewport()}).wait();
    Bench::typeAndPaint(state, box, box, text->viewport(), CostliestQuery);
    state.counters["places"] = h->matchCount();
    h->close();
    Bench::processDeletes();
}

// A query far beyond the bounds, pasted at once: 6,000 characters of one-letter
// words (searched as its first words).
void HelpSearchPasted_ours(benchmark::State &state)
{
    HelpWindow *h = HelpWindow::open();
    auto *box = h->findChild<QLineEdit *>(QStringLiteral("Buscar"));
    auto *text = h->findChild<QTextBrowser *>(QStringLiteral("Texto"));
    PaintWatch({text->viewport()}).wait();
    QString pasted;
    for (int i = 0; pasted.size() < 6000; ++i)
        pasted += QChar(QLatin1Char(char('a' + i % 26))) + QLatin1Char(' ');
    for (auto _ : state) {
        box->clear();
        text->viewport()->repaint();
        QElapsedTimer t;
        t.start();
        box->setText(pasted);
        text->viewport()->repaint();
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
    }
    state.counters["places"] = h->matchCount();
    h->close();
    Bench::processDeletes();
}

// The same keys typed into a bare QLineEdit beside a bare QTextBrowser that
// holds the whole guide: what a key press costs without a search.
void HelpSearch_baseline(benchmark::State &state)
{
    QWidget window;
    auto *box = new QLineEdit(&window);
    auto *text = new QTextBrowser(&window);
    text->document()->setMarkdown(Guide::program().markdown);
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(box);
    layout->addWidget(text, 1);
    window.resize(900, 640);
    window.show();
    PaintWatch({text->viewport()}).wait();
    Bench::typeAndPaint(state, box, box, text->viewport(), CostliestQuery);
}

} // namespace

BENCHMARK(OpenOpe1_ours)->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(OpenOpe1_bare)->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(OpenPage_baseline)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(OpenPage_allRowsBaseline)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(Export_ours)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(Export_baseline)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(HelpSearch_ours)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(HelpSearchPasted_ours)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(HelpSearch_baseline)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

int main(int argc, char **argv)
{
    return Bench::runWithQt(argc, argv);
}
