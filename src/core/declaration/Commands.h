#pragma once
#include "core/Failure.h"
#include "core/app/CommandLine.h"

#include <QString>
#include <cstdio>

struct sqlite3;
namespace Kinds {
struct Kind;
}

// The commands that need no window (--help, --version, --pdf, --faltantes,
// --huella, and a mistake in the command line): for the office that receives
// declarations and for scripts. Every file named is only read, as it is:
// nothing is written into it or beside it, nothing would have to be played
// back (a hot journal, WAL mode), and what is not a plain file is never
// opened (a FIFO, a device). A file that cannot be read gets two lines on
// standard error, "ARCHIVO: NO SE PUDO <what>" and the cause; the others go
// on.
namespace Commands {

// Runs `request` and returns the exit status (CommandLine::Exit). The
// commands that only read run here, with no application object and nothing
// of Qt but its core; the window and --pdf are handed over to their
// programs (Programs::handOver) with the program's `argv` as it is, and a
// program that cannot be started is said on standard error (exit status 1
// for the window, 2 for --pdf).
[[nodiscard]] int run(const CommandLine::Request &request, char **argv);

// What every command does, the PDF command too:
// `text` on `to`, in UTF-8.
void print(std::FILE *to, const QString &text);
// The two lines of a file that could not be read: what could not be done
// (the failure's operation, or else the command's `operation`) and why.
void failure(const QString &file, const Failure &error, const QString &operation);
// Standard error carries the program's own words only from now on: the
// toolkit's notes (no runtime folder, a font it looked for) are not for the
// user of a command.
void quietToolkit();

// A declaration opened to be read as it is (Database::readOnlyConnection),
// refused for what the start-up check refuses a file for once it is open:
// damage, a catalogue that is not the program's. Everything is read in one
// read transaction; the connection closes with this object. Throws Failure
// with `operation`.
class Reading
{
public:
    Reading(const QString &path, const QString &operation);
    ~Reading();
    Reading(const Reading &) = delete;
    Reading &operator=(const Reading &) = delete;

    sqlite3 *db() { return m_db; }

    // The kind stored in the company record (SOL_GENERAL.CODIGO), or none.
    const Kinds::Kind *storedKind();

private:
    void close();

    QString m_path;
    sqlite3 *m_db = nullptr;
};

} // namespace Commands
