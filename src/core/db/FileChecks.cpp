/*
 * Tells what a database file and the names beside it are from file system metadata and the first
 * bytes, without SQLite. The small tests build on one another: oddKindAt sorts what stat or lstat
 * reports, its wrappers turn that into Spanish text, and headerOf sorts the bytes headerBytes
 * reads. readOnlyRefusal chains them and returns the first reason found. The last functions serve
 * locking and writing: they compare an open descriptor with its name, take a flock and flush a
 * folder. No state is kept between calls, so each answer holds only for the moment it was asked.
 */
#include "core/db/FileChecks.h"
#include "core/db/Limits.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <iterator>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Database {

QString sideFile(const QString &path, SideFile side)
{
    return path + QLatin1String(SideSuffixes[side]);
}

bool somethingAt(const QString &path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

OddKind oddKindAt(const QString &path, bool followLinks)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    // A failed look counts as None, so a dangling link is None when links are followed and Link
    // when they are not.
    if ((followLinks ? ::stat(name.constData(), &st) : ::lstat(name.constData(), &st)) != 0 || S_ISREG(st.st_mode))
        return OddKind::None;
    if (S_ISDIR(st.st_mode))
        return OddKind::Folder;
    if (S_ISFIFO(st.st_mode))
        return OddKind::Fifo;
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
        return OddKind::Device;
    if (S_ISSOCK(st.st_mode))
        return OddKind::Socket;
    if (S_ISLNK(st.st_mode))
        return OddKind::Link;
    return OddKind::Special;
}

QString oddKindName(OddKind kind)
{
    // By OddKind, in its order.
    static const char *const names[] = {"", "UNA CARPETA", "UNA TUBERIA (FIFO)", "UN DISPOSITIVO", "UN SOCKET",
                                        "UN ENLACE A OTRO LUGAR", "UN ARCHIVO ESPECIAL"};
    // The names are picked by position, so a kind added before Special without its text here stops
    // the build.
    static_assert(std::size(names) == int(OddKind::Special) + 1);
    return QString::fromUtf8(names[int(kind)]);
}

QString kindOfOddFile(const QString &path, bool followLinks)
{
    return oddKindName(oddKindAt(path, followLinks));
}

QString notAPlainFile(const QString &path)
{
    const QString kind = kindOfOddFile(path, true);
    return kind.isEmpty() ? QString() : QStringLiteral("NO ES UN ARCHIVO COMUN SINO %1").arg(kind);
}

QString strayCompanion(const QString &path)
{
    // A -journal is left out because the rollback mode the program uses makes one itself.
    for (const SideFile side : {Wal, Shm}) {
        const QString companion = sideFile(QFileInfo(path).absoluteFilePath(), side);
        if (somethingAt(companion))
            return companion;
    }
    return {};
}

QString oddSideFile(const QString &path)
{
    for (const char *suffix : SideSuffixes) {
        const QString side = QFileInfo(path).absoluteFilePath() + QLatin1String(suffix);
        // Links are not followed, so even a link to a plain file is reported.
        if (const QString kind = kindOfOddFile(side, false); !kind.isEmpty())
            return side + QStringLiteral(": ") + kind;
    }
    return {};
}

Header headerOf(const QByteArray &first)
{
    // The length is given because the sixteenth byte is the closing NUL, which is part of the
    // signature.
    static const QByteArray magic("SQLite format 3\0", 16);
    if (first.isEmpty())
        return Header::Empty;
    if (!first.startsWith(magic)) {
        // A file too short for these 15 bytes gives a shorter slice, which matches neither name
        // and ends as Other.
        const QByteArray kind = first.mid(4, 15);
        return kind == "Standard Jet DB" || kind == "Standard ACE DB" ? Header::Access : Header::Other;
    }
    // A database cut to 60 bytes is Short, but one cut to 10 has lost part of the signature and is
    // Other. Past this test bytes 18 and 19 are there to index.
    if (first.size() < HeaderBytes)
        return Header::Short;
    // File format version 2 (bytes 18 and 19) is WAL.
    return first[18] == 2 || first[19] == 2 ? Header::SQLiteWal : Header::SQLite;
}

bool isSqlite(Header header)
{
    return header == Header::SQLite || header == Header::SQLiteWal || header == Header::Short;
}

