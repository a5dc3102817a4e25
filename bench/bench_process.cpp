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
//   hashing the file) and against a script that reads the same rows;
// - one "--faltantes" and one "--huella" call on a 100 KB declaration,
//   against the sqlite3 shell running the same statements on the same file
//   (those the program ran, with their values: bench/sqltrace.cpp), and
//   against the floor of a program linking Qt Core (bench/harness_sql.cpp);
// - batches: 10, 100 and 1,000 copies of the applicant's declaration in one
//   call of --faltantes, --huella and --pdf, against as many calls of one
//   declaration each.
#include "BenchSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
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
