/*
 * Bounds the steps and time SQLite may spend on a connection, in proportion to the file's size.
 * The constructor puts the budget at the head of its connection's chain and installs a progress
 * handler, through which SQLite calls onProgress to charge the chain and stop the statement once a
 * budget is over. Budgets on one connection must end in the reverse order of their making, since
 * the destructor puts the outer one back. boundReached and spentOn read the chain, so they must be
 * asked while the budget still exists.
 */
#include "core/db/ReadBudget.h"
#include "core/db/Limits.h"

#include <chrono>
#include <map>
#include <mutex>
#include <sqlite3.h>

namespace Database {

namespace {
// Steps between two looks at the budget: a step is cheap, except one of the
// file's own that copies a value (Limits::ValueBytes at most).
constexpr int StepsPerCall = 100;
constexpr qint64 BaseSteps = 20'000'000;
constexpr qint64 StepsPerByte = 50;
// Time enough to read the file at 2 MB/s, a slow USB stick's speed, beyond
// a few seconds that any file gets.
constexpr qint64 BaseMs = 5000;
// A 10 MB file gets 5000 + 500 * 10 = 10000 ms.
constexpr qint64 MsPerMegabyte = 500;
constexpr qint64 Megabyte = Limits::Megabyte;

qint64 pragmaValue(sqlite3 *db, const char *sql)
{
    sqlite3_stmt *st = nullptr;
    qint64 v = 0;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        v = sqlite3_column_int64(st, 0);
    // Finalizing a null statement does nothing, so a failed prepare also ends here, with 0 as the
    // value.
    sqlite3_finalize(st);
    return v;
}

qint64 nowMs()
{
    // The steady clock keeps a change of the system's time from moving a deadline.
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The budget each connection is under now, the innermost (its outer ones in
// a chain); a budget is made and ended in the thread that uses its connection.
std::mutex &budgetsLock()
{
    static std::mutex m;
    return m;
}

std::map<sqlite3 *, Database::ReadBudget *> &budgets()
{
    static std::map<sqlite3 *, Database::ReadBudget *> current;
    return current;
}

} // namespace

qint64 ReadBudget::stepsFor(qint64 fileBytes)
{
    return BaseSteps + StepsPerByte * fileBytes;
}

qint64 ReadBudget::millisecondsFor(qint64 fileBytes)
{
    return BaseMs + MsPerMegabyte * fileBytes / Megabyte;
}

Seams::Seam<qint64> ReadBudget::millisecondsInstead;

ReadBudget::ReadBudget(sqlite3 *db, std::function<bool()> cancelled, Clock clock)
    : m_db(db), m_cancelled(std::move(cancelled))
{
    if (!m_db)
        return;
    m_bytes = pragmaValue(m_db, "PRAGMA page_count") * pragmaValue(m_db, "PRAGMA page_size");
    // In whole millions and whole seconds, as the user is told them.
    m_steps = (stepsFor(m_bytes) + 999'999) / 1'000'000 * 1'000'000;
    // For a file of 1 MB, 72,428,800 steps round up to 73,000,000.
    m_left = m_steps;
    if (clock == Clock::Counted) {
        const qint64 forTests = millisecondsInstead.value();
        m_limitMs = forTests > 0 ? forTests : (millisecondsFor(m_bytes) + 999) / 1000 * 1000;
        m_deadline = nowMs() + m_limitMs;
    }
    {
        const std::lock_guard<std::mutex> lock(budgetsLock());
        // The first budget on a connection finds a null entry made by the lookup, which ends the
        // chain.
        ReadBudget *&current = budgets()[m_db];
        m_outer = current;
        current = this;
    }
    sqlite3_progress_handler(m_db, StepsPerCall, &ReadBudget::onProgress, this);
}

ReadBudget::~ReadBudget()
{
    if (!m_db)
        return;
    {
        const std::lock_guard<std::mutex> lock(budgetsLock());
        if (m_outer)
            budgets()[m_db] = m_outer;
        else
            budgets().erase(m_db);
    }
    // SQLite keeps one progress handler per connection, so the outer budget's must be installed
    // again; it goes on with the steps it has left.
    if (m_outer)
        sqlite3_progress_handler(m_db, StepsPerCall, &ReadBudget::onProgress, m_outer);
    else
        sqlite3_progress_handler(m_db, 0, nullptr, nullptr);
}

bool ReadBudget::over()
{
    // Cancelling leaves m_reached untouched, so spent() stays empty and boundReached does not take
    // the interrupt for a bound.
    if (m_cancelled && m_cancelled()) {
        m_cancelledSeen = true;
        return true;
    }
    if ((m_left -= StepsPerCall) < 0)
        m_reached = Reached::Steps;
    else if (m_deadline && nowMs() > m_deadline)
        m_reached = Reached::Time;
    return m_reached != Reached::Nothing;
}

int ReadBudget::onProgress(void *p)
{
    // A nonzero return makes SQLite end the statement with SQLITE_INTERRUPT. Outer budgets are
    // charged too, so a nested one cannot extend them.
    for (auto *b = static_cast<ReadBudget *>(p); b; b = b->m_outer)
        if (b->over())
            return 1;
    return 0;
}

QString ReadBudget::spent() const
{
    const QString file = QStringLiteral("UN ARCHIVO DE %1 MB").arg(shownMegabytes(m_bytes));
    const QString why = QStringLiteral(" Y SE DETUVO: EL ARCHIVO TIENE ALGO QUE ESTE PROGRAMA NO CREO");
    switch (m_reached) {
    case Reached::Steps:
        return QStringLiteral("LA LECTURA DEL ARCHIVO LLEGO A SU LIMITE DE TRABAJO (%1 MILLONES DE PASOS DE SQLITE PARA %2)")
                   .arg(m_steps / 1'000'000)
                   .arg(file)
            + why;
    case Reached::Time:
        // Three significant digits keep fractions of a second: 1500 ms shows as "1,5".
        return QStringLiteral("LA LECTURA DEL ARCHIVO LLEGO A SU LIMITE DE TIEMPO (%1 SEGUNDOS PARA %2)")
                   .arg(QString::number(double(m_limitMs) / 1000, 'g', 3).replace(QLatin1Char('.'), QLatin1Char(',')))
                   .arg(file)
            + why;
    case Reached::Nothing:
        break;
    }
    return {};
}

QString ReadBudget::spentOn(sqlite3 *db)
{
    const std::lock_guard<std::mutex> lock(budgetsLock());
    const auto it = budgets().find(db);
    for (const ReadBudget *b = it == budgets().end() ? nullptr : it->second; b; b = b->m_outer)
        if (b->m_reached != Reached::Nothing)
            return b->spent();
    return {};
}

bool boundReached(sqlite3 *db)
{
    // This is the code of the connection's latest failed call, so ask before using the connection
    // again.
    switch (sqlite3_errcode(db)) {
    case SQLITE_NOMEM:
    case SQLITE_TOOBIG:
        return true;
    case SQLITE_INTERRUPT:
        return !ReadBudget::spentOn(db).isEmpty();
    case SQLITE_ERROR:
        return QByteArray(sqlite3_errmsg(db)).startsWith(FunctionRefusedCause);
    default:
        return false;
    }
}

} // namespace Database
