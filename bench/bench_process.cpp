// Whole processes, each run to its end, its time and peak memory taken:
// - start of the program to Form1 shown with its stored record, against the
//   bare program (harness_bare: Qt's modules and SQLite, Form1's design built bare,
//   its record read in one SELECT) on the same file, and at 0.1, 10 and 100 MB
//   of declaration; also against the smallest Qt Widgets programs;
// - the peak memory at that start and after walking every page, against the
//   bare program doing the same with the bare pages; also against the smallest
//   program, and frmOpe1 with 10,000 rows in each grid against bare views of
//   the same two tables;
// - "solicitudes --huella" on 1, 10 and 100 MB of declaration, against
//   sha256sum of the same file; at 100 MB also against openssl (the floor of
//   hashing the file), against a script that reads the same rows, and against
//   the same statements run by a program linking Qt Core (bench/harness_sql.cpp);
// - "solicitudes --pdf" of a declaration with 10,000, 50,000 and 200,000
//   administrators, and the print from the window (harness_app print) with
//   2,000, 10,000 and 50,000, their time and peak memory, against the same
//   rows printed with no document kept (harness_floor);
// - the first store after the start (Form1's "&Grabar" pressed as soon as the
//   page is shown, which waits for the check of every page), on 100 MB and
//   1 GB, with the file in the page cache and out of it, against SQLite's
//   quick check alone on the same file (the sqlite3 program, and the C
//   interface in the benchmark's own process);
// - "solicitudes --faltantes" on files made to cost more than any declaration
//   (tests/support/CostlyFile.h), which stops at its bound, against the same
//   declaration without the costly table;
// - one "--faltantes" and one "--huella" call on a 100 KB declaration,
//   against the sqlite3 shell running the same statements on the same file
//   (those the program ran, with their values: bench/sqltrace.cpp), and
//   against the floor of a program linking Qt Core (bench/harness_sql.cpp);
// - batches: 10, 100 and 1,000 copies of the applicant's declaration in one
//   call of --faltantes, --huella and --pdf, against as many calls of one
//   declaration each.
#include "BenchSupport.h"
#include "support/CostlyFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <vector>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

QString harness(const char *name);

struct Cost {
    long rssKb = -1;  // peak resident memory, KiB; -1: the program failed
    double seconds = 0;
};

