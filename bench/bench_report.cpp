// The large declaration: the generator's declaration with N rows in each of
// five lists (administrators, directors, activities, wastes of four table rows
// each, documentation) printed to PDF by the program, against the same HTML
// printed by a bare QTextDocument made like the report (its font, style
// sheet, page, header and footer; Qt's own pagination), at N = 100, 500,
// 1,000, 2,000 and 5,000, so the table shows how the time grows with N.
#include "BenchSupport.h"
#include "GuiBench.h"

#include <QDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>


namespace {

void fillDeclaration(const QString &db, int rows)
{
    Bench::storeApplicant(db);
    const auto texts = [](int columns) {
        return [columns](sqlite3_stmt *st, int i) {
            for (int c = 1; c <= columns; ++c) {
                const QByteArray v = "VALOR " + QByteArray::number(i) + "-" + QByteArray::number(c) + " DE LA LISTA";
                sqlite3_bind_text(st, c, v.constData(), int(v.size()), SQLITE_TRANSIENT);
            }
        };
    };
    Bench::fillTable(db, QStringLiteral("INSERT INTO ADMINIST (NOMBRE, TIPDOC, NRODOC, CARGO, CUIT2) VALUES (?, ?, ?, ?, ?)"), rows, texts(5));
    Bench::fillTable(db, QStringLiteral("INSERT INTO DIRECTOR (NOMBRE, TIPDOC, NRODOC, CARGO, CUIT2) VALUES (?, ?, ?, ?, ?)"), rows, texts(5));
    Bench::fillTable(db, QStringLiteral("INSERT INTO GEN_ACTI (ACTIVIDAD, DESCRIP) VALUES (?, ?)"), rows, texts(2));
    Bench::fillTable(db, QStringLiteral("INSERT INTO GEN_RESI (TIPO, RESIDUO, CANTIDAD, HUMEDAD, CONCENTRA, ALMACENA, TRATAMIEN, TRANSPORTE) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"), rows, texts(8));
    Bench::fillTable(db, QStringLiteral("INSERT INTO GEN_DOCU (CODIGO, DESCRIP) VALUES (?, ?)"), rows, texts(2));
}

void LargeReport_ours(benchmark::State &state)
{
    BenchProgramDir dir;
    fillDeclaration(dir.databasePath(), int(state.range(0)));
    Bench::printOurs(state, dir.path(), QStringLiteral("GENERADOR.RPT"));
}

void LargeReport_baseline(benchmark::State &state)
{
    BenchProgramDir dir;
    fillDeclaration(dir.databasePath(), int(state.range(0)));
    Bench::printBaseline(state, dir.path(), dir.databasePath(), QStringLiteral("GENERADOR.RPT"));
}

} // namespace

// One print per repetition; fewer repetitions of the longest.
BENCHMARK(LargeReport_ours)->Arg(100)->Arg(500)->Arg(1000)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(LargeReport_baseline)->Arg(100)->Arg(500)->Arg(1000)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(LargeReport_ours)->Arg(2000)->Arg(5000)->Iterations(1)->Repetitions(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(LargeReport_baseline)->Arg(2000)->Arg(5000)->Iterations(1)->Repetitions(3)->UseRealTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return Bench::runWithQt(argc, argv);
}
