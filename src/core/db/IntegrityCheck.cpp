#include "core/db/IntegrityCheck.h"
#include "core/Failure.h"
#include "core/db/Database.h"
#include "core/db/ReadBudget.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <sqlite3.h>
#include <thread>

Seams::Seam<std::function<void()>> StartupCheck::beforeIntegrity;

namespace {

using namespace StartupCheck;

struct Integrity {
    explicit Integrity(const QString &file) : path(file) {}
    const QString path;
    std::thread thread;
    std::mutex mutex;  // guards db and verdict
    std::condition_variable done;  // a verdict, or the thread's end
    sqlite3 *db = nullptr;  // while the check reads: what an interrupt stops
    std::optional<Result> verdict;
    std::atomic<bool> stop{false};
    std::atomic<bool> finished{false};
    bool begun = false;  // only the thread that calls check() looks

    // Stops the check and waits for its thread. A file whose check was
    // stopped has not passed it. The interrupt is repeated: SQLite forgets
    // one that comes just before its statement starts.
    void halt()
    {
        stop = true;
        {
            std::unique_lock<std::mutex> lock(mutex);
            while (begun && !finished) {
                if (db)
                    sqlite3_interrupt(db);
                done.wait_for(lock, std::chrono::milliseconds(1));
            }
        }
        if (thread.joinable())
            thread.join();
        const std::lock_guard<std::mutex> lock(mutex);
        if (!verdict)
            verdict = refused(Problem::CannotOpen, QStringLiteral("NO SE PUEDE LEER LA BASE DE DATOS"), path,
                           QStringLiteral("SE DETUVO LA REVISION DEL ARCHIVO"));
    }
};

// The checks begun, by file; used only by the thread that calls check().
struct Integrities {
    std::map<QString, std::unique_ptr<Integrity>> byFile;
    StartupCheck::IntegrityNotifier notifier;
    void haltAll()
    {
        for (auto &[path, integrity] : byFile)
            integrity->halt();
    }
    ~Integrities() { haltAll(); }
};

Integrities &integrities()
{
    static Integrities all;
    return all;
}

// What a later check (the export's) found of a file that had passed: its
// verdict from then on. Used only by the thread that calls check().
std::map<QString, Result> &damagedLater()
{
    static std::map<QString, Result> found;
    return found;
}

// The application ends: no check may still run (and tell its verdict) once
// the event loop's machinery is gone.
void haltAtExit()
{
    integrities().haltAll();
}

void checkApart(Integrity *self, const QString &path, StartupCheck::IntegrityNotifier *notifier,
                const std::function<void()> &hook)
{
    struct Finished {
        Integrity *self;
        ~Finished()
        {
            {
                const std::lock_guard<std::mutex> lock(self->mutex);
                self->finished = true;
            }
            self->done.notify_all();
        }
    } finished{self};
    Result verdict;
    Database::Connection db(path, SQLITE_OPEN_READONLY, Database::BusyWait::Declaration);
    if (!db.ok()) {
        verdict = refused(Problem::CannotOpen, QStringLiteral("NO SE PUEDE LEER LA BASE DE DATOS"), path, db.cause());
    } else {
        {
            const std::lock_guard<std::mutex> lock(self->mutex);
            self->db = db;
        }
        // Each page is read once: a small cache keeps what the check reads in
        // the processor's caches (it is faster so, and disturbs the window less).
        // (A connection that keeps SQLite's larger cache only reads slower.)
        static_cast<void>(Database::execute(db, "PRAGMA cache_size = -128"));
        if (!self->stop) {
            const Database::ReadBudget budget(db, [self] { return self->stop.load(); }, Database::ReadBudget::Clock::Counted);
            if (hook)
                hook();
            if (!self->stop)
                verdict = StartupCheck::quickCheck(db, path);
        }
        // What a check that could not end means for the user.
        if (verdict.value.problem == Problem::BoundReached)
            verdict = refused(Problem::BoundReached, verdict.value.what, path,
                           verdict.value.detail + QStringLiteral("\rSIN ESA REVISION NO SE GRABA NADA EN EL ARCHIVO"));
        const std::lock_guard<std::mutex> lock(self->mutex);
        self->db = nullptr;
    }
    db.close();
    if (self->stop)
        return;
    {
        const std::lock_guard<std::mutex> lock(self->mutex);
        self->verdict = verdict;
    }
    self->done.notify_all();
    // Queued to the thread that began the check.
    emit notifier->known(path);
}

// The file passed the start-up check: its check of every page is due, and
// nothing is stored into it before that has passed too.
void due(const QString &path)
{
    Integrities &all = integrities();
    if (auto it = all.byFile.find(path); it != all.byFile.end()) {
        it->second->halt();
        all.byFile.erase(it);
    }
    all.byFile[path] = std::make_unique<Integrity>(path);
}

Integrity *dueFor(const QString &databasePath)
{
    Integrities &all = integrities();
    const auto it = all.byFile.find(QFileInfo(databasePath).absoluteFilePath());
    return it == all.byFile.end() ? nullptr : it->second.get();
}

void begin(Integrity &i)
{
    if (i.begun)
        return;
    static const bool atExit = [] {
        qAddPostRoutine(haltAtExit);
        return true;
    }();
    Q_UNUSED(atExit);
    i.begun = true;
    i.thread = std::thread(checkApart, &i, i.path, &integrities().notifier, StartupCheck::beforeIntegrity.value());
}

} // namespace