std::optional<QByteArray> headerBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.read(HeaderBytes);
}

Outcome<> readOnlyRefusal(const QString &path)
{
    const QFileInfo info(path);
    // exists() follows links, so a dangling link passes here; notAPlainFile finds nothing behind
    // it and the second exists() test refuses it.
    if (!info.exists() && !info.isSymLink())
        return {QStringLiteral("NO EXISTE EL ARCHIVO")};
    if (const QString odd = notAPlainFile(path); !odd.isEmpty())
        return {odd};
    if (!info.exists())
        return {QStringLiteral("NO EXISTE EL ARCHIVO")};
    if (const QString odd = oddSideFile(path); !odd.isEmpty())
        return {QStringLiteral("JUNTO AL ARCHIVO HAY ALGO QUE NO ES UN ARCHIVO COMUN: %1").arg(odd)};
    if (const QString stray = strayCompanion(path); !stray.isEmpty())
        return {QStringLiteral("JUNTO AL ARCHIVO HAY UN ARCHIVO (%1) QUE CAMBIARIA SUS DATOS: ESTE PROGRAMA NO LO USA").arg(stray)};
    // The file is opened only after the checks by name, since opening a FIFO to read would block.
    const std::optional<QByteArray> header = headerBytes(path);
    if (!header)
        return {QStringLiteral("NO SE PUEDE LEER EL ARCHIVO")};
    if (const Outcome<> size = sizeRefusal(info.size()); !size.ok())
        return size;
    switch (headerOf(*header)) {
    case Header::Empty:
        return {QStringLiteral("EL ARCHIVO ESTA VACIO")};
    case Header::Access:
        return {QStringLiteral("ES UN ARCHIVO DE MICROSOFT ACCESS (JET) DE OTRA VERSION DEL PROGRAMA, QUE ESTE PROGRAMA NO PUEDE LEER")};
    case Header::Other:
        return {QStringLiteral("EL ARCHIVO NO ES UNA BASE DE DATOS")};
    case Header::Short:
        return {QStringLiteral("EL ARCHIVO DE LA BASE DE DATOS ESTA DAÑADO")};
    case Header::SQLiteWal:
        // The program never writes one; SQLite would make a -shm and a -wal beside it.
        return {QStringLiteral("EL ARCHIVO FUE GRABADO POR OTRO PROGRAMA EN UN MODO (WAL) QUE ESTE NO USA, Y NO SE PUEDE LEER SIN "
                               "CREAR ARCHIVOS JUNTO A EL")};
    case Header::SQLite:
        break;
    }
    return {};
}

QString unfinishedJournalCause(const QString &path)
{
    return QStringLiteral("JUNTO AL ARCHIVO ESTA EL DIARIO DE UNA GRABACION QUE NO TERMINO (%1): EL ARCHIVO NO "
                          "ESTA COMPLETO HASTA QUE SE DESHAGA, Y NO SE LO CAMBIA PARA LEERLO")
        .arg(sideFile(QFileInfo(path).absoluteFilePath(), Journal));
}

bool stillNamed(int fd, const QString &path)
{
    struct stat held {}, now {};
    // The device is compared too, as inode numbers are unique only within one file system.
    return ::fstat(fd, &held) == 0 && ::lstat(QFile::encodeName(path).constData(), &now) == 0 && held.st_dev == now.st_dev
        && held.st_ino == now.st_ino;
}

FileLock lockStillNamed(int fd, const QString &path)
{
    struct stat held {};
    if (::fstat(fd, &held) != 0 || !S_ISREG(held.st_mode))
        return FileLock::NotAPlainFile;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        return FileLock::HeldByAnother;
    // Checked after the flock is taken: the earlier holder may have removed the file between the
    // caller's open and this lock. The descriptor stays open whatever the result, and closing it
    // is up to the caller.
    return stillNamed(fd, path) ? FileLock::Held : FileLock::NameMoved;
}

bool writable(const QString &path)
{
    return ::access(QFile::encodeName(path).constData(), W_OK) == 0;
}

int syncFolder(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    const int rc = ::fsync(fd);
    // Saved before close(), which may overwrite errno.
    const int error = errno;
    ::close(fd);
    return rc != 0 && error != EINVAL && error != ENOTSUP ? error : 0;
}

} // namespace Database