// Runs the program to its end through harness_run (which see), its output
// thrown away; it fails unless it ends with `status`.
Cost run(const QStringList &args, int status = 0)
{
    QList<QByteArray> bytes{harness("harness_run").toLocal8Bit(), "--status", QByteArray::number(status)};
    for (const QString &a : args)
        bytes << a.toLocal8Bit();
    std::vector<char *> argv;
    for (QByteArray &b : bytes)
        argv.push_back(b.data());
    argv.push_back(nullptr);
    int out[2];
    if (pipe(out) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    QByteArray report;
    char buf[256];
    for (ssize_t n; spawned == 0 && (n = read(out[0], buf, sizeof buf)) > 0;)
        report.append(buf, n);
    close(out[0]);
    int ended = 0;
    if (spawned != 0 || waitpid(pid, &ended, 0) != pid || !WIFEXITED(ended) || WEXITSTATUS(ended) != 0)
        return {};
    const QList<QByteArray> figures = report.trimmed().split(' ');
    if (figures.size() != 2)
        return {};
    return {figures[0].toLong(), figures[1].toLongLong() / 1e9};
}

QString harness(const char *name)
{
    return QStringLiteral(SOLICITUDES_BENCH_BIN) + QLatin1Char('/') + QLatin1String(name);
}

// Each iteration's time is the program's, from fork to its end.
void launch(benchmark::State &state, const QStringList &args, const QString &file = QString(), int status = 0)
{
    long rss = 0;
    for (auto _ : state) {
        const Cost c = run(args, status);
        if (c.rssKb < 0) {
            state.SkipWithError("the program failed");
            break;
        }
        state.SetIterationTime(c.seconds);
        rss = c.rssKb;
    }
    state.counters["rss_kb"] = double(rss);
    if (!file.isEmpty())
        state.counters["MB"] = Bench::megabytes(file);
}

// The applicant's record and nothing else.
BenchProgramDir applicantDir()
{
    return BenchProgramDir(QStringLiteral("applicant"), Bench::storeApplicant);
}

// A declaration of about `kilobytes` KB.
BenchProgramDir sizedDir(int kilobytes)
{
    return BenchProgramDir(QStringLiteral("declaration-%1KB").arg(kilobytes),
                           [kilobytes](const QString &db) { Bench::fillDeclarationSize(db, kilobytes); });
}

// Every page as the program opens it (harness_app describe), found once per run.
QString describedPages()
{
    const QString file = QDir(Bench::scratchRoot()).filePath(QStringLiteral("pages.txt"));
    if (!QFileInfo::exists(file)) {
        BenchProgramDir dir = applicantDir();
        if (run({harness("harness_app"), QStringLiteral("describe"), dir.path(), file}).rssKb < 0)
            std::abort();
    }
    return file;
}

void Start_ours(benchmark::State &state)
{
    BenchProgramDir dir = applicantDir();
    launch(state, {harness("harness_app"), QStringLiteral("start"), dir.path()});
}

void Start_bare(benchmark::State &state)
{
    const QString pages = describedPages();
    BenchProgramDir dir = applicantDir();
    launch(state, {harness("harness_bare"), QStringLiteral("start"), dir.databasePath(), pages});
}

void Start_baseline(benchmark::State &state)
{
    launch(state, {harness("harness_minimal")});
}

void Start_textBaseline(benchmark::State &state)
{
    launch(state, {harness("harness_minimal"), QStringLiteral("text")});
}

void StartSize_ours(benchmark::State &state)
{
    BenchProgramDir dir = sizedDir(int(state.range(0)));
    launch(state, {harness("harness_app"), QStringLiteral("start"), dir.path()}, dir.databasePath());
}

void StartSize_bare(benchmark::State &state)
{
    const QString pages = describedPages();
    BenchProgramDir dir = sizedDir(int(state.range(0)));
    launch(state, {harness("harness_bare"), QStringLiteral("start"), dir.databasePath(), pages}, dir.databasePath());
}

void PeakRss_ours(benchmark::State &state)
{
    BenchProgramDir dir = applicantDir();
    launch(state, {harness("harness_app"), QStringLiteral("walk"), dir.path()});
}

void PeakRss_bare(benchmark::State &state)
{
    const QString pages = describedPages();
    BenchProgramDir dir = applicantDir();
    launch(state, {harness("harness_bare"), QStringLiteral("walk"), dir.databasePath(), pages});
}

void PeakRss_baseline(benchmark::State &state)
{
    launch(state, {harness("harness_minimal")});
}

BenchProgramDir gridsDir()
{
    return BenchProgramDir(QStringLiteral("applicant-operator-10000"), [](const QString &db) {
        Bench::storeApplicant(db);
        Bench::fillOperatorGrids(db, 10000);
    });
}

void PeakRssGrids_ours(benchmark::State &state)
{
    BenchProgramDir dir = gridsDir();
    launch(state, {harness("harness_app"), QStringLiteral("page"), dir.path(), QStringLiteral("frmOpe1")});
}

void PeakRssGrids_baseline(benchmark::State &state)
{
    BenchProgramDir dir = gridsDir();
    launch(state, {harness("harness_grids"), QStringLiteral("grids"), dir.databasePath(), QStringLiteral("TAB_OPE_DOCU"),
                   QStringLiteral("OPE_DOCU")});
}

void Huella_ours(benchmark::State &state)
{
    BenchProgramDir dir = sizedDir(int(state.range(0)));
    launch(state, {Bench::binDir() + QStringLiteral("/solicitudes"), QStringLiteral("--huella"), dir.databasePath()},
           dir.databasePath());
}

void Huella_baseline(benchmark::State &state)
{
    BenchProgramDir dir = sizedDir(int(state.range(0)));
    launch(state, {QStringLiteral("/usr/bin/sha256sum"), dir.databasePath()}, dir.databasePath());
}

void HuellaOpenssl(benchmark::State &state)
{
    BenchProgramDir dir = sizedDir(int(state.range(0)));
    launch(state, {QStringLiteral("/usr/bin/openssl"), QStringLiteral("dgst"), QStringLiteral("-sha256"), dir.databasePath()},
           dir.databasePath());
}

QString solicitudes()
{
    return Bench::binDir() + QStringLiteral("/solicitudes");
}

// The statements that `solicitudes OPTION FILE` runs, each with its values, as
// a file of SQL (once per run and file).
QString statementsOf(const QString &option, const QString &file)
{
    const QString sql = file + QStringLiteral(".") + option.mid(2) + QStringLiteral(".sql");
    if (!QFileInfo::exists(sql)) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LD_PRELOAD"), harness("libsqltrace.so"));
        env.insert(QStringLiteral("SQLTRACE_FILE"), sql);
        p.setProcessEnvironment(env);
        p.start(solicitudes(), {option, file});
        if (!p.waitForFinished(600000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() > 1 || !QFileInfo::exists(sql))
            std::abort();
    }
    return sql;
}

QString textOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

void HuellaScript(benchmark::State &state)
{
    BenchProgramDir dir = sizedDir(int(state.range(0)));
    const QString sql = statementsOf(QStringLiteral("--huella"), dir.databasePath());
    launch(state, {QStringLiteral("/usr/bin/python3"), QStringLiteral(SOLICITUDES_BENCH_SOURCE "/rows_sha256.py"), dir.databasePath(), sql},
           dir.databasePath());
}

void HuellaFloor(benchmark::State &state)
{
    BenchProgramDir dir = sizedDir(int(state.range(0)));
    launch(state, {harness("harness_sql"), dir.databasePath(), statementsOf(QStringLiteral("--huella"), dir.databasePath())},
           dir.databasePath());
}

void Faltantes_ours(benchmark::State &state)
{
    BenchProgramDir dir = sizedDir(100);
    // The declaration lacks most of what a complete one holds: status 1.
    launch(state, {solicitudes(), QStringLiteral("--faltantes"), dir.databasePath()}, dir.databasePath(), 1);
}

void Faltantes_sqlite(benchmark::State &state)
{
    BenchProgramDir dir = sizedDir(100);
    const QString sql = textOf(statementsOf(QStringLiteral("--faltantes"), dir.databasePath()));
    launch(state, {QStringLiteral("/usr/bin/sqlite3"), QStringLiteral("-readonly"), dir.databasePath(), sql}, dir.databasePath());
}

void Faltantes_floor(benchmark::State &state)
{
    BenchProgramDir dir = sizedDir(100);
    launch(state, {harness("harness_sql"), dir.databasePath(), statementsOf(QStringLiteral("--faltantes"), dir.databasePath())},
           dir.databasePath());
}

void HuellaCall_ours(benchmark::State &state)
{
    BenchProgramDir dir = sizedDir(100);
    launch(state, {solicitudes(), QStringLiteral("--huella"), dir.databasePath()}, dir.databasePath());
}

void HuellaCall_sqlite(benchmark::State &state)
{
    BenchProgramDir dir = sizedDir(100);
    const QString sql = textOf(statementsOf(QStringLiteral("--huella"), dir.databasePath()));
    launch(state, {QStringLiteral("/usr/bin/sqlite3"), QStringLiteral("-readonly"), dir.databasePath(), sql}, dir.databasePath());
}

void HuellaCall_floor(benchmark::State &state)
{
    BenchProgramDir dir = sizedDir(100);
    launch(state, {harness("harness_sql"), dir.databasePath(), statementsOf(QStringLiteral("--huella"), dir.databasePath())},
           dir.databasePath());
}

// `n` copies of the applicant's declaration (a two-page print), each with the
// name of its PDF, made once per run.
struct Batch {
    QStringList files, pdfs;
};
Batch batchOf(int n)
{
    BenchProgramDir source = applicantDir();
    const QString folder = QDir(Bench::scratchRoot()).filePath(QStringLiteral("batch-applicant"));
    QDir().mkpath(folder);
    Batch b;
    for (int i = 0; i < n; ++i) {
        b.files << QDir(folder).filePath(QStringLiteral("declaracion-%1.mdb").arg(i));
        b.pdfs << QDir(folder).filePath(QStringLiteral("declaracion-%1.pdf").arg(i));
        if (!QFileInfo::exists(b.files.last()) && !QFile::copy(source.databasePath(), b.files.last()))
            std::abort();
    }
    return b;
}

// The arguments of one call on `files` (from..to).
QStringList callOn(const QString &option, const Batch &b, qsizetype from, qsizetype to)
{
    QStringList args = {solicitudes(), option};
    for (qsizetype i = from; i < to; ++i) {
        args << b.files[i];
        if (option == QLatin1String("--pdf"))
            args << b.pdfs[i];
    }
    return args;
}

// All the batch in one call, or one call for each file of it (the time of
// an iteration is then the sum of the calls').
void batch(benchmark::State &state, const char *option, bool oneCall)
{
    const Batch b = batchOf(int(state.range(0)));
    const QString o = QLatin1String(option);
    const int status = o == QLatin1String("--faltantes") ? 1 : 0;
    for (auto _ : state) {
        double seconds = 0;
        for (qsizetype i = 0; i < (oneCall ? 1 : b.files.size()); ++i) {
            const Cost c = oneCall ? run(callOn(o, b, 0, b.files.size()), status) : run(callOn(o, b, i, i + 1), status);
            if (c.rssKb < 0) {
                state.SkipWithError("the program failed");
                return;
            }
            seconds += c.seconds;
        }
        state.SetIterationTime(seconds);
    }
    state.counters["files"] = double(b.files.size());
}

void BatchFaltantes_oneCall(benchmark::State &state) { batch(state, "--faltantes", true); }
void BatchFaltantes_calls(benchmark::State &state) { batch(state, "--faltantes", false); }
void BatchHuella_oneCall(benchmark::State &state) { batch(state, "--huella", true); }
void BatchHuella_calls(benchmark::State &state) { batch(state, "--huella", false); }
void BatchPdf_oneCall(benchmark::State &state) { batch(state, "--pdf", true); }
void BatchPdf_calls(benchmark::State &state) { batch(state, "--pdf", false); }

// A declaration with `rows` administrators.
BenchProgramDir officersDir(int rows)
{
    return BenchProgramDir(QStringLiteral("officers-%1").arg(rows), [rows](const QString &db) { Bench::fillOfficers(db, rows); });
}

void PdfRows_ours(benchmark::State &state)
{
    BenchProgramDir dir = officersDir(int(state.range(0)));
    launch(state, {solicitudes(), QStringLiteral("--pdf"), dir.databasePath(),
                   QDir(dir.path()).filePath(QStringLiteral("ours.pdf"))});
}

void PdfRows_floor(benchmark::State &state)
{
    BenchProgramDir dir = officersDir(int(state.range(0)));
    launch(state, {harness("harness_floor"), dir.databasePath(), QDir(dir.path()).filePath(QStringLiteral("floor.pdf"))});
}

void PrintMemory_ours(benchmark::State &state)
{
    BenchProgramDir dir = officersDir(int(state.range(0)));
    launch(state, {harness("harness_app"), QStringLiteral("print"), dir.path(), QStringLiteral("GENERADOR.RPT"),
                   QDir(dir.path()).filePath(QStringLiteral("window.pdf"))});
}

// A declaration of about `megabytes` MB that the first-store benchmarks
// store into (its own, not read by the others).
BenchProgramDir firstStoreDir(int megabytes)
{
    return BenchProgramDir(QStringLiteral("first-store-%1MB").arg(megabytes),
                           [megabytes](const QString &db) { Bench::fillDeclarationSize(db, megabytes * 1000); });
}

// The share of the file's pages in the page cache.
double resident(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || st.st_size == 0) {
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    void *map = ::mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_SHARED, fd, 0);
    ::close(fd);
    if (map == MAP_FAILED)
        return -1;
    const long page = ::sysconf(_SC_PAGESIZE);
    const size_t pages = (size_t(st.st_size) + size_t(page) - 1) / size_t(page);
    std::vector<unsigned char> in(pages);
    double share = -1;
    if (::mincore(map, size_t(st.st_size), in.data()) == 0)
        share = double(std::count_if(in.begin(), in.end(), [](unsigned char c) { return c & 1; })) / double(pages);
    ::munmap(map, size_t(st.st_size));
    return share;
}

