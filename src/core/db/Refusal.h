#pragma once
#include "core/Outcome.h"

#include <QString>

// What the start-up check and each of its parts refuse a file for.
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

// The refusal `p`: the message is `what`, the file's path and `detail` (if
// any), each on a line of its own.
Result refused(Problem p, const QString &what, const QString &path, const QString &detail = QString());
// A file that could not be read to its end: damaged, or stopped at a bound
// (`bound`), which `cause` names.
Result unread(const QString &path, const QString &cause, bool bound);

} // namespace StartupCheck
