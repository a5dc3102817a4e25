#include "core/report/OutputTarget.h"
#include "core/app/Kinds.h"
#include "core/app/Programs.h"
#include "core/db/Database.h"
#include "core/db/FileChecks.h"
#include "core/db/Location.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <optional>
#include <sys/stat.h>

namespace OutputTarget {

namespace {

// The path with its folder resolved (links, ".."), the file itself as named.
QString resolved(const QString &path)
{
    const QFileInfo info(path);
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? QString() : QDir(folder).filePath(info.fileName());
}

// A name as a file system that ignores case sees it: each character folded as
// QString::compare(Qt::CaseInsensitive) folds it.
QString folded(const QString &name)
{
    QList<uint> points = name.toUcs4();
    for (uint &p : points)
        p = QChar::toCaseFolded(p);
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(points.constData()), points.size());
}

// The file at `path` (links followed), when it is there.
std::optional<QPair<quint64, quint64>> fileAt(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return QPair<quint64, quint64>(st.st_dev, st.st_ino);
}

} // namespace

QList<Input> declarationFiles(const QString &path, const QString &what)
{
    QList<Input> list = {{path, what}};
    for (const char *side : Database::SideSuffixes)
        list.append({path + QLatin1String(side), QStringLiteral("A UN ARCHIVO DE LA DECLARACION")});
    return list;
}

QList<Input> programFiles()
{
    QList<Input> list = {{Location::deliveredDatabasePath(), QStringLiteral("A LA BASE DE DATOS VACIA DEL PROGRAMA")}};
    const QDir folder(Location::programDirectory());
    for (const Kinds::Kind &k : Kinds::all())
        list.append({folder.filePath(k.report), QStringLiteral("A UNA PLANTILLA DEL INFORME")});
    // The program running, and every program of its folder.
    list.append({Programs::file(), QStringLiteral("AL PROGRAMA")});
    for (const QString &name : Programs::names())
        list.append({folder.filePath(name), QStringLiteral("AL PROGRAMA")});
    return list;
}

QList<Input> inputs(const QString &templatePath)
{
    QList<Input> list = declarationFiles(Location::databasePath(), QStringLiteral("A LA DECLARACION"));
    const QList<Input> program = programFiles();
    list.append(program.first());
    list.append({templatePath, QStringLiteral("A UNA PLANTILLA DEL INFORME")});
    list.append(program.mid(1));
    return list;
}

void Guard::add(const QList<Input> &inputs)
{
    for (const Input &in : inputs)
        add(in);
}

void Guard::add(const Input &input)
{
    if (input.path.isEmpty())
        return;
    const qsizetype index = m_what.size();
    m_what.append(input.what);
    // The input's own name, and the one its link points to.
    for (const QString &name : {resolved(input.path), QFileInfo(input.path).canonicalFilePath()})
        if (!name.isEmpty())
            m_names.insert(folded(name), m_names.value(folded(name), index));
    if (const auto file = fileAt(input.path))
        m_files.insert(*file, m_files.value(*file, index));
}

Outcome<> Guard::refusal(const QString &path) const
{
    const QString shown = QDir::toNativeSeparators(path);
    const QFileInfo target(path);
    if (target.isSymLink())
        return {QStringLiteral("EL ARCHIVO %1 ES UN ENLACE A OTRO ARCHIVO: ELIJA OTRO NOMBRE PARA EL PDF").arg(shown)};
    // Only a plain file is replaced: a FIFO, a device or a folder under the
    // name would be swapped for a file, or written into.
    if (const QString odd = Database::notAPlainFile(path); !odd.isEmpty())
        return {QStringLiteral("EL ARCHIVO %1 %2: ELIJA OTRO NOMBRE PARA EL PDF").arg(shown, odd)};
    qsizetype first = m_what.size();
    if (const QString where = resolved(path); !where.isEmpty())
        first = std::min(first, m_names.value(folded(where), first));
    if (const auto file = fileAt(path))
        first = std::min(first, m_files.value(*file, first));
    if (first < m_what.size())
        return {QStringLiteral("EL PDF NO PUEDE REEMPLAZAR %1 (%2): ELIJA OTRO NOMBRE").arg(m_what[first], shown)};
    return {};
}

QString refusal(const QString &path, const QList<Input> &inputs)
{
    return Guard(inputs).refusal(path).cause;
}

} // namespace OutputTarget
