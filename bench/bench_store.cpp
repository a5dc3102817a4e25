// Storing: one "&Agregar" (a list append through the record set, committed
// durably) and one single-record "&Grabar", each against the bare SQLite
// statement with the same settings on the same disk; and both again with the
// database on a RAM file system, where the syncs cost nothing and the
// program's own work shows.
#include "BenchSupport.h"
#include "core/db/RecordSet.h"
#include "core/db/Records.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

// Times two kinds of write, each through the program's record layer and through hand-written
// SQLite, with the same generated values feeding both sides. residue and applicant build a row as
// ordered name and value pairs; the program's side passes the pairs on whole, while the baseline
// binds them by position, so their order must match the column order in the SQL text. The working
// directory, connection, record set and prepared statement are set up before the timing loop, and
// the loop holds only the building of the values and the write itself. Each function takes the
// root directory as a parameter, so the same code serves both storage locations.
Records::FieldValues residue(int i)
{
    // Only RESIDUO changes with i, cycling from Y0 to Y44: i = 47 gives Y2.
    return {{QStringLiteral("TIPO"), QStringLiteral("LIQUIDOS ")},
            {QStringLiteral("RESIDUO"), QStringLiteral("Y%1").arg(i % 45)},
            {QStringLiteral("CANTIDAD"), QStringLiteral("12,5")},
            {QStringLiteral("HUMEDAD"), QStringLiteral("3")},
            {QStringLiteral("CONCENTRA"), QStringLiteral("0,2")},
            {QStringLiteral("ALMACENA"), QStringLiteral("TAMBORES DE 200 L EN DEPOSITO CUBIERTO")}};
}

// Parameter indexes start at 1 in SQLite, so callers pass the list position plus one.
void bindText(sqlite3_stmt *st, int index, const QString &text)
{
    // The length passed is in UTF-8 bytes, not characters. The buffer dies when this function
    // returns, before the statement is stepped, so SQLITE_TRANSIENT is needed to make SQLite take
    // its own copy.
    const QByteArray utf8 = text.toUtf8();
    sqlite3_bind_text(st, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

void appendOurs(benchmark::State &state, const QString &root)
{
    // Declared before the record set, so it is destroyed after it.
    BenchProgramDir dir(root);
    RecordSet rs(QStringLiteral("GEN_RESI"));
    rs.Refresh();
    int i = 0;
    for (auto _ : state)
        Records::append(rs, residue(i++));
    state.SetItemsProcessed(state.iterations());
}

void appendBaseline(benchmark::State &state, const QString &root)
{
    BenchProgramDir dir(root);
    sqlite3 *db = Bench::openRaw(dir.databasePath());
    sqlite3_stmt *st = nullptr;
    // Prepared once outside the loop, so parsing the SQL is not part of the time per row.
    sqlite3_prepare_v2(db,
                       "INSERT INTO GEN_RESI (TIPO, RESIDUO, CANTIDAD, HUMEDAD, CONCENTRA, ALMACENA) "
                       "VALUES (?, ?, ?, ?, ?, ?)",
                       -1, &st, nullptr);
    int i = 0;
    for (auto _ : state) {
        // An explicit transaction around each row makes every iteration pay for its own commit;
        // IMMEDIATE takes the write lock here instead of at the insert.
        Bench::execRaw(db, "BEGIN IMMEDIATE");
        const Records::FieldValues v = residue(i++);
        for (int c = 0; c < v.size(); ++c)
            bindText(st, c + 1, v[c].second.toString());
        if (sqlite3_step(st) != SQLITE_DONE)
            state.SkipWithError("insert failed");
        // A statement that has been stepped must be reset before new values can be bound to it in
        // the next iteration.
        sqlite3_reset(st);
        Bench::execRaw(db, "COMMIT");
    }
    // Finalized first, because sqlite3_close refuses to close a connection that still has prepared
    // statements.
    sqlite3_finalize(st);
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations());
}

// CODIGO must stay first and an integer, since saveBaseline binds element 0 apart from the texts.
// The counter goes into NOMBRE, so successive saves carry different data.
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

void saveOurs(benchmark::State &state, const QString &root)
{
    BenchProgramDir dir(root);
    Bench::storeApplicant(dir.databasePath());
    RecordSet rs(QStringLiteral("SOL_GENERAL"));
    rs.Refresh();
    int i = 0;
    for (auto _ : state)
        Records::saveSingle(rs, applicant(i++));
}

void saveBaseline(benchmark::State &state, const QString &root)
{
    BenchProgramDir dir(root);
    // The update changes only the row with the lowest rowid. With an empty table it would match
    // nothing and still finish with SQLITE_DONE, so a row has to be stored first.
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
        // Starts at 1 because CODIGO is already bound: v[1], NOMBRE, goes to parameter 2, and
        // v[9], LCODPOS, to parameter 10.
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

const QString Disk;
const QString Ram = QString::fromLatin1(Bench::RamRoot);

// The library calls a benchmark with the state alone, so these wrappers supply the root.
void Append_ours(benchmark::State &state) { appendOurs(state, Disk); }
void Append_baseline(benchmark::State &state) { appendBaseline(state, Disk); }
void Save_ours(benchmark::State &state) { saveOurs(state, Disk); }
void Save_baseline(benchmark::State &state) { saveBaseline(state, Disk); }
void AppendRam_ours(benchmark::State &state) { appendOurs(state, Ram); }
void AppendRam_baseline(benchmark::State &state) { appendBaseline(state, Ram); }
void SaveRam_ours(benchmark::State &state) { saveOurs(state, Ram); }
void SaveRam_baseline(benchmark::State &state) { saveBaseline(state, Ram); }

} // namespace

// Real time is measured because CPU time would leave out the waiting for the disk. To fill the
// minimum of one second the library may call a function several times with growing iteration
// counts, and each call repeats the setup and starts its counter at 0 again.
BENCHMARK(Append_ours)->UseRealTime()->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(Append_baseline)->UseRealTime()->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(Save_ours)->UseRealTime()->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(Save_baseline)->UseRealTime()->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(AppendRam_ours)->UseRealTime()->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(AppendRam_baseline)->UseRealTime()->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(SaveRam_ours)->UseRealTime()->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(SaveRam_baseline)->UseRealTime()->Unit(benchmark::kMicrosecond)->MinTime(1.0);

int main(int argc, char **argv)
{
    // The application object is created before any benchmark runs and lives until all have
    // finished.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
