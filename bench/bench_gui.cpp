// The pages and the outputs: opening a page whose grids hold 10,000 rows each
// and exporting a 50 MB database (the large declaration is bench_report), each
// against the bare Qt or system way of doing the same thing in the same run.
#include "BenchSupport.h"
#include "GuiBench.h"
#include "PaintWatch.h"
#include "app/Messages.h"
#include "app/Navigation.h"
#include "app/Page.h"
#include "db/Database.h"
#include "report/ReportDocument.h"
#include "report/ReportTemplate.h"
#include "export/SafeCopy.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QSqlQueryModel>
#include <QTableView>
#include <QTextDocument>
#include <QVBoxLayout>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>

namespace {

// Any box the program shows here is unexpected: it is told, and answered so
// that the run goes on.
void processDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

constexpr int GridRows = 10000;

void OpenPage_ours(benchmark::State &state)
{
    BenchProgramDir dir;
    Bench::fillOperatorGrids(dir.databasePath(), GridRows);
    Bench::answerBoxes();
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        Page *page = Navigation::show(QStringLiteral("frmOpe1"));
        PaintWatch watch({page->findChild<QTableView *>(QStringLiteral("DataGrid3"))->viewport(),
                          page->findChild<QTableView *>(QStringLiteral("DataGrid4"))->viewport()});
        if (!watch.wait())
            state.SkipWithError("the page was never painted");
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        page->close();
        processDeletes();
    }
    Messages::setHandler({});
}

void openBare(benchmark::State &state, bool readAll)
{
    BenchProgramDir dir;
    Bench::fillOperatorGrids(dir.databasePath(), GridRows);
    QSqlDatabase db = Database::connection(dir.databasePath());
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        auto *window = new QWidget;
        window->setAttribute(Qt::WA_DeleteOnClose);
        auto *layout = new QVBoxLayout(window);
        QList<QWidget *> viewports;
        for (const char *table : {"TAB_OPE_DOCU", "OPE_DOCU"}) {
            auto *model = new QSqlQueryModel(window);
            model->setQuery(QStringLiteral("SELECT CODIGO, DESCRIP FROM %1").arg(QLatin1String(table)), db);
            while (readAll && model->canFetchMore())
                model->fetchMore();
            auto *view = new QTableView(window);
            view->setModel(model);
            layout->addWidget(view);
            viewports << view->viewport();
        }
        window->show();
        PaintWatch watch(viewports);
        if (!watch.wait())
            state.SkipWithError("the window was never painted");
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        window->close();
        processDeletes();
    }
}

// As the grid shows it: the model reads 256 rows, more when scrolled.
void OpenPage_baseline(benchmark::State &state)
{
    openBare(state, false);
}

// The same bare view with every row read at once, as the record set does.
void OpenPage_allRowsBaseline(benchmark::State &state)
{
    openBare(state, true);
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
    SafeCopy::setAfterSnapshotHook([&](const QString &) { snapshotDone = t.nsecsElapsed(); });
    for (auto _ : state) {
        t.start();
        const SafeCopy::Result r = SafeCopy::copyDatabase(dir.databasePath(), target.path(), QStringLiteral("SOLICITUDES.MDB"));
        if (!r.ok())
            state.SkipWithError(qPrintable(r.cause));
        copying += snapshotDone / 1e6;
        checking += (t.nsecsElapsed() - snapshotDone) / 1e6;
    }
    SafeCopy::setAfterSnapshotHook({});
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

} // namespace

BENCHMARK(OpenPage_ours)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(OpenPage_baseline)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(OpenPage_allRowsBaseline)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(Export_ours)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(Export_baseline)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

int main(int argc, char **argv)
{
    return Bench::runWithQt(argc, argv);
}
