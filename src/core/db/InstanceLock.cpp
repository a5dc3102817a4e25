#include "core/db/InstanceLock.h"
#include "core/db/Causes.h"
#include "core/db/FileChecks.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

using namespace StartupCheck;

// The single-instance lock of one file: an exclusive flock on a file of the
// machine's lock folder named after what identifies the database file (see
// lockKey), held while the program runs. Only its owner removes it, still
// holding the flock: a lock left by a copy that was killed holds no flock and
// is taken over as it is, never removed by another.
struct HeldLock {
    int fd = -1;
    QString path;
    HeldLock(int f, QString p) : fd(f), path(std::move(p)) {}
    ~HeldLock()
    {
        if (Database::stillNamed(fd, path))
            ::unlink(QFile::encodeName(path).constData());
        ::close(fd);
    }
    HeldLock(const HeldLock &) = delete;
    HeldLock &operator=(const HeldLock &) = delete;
};

// By the database's absolute path.
std::map<QString, std::unique_ptr<HeldLock>> &locks()
{
    static std::map<QString, std::unique_ptr<HeldLock>> held;
    return held;
}

// What writing in `dir` tells: an errno (0 when a small file could be
// written there), and whether the folder tells capitals apart. A small file
// is written there and removed; its name in capitals is there too only in a
// folder that does not tell them apart (FAT, as on most USB sticks).
struct FolderProbe {
    int writeError = 0;
    bool ignoresCase = false;
};

FolderProbe probeFolder(const QString &dir)
{
    QByteArray name = QFile::encodeName(dir + QStringLiteral("/.solicitudes-prueba-XXXXXX"));
    FolderProbe probe;
    const int fd = ::mkstemp(name.data());
    if (fd < 0) {
        probe.writeError = errno;
        return probe;
    }
    const QByteArray bytes(256, 'x');
    if (::write(fd, bytes.constData(), size_t(bytes.size())) != bytes.size())
        probe.writeError = errno ? errno : ENOSPC;
    ::close(fd);
    const qsizetype slash = name.lastIndexOf('/') + 1;
    const QByteArray capitals = name.left(slash) + name.mid(slash).toUpper();
    struct stat st {};
    probe.ignoresCase = ::lstat(capitals.constData(), &st) == 0;
    ::unlink(name.constData());
    return probe;
}

// The machine's folder for lock files, shared by every user.
QString lockFolder()
{
    for (const char *folder : {"/run/lock", "/var/lock"})
        if (QFileInfo(QString::fromLatin1(folder)).isDir() && Database::writable(QString::fromLatin1(folder)))
            return QString::fromLatin1(folder);
    return QStringLiteral("/tmp");
}

// What identifies the database file at `path`, whatever name it is opened
// under: its device and inode, so that a hard link or a symbolic link finds
// the lock of the file itself, and the moment the file was made where the
// file system keeps it (an inode number freed by a file deleted while its
// program ran is soon given to a new file). A folder that does not tell
// capitals apart (FAT through FUSE) gives one file other inode numbers under
// other spellings: there the file is its real path with capitals folded.
// Empty when the file cannot be looked at.
QString lockKey(const QString &path, bool ignoresCase)
{
    if (ignoresCase) {
        const QString real = QFileInfo(path).canonicalFilePath();
        if (real.isEmpty())
            return {};
        return QStringLiteral("nombre-")
            + QString::fromLatin1(QCryptographicHash::hash(real.toCaseFolded().toUtf8(), QCryptographicHash::Sha256).toHex().left(32));
    }
    struct statx st {};
    if (::statx(AT_FDCWD, QFile::encodeName(path).constData(), 0, STATX_INO | STATX_BTIME, &st) != 0)
        return {};
    QString key = QStringLiteral("%1-%2")
                      .arg(quint64(::makedev(st.stx_dev_major, st.stx_dev_minor)), 0, 16)
                      .arg(quint64(st.stx_ino), 0, 16);
    if (st.stx_mask & STATX_BTIME)
        key += QStringLiteral("-%1.%2").arg(st.stx_btime.tv_sec, 0, 16).arg(st.stx_btime.tv_nsec, 0, 16);
    return key;
}

QString lockFileFor(const QString &key)
{
    return key.isEmpty() ? QString() : lockFolder() + QStringLiteral("/solicitudes-") + key + QStringLiteral(".lock");
}

