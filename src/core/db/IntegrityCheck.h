#pragma once
#include "core/Seam.h"
#include "core/db/Refusal.h"

#include <QObject>
#include <QString>
#include <functional>

struct sqlite3;

// The check of every page of the declaration (SQLite's quick check), which
// takes as long as the file is large: check() leaves it due, and it runs on a
// read-only connection of its own, in a thread of its own (ThreadSanitizer's
// build runs the tests labelled "threads", tst_startup first, over it).
namespace StartupCheck {

// SQLite's quick check of the file on `db` as it is now: every page read,
// every b-tree and record format checked, with the messages the start-up
// gives. Reads only, and keeps no verdict (see checkPages).
Result quickCheck(sqlite3 *db, const QString &path);

// The check of every page of the file open on `db` (SQLite's quick check),
// run again after the start (the export runs it before the file leaves): the
// message is the one a damaged file gets at the start. A file it finds
// damaged has that verdict from then on (integrity()), so that nothing more
// is stored into it. Reads only; pages the connection keeps in memory are
// read as they are there, so a caller that needs the file's own bytes frees
// them first.
Result checkPages(sqlite3 *db, const QString &path);

// Begins the check of every page that check() left due for the file, in its
// thread (once; integrity() begins it too).
void beginIntegrity(const QString &databasePath);

// The verdict of the check of every page that check() left due for the file:
// waits for it while it runs (it reads the file once, within the bounds of a
// Database::ReadBudget counted in steps and time). Its problem is Damaged,
// with the message a damaged file gets ("LA BASE DE DATOS ESTA DAÑADA"),
// BoundReached when the check stopped at a bound (the file cannot be checked,
// and nothing is stored into it), CannotOpen when the check could not read
// the file or was stopped, or None when the file passed or when no check was
// begun for it (a file the program was not started on). A later check that
// found the file damaged (checkPages) is the verdict from then on. A window
// waits for it with StartupCheck::notifier() and integrityPending, never here.
Result integrity(const QString &databasePath);
// Whether integrity() would wait.
bool integrityPending(const QString &databasePath);

// Tells the thread that called check() when a verdict is in.
class IntegrityNotifier : public QObject
{
    Q_OBJECT
signals:
    void known(const QString &databasePath);
};
IntegrityNotifier &notifier();

// Runs in the check's thread before it reads the file, its bounds counting
// (tests hold it there).
extern Seams::Seam<std::function<void()>> beforeIntegrity;

// check() passed the file at the absolute `path`: its check of every page is
// due (and a verdict of an earlier run's later check is forgotten).
void integrityDue(const QString &path);
// Stops every check still running (SQLite's interrupt), waits for its
// thread, and forgets every verdict.
void forgetIntegrities();

} // namespace StartupCheck
