#pragma once
#include "core/Outcome.h"

#include <QByteArray>
#include <QString>
#include <optional>

// What is looked at in a database file and beside it before SQLite opens it,
// by names and first bytes alone: SQLite would wait for ever on a FIFO, apply
// a file of another database to this one, or write through a link elsewhere.
namespace Database {

// The files SQLite keeps beside a database, named after it with a suffix
// (SideSuffixes, in this order): the rollback journal, and the two files of
// WAL mode, which the program never uses.
enum SideFile { Journal, Wal, Shm };
inline constexpr const char *SideSuffixes[] = {"-journal", "-wal", "-shm"};
// `path` with the suffix of `side`, as SQLite names it (for an absolute
// `path`, absolute).
QString sideFile(const QString &path, SideFile side);

// Whether anything stands at `path`: a file of any kind, or a link, dangling
// or not (SQLite would create the file a dangling link names).
bool somethingAt(const QString &path);

// What stands at a name that is there but is not a plain file.
enum class OddKind { None, Folder, Fifo, Device, Socket, Link, Special };
// `followLinks` false tells a link itself; None for a plain file or nothing.
OddKind oddKindAt(const QString &path, bool followLinks);
// As the user is told it: "UNA CARPETA", "UNA TUBERIA (FIFO)", "UN
// DISPOSITIVO", ...; empty for None.
QString oddKindName(OddKind kind);
// oddKindName(oddKindAt(path, followLinks)).
QString kindOfOddFile(const QString &path, bool followLinks);
// Why what stands at `path` is not a file to read or write, as every command
// says it ("NO ES UN ARCHIVO COMUN SINO UNA TUBERIA (FIFO)"), following
// links; empty for a plain file or nothing.
QString notAPlainFile(const QString &path);

// A -wal or -shm file beside the database at `path` (the first found), or
// empty. The program never uses WAL, so such a file is never its own, and
// SQLite would apply it to the database when it opens it.
QString strayCompanion(const QString &path);
// The first side file of the database at `path` that SQLite would open (its
// -journal, -wal, -shm) and that is there but is not a plain file, with what
// it is ("/x/Solicitudes.mdb-journal: UNA TUBERIA (FIFO)"); empty when none.
// Such a name is refused, never opened: opening a FIFO waits for ever, and a
// link sends SQLite's writes elsewhere.
QString oddSideFile(const QString &path);

// What the first bytes of a file say it is.
enum class Header {
    Empty,
    SQLite,     // a database in the rollback-journal mode the program uses
    SQLiteWal,  // a database in WAL mode, which SQLite reads only through files it makes beside it
    Short,      // begins as a database but is cut before the end of its header
    Access,     // a Microsoft Access (Jet or ACE) file
    Other
};
// How many of a file's first bytes headerOf reads.
inline constexpr int HeaderBytes = 100;
// `first` holds the file's first HeaderBytes bytes (fewer for a shorter file).
Header headerOf(const QByteArray &first);
// Whether the header begins as SQLite's (SQLite, SQLiteWal or Short).
bool isSqlite(Header header);
// The first HeaderBytes bytes of the file at `path` (fewer for a shorter
// file), or no value when it cannot be opened to be read. Only for a name
// already known to be a plain file.
std::optional<QByteArray> headerBytes(const QString &path);

// Why the file at `path` cannot be read as it is, without SQLite writing or
// playing anything beside it (Spanish, upper case): missing, not a plain
// file (a FIFO, a device, a folder: named for what it is), something not a
// plain file under a side file's name, a -wal or -shm beside it, unreadable,
// or by its first bytes not such a database. Looks at names and the first
// bytes only: never opens anything but a plain file.
[[nodiscard]] Outcome<> readOnlyRefusal(const QString &path);
// The cause for a file whose journal holds a commit cut short, which only a
// writer may undo.
QString unfinishedJournalCause(const QString &path);

// Whether the file open on `fd` is still the one named `path` (the name not
// given to another file, nor removed, meanwhile), links not followed.
bool stillNamed(int fd, const QString &path);
// A lock file: an exclusive flock, taken without waiting, on the plain file
// open on `fd` under `path`. Held only while `path` still names that file:
// one removed or replaced meanwhile (by its owner letting go) is not the
// lock any more. Only the holder removes a lock file, still holding it.
enum class FileLock { Held, NotAPlainFile, HeldByAnother, NameMoved };
FileLock lockStillNamed(int fd, const QString &path);

// Whether the program may write `path` (access(): read-only mounts count,
// which permission bits do not show for root).
bool writable(const QString &path);
// Flushes the folder `path` to its medium, so that a name given in it lasts;
// 0, or the errno of the failure. A file system that cannot flush a folder
// counts as done: its files are flushed on their own.
[[nodiscard]] int syncFolder(const QString &path);

} // namespace Database
