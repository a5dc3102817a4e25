#include "core/report/OutputTarget.h"
#include "core/app/Kinds.h"
#include "core/db/Database.h"
#include "core/db/Location.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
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

bool sameFile(const QString &a, const QString &b)
{
    struct stat sa {}, sb {};
    return ::stat(QFile::encodeName(a).constData(), &sa) == 0 && ::stat(QFile::encodeName(b).constData(), &sb) == 0
           && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

} // namespace

QList<Input> declarationFiles(const QString &path, const QString &what)
{
    QList<Input> list = {{path, what}};
    for (const char *side : {"-journal", "-wal", "-shm"})
        list.append({path + QLatin1String(side), QStringLiteral("A UN ARCHIVO DE LA DECLARACION")});
    return list;
}

QList<Input> inputs(const QString &templatePath)
{
    QList<Input> list = declarationFiles(Location::databasePath(), QStringLiteral("A LA DECLARACION"));
    list.append({Location::deliveredDatabasePath(), QStringLiteral("A LA BASE DE DATOS VACIA DEL PROGRAMA")});
    list.append({templatePath, QStringLiteral("A UNA PLANTILLA DEL INFORME")});
    for (const Kinds::Kind &k : Kinds::all())
        list.append({QDir(Location::programDirectory()).filePath(k.report), QStringLiteral("A UNA PLANTILLA DEL INFORME")});
    if (QCoreApplication::instance())
        list.append({QCoreApplication::applicationFilePath(), QStringLiteral("AL PROGRAMA")});
    return list;
}

QString refusal(const QString &path, const QList<Input> &inputs)
{
    const QString shown = QDir::toNativeSeparators(path);
    const QFileInfo target(path);
    if (target.isSymLink())
        return QStringLiteral("EL ARCHIVO %1 ES UN ENLACE A OTRO ARCHIVO: ELIJA OTRO NOMBRE PARA EL PDF").arg(shown);
    // Only a plain file is replaced: a FIFO, a device or a folder under the
    // name would be swapped for a file, or written into.
    if (const QString odd = Database::notAPlainFile(path); !odd.isEmpty())
        return QStringLiteral("EL ARCHIVO %1 %2: ELIJA OTRO NOMBRE PARA EL PDF").arg(shown, odd);
    const QString where = resolved(path);
    for (const Input &in : inputs) {
        if (in.path.isEmpty())
            continue;
        // The input's own name, and the one its link points to.
        QStringList names = {resolved(in.path)};
        const QString canonical = QFileInfo(in.path).canonicalFilePath();
        if (!canonical.isEmpty())
            names << canonical;
        const bool named = !where.isEmpty() && std::any_of(names.begin(), names.end(), [&](const QString &n) {
            return n.compare(where, Qt::CaseInsensitive) == 0;
        });
        if (named || (target.exists() && sameFile(path, in.path)))
            return QStringLiteral("EL PDF NO PUEDE REEMPLAZAR %1 (%2): ELIJA OTRO NOMBRE").arg(in.what, shown);
    }
    return {};
}

} // namespace OutputTarget