// Takes the file out of the page cache (written to its disk first), so that
// the next read of it comes from the disk.
void evict(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::fdatasync(fd) != 0 || ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED) != 0)
        std::abort();
    ::close(fd);
}

// Each iteration: the file out of the page cache when `cold`, then `once`,
// which returns the iteration's time in seconds (negative: it failed). The
// share of the file in the page cache before each iteration is kept.
void firstStoreRuns(benchmark::State &state, const QString &file, bool cold, const std::function<double()> &once)
{
    double cached = 0;
    for (auto _ : state) {
        if (cold)
            evict(file);
        cached += resident(file);
        const double seconds = once();
        if (seconds < 0) {
            state.SkipWithError("the program failed");
            break;
        }
        state.SetIterationTime(seconds);
    }
    state.counters["MB"] = Bench::megabytes(file);
    state.counters["cached"] = state.iterations() ? cached / double(state.iterations()) : 0;
}

// From the call that starts the window to the store accepted, in the
// program's process (harness_app store); the whole process is kept beside it.
void FirstStore_ours(benchmark::State &state)
{
    BenchProgramDir dir = firstStoreDir(int(state.range(0)));
    const QString figure = QDir(Bench::scratchRoot()).filePath(QStringLiteral("first-store.ns"));
    double whole = 0;
    firstStoreRuns(state, dir.databasePath(), state.range(1) != 0, [&] {
        const Cost c = run({harness("harness_app"), QStringLiteral("store"), dir.path(), figure});
        QFile f(figure);
        bool ok = false;
        const qint64 ns = f.open(QIODevice::ReadOnly) ? f.readAll().toLongLong(&ok) : 0;
        whole += c.seconds;
        return c.rssKb < 0 || !ok ? -1.0 : ns / 1e9;
    });
    state.counters["whole_process_ms"] = state.iterations() ? whole / double(state.iterations()) * 1e3 : 0;
}

