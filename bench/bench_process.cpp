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
//   sha256sum of the same file;
// - "solicitudes --pdf" of a declaration with 10,000, 50,000 and 200,000
//   administrators, and the print from the window (harness_app print) with
//   2,000, 10,000 and 50,000, their time and peak memory, against the same
//   rows printed with no document kept (harness_floor).
#include "BenchSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <spawn.h>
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
// thrown away.
Cost run(const QStringList &args)
{
    QList<QByteArray> bytes{harness("harness_run").toLocal8Bit()};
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
    int status = 0;
    if (spawned != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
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
void launch(benchmark::State &state, const QStringList &args, const QString &file = QString())
{
    long rss = 0;
    for (auto _ : state) {
        const Cost c = run(args);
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

// A declaration with `rows` administrators.
BenchProgramDir officersDir(int rows)
{
    return BenchProgramDir(QStringLiteral("officers-%1").arg(rows), [rows](const QString &db) { Bench::fillOfficers(db, rows); });
}

void PdfRows_ours(benchmark::State &state)
{
    BenchProgramDir dir = officersDir(int(state.range(0)));
    launch(state, {Bench::binDir() + QStringLiteral("/solicitudes"), QStringLiteral("--pdf"), dir.databasePath(),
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
