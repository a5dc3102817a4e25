#pragma once
#include "core/Outcome.h"
#include "core/Seam.h"

#include <QString>
#include <functional>

// Copies the open application database into a folder (the export to
// diskette) so that the folder holds either the earlier file or a complete,
// checked copy, never a torn one:
//  0. the declaration is checked as the start-up checks it (every page, read
//     from the file itself); a damaged one goes no further;
//  1. under a read lock on the program's own connection (no commit can happen
//     meanwhile), the file's bytes are written into a hidden temporary file in
//     the target folder and flushed to the medium;
//  2. still under the lock, the temporary file is compared byte for byte with
//     the source: equal bytes are a complete and identical copy (when they
//     differ, a check by content says what differs); and SQLite reads it
//     whole and finds it intact;
//  3. whatever lies beside the target name for SQLite to apply to a file of
//     that name (a -journal, -wal, -shm) is applied to the file there now, or
//     removed when it belongs to no database, and the folder flushed;
//  4. only then it is renamed over the target name and the folder flushed;
//  5. under its final name it must be the very file compared, with nothing
//     beside it, and open as SQLite opens it: this decides whether the export
//     is reported as done.
// A table of the schema that is not a stored table of the file (a view put in
// its place) stops the export with the reason it cannot be read. On any
// failure the temporary file is removed and an earlier file of the target
// name is left as it was.
namespace ExportTarget {
struct Medium;
}

namespace SafeCopy {

// The value is the file written (or that would have been).
using Result = Outcome<QString>;

// `sourcePath` is the application database (opened through Database::connection);
// the copy is written as `folder`/`fileName`. A declaration that is damaged
// (the start-up's check of every page, run again on the file's own bytes) is
// refused with the start-up's message before anything is written on the
// medium; the copy is then read whole by SQLite before it takes its name.
// `medium`, the medium chosen from the list that holds `folder`, must still
// be mounted in its folder, on the device it was listed on, up to the moment
// the copy is made.
Result copyDatabase(const QString &sourcePath, const QString &folder, const QString &fileName,
                    const ExportTarget::Medium *medium = nullptr);

// Why `folder`/`fileName` may not be written at all, before anything is
// asked: it is the declaration itself (under another name, or on a medium
// that does not tell capitals apart). The cause is empty when it is not.
Result isTheSource(const QString &sourcePath, const QString &folder, const QString &fileName);

// The temporary name's prefix inside the target folder.
QString temporaryPrefix(const QString &fileName);

// Tests only: runs on the temporary file after the copy has been written
// and before it is compared (to damage it, or to look at the dialog meanwhile).
extern Seams::Seam<std::function<void(const QString &temporaryPath)>> afterSnapshot;

} // namespace SafeCopy