void FirstStore_baseline(benchmark::State &state)
{
    BenchProgramDir dir = firstStoreDir(int(state.range(0)));
    firstStoreRuns(state, dir.databasePath(), state.range(1) != 0, [&] {
        const Cost c = run({QStringLiteral("/usr/bin/sqlite3"), dir.databasePath(), QStringLiteral("PRAGMA quick_check")});
        return c.rssKb < 0 ? -1.0 : c.seconds;
    });
}

// The same quick check through the C interface, in this process: a
// read-only connection opened, the check, closed.
void FirstStore_apiBaseline(benchmark::State &state)
{
    BenchProgramDir dir = firstStoreDir(int(state.range(0)));
    const QByteArray name = QFile::encodeName(dir.databasePath());
    firstStoreRuns(state, dir.databasePath(), state.range(1) != 0, [&] {
        const auto start = std::chrono::steady_clock::now();
        sqlite3 *db = nullptr;
        sqlite3_stmt *st = nullptr;
        bool ok = sqlite3_open_v2(name.constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK
            && sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW
            && qstrcmp(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)), "ok") == 0;
        sqlite3_finalize(st);
        sqlite3_close(db);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        return ok ? took.count() : -1.0;
    });
}

// The applicant's declaration with a table of its own that costs what `kind`
// says (tests/support/CostlyFile.h); "none": the same declaration without it.
BenchProgramDir costlyDir(const QString &kind)
{
    return BenchProgramDir(QStringLiteral("costly-") + kind, [kind](const QString &db) {
        Bench::storeApplicant(db);
        if (kind != QLatin1String("none") && !addCostlyTable(db, kind))
            std::abort();
    });
}

