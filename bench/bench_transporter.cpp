// The transporter's pages and declaration: frmTra1 opening over 1,000, 10,000
// and 100,000 stored vehicles (22 columns in its grid) against its own design
// built bare over the same table (and, at 10,000, against a bare view without
// the page), and the declaration with 500 vehicles to PDF against the bare
// document; each pair in the same run.
#include "BenchSupport.h"
#include "GuiBench.h"
#include "PaintWatch.h"
#include "gui/app/Messages.h"
#include "gui/app/Navigation.h"
#include "gui/app/Page.h"
#include "core/db/Database.h"
#include "core/report/ReportTemplate.h"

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

// frmTra1 over `rows` stored vehicles, made once per run.
BenchProgramDir vehiclesDir(int rows)
{
    return BenchProgramDir(QStringLiteral("vehicles-%1").arg(rows), [rows](const QString &db) { fillVehicles(db, rows); });
}

void OpenTra1_ours(benchmark::State &state)
{
    BenchProgramDir dir = vehiclesDir(int(state.range(0)));
    Bench::openOurs(state, QStringLiteral("frmTra1"));
}

// The like-for-like baseline: frmTra1's own design built bare.
void OpenTra1_bare(benchmark::State &state)
{
    BenchProgramDir dir = vehiclesDir(int(state.range(0)));
    Bench::openBare(state, QStringLiteral("frmTra1"), dir.databasePath());
}

// One bare view of the same 22 columns in a window of its own, without the page.
void openView(benchmark::State &state, bool readAll)
{
    BenchProgramDir dir = vehiclesDir(10000);
    Bench::openViews(state, dir.databasePath(), {QStringLiteral("SELECT %1 FROM TRA_VEHI").arg(QLatin1String(VehicleFields))},
                     readAll);
}

// As a bare grid shows it: the model reads 256 rows, more when scrolled.
void OpenTra1_baseline(benchmark::State &state)
{
    openView(state, false);
}

// The same bare view with every row read at once.
void OpenTra1_allRowsBaseline(benchmark::State &state)
{
    openView(state, true);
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

BENCHMARK(OpenTra1_ours)->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(OpenTra1_bare)->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(OpenTra1_baseline)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(OpenTra1_allRowsBaseline)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(TraReportPdf_ours)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(TraReportPdf_baseline)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

int main(int argc, char **argv)
{
    return Bench::runWithQt(argc, argv);
}
