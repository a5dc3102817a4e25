// Whole processes: start of the program to Form1 shown with its stored record,
// and the peak memory after walking every page, each against the smallest Qt
// Widgets program with one empty window, launched the same way; the start also
// against a window that lays out and draws text (a label and a line edit), and
// the memory also after opening frmOpe1 with 10,000 rows in each of its grids,
// against bare views of the same two tables.
#include "BenchSupport.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char **environ;

namespace {

// Runs the program to its end; returns its peak resident memory in KiB, or -1.
long run(const QStringList &args)
{
    QList<QByteArray> bytes;
    for (const QString &a : args)
        bytes << a.toLocal8Bit();
    std::vector<char *> argv;
    for (QByteArray &b : bytes)
        argv.push_back(b.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    struct rusage usage {};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s ended with status %d\n", argv[0], status);
        return -1;
    }
    return usage.ru_maxrss;
}

QString harness(const char *name)
{
    return QStringLiteral(SOLICITUDES_BENCH_BIN) + QLatin1Char('/') + QLatin1String(name);
}

void launch(benchmark::State &state, const QStringList &args)
{
    long rss = 0;
    for (auto _ : state) {
        rss = run(args);
        if (rss < 0) {
            state.SkipWithError("the program failed");
            break;
        }
    }
    state.counters["rss_kb"] = double(rss);
}

void Start_ours(benchmark::State &state)
{
    BenchProgramDir dir;
    Bench::storeApplicant(dir.databasePath());
    launch(state, {harness("harness_app"), QStringLiteral("start"), dir.path()});
}

void Start_baseline(benchmark::State &state)
{
    launch(state, {harness("harness_minimal")});
}

void Start_textBaseline(benchmark::State &state)
{
    launch(state, {harness("harness_minimal"), QStringLiteral("text")});
}

void PeakRss_ours(benchmark::State &state)
{
    BenchProgramDir dir;
    Bench::storeApplicant(dir.databasePath());
    launch(state, {harness("harness_app"), QStringLiteral("walk"), dir.path()});
}

void PeakRss_baseline(benchmark::State &state)
{
    launch(state, {harness("harness_minimal")});
}

constexpr int GridRows = 10000;

void PeakRssGrids_ours(benchmark::State &state)
{
    BenchProgramDir dir;
    Bench::storeApplicant(dir.databasePath());
    Bench::fillOperatorGrids(dir.databasePath(), GridRows);
    launch(state, {harness("harness_app"), QStringLiteral("page"), dir.path(), QStringLiteral("frmOpe1")});
}

void PeakRssGrids_baseline(benchmark::State &state)
{
    BenchProgramDir dir;
    Bench::fillOperatorGrids(dir.databasePath(), GridRows);
    launch(state, {harness("harness_grids"), QStringLiteral("grids"), dir.databasePath(), QStringLiteral("TAB_OPE_DOCU"),
                   QStringLiteral("OPE_DOCU")});
}

} // namespace

BENCHMARK(Start_ours)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(Start_baseline)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(Start_textBaseline)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(PeakRss_ours)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(PeakRss_baseline)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(PeakRssGrids_ours)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(PeakRssGrids_baseline)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);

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