const char *const costlyKinds[] = {"none", "functions", "time"};

// Exits 2 at the bound, which the benchmark expects: harness_run reports it
// as a failure, so the command runs under "sh -c", which ends well when the
// command's status is 2 (or, for the declaration without the costly table, 1:
// it lacks what only the applicant's page gives).
void Costly_ours(benchmark::State &state)
{
    const QString kind = QLatin1String(costlyKinds[state.range(0)]);
    BenchProgramDir dir = costlyDir(kind);
    const QString expected = kind == QLatin1String("none") ? QStringLiteral("1") : QStringLiteral("2");
    launch(state, {QStringLiteral("/bin/sh"), QStringLiteral("-c"),
                   QStringLiteral("\"$0\" --faltantes \"$1\" 2>/dev/null; [ $? -eq %1 ]").arg(expected),
                   Bench::binDir() + QStringLiteral("/solicitudes"), dir.databasePath()},
           dir.databasePath());
}

} // namespace

BENCHMARK(Start_ours)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(Start_bare)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(Start_baseline)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(Start_textBaseline)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);
// Sizes in KB: 0.1, 10 and 100 MB.
BENCHMARK(StartSize_ours)->Arg(100)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(StartSize_bare)->Arg(100)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(PeakRss_ours)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(PeakRss_bare)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(PeakRss_baseline)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(PeakRssGrids_ours)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(PeakRssGrids_baseline)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
// 1, 10 and 100 MB.
BENCHMARK(Huella_ours)->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Huella_baseline)->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(HuellaOpenssl)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(HuellaScript)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(HuellaFloor)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
// One call, as a script calls it for each file it is given: 1,000 calls a repetition.
BENCHMARK(Faltantes_ours)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1000);
BENCHMARK(Faltantes_sqlite)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1000);
BENCHMARK(Faltantes_floor)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1000);
BENCHMARK(HuellaCall_ours)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1000);
BENCHMARK(HuellaCall_sqlite)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1000);
BENCHMARK(HuellaCall_floor)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1000);
// Files in the batch.
BENCHMARK(BatchFaltantes_oneCall)->Arg(10)->Arg(100)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BatchFaltantes_calls)->Arg(10)->Arg(100)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BatchHuella_oneCall)->Arg(10)->Arg(100)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BatchHuella_calls)->Arg(10)->Arg(100)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BatchPdf_oneCall)->Arg(10)->Arg(100)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BatchPdf_calls)->Arg(10)->Arg(100)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
// MB, and 1 for the file out of the page cache before each iteration.
BENCHMARK(FirstStore_ours)->ArgsProduct({{100, 1000}, {0, 1}})->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(FirstStore_baseline)->ArgsProduct({{100, 1000}, {0, 1}})->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(FirstStore_apiBaseline)->ArgsProduct({{100, 1000}, {0, 1}})->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
// costlyKinds: the declaration alone, SQLite's functions, minutes of work.
BENCHMARK(Costly_ours)->DenseRange(0, 2)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// One print a repetition; fewer of the longest.
BENCHMARK(PdfRows_ours)->Arg(10000)->Arg(50000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(PdfRows_floor)->Arg(2000)->Arg(10000)->Arg(50000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(PdfRows_ours)->Arg(200000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(PdfRows_floor)->Arg(200000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(PrintMemory_ours)->Arg(2000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(PrintMemory_ours)->Arg(50000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
