#pragma once
#include <QString>
#include <functional>

// Copies the open application database into a folder (the export to
// diskette) so that the folder holds either the earlier file or a complete,
// checked copy, never a torn one:
//  1. a consistent snapshot through SQLite's online backup (never a raw file
//     copy of a database that may be open) into a hidden temporary file in the
//     target folder, self-contained (rollback journal, no journal left over);
//  2. the temporary file is flushed to the medium;
//  3. it is opened with a connection of its own and checked: integrity_check
//     says ok, and every table of the schema holds the same rows as the source;
//  4. whatever lies beside the target name for SQLite to apply to a file of
//     that name (a -journal, -wal, -shm) is applied to the file there now, or
//     removed when it belongs to no database, and the folder flushed;
//  5. only then it is renamed over the target name and the folder flushed;
//  6. the copy is checked again under its final name, opened as SQLite opens
//     it: this check decides whether the export is reported as done.
// On any failure the temporary file is removed and an earlier file of the
// target name is left as it was.
namespace SafeCopy {

struct Result {
    QString targetPath;  // the file written (or that would have been)
    QString cause;       // Spanish, upper case; empty on success
    bool ok() const { return cause.isEmpty(); }
};

// `sourcePath` is the application database (opened through Database::connection);
// the copy is written as `folder`/`fileName`.
Result copyDatabase(const QString &sourcePath, const QString &folder, const QString &fileName);

// The temporary name's prefix inside the target folder.
QString temporaryPrefix(const QString &fileName);

// Tests only: runs on the temporary file after the snapshot has been written
// and before it is checked (to damage it, or to look at the dialog meanwhile).
void setAfterSnapshotHook(std::function<void(const QString &temporaryPath)> hook);

} // namespace SafeCopy
