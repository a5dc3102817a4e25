// Storing: one "&Agregar" (a list append through the record set, committed
// durably) and one single-record "&Grabar", each against the bare SQLite
// statement with the same settings on the same disk.
#include "BenchSupport.h"
#include "db/RecordSet.h"
#include "db/Records.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

Records::FieldValues residue(int i)
{
    return {{QStringLiteral("TIPO"), QStringLiteral("LIQUIDOS ")},
            {QStringLiteral("RESIDUO"), QStringLiteral("Y%1").arg(i % 45)},
            {QStringLiteral("CANTIDAD"), QStringLiteral("12,5")},
            {QStringLiteral("HUMEDAD"), QStringLiteral("3")},
            {QStringLiteral("CONCENTRA"), QStringLiteral("0,2")},
            {QStringLiteral("ALMACENA"), QStringLiteral("TAMBORES DE 200 L EN DEPOSITO CUBIERTO")}};
}

void bindText(sqlite3_stmt *st, int index, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    sqlite3_bind_text(st, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

void Append_ours(benchmark::State &state)
{
    BenchProgramDir dir;
    RecordSet rs(QStringLiteral("GEN_RESI"));
    rs.Refresh();
    int i = 0;
    for (auto _ : state)
        Records::append(rs, residue(i++));
    state.SetItemsProcessed(state.iterations());
}

void Append_baseline(benchmark::State &state)
{
    BenchProgramDir dir;
    sqlite3 *db = Bench::openRaw(dir.databasePath());
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO GEN_RESI (TIPO, RESIDUO, CANTIDAD, HUMEDAD, CONCENTRA, ALMACENA) "
                       "VALUES (?, ?, ?, ?, ?, ?)",
                       -1, &st, nullptr);
    int i = 0;
    for (auto _ : state) {
        Bench::execRaw(db, "BEGIN IMMEDIATE");
        const Records::FieldValues v = residue(i++);
        for (int c = 0; c < v.size(); ++c)
            bindText(st, c + 1, v[c].second.toString());
        if (sqlite3_step(st) != SQLITE_DONE)
            state.SkipWithError("insert failed");
        sqlite3_reset(st);
        Bench::execRaw(db, "COMMIT");
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations());
}

Records::FieldValues applicant(int i)
{
    return {{QStringLiteral("CODIGO"), 1},
            {QStringLiteral("NOMBRE"), QStringLiteral("QUIMICA DEL SUR S.A. %1").arg(i)},
            {QStringLiteral("CUIT"), QStringLiteral("30712345678")},
            {QStringLiteral("FINICIO"), QStringLiteral("01/03/1998")},
            {QStringLiteral("RCALLE"), QStringLiteral("AV. SAN MARTIN")},
            {QStringLiteral("RLOCALIDAD"), QStringLiteral("QUILMES")},
            {QStringLiteral("RCODPOS"), QStringLiteral("1878")},
            {QStringLiteral("LCALLE"), QStringLiteral("CORRIENTES")},
            {QStringLiteral("LLOCALIDAD"), QStringLiteral("CABA")},
            {QStringLiteral("LCODPOS"), QStringLiteral("1043")}};
}

void Save_ours(benchmark::State &state)
{
    BenchProgramDir dir;
    Bench::storeApplicant(dir.databasePath());
    RecordSet rs(QStringLiteral("SOL_GENERAL"));
    rs.Refresh();
    int i = 0;
    for (auto _ : state)
        Records::saveSingle(rs, applicant(i++));
}

void Save_baseline(benchmark::State &state)
{
    BenchProgramDir dir;
    Bench::storeApplicant(dir.databasePath());
    sqlite3 *db = Bench::openRaw(dir.databasePath());
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db,
                       "UPDATE SOL_GENERAL SET CODIGO = ?, NOMBRE = ?, CUIT = ?, FINICIO = ?, RCALLE = ?, "
                       "RLOCALIDAD = ?, RCODPOS = ?, LCALLE = ?, LLOCALIDAD = ?, LCODPOS = ? WHERE rowid = "
                       "(SELECT min(rowid) FROM SOL_GENERAL)",
                       -1, &st, nullptr);
    int i = 0;
    for (auto _ : state) {
        Bench::execRaw(db, "BEGIN IMMEDIATE");
        const Records::FieldValues v = applicant(i++);
        sqlite3_bind_int(st, 1, v[0].second.toInt());
        for (int c = 1; c < v.size(); ++c)
            bindText(st, c + 1, v[c].second.toString());
        if (sqlite3_step(st) != SQLITE_DONE)
            state.SkipWithError("update failed");
        sqlite3_reset(st);
        Bench::execRaw(db, "COMMIT");
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
}

} // namespace

BENCHMARK(Append_ours)->UseRealTime()->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(Append_baseline)->UseRealTime()->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(Save_ours)->UseRealTime()->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(Save_baseline)->UseRealTime()->Unit(benchmark::kMicrosecond)->MinTime(1.0);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
