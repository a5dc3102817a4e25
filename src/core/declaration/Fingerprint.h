#pragma once
#include <QByteArray>
#include <QString>

struct sqlite3;

// The fingerprint of a declaration's content, printed on the paper and
// shown for the exported file, so the receiving office can tell that both are
// the same declaration.
//
// Canonical form, hashed with SHA-256: for each application table of the
// program's schema (lookup tables excluded), in the order of their names,
// the table's name and then its rows in stored order; each row is its fields
// in the schema's order, each value as a type tag (N null, I integer,
// R real, T text, B blob) and its exact bytes (integers in decimal, reals
// with 17 significant digits, texts as stored), every piece preceded by its
// length. The file's pages, free space, row ids and vacuuming do not enter,
// so the same content always gives the same fingerprint; any change of any
// stored value, of a row's place or of a table's number of rows gives another.
namespace Fingerprint {

// The fingerprint as shown (printed, in messages, by --huella): the first 128
// bits of the hash as 32 hexadecimal digits in groups of four, read aloud
// group by group ("3F2A-09C1-77DE-B450-1C2D-3E4F-5A6B-7C8D"). Reads the file
// with a read-only connection of its own, in one read transaction (waiting a
// moment for a program that is writing it), and changes nothing in its
// folder: a file SQLite could only read by writing beside it (a hot journal,
// WAL mode) is refused with the reason, and so is a file that holds a table,
// field, view, index or trigger the program does not make, which the canonical
// form would leave out (StartupCheck::foreignObjects). Throws Failure when
// the file cannot be read as a declaration.
QString of(const QString &databasePath);

// The whole SHA-256 of the canonical form (32 bytes), read as of() reads it.
QByteArray digest(const QString &databasePath);
// The same, read on `db` inside the read transaction open on it (or in one of
// its own when none is), with the same refusals but for those of opening the
// file: a caller that has checked the file in that transaction
// (Commands::Reading) gets the fingerprint of the very content it checked.
QByteArray digest(sqlite3 *db);
// The shown fingerprint of a digest (of()'s form), and the whole one: its 64
// hexadecimal digits, in capitals, without groups ("3F2A09C1...").
QString shown(const QByteArray &digest);
QString whole(const QByteArray &digest);

// The shown fingerprint as text that a line never breaks inside, for labels
// and message boxes that wrap their text: its hyphens non-breaking (U+2011).
QString unbroken(const QString &shownFingerprint);

// The canonical form itself (tests).
QByteArray canonical(const QString &databasePath);

// The shown fingerprint of SHA-256(bytes).
QString format(const QByteArray &canonical);

} // namespace Fingerprint
