// The transporter's pages and declaration: frmTra1 opening over 10,000 stored
// vehicles (22 columns in its grid), and the declaration with 500 vehicles to
// PDF, each against the bare Qt way of doing the same thing in the same run.
#include "BenchSupport.h"
#include "GuiBench.h"
#include "PaintWatch.h"
#include "app/Messages.h"
#include "app/Navigation.h"
#include "app/Page.h"
#include "db/Database.h"
#include "report/ReportTemplate.h"

#include <QDir>
#include <QElapsedTimer>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QSqlQueryModel>
#include <QTableView>
#include <QTextDocument>
#include <QVBoxLayout>
#include <benchmark/benchmark.h>
#include <sqlite3.h>


namespace {

// Any box the program shows here is unexpected: it is told, and answered so
// that the run goes on.
void processDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

const char *const VehicleFields = "DOMINIO, MARCA, TIPO, MODELO, ANIO, MOT_MARCA, MOT_NRO, MOT_MODELO, CAR_MARCA, CAR_NRO, "
                                  "CAR_MODELO, CAR_T_CAJA, TAC_MARCA, TAC_NRO, VTOREVTEC, REGISTRO, CLASE_CARG, NRO_POL, "
                                  "VTO_POL, COMPANIA, RECIBO, TRAFICO";

// `rows` vehicles, every field filled as a user would (typical lengths).
void fillVehicles(const QString &db, int rows)
{
    const QByteArray sql = QByteArray("INSERT INTO TRA_VEHI (SOLICITUD, ") + VehicleFields
        + ") VALUES (10, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
    Bench::fillTable(db, QString::fromLatin1(sql), rows, [](sqlite3_stmt *st, int i) {
        const QByteArray n = QByteArray::number(i);
        const QByteArray values[22] = {
            "AB" + n + "CD", "MERCEDES-BENZ", "SEMIREMOLQUE", "ACTROS 2041", "2015", "OM 501 LA", "MOT-" + n,
            "EURO V", "RANDON", "CARR-" + n, "SR BA 3E", "CAJA CON TOLDO (LONA)", "VDO KIENZLE", "TAC-" + n,
            "15/03/2025", "RUTA-" + n, "CLASE 3 - LIQUIDOS INFLAMABLES", "POL-" + n, "31/12/2025",
            "LA SEGURIDAD COMPANIA DE SEGUROS", "REC-" + n, "INTERJURISDICCIONAL"};
        for (int c = 0; c < 22; ++c)
            sqlite3_bind_text(st, c + 1, values[c].constData(), int(values[c].size()), SQLITE_TRANSIENT);
    });
}

constexpr int StoredVehicles = 10000;

void OpenTra1_ours(benchmark::State &state)
{
    BenchProgramDir dir;
    fillVehicles(dir.databasePath(), StoredVehicles);
    Bench::answerBoxes();
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        Page *page = Navigation::show(QStringLiteral("frmTra1"));
        PaintWatch watch({page->findChild<QTableView *>(QStringLiteral("DataGrid1"))->viewport()});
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
    fillVehicles(dir.databasePath(), StoredVehicles);
    QSqlDatabase db = Database::connection(dir.databasePath());
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        auto *window = new QWidget;
        window->setAttribute(Qt::WA_DeleteOnClose);
        auto *layout = new QVBoxLayout(window);
        auto *model = new QSqlQueryModel(window);
        model->setQuery(QStringLiteral("SELECT %1 FROM TRA_VEHI").arg(QLatin1String(VehicleFields)), db);
        while (readAll && model->canFetchMore())
            model->fetchMore();
        auto *view = new QTableView(window);
        view->setModel(model);
        layout->addWidget(view);
        window->show();
        PaintWatch watch({view->viewport()});
        if (!watch.wait())
            state.SkipWithError("the window was never painted");
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        window->close();
        processDeletes();
    }
}

// As a bare grid shows it: the model reads 256 rows, more when scrolled.
void OpenTra1_baseline(benchmark::State &state)
{
    openBare(state, false);
}

// The same bare view with every row read at once, as the record set does.
void OpenTra1_allRowsBaseline(benchmark::State &state)
{
    openBare(state, true);
}

// A transporter's declaration: the applicant and 500 vehicles.
void fillDeclaration(const QString &db)
{
    Bench::storeApplicant(db);
    sqlite3 *raw = Bench::openRaw(db);
    Bench::execRaw(raw, "UPDATE SOL_GENERAL SET CODIGO = 3");
    sqlite3_close(raw);
    fillVehicles(db, 500);
}

void TraReportPdf_ours(benchmark::State &state)
{
    BenchProgramDir dir;
    fillDeclaration(dir.databasePath());
    Bench::printOurs(state, dir.path(), QStringLiteral("TRANSPORTISTA.RPT"));
}

void TraReportPdf_baseline(benchmark::State &state)
{
    BenchProgramDir dir;
    fillDeclaration(dir.databasePath());
    Bench::printBaseline(state, dir.path(), dir.databasePath(), QStringLiteral("TRANSPORTISTA.RPT"));
}

} // namespace

BENCHMARK(OpenTra1_ours)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(OpenTra1_baseline)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(OpenTra1_allRowsBaseline)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(TraReportPdf_ours)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(TraReportPdf_baseline)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

int main(int argc, char **argv)
{
    return Bench::runWithQt(argc, argv);
}
