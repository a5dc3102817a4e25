// The large declaration: the generator's declaration with N rows in each of
// five lists (administrators, directors, activities, wastes of four table rows
// each, documentation) printed to PDF by the program, against the same HTML
// printed by a bare QTextDocument made like the report (its font, style
// sheet, page, header and footer; Qt's own pagination), at N = 100, 500, 800,
// 1,000, 2,000 and 5,000, so the table shows how the time grows with N.
// The same five lists with long e-mail addresses and codes in narrow columns,
// which break at their punctuation, at N = 25, 50, 100, 200, 400 and 800. The time
// of painting and writing each page of a declaration already laid out,
// against drawing the same glyphs, shaped beforehand, with no document.
#include "BenchSupport.h"
#include "GuiBench.h"
#include "core/db/Database.h"
#include "core/declaration/Declaration.h"

#include <QDir>
#include <QElapsedTimer>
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

BenchProgramDir punctuatedDir(int rows)
{
    return BenchProgramDir(QStringLiteral("punctuated-%1").arg(rows), [rows](const QString &db) { Bench::fillPunctuated(db, rows); });
}

void PunctReport_ours(benchmark::State &state)
{
    BenchProgramDir dir = punctuatedDir(int(state.range(0)));
    Bench::printOurs(state, dir.path(), QStringLiteral("GENERADOR.RPT"));
}

void PunctReport_baseline(benchmark::State &state)
{
    BenchProgramDir dir = punctuatedDir(int(state.range(0)));
    Bench::printBaseline(state, dir.path(), dir.databasePath(), QStringLiteral("GENERADOR.RPT"));
}

BenchProgramDir largeDir(int rows)
{
    return BenchProgramDir(QStringLiteral("large-%1").arg(rows), [rows](const QString &db) { fillDeclaration(db, rows); });
}

// The pages of the declaration with 1,000 rows in each list, laid out once
// outside the timing, painted and written (its pieces laid out again as
// their pages come): the time per page.
void PrintPage_ours(benchmark::State &state)
{
    BenchProgramDir dir = largeDir(1000);
    const auto doc = Declaration::print(QDir(dir.path()).filePath(QStringLiteral("GENERADOR.RPT")), dir.databasePath());
    const QString pdf = QDir(dir.path()).filePath(QStringLiteral("pages.pdf"));
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        doc->writePdf(pdf);
        state.SetIterationTime(clock.nsecsElapsed() / 1e9 / doc->pageCount());
    }
    state.counters["pages"] = doc->pageCount();
    Database::closeAll();
}

void PrintPage_floor(benchmark::State &state)
{
    BenchProgramDir dir = largeDir(1000);
    const int pages = Declaration::print(QDir(dir.path()).filePath(QStringLiteral("GENERADOR.RPT")), dir.databasePath())->pageCount();
    const Bench::ReportHtml html = Bench::reportHtml(QDir(dir.path()).filePath(QStringLiteral("GENERADOR.RPT")), dir.databasePath());
    const QString pdf = QDir(dir.path()).filePath(QStringLiteral("glyphs.pdf"));
    for (auto _ : state)
        state.SetIterationTime(Bench::drawGlyphs(html, pages, pdf) / pages);
    state.counters["pages"] = pages;
    Database::closeAll();
}

} // namespace

BENCHMARK(PunctReport_ours)->Arg(25)->Arg(50)->Arg(100)->Arg(200)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(PunctReport_baseline)->Arg(25)->Arg(50)->Arg(100)->Arg(200)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(PunctReport_ours)->Arg(400)->Arg(800)->Iterations(1)->Repetitions(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(PunctReport_baseline)->Arg(400)->Arg(800)->Iterations(1)->Repetitions(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(PrintPage_ours)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(PrintPage_floor)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// One print per repetition; fewer repetitions of the longest.
BENCHMARK(LargeReport_ours)->Arg(100)->Arg(500)->Arg(800)->Arg(1000)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(LargeReport_baseline)->Arg(100)->Arg(500)->Arg(800)->Arg(1000)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(LargeReport_ours)->Arg(2000)->Arg(5000)->Iterations(1)->Repetitions(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(LargeReport_baseline)->Arg(2000)->Arg(5000)->Iterations(1)->Repetitions(3)->UseRealTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return Bench::runWithQt(argc, argv);
}
