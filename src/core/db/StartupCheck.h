#pragma once
#include "core/db/Refusal.h"

#include <QString>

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
//
// Its parts, one file each: the file and what lies beside it (FileChecks.h),
// the single-instance lock (InstanceLock.h), a journal of another file
// (HotJournal.h), the catalogue against the program's schema (Catalogue.h),
// and the check of every page in its thread (IntegrityCheck.h); what each of
// them refuses a file for is said in the words of Refusal.h.
namespace StartupCheck {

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

// Forgets every file checked: stops a check of every page still running
// (SQLite's interrupt) and waits for its thread, and releases the
// single-instance locks (tests: a second copy, the next case). At the end of
// the process a check still running is stopped the same way.
void releaseLocks();

} // namespace StartupCheck
