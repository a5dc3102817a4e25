#pragma once
#include "core/db/Refusal.h"

#include <QString>

// The single-instance lock of a declaration: an exclusive flock on a file of
// the machine's lock folder, named after what identifies the database file,
// held while the program runs, so that a second copy of the program (under
// whatever name it opens the file) is refused.
namespace StartupCheck {

// Takes the lock for the file at the absolute `path` (once: held already, it
// is kept). Writing in the file's folder is tried first, so that a full disk
// is said before the user types anything. InUse when another running copy
// holds it; DiskFull, ReadOnly, LockNotAFile or CannotOpen when it cannot be
// taken.
Result takeLock(const QString &path);
// Lets go of the lock for `path`, or of every lock held.
void releaseLock(const QString &path);
void releaseAllLocks();

// Where the single-instance lock of the database file at `databasePath` is
// taken, whatever name the file is given: a file of the machine's lock folder
// (/run/lock) named after the file's device and inode, or, in a folder that
// does not tell capitals apart, after its real path. Empty when the file
// cannot be looked at.
QString lockPath(const QString &databasePath);

} // namespace StartupCheck
