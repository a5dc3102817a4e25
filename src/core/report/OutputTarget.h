#pragma once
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
// A declaration file and its side files (journal, -wal, -shm), as inputs.
QList<Input> declarationFiles(const QString &path, const QString &what);

// Why a file may not be written at `path`, upper case and naming the file, or
// empty when it may. Refused: a path that is, or resolves to (through links,
// "..", a file system that ignores case, a second hard link), one of `inputs`;
// a symbolic link, which a save would follow to replace whatever it points
// at; and a name that is there but is not a plain file (a FIFO, a device, a
// folder), said as an input of that kind is.
QString refusal(const QString &path, const QList<Input> &inputs);

} // namespace OutputTarget