// What stands where the lock file goes, when it is not a plain file.
QString notALockFile(const QString &lockPath)
{
    switch (Database::oddKindAt(lockPath, false)) {
    case Database::OddKind::None:
        return {};
    case Database::OddKind::Folder:
        return QStringLiteral("EN LUGAR DEL ARCHIVO DE BLOQUEO DE LA BASE DE DATOS HAY UNA CARPETA; QUITELA PARA ABRIR EL PROGRAMA");
    case Database::OddKind::Link:
        return QStringLiteral("EL ARCHIVO DE BLOQUEO DE LA BASE DE DATOS ES UN ENLACE A OTRO LUGAR; QUITELO PARA ABRIR EL PROGRAMA");
    default:
        return QStringLiteral("EL ARCHIVO DE BLOQUEO DE LA BASE DE DATOS NO ES UN ARCHIVO COMUN; QUITELO PARA ABRIR EL PROGRAMA");
    }
}

} // namespace

namespace StartupCheck {

Result takeLock(const QString &path)
{
    if (locks().find(path) != locks().end())
        return {};
    const FolderProbe probe = probeFolder(QFileInfo(path).absolutePath());
    if (probe.writeError)
        return refused(probe.writeError == ENOSPC || probe.writeError == EDQUOT ? Problem::DiskFull : Problem::ReadOnly,
                    QStringLiteral("NO SE PUEDE ESCRIBIR EN LA CARPETA DE LA BASE DE DATOS"), path,
                    Database::causeOfErrno(probe.writeError));
    const QString lockPath = lockFileFor(lockKey(path, probe.ignoresCase));
    if (lockPath.isEmpty())
        return refused(Problem::CannotOpen, QStringLiteral("NO SE PUEDE LEER LA BASE DE DATOS"), path);
    const QByteArray name = QFile::encodeName(lockPath);
    // Another copy may remove its lock between this one's open and its
    // flock: the flock counts only on the file that is still under the name.
    for (int attempt = 0; attempt < 10; ++attempt) {
        if (const QString what = notALockFile(lockPath); !what.isEmpty())
            return refused(Problem::LockNotAFile, what, path, QDir::toNativeSeparators(lockPath));
        int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
        // Another user's lock is locked as well through a descriptor for reading.
        if (fd < 0 && errno == EACCES)
            fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            if (errno == ELOOP || errno == EISDIR || errno == ENXIO)
                continue;  // named for what it is at the next round
            return refused(Problem::ReadOnly, QStringLiteral("NO SE PUEDE CREAR EL ARCHIVO DE BLOQUEO DE LA BASE DE DATOS"), path,
                        QDir::toNativeSeparators(lockPath) + QLatin1Char('\r') + Database::causeOfErrno(errno));
        }
        const Database::FileLock lock = Database::lockStillNamed(fd, lockPath);
        if (lock == Database::FileLock::HeldByAnother) {
            ::close(fd);
            return refused(Problem::InUse, QStringLiteral("LA BASE DE DATOS YA ESTA ABIERTA EN OTRA COPIA DEL PROGRAMA"), path);
        }
        if (lock == Database::FileLock::Held) {
            // Who holds it, for whoever looks (a lock made by another user
            // keeps what it says: the flock is what counts).
            const QByteArray who = QByteArray::number(qint64(::getpid())) + '\n' + QFile::encodeName(path) + '\n';
            if (::ftruncate(fd, 0) == 0) {
                [[maybe_unused]] const ssize_t written = ::pwrite(fd, who.constData(), size_t(who.size()), 0);
            }
            locks()[path] = std::make_unique<HeldLock>(fd, lockPath);
            return {};
        }
        ::close(fd);
    }
    return refused(Problem::InUse, QStringLiteral("LA BASE DE DATOS YA ESTA ABIERTA EN OTRA COPIA DEL PROGRAMA"), path);
}

void releaseLock(const QString &path)
{
    locks().erase(path);
}

void releaseAllLocks()
{
    locks().clear();
}

QString lockPath(const QString &databasePath)
{
    const QFileInfo info(databasePath);
    return lockFileFor(lockKey(info.absoluteFilePath(), probeFolder(info.absolutePath()).ignoresCase));
}

} // namespace StartupCheck
