#pragma once
#include <QString>
#include <QStringList>

// The program's command line, read in this one place before anything of the
// toolkit is made:
//   solicitudes [ARCHIVO]                      the window, on the user's declaration or on ARCHIVO
//   solicitudes --pdf ARCHIVO [SALIDA.pdf]...  the printed declaration of each file as a PDF, no window
//   solicitudes --faltantes ARCHIVO...         what each declaration still lacks, no window
//   solicitudes --huella [--completa] ARCHIVO...  the fingerprint of each declaration (whole: all of
//                                              its SHA-256), no window
//   solicitudes --help | --version
// "--" ends the options: what follows is a file name, whatever it begins with.
namespace CommandLine {

enum class Action { Window, Help, Version, Pdf, Missing, Fingerprint, Mistake };

struct Request {
    Action action = Action::Window;
    QStringList files;       // the declarations named, as given
    QStringList pdfs;        // Pdf: the PDF named after each file, empty where none was
    QStringList toolkit;     // Window: the toolkit's own options (-style fusion), handed to it as given
    bool whole = false;      // Fingerprint: the whole SHA-256 (--completa), not the shown fingerprint
    QString mistake;         // Mistake: what is wrong, Spanish, upper case
};

// `arguments` without the program's name.
Request parse(const QStringList &arguments);
// The arguments of main() after the program's name, as file names decode them.
QStringList arguments(int argc, char **argv);

// What --help prints, and --version.
QString help();
QString version();
// The lines of the synopsis, printed after a mistake.
QString usage();

// Exit statuses of the commands without a window (the window's: 0, or 1 when
// the declaration cannot be opened).
enum Exit {
    Done = 0,        // every file read (and, for --faltantes, complete)
    Incomplete = 1,  // --faltantes: a declaration lacks something
    Unreadable = 2,  // a file could not be read, or its PDF not written; a mistake in the command line
    // --huella has always ended with 1 when a file could not be read (a
    // fingerprint has nothing to be incomplete), and scripts rely on it.
    FingerprintUnreadable = 1
};

} // namespace CommandLine
