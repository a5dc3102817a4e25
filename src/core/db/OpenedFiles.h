#pragma once
#include <QString>

// The files the program's shared connections opened, each by the name it was
// opened under, and where such a file is now when the name no longer leads
// to it (moved, removed, replaced while open).
namespace Database {

// Kept when SQLite's trouble closes the connection (Database::rollback), so
// that opening the name again never reaches another file put there
// meanwhile; forgotten when the program closes the connection itself.
void rememberOpened(const QString &name);
void forgetOpened(const QString &name);
void forgetAllOpened();
// Whether the program opened a file under `name` that the name no longer
// leads to.
bool openedElsewhere(const QString &name);

// Why nothing may be stored any more into the declaration at `path`, open on
// a shared connection: the file it opened is no longer there under that name
// (moved, removed, replaced), told with where it is now when it is known.
QString movedCause(const QString &path);

} // namespace Database
