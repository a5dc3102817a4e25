#pragma once
#include "core/Outcome.h"
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// Where a printed declaration may be written. An output never replaces an
// input of the program: the declaration and its side files (journal, -wal, -shm),
// the report templates, the program itself.
namespace OutputTarget {

// The program's inputs for a print from `templatePath`, each with what it is
// ("A LA DECLARACION", "AL PROGRAMA"...): the paths need not
// exist (a journal exists only while a store runs).
struct Input {
    QString path;
    QString what;
};
QList<Input> inputs(const QString &templatePath);
// Those of every print, whatever the declaration: the empty database
// delivered with the program, every report template and the program's files.
QList<Input> programFiles();
// A declaration file and its side files (journal, -wal, -shm), as inputs.
QList<Input> declarationFiles(const QString &path, const QString &what);

// Inputs that no output may replace, each looked up on the file system once,
// when it is added (the names it is known by, and its device and inode when
// it is there), so that a call writing many outputs costs the same for each
// of them however many inputs it has.
class Guard
{
public:
    Guard() = default;
    explicit Guard(const QList<Input> &inputs) { add(inputs); }
    void add(const QList<Input> &inputs);
    void add(const Input &input);

    // Whether a file may be written at `path`; the cause, upper case, names
    // the file. Refused: a path that is, or resolves to
    // (through links, "..", a file system that ignores case, a second hard
    // link), one of the inputs (the first added, when several); a symbolic
    // link, which a save would follow to replace whatever it points at; and
    // a name that is there but is not a plain file (a FIFO, a device, a
    // folder), said as an input of that kind is.
    Outcome<> refusal(const QString &path) const;

private:
    QStringList m_what;                        // by input, in the order added
    QHash<QString, qsizetype> m_names;         // a name, letters folded: the first input known by it
    QHash<QPair<quint64, quint64>, qsizetype> m_files;  // device and inode: the first input that is that file
};

// The same for one output: why it is refused, or empty when it may be
// written.
QString refusal(const QString &path, const QList<Input> &inputs);

} // namespace OutputTarget