namespace StartupCheck {

Result quickCheck(sqlite3 *db, const QString &path)
{
    QStringList problems;
    QString cause;
    bool bound = false;
    int rc = SQLITE_DONE;
    try {
        Database::Statement st(db, QStringLiteral("PRAGMA quick_check"), QString(), Database::Statement::Once);
        while ((rc = st.step()) == SQLITE_ROW)
            problems << st.text(0);
        // A failure before the first line of the answer says why.
        if (rc != SQLITE_DONE && problems.isEmpty()) {
            cause = st.cause();
            bound = Database::boundReached(db);
        }
    } catch (const Failure &e) {
        cause = e.cause();
        bound = Database::boundReached(db);
    }
    if (!cause.isEmpty())
        return unread(path, cause, bound);
    if (rc != SQLITE_DONE || problems != QStringList{QStringLiteral("ok")})
        return refused(Problem::Damaged, QStringLiteral("LA BASE DE DATOS ESTA DAÑADA"), path);
    return {};
}

void integrityDue(const QString &path)
{
    // A new start of the file: what an earlier run's later check found is
    // found again by this one's, or not.
    damagedLater().erase(path);
    due(path);
}

void forgetIntegrities()
{
    Integrities &all = integrities();
    all.haltAll();
    all.byFile.clear();
    damagedLater().clear();
}

void beginIntegrity(const QString &databasePath)
{
    if (Integrity *i = dueFor(databasePath))
        begin(*i);
}

Result integrity(const QString &databasePath)
{
    if (const auto later = damagedLater().find(QFileInfo(databasePath).absoluteFilePath()); later != damagedLater().end())
        return later->second;
    Integrity *i = dueFor(databasePath);
    if (!i)
        return {};
    begin(*i);
    std::unique_lock<std::mutex> lock(i->mutex);
    i->done.wait(lock, [i] { return i->verdict.has_value(); });
    return *i->verdict;
}

bool integrityPending(const QString &databasePath)
{
    if (damagedLater().count(QFileInfo(databasePath).absoluteFilePath()))
        return false;
    Integrity *i = dueFor(databasePath);
    if (!i)
        return false;
    const std::lock_guard<std::mutex> lock(i->mutex);
    return !i->verdict.has_value();
}

IntegrityNotifier &notifier()
{
    return integrities().notifier;
}

Result checkPages(sqlite3 *db, const QString &path)
{
    const QString file = QFileInfo(path).absoluteFilePath();
    Result r = quickCheck(db, file);
    if (!r.ok() && r.value.problem == Problem::Damaged)
        damagedLater()[file] = r;
    return r;
}

} // namespace StartupCheck
