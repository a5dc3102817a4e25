#pragma once
#include "core/Seam.h"

#include <QString>
#include <functional>

struct sqlite3;

namespace Database {

// Bounds the work of the statements run on a connection while it lives, so
// that a file holding what the program never makes (a view over an endless
// query, a field computed over and over) ends with an error instead of a
// hang: reading every table of a file takes far fewer steps than the budget,
// which grows with the file's size (stepsFor). A check, where the work under
// the budget is SQLite's alone, is bounded in time too (Clock::Counted: from
// the budget's making, millisecondsFor the file's size, time to read it even
// from a slow medium). `cancelled` (optional) is asked now and
// then too; true stops the statement. A stopped statement fails with
// SQLITE_INTERRUPT, and its cause (causeOfLast) names the bound it reached.
// Budgets on one connection nest: each counts while it lives.
class ReadBudget
{
public:
    enum class Clock { NotCounted, Counted };
    explicit ReadBudget(sqlite3 *db, std::function<bool()> cancelled = {}, Clock clock = Clock::NotCounted);
    ~ReadBudget();
    ReadBudget(const ReadBudget &) = delete;
    ReadBudget &operator=(const ReadBudget &) = delete;
    bool cancelled() const { return m_cancelledSeen; }
    // The bound this budget stopped a statement at, as the user is told it;
    // empty while none was reached.
    QString spent() const;
    // The bound a budget on `db` stopped its last statement at, or empty.
    static QString spentOn(sqlite3 *db);

    static qint64 stepsFor(qint64 fileBytes);
    static qint64 millisecondsFor(qint64 fileBytes);
    // Tests: the time bound of the budgets made from now on, instead of
    // millisecondsFor's (while 0, millisecondsFor's).
    static Seams::Seam<qint64> millisecondsInstead;

private:
    enum class Reached { Nothing, Steps, Time };
    static int onProgress(void *self);
    bool over();
    sqlite3 *m_db;
    std::function<bool()> m_cancelled;
    ReadBudget *m_outer = nullptr;
    qint64 m_bytes = 0;
    qint64 m_steps = 0;
    qint64 m_left = 0;
    qint64 m_deadline = 0;  // steady clock, ms; 0: none
    qint64 m_limitMs = 0;
    Reached m_reached = Reached::Nothing;
    bool m_cancelledSeen = false;
};

// Whether the last failure on `db` was a bound reached (a budget, the memory
// or value limits, a function the program does not call), not damage.
bool boundReached(sqlite3 *db);

} // namespace Database
