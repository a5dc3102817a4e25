#pragma once
#include "core/Outcome.h"

#include <QString>

namespace Database {

// What any file may cost the program, whoever made it. A declaration the
// program makes is far below each of them (the delivered file is 0.25 MB, one
// with thousands of rows in its lists a few MB; a value is what one box
// takes); a file made to cost more is stopped at the bound, which the user is
// told.
namespace Limits {
inline constexpr qint64 Megabyte = qint64(1) << 20;
// The largest declaration read at all: the check of every page and the
// fingerprint read the whole file, and a print reads every row of it.
inline constexpr qint64 DeclarationBytes = 1024 * Megabyte;
// The largest value (or row) SQLite reads or makes on a connection of the
// program.
inline constexpr int ValueBytes = 16 << 20;
// The memory SQLite may take in the whole process.
inline constexpr qint64 SqliteMemoryBytes = 256 * Megabyte;
} // namespace Limits

// The beginning of the cause a function of the file's own expressions fails
// with: no connection of the program calls SQLite's functions from a file
// (see Connection), and this tells that apart from damage.
inline constexpr char FunctionRefusedCause[] = "EL ARCHIVO CALCULA VALORES CON LA FUNCION ";

// Whether a declaration of `bytes` is read at all: refused past
// Limits::DeclarationBytes (Spanish, upper case, with both sizes).
Outcome<> sizeRefusal(qint64 bytes);

// "0,3" for 0.27 MB: a size as the user is told it.
QString shownMegabytes(qint64 bytes);

} // namespace Database
