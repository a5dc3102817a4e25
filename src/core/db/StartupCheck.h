#pragma once
#include "core/Outcome.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

struct sqlite3;

// Checks the database file before the first page opens. Every problem gets a
// message that names the file and what is wrong; the file itself is never
// changed by the check.
//
// Reading every page of the file (SQLite's quick_check) takes as long as the
// file is large, so the start does not wait for it: it runs on a read-only
// connection of its own, in a thread of its own, begun once the first page
// is on the screen (beginIntegrity), and nothing is stored into the file
// before it has passed (RecordSet waits for the verdict, see integrity()).
namespace StartupCheck {

enum class Problem {
    None,
    Missing,
    NotAFile,
    Empty,
    OtherFormat,   // an Access/Jet file, e.g. from an earlier version of the program
    NotADatabase,
    ReadOnly,
    DiskFull,      // the lock file cannot be written: no free space
    InUse,         // another running copy of the program has it open
    LockNotAFile,  // a folder, a link or a device where the lock file goes
    StrayFile,     // a -wal, -shm, another file's journal, or a FIFO or device under a side file's name
    Damaged,
    CannotOpen,
    SchemaMismatch, // tables or fields missing, or not as the program made them
    TooLarge,       // past Database::Limits::DeclarationBytes
    BoundReached    // the check stopped at one of its bounds (Database::ReadBudget, Database::Limits)
};

// Why a file is refused, beside the message for the user (the outcome's
// cause: Spanish, upper case, with the file's path).
struct Refusal {
    Problem problem = Problem::None;
    QString what;     // the message's first line, without the path
    QString detail;   // what follows the path, if anything (lines separated by '\r')
};
using Result = Outcome<Refusal>;

// On success the database connection is open and the program holds the
// single-instance lock for the file until it ends. A hot journal of the file
// (a commit cut short) has been rolled back by then, as SQLite does. The
// check of every page is then due; a file whose catalogue cannot be read as
// the program's is checked whole at once, so that a damaged one is refused as
// damaged.
Result check(const QString &databasePath);

// What the check refuses an open file for, all of it at once (for a reader of
// the whole file, such as the commands): damage that SQLite's quick check
// finds, and a catalogue that is not the program's (tables or fields missing,
// or made otherwise). Reads only, within a ReadBudget counted in steps and
// time (BoundReached when it is spent, naming the bound); `path` names the
// file in the message.
Result examine(sqlite3 *db, const QString &path);

// The check of every page of the file open on `db` (SQLite's quick check),
// run again after the start (the export runs it before the file leaves): the
// message is the one a damaged file gets at the start. A file it finds
// damaged has that verdict from then on (integrity()), so that nothing more
// is stored into it. Reads only; pages the connection keeps in memory are
// read as they are there, so a caller that needs the file's own bytes frees
// them first.
Result checkPages(sqlite3 *db, const QString &path);

// What the file at `db` holds that the program never makes, one line each
// ("HAY UNA TABLA CLIENTES QUE NO ES DEL PROGRAMA"): a table, view, trigger or
// index, a field of one of its tables that is none of the program's. None of
// it is read by the program, printed or covered by the fingerprint, so such a
// file is refused (check, examine, the fingerprint). Throws Failure.
QStringList foreignObjects(sqlite3 *db);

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
void setBeforeIntegrityHook(std::function<void()> hook);

// Where the single-instance lock of the database file at `databasePath` is
// taken, whatever name the file is given: a file of the machine's lock folder
// (/run/lock) named after the file's device and inode, or, in a folder that
// does not tell capitals apart, after its real path. Empty when the file
// cannot be looked at.
QString lockPath(const QString &databasePath);

// Forgets every file checked: stops a check of every page still running
// (SQLite's interrupt) and waits for its thread, and releases the
// single-instance locks (tests: a second copy, the next case). At the end of
// the process a check still running is stopped the same way.
void releaseLocks();

} // namespace StartupCheck
