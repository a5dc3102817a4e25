#pragma once
#include "core/db/Refusal.h"

#include <QStringList>

struct sqlite3;

// The file's catalogue against the program's schema (data/schema.sql).
namespace StartupCheck {

// Every table an ordinary rowid table with the fields as declared (no key,
// no default, not computed), and nothing the program never makes: else
// SchemaMismatch, with what is missing first, then what differs. Table and
// field names are the program's exactly, as every reader of the file looks
// them up. A file whose catalogue differs or cannot be read gets the check
// of every page first, so that a damaged file is said to be damaged,
// whatever its catalogue shows.
Result catalogueOf(sqlite3 *db, const QString &path);

// What the file at `db` holds that the program never makes, one line each
// ("HAY UNA TABLA CLIENTES QUE NO ES DEL PROGRAMA"): a table, view, trigger or
// index, a field of one of its tables that is none of the program's. None of
// it is read by the program, printed or covered by the fingerprint, so such a
// file is refused (check, examine, the fingerprint). Throws Failure.
QStringList foreignObjects(sqlite3 *db);

} // namespace StartupCheck
