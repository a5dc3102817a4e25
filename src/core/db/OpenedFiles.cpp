/*
 * Remembers by device and inode which file a name led to when it was opened, and compares that
 * with where the name leads now. The names and ids sit in one process-wide map without a lock, so
 * calls that touch it must not overlap between threads. openedElsewhere gives the quick answer
 * from the map; movedCause also searches the process's own descriptors, to tell the user whether
 * the file was replaced, deleted or moved.
 */
#include "core/db/OpenedFiles.h"
#include "core/db/FileChecks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <map>
#include <optional>
#include <sys/stat.h>

namespace {

// Which file a name stood for: its device and inode.
struct FileId {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileId &) const = default;
};

std::optional<FileId> idOf(const QString &path)
{
    struct stat st {};
    // stat follows symbolic links, so the id is that of the file finally reached; a failure for
    // whatever reason counts as no file.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return FileId{st.st_dev, st.st_ino};
}

std::map<QString, FileId> &openedFiles()
{
    static std::map<QString, FileId> files;
    return files;
}

// Where the file open as `id` is now, as the system tells it for the
// program's own descriptor of it: its path, or empty when nothing holds it
// open. `deleted` says whether it has no name left at all.
QString whereOpenFileIs(const FileId &id, bool *deleted)
{
    const QString fds = QStringLiteral("/proc/self/fd");
    for (const QString &fd : QDir(fds).entryList(QDir::Files | QDir::System)) {
        const QByteArray link = QFile::encodeName(fds + QLatin1Char('/') + fd);
        struct stat st {};
        // stat through the descriptor's link reaches the open file itself, even after its name is
        // gone.
        if (::stat(link.constData(), &st) != 0 || st.st_dev != id.device || st.st_ino != id.inode)
            continue;
        *deleted = st.st_nlink == 0;
        QString target = QFile::symLinkTarget(QFile::decodeName(link));
        // Linux adds this suffix to the link's text; it is cut only when no name is left, so a
        // file really called that keeps its name.
        if (const QLatin1String gone(" (deleted)"); *deleted && target.endsWith(gone))
            target.chop(gone.size());
        return target;
    }
    return {};
}

} // namespace

namespace Database {

void rememberOpened(const QString &name)
{
    // emplace leaves an existing entry alone, so opening a name again does not replace the first
    // id until the name is forgotten.
    if (const std::optional<FileId> id = idOf(name))
        openedFiles().emplace(name, *id);
}

void forgetOpened(const QString &name)
{
    openedFiles().erase(name);
}

void forgetAllOpened()
{
    openedFiles().clear();
}

bool openedElsewhere(const QString &name)
{
    const auto it = openedFiles().find(name);
    // A name that leads nowhere now has no id, which differs from the remembered one and gives
    // true; a name never remembered gives false.
    return it != openedFiles().end() && idOf(name) != it->second;
}

QString movedCause(const QString &path)
{
    const QString name = QFileInfo(path).absoluteFilePath();
    const QString shown = QDir::toNativeSeparators(name);
    QString now;
    bool deleted = false;
    if (const auto it = openedFiles().find(name); it != openedFiles().end())
        now = whereOpenFileIs(it->second, &deleted);
    const bool replaced = somethingAt(name);
    const QString keep = QStringLiteral("LO GRABADO SOLO QUEDA EN EL PROGRAMA ABIERTO: EXPORTE LA DECLARACION ANTES DE CERRARLO");
    const QString reopen = QStringLiteral("CIERRE EL PROGRAMA Y ABRA LA DECLARACION DONDE ESTA AHORA");
    // Tested before deletion, because the old file may be gone while another one has its name.
    if (replaced) {
        QString cause = QStringLiteral("EL ARCHIVO DE LA DECLARACION FUE REEMPLAZADO POR OTRO MIENTRAS EL PROGRAMA LO TENIA "
                                       "ABIERTO: %1\rNO SE GRABA NADA EN EL ARCHIVO NUEVO").arg(shown);
        if (deleted)
            return cause + QStringLiteral("; ") + keep;
        if (!now.isEmpty())
            return cause + QStringLiteral("; EL QUE ESTABA ABIERTO AHORA ES %1: ").arg(QDir::toNativeSeparators(now)) + reopen;
        return cause;
    }
    if (deleted)
        return QStringLiteral("EL ARCHIVO DE LA DECLARACION SE BORRO MIENTRAS EL PROGRAMA LO TENIA ABIERTO: %1\r").arg(shown) + keep;
    if (!now.isEmpty())
        return QStringLiteral("EL ARCHIVO DE LA DECLARACION SE MOVIO O CAMBIO DE NOMBRE MIENTRAS EL PROGRAMA LO TENIA ABIERTO: "
                              "AHORA ES %1\r").arg(QDir::toNativeSeparators(now)) + reopen;
    // Reached when the name was not remembered or no descriptor of the file was found.
    return QStringLiteral("EL ARCHIVO DE LA DECLARACION SE MOVIO, SE BORRO O FUE REEMPLAZADO MIENTRAS EL PROGRAMA LO TENIA "
                          "ABIERTO: %1").arg(shown);
}

} // namespace Database
