#include "db/Location.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

struct Folders {
    QString program;  // empty: the directory of the program file
    QString data;     // empty: the program directory
};

Folders &folders()
{
    static Folders f;
    return f;
}

bool writable(const QString &dir)
{
    // access() also sees read-only mounts, which permission bits do not show for root.
    return ::access(QFile::encodeName(dir).constData(), W_OK) == 0;
}

// The folder the build installs the program to (/usr/lib/solicitudes for the
// package). Root may write there, but a file there belongs to the package and
// goes with its next upgrade or removal: no declaration is kept in it.
bool isInstallFolder(const QString &dir)
{
    const QString installed = QFileInfo(QStringLiteral(SOLICITUDES_INSTALLED_DIR)).canonicalFilePath();
    return !installed.isEmpty() && QFileInfo(dir).canonicalFilePath() == installed;
}

QString causeOfErrno(int error)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("NO HAY ESPACIO LIBRE EN EL DISCO");
    case EACCES:
    case EPERM:
    case EROFS:
        return QStringLiteral("NO HAY PERMISO PARA ESCRIBIR EN LA CARPETA");
    default:
        return QStringLiteral("ERROR DEL SISTEMA %1 (%2)").arg(error).arg(QString::fromLocal8Bit(std::strerror(error)));
    }
}

void syncDirectory(const QString &dir)
{
    const int fd = ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Makes `to` a copy of `from` unless `to` exists. The bytes go to a temporary
// file beside it and reach the disk before the file gets its name, so the name
// never shows a part of a database; the name is given with link(), which, if
// another copy of the program starting at the same moment got there first,
// leaves that file alone instead of replacing it under its feet. Returns the
// cause of a failure, or an empty text.
QString copyIfMissing(const QString &from, const QString &to)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        return QStringLiteral("NO SE PUEDE LEER ") + QDir::toNativeSeparators(from);
    const QString dir = QFileInfo(to).absolutePath();
    QTemporaryFile temporary(QDir(dir).filePath(QStringLiteral(".%1.XXXXXX").arg(QLatin1String(Location::DatabaseFileName))));
    if (!temporary.open())
        return causeOfErrno(errno);
    while (!source.atEnd()) {
        const QByteArray chunk = source.read(1 << 20);
        if (chunk.isEmpty())
            return QStringLiteral("NO SE PUEDE LEER ") + QDir::toNativeSeparators(from);
        if (temporary.write(chunk) != chunk.size() || !temporary.flush())
            return causeOfErrno(errno);
    }
    if (::fsync(temporary.handle()) != 0)
        return causeOfErrno(errno);
    const QByteArray temporaryName = QFile::encodeName(temporary.fileName());
    const QByteArray targetName = QFile::encodeName(to);
    if (::link(temporaryName.constData(), targetName.constData()) != 0) {
        const int error = errno;
        if (error == EEXIST)
            return {};
        // Some file systems (FAT) have no hard links: a rename still gives the name at once.
        if ((error != EPERM && error != EOPNOTSUPP) || QFileInfo::exists(to)
            || std::rename(temporaryName.constData(), targetName.constData()) != 0)
            return causeOfErrno(error);
    }
    syncDirectory(dir);
    return {};
}

} // namespace

namespace Location {

QString programDirectory()
{
    if (!folders().program.isEmpty())
        return folders().program;
    return QCoreApplication::applicationDirPath();
}

void setProgramDirectory(const QString &dir)
{
    folders().program = dir.isEmpty() ? QString() : QDir::cleanPath(QDir(dir).absolutePath());
    folders().data.clear();
}

QString setUp(const QString &programDir)
{
    setProgramDirectory(programDir);
    if (writable(programDirectory()) && !isInstallFolder(programDirectory()))
        return {};

    // From here on the declaration is the user's file, also when it cannot be made:
    // the delivered one is never opened for writing.
    folders().data = userDataDirectory();
    const QString target = databasePath();
    if (QFileInfo::exists(target))
        return {};
    const QString delivered = deliveredDatabasePath();
    if (!QFileInfo(delivered).isFile())
        return QStringLiteral("NO SE ENCUENTRA LA BASE DE DATOS VACIA QUE ACOMPAÑA AL PROGRAMA:\r")
            + QDir::toNativeSeparators(delivered);
    if (!QDir().mkpath(dataDirectory()))
        return QStringLiteral("NO SE PUEDE CREAR LA CARPETA DE DATOS DEL USUARIO:\r")
            + QDir::toNativeSeparators(dataDirectory());
    const QString cause = copyIfMissing(delivered, target);
    if (!cause.isEmpty())
        return QStringLiteral("NO SE PUEDE CREAR LA BASE DE DATOS DEL USUARIO:\r") + QDir::toNativeSeparators(target)
            + QLatin1Char('\r') + cause;
    return {};
}

QString dataDirectory()
{
    if (!folders().data.isEmpty())
        return folders().data;
    return programDirectory();
}

QString databasePath()
{
    return QDir(dataDirectory()).filePath(DatabaseFileName);
}

QString deliveredDatabasePath()
{
    return QDir(programDirectory()).filePath(DatabaseFileName);
}

QString userDataDirectory()
{
    return QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                           + QStringLiteral("/Solicitudes"));
}

QString nativeFromBackslashes(const QString &path)
{
    QString p = path;
    if (QDir::separator() == QLatin1Char('/'))
        p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return p;
}

QString databasePathFromConnectionString(const QString &connectionString)
{
    QString source;
    for (const QString &part : connectionString.split(QLatin1Char(';'))) {
        const int eq = part.indexOf(QLatin1Char('='));
        if (eq > 0 && part.left(eq).trimmed().compare(QLatin1String("Data Source"), Qt::CaseInsensitive) == 0)
            source = part.mid(eq + 1).trimmed();
    }
    if (source.isEmpty())
        return databasePath();
    const QString path = nativeFromBackslashes(source);
    if (QDir::isAbsolutePath(path))
        return QDir::cleanPath(path);
    return QDir::cleanPath(QDir(dataDirectory()).filePath(path));
}

} // namespace Location
