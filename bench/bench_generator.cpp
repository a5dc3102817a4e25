// The generator's application: frmGen1 opening with the whole activity
// catalogue (against its own design built bare, and against a bare view of
// the catalogue read whole), the catalogue search as the user types, and the generator's
// declaration with 500 rows in every list to PDF, each against the bare Qt
// way of doing the same thing in the same run.
#include "BenchSupport.h"
#include "GuiBench.h"
#include "PaintWatch.h"
#include "gui/app/Messages.h"
#include "gui/app/Navigation.h"
#include "gui/app/Page.h"
#include "core/db/Database.h"
#include "core/report/ReportTemplate.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QSortFilterProxyModel>
#include <QSqlQueryModel>
#include <QTableView>
#include <QTextDocument>
#include <QVBoxLayout>
#include <benchmark/benchmark.h>
#include <sqlite3.h>


namespace {

// What a user types into the catalogue search, one key at a time.
const QString Typed = QStringLiteral("ganado bovino");

// The bare view: the same table in a QTableView over a QSqlQueryModel with
// every row read, as the record set reads them.
struct BareView {
    QWidget window;
    QSqlQueryModel model;
    QSortFilterProxyModel proxy;
    QTableView *view = nullptr;
    QLineEdit *search = nullptr;

    BareView(QSqlDatabase &db, bool withSearch)
    {
        auto *layout = new QVBoxLayout(&window);
        if (withSearch) {
            search = new QLineEdit;
            layout->addWidget(search);
        }
        view = new QTableView;
        layout->addWidget(view);
        model.setQuery(QStringLiteral("SELECT CODIGO, DESCRIP FROM TAB_ACTI"), db);
        while (model.canFetchMore())
            model.fetchMore();
        if (withSearch) {
            proxy.setSourceModel(&model);
            proxy.setFilterKeyColumn(-1);
            proxy.setFilterCaseSensitivity(Qt::CaseInsensitive);
            QObject::connect(search, &QLineEdit::textChanged, &proxy,
                             [this](const QString &t) { proxy.setFilterFixedString(t); });
            view->setModel(&proxy);
        } else {
            view->setModel(&model);
        }
    }
};

void Gen1Open_ours(benchmark::State &state)
{
    BenchProgramDir dir;
    Bench::openOurs(state, QStringLiteral("frmGen1"));
}

// The like-for-like baseline: frmGen1's own design built bare.
void Gen1Open_bare(benchmark::State &state)
{
    BenchProgramDir dir;
    Bench::openBare(state, QStringLiteral("frmGen1"), dir.databasePath());
}

void Gen1Open_baseline(benchmark::State &state)
{
    BenchProgramDir dir;
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), dir.databasePath());
    db.setDatabaseName(dir.databasePath());
    db.open();
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        auto *bare = new BareView(db, false);
        bare->window.show();
        PaintWatch watch({bare->view->viewport()});
        if (!watch.wait())
            state.SkipWithError("the window was never painted");
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        delete bare;
        Bench::processDeletes();
    }
}

void Gen1Filter_ours(benchmark::State &state)
{
    BenchProgramDir dir;
    Bench::answerBoxes();
    Page *page = Navigation::show(QStringLiteral("frmGen1"));
    auto *search = page->findChild<QLineEdit *>(QStringLiteral("DataGrid2Filter"));
    auto *grid = page->findChild<QTableView *>(QStringLiteral("DataGrid2"));
    if (!search || !grid) {
        state.SkipWithError("no search box");
        return;
    }
    PaintWatch({grid->viewport()}).wait();
    Bench::typeAndPaint(state, search, search, grid->viewport(), Typed);
    page->close();
    Bench::processDeletes();
    Messages::handler.reset();
}

void Gen1Filter_baseline(benchmark::State &state)
{
    BenchProgramDir dir;
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), dir.databasePath());
    db.setDatabaseName(dir.databasePath());
    db.open();
    BareView bare(db, true);
    bare.window.show();
    PaintWatch({bare.view->viewport()}).wait();
    Bench::typeAndPaint(state, bare.search, bare.search, bare.view->viewport(), Typed);
}

// The generator's declaration: the applicant, every single record, and 500
// rows in every list table the generator's report prints.
void fillGenerator(const QString &db)
{
    Bench::storeApplicant(db);
    constexpr int rows = 500;
    const auto texts = [](int columns) {
        return [columns](sqlite3_stmt *st, int i) {
            for (int c = 1; c <= columns; ++c) {
                const QByteArray v = "VALOR " + QByteArray::number(i) + "-" + QByteArray::number(c) + " DE LA LISTA";
                sqlite3_bind_text(st, c, v.constData(), int(v.size()), SQLITE_TRANSIENT);
            }
        };
    };
    const QList<QPair<const char *, int>> lists = {
        {"ADMINIST", 5}, {"DIRECTOR", 5}, {"REPLEGAL", 5}, {"REPTECNI", 5}, {"GEN_ACTI", 2}, {"GEN_CATE", 2},
        {"GEN_CONS", 2}, {"GEN_RESI", 8}, {"GEN_PROC", 3}, {"GEN_ELIM", 2}, {"GEN_RECU", 2}, {"GEN_PRIM", 5},
        {"GEN_PERS", 3}, {"GEN_PREC", 3}, {"GEN_DOCU", 2}};
    for (const auto &[table, columns] : lists) {
        QStringList marks;
        for (int c = 0; c < columns; ++c)
            marks << QStringLiteral("?");
        // Every column of the table, in schema order.
        Bench::fillTable(db, QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(QLatin1String(table), marks.join(',')),
                         rows, texts(columns));
    }
    Bench::fillTable(db, QStringLiteral("INSERT INTO GEN_UBIC VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"), 1, texts(10));
    Bench::fillTable(db, QStringLiteral("INSERT INTO GEN_MEDI VALUES (?, ?, ?, ?, ?)"), 1, texts(5));
    Bench::fillTable(db, QStringLiteral("INSERT INTO GEN_LIXI VALUES (?)"), 1, texts(1));
}

void GenReportPdf_ours(benchmark::State &state)
{
    BenchProgramDir dir;
    fillGenerator(dir.databasePath());
    Bench::printOurs(state, dir.path(), QStringLiteral("GENERADOR.RPT"));
}

void GenReportPdf_baseline(benchmark::State &state)
{
    BenchProgramDir dir;
    fillGenerator(dir.databasePath());
    Bench::printBaseline(state, dir.path(), dir.databasePath(), QStringLiteral("GENERADOR.RPT"));
}

} // namespace

BENCHMARK(Gen1Open_ours)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(Gen1Open_bare)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(Gen1Open_baseline)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(Gen1Filter_ours)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(Gen1Filter_baseline)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(GenReportPdf_ours)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(GenReportPdf_baseline)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

int main(int argc, char **argv)
{
    return Bench::runWithQt(argc, argv);
}
