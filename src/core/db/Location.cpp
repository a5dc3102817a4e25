#include "core/db/Location.h"
#include "core/db/Database.h"
#include "core/db/FileChecks.h"
#include "core/db/Causes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <unistd.h>

Seams::Seam<std::function<void()>> Location::beforeNaming;

namespace {

struct Folders {
    QString program;      // empty: the directory of the program file
    QString data;         // empty: the program directory
    QString declaration;  // empty: Solicitudes.mdb in the data folder
};

Folders &folders()
{
    static Folders f;
    return f;
}

// The folder the build installs the program to (/usr/lib/solicitudes for the
// package). Root may write there, but a file there belongs to the package and
// goes with its next upgrade or removal: no declaration is kept in it.
bool isInstallFolder(const QString &dir)
{
    const QString installed = QFileInfo(QStringLiteral(SOLICITUDES_INSTALLED_DIR)).canonicalFilePath();
    return !installed.isEmpty() && QFileInfo(dir).canonicalFilePath() == installed;
}

// Makes `to` a copy of `from` unless `to` exists. The bytes go to a temporary
// file beside it and reach the disk before the file gets its name, so the name
// never shows a part of a database. A copy of the program starting at the same
// moment may be making the same file: each gives the name holding an exclusive
// lock on the folder, after looking whether the file is there, so the second
// one leaves the first one's file alone, on any file system (FAT has no hard
// links, the one call that names a file without replacing one). link() is
// still used where it works, against any other program. Returns the cause of
// a failure, or an empty text.
QString copyIfMissing(const QString &from, const QString &to)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        return QStringLiteral("NO SE PUEDE LEER ") + QDir::toNativeSeparators(from);
    const QString dir = QFileInfo(to).absolutePath();
    QTemporaryFile temporary(QDir(dir).filePath(QStringLiteral(".%1.XXXXXX").arg(QLatin1String(Location::DatabaseFileName))));
    if (!temporary.open())
        return Database::causeOfErrno(errno);
    while (!source.atEnd()) {
        const QByteArray chunk = source.read(1 << 20);
        if (chunk.isEmpty())
            return QStringLiteral("NO SE PUEDE LEER ") + QDir::toNativeSeparators(from);
        if (temporary.write(chunk) != chunk.size() || !temporary.flush())
            return Database::causeOfErrno(errno);
    }
    if (::fsync(temporary.handle()) != 0)
        return Database::causeOfErrno(errno);

    struct Folder {
        int fd;
        ~Folder() { ::close(fd); }
    } const folder{::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (folder.fd < 0)
        return Database::causeOfErrno(errno);
    int rc;
    while ((rc = ::flock(folder.fd, LOCK_EX)) != 0 && errno == EINTR) {
    }
    const bool locked = rc == 0;
    if (Database::somethingAt(to))
        return {};
    if (const auto hook = Location::beforeNaming.value())
        hook();
    const QByteArray temporaryName = QFile::encodeName(temporary.fileName());
    const QByteArray targetName = QFile::encodeName(to);
    if (::link(temporaryName.constData(), targetName.constData()) != 0) {
        const int error = errno;
        if (error == EEXIST)
            return {};
        if (error != EPERM && error != EOPNOTSUPP && error != ENOSYS)
            return Database::causeOfErrno(error);
        // No hard links here: under the folder's lock a rename names it just as safely.
        if (!locked)
            return QStringLiteral("LA CARPETA NO PERMITE DARLE SU NOMBRE SIN RIESGO DE REEMPLAZAR OTRO ARCHIVO");
        if (std::rename(temporaryName.constData(), targetName.constData()) != 0)
            return Database::causeOfErrno(errno);
    }
    // The name lasts only once the folder is on the disk too.
    if (const int error = Database::syncFolder(dir))
        return Database::causeOfErrno(error);
    return {};
}

// The home folder, absolute: a relative $HOME would put the declaration
// wherever the program happens to be started.
QString homeDirectory()
{
    const QString home = QDir::homePath();
    if (QDir::isAbsolutePath(home))
        return home;
    const passwd *pw = ::getpwuid(::getuid());
    return pw && pw->pw_dir && pw->pw_dir[0] == '/' ? QFile::decodeName(pw->pw_dir) : QDir::rootPath();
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
    folders().declaration.clear();
}

void setDeclaration(const QString &file)
{
    if (file.isEmpty()) {
        folders().declaration.clear();
        return;
    }
    const QFileInfo info(file);
    const QString canonical = info.canonicalFilePath();
    folders().declaration = canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

Outcome<> setUp(const QString &programDir, const QString &declaration)
{
    setProgramDirectory(programDir);
    if (!declaration.isEmpty()) {
        setDeclaration(declaration);
        return {};
    }
    if (Database::writable(programDirectory()) && !isInstallFolder(programDirectory()))
        return {};

    // From here on the declaration is the user's file, also when it cannot be made:
    // the delivered one is never opened for writing.
    folders().data = userDataDirectory();
    const QString target = databasePath();
    if (QFileInfo::exists(target))
        return {};
    const QString delivered = deliveredDatabasePath();
    if (!QFileInfo(delivered).isFile())
        return {QStringLiteral("NO SE ENCUENTRA LA BASE DE DATOS VACIA QUE ACOMPAÑA AL PROGRAMA:\r")
                + QDir::toNativeSeparators(delivered)};
    if (!QDir().mkpath(dataDirectory()))
        return {QStringLiteral("NO SE PUEDE CREAR LA CARPETA DE DATOS DEL USUARIO:\r")
                + QDir::toNativeSeparators(dataDirectory())};
    const QString cause = copyIfMissing(delivered, target);
    if (!cause.isEmpty())
        return {QStringLiteral("NO SE PUEDE CREAR LA BASE DE DATOS DEL USUARIO:\r") + QDir::toNativeSeparators(target)
                + QLatin1Char('\r') + cause};
    return {};
}

QString dataDirectory()
{
    if (!folders().declaration.isEmpty())
        return QFileInfo(folders().declaration).absolutePath();
    if (!folders().data.isEmpty())
        return folders().data;
    return programDirectory();
}

QString databasePath()
{
    if (!folders().declaration.isEmpty())
        return folders().declaration;
    return QDir(dataDirectory()).filePath(DatabaseFileName);
}

QString deliveredDatabasePath()
{
    return QDir(programDirectory()).filePath(DatabaseFileName);
}

QString userDataDirectory()
{
    const QString xdg = qEnvironmentVariable("XDG_DATA_HOME");
    const QString base = QDir::isAbsolutePath(xdg) ? xdg : homeDirectory() + QStringLiteral("/.local/share");
    return QDir::cleanPath(base + QStringLiteral("/Solicitudes"));
}

QString nativeFromBackslashes(const QString &path)
{
    QString p = path;
    if (QDir::separator() == QLatin1Char('/'))
        p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return p;
}

} // namespace Location
