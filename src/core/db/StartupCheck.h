#pragma once
#include <QString>

class QSqlDatabase;

// Checks the database file before the first page opens. Every problem gets a
// message that names the file and what is wrong; the file itself is never
// changed by the check.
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
    SchemaMismatch // tables or fields missing, or not as the program made them
};

struct Result {
    Problem problem = Problem::None;
    QString message;  // Spanish, upper case, with the file's path
    QString what;     // the message's first line, without the path
    QString detail;   // what follows the path, if anything (lines separated by '\r')
    bool ok() const { return problem == Problem::None; }
};

// On success the database connection is open and the program holds the
// single-instance lock for the file until it ends. A hot journal of the file
// (a commit cut short) has been rolled back by then, as SQLite does.
Result check(const QString &databasePath);

// What the check refuses an open file for: damage that SQLite's quick check
// finds, and a catalogue that is not the program's (tables or fields missing,
// or made otherwise). Reads only; `path` names the file in the message.
Result examine(QSqlDatabase &db, const QString &path);

// Releases the single-instance lock (tests that simulate a second copy).
void releaseLocks();

} // namespace StartupCheck
