/*
 * Maps the destination the user typed to a folder, lists the removable media and describes a
 * declaration already in the target folder. folderFor() learns about the machine only through the
 * Probe it is given, which systemProbe() builds from the mounted volumes or takes whole from
 * probeInstead. systemRemovableMedia() gathers the volumes and leaves the choice to
 * removableMedia(), with isRemovableDevice() as its test. A refused destination or an unreadable
 * declaration comes back as a cause in the Outcome, not as an exception.
 */
#include "core/export/ExportTarget.h"
#include "core/db/Database.h"
#include "core/Failure.h"
#include "core/db/Location.h"
#include "core/declaration/Fingerprint.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStorageInfo>
#include <memory>
#include <sqlite3.h>
#include <sys/stat.h>

namespace ExportTarget {

Seams::Seam<std::optional<Probe>> probeInstead;

namespace {

// canonicalFilePath() is empty for a path that does not exist; the cleaned text then stands in, so
// the caller still has a path to test.
QString canonicalOrClean(const QString &path)
{
    const QString c = QFileInfo(path).canonicalFilePath();
    return c.isEmpty() ? QDir::cleanPath(path) : c;
}

QStringList foldersOf(const QList<Medium> &media)
{
    QStringList folders;
    for (const Medium &m : media)
        folders << m.folder;
    return folders;
}

} // namespace

// stat follows links, so a linked folder gives the device it leads to. SafeCopy skips its check of
// the medium when the listed device is 0.
quint64 deviceOf(const QString &folder)
{
    struct stat st {};
    return ::stat(QFile::encodeName(folder).constData(), &st) == 0 ? quint64(st.st_dev) : 0;
}

Probe systemProbe()
{
    if (const std::optional<Probe> table = probeInstead.value())
        return *table;
    Probe p;
    p.isMountPoint = [](const QString &folder) {
        const QString path = canonicalOrClean(folder);
        if (!QFileInfo(path).isDir())
            return false;
        const QStorageInfo s(path);
        // QStorageInfo describes the volume that holds the path, so its root equals the path only
        // when something is mounted right there. An empty /media/floppy lying on the root disk
        // gives "/" and does not count.
        return s.isValid() && QDir::cleanPath(s.rootPath()) == path;
    };
    p.removableMedia = systemRemovableMedia;
    p.mountPointOf = [](const QString &device) {
        for (const QStorageInfo &s : QStorageInfo::mountedVolumes())
            if (QString::fromLocal8Bit(s.device()) == device)
                return s.rootPath();
        return QString();
    };
    return p;
}

// The order is the order of preference in folderFor(), which also shows the whole list in its
// refusal. Another drive number gives an empty list.
QStringList floppyMountPoints(int drive)
{
    if (drive == 0)
        return {QStringLiteral("/media/floppy0"), QStringLiteral("/media/floppy"), QStringLiteral("/mnt/floppy0"),
                QStringLiteral("/mnt/floppy")};
    if (drive == 1)
        return {QStringLiteral("/media/floppy1"), QStringLiteral("/mnt/floppy1")};
    return {};
}

Resolved folderFor(const QString &boxText, const Probe &probe)
{
    if (boxText.isEmpty())
        return {{}, QStringLiteral("NO SE INDICO LA UNIDAD O LA CARPETA DE DESTINO")};

    // The dot also matches line breaks, so a drive text with one inside is still taken as a drive
    // and not refused below as an incomplete path.
    static const QRegularExpression driveForm(QStringLiteral(R"(^([A-Za-z]):(.*)$)"),
                                              QRegularExpression::DotMatchesEverythingOption);
    const auto m = driveForm.match(boxText);
    if (m.hasMatch()) {
        const QChar letter = m.captured(1).at(0).toUpper();
        const QString drive = QString(letter) + QLatin1Char(':');
        const int index = letter == QLatin1Char('A') ? 0 : letter == QLatin1Char('B') ? 1 : -1;
        if (index < 0)
            return {{}, QStringLiteral("LA UNIDAD %1 NO EXISTE EN ESTE SISTEMA; ESCRIBA LA CARPETA COMPLETA "
                                       "(POR EJEMPLO /media/usuario/DISCO)").arg(drive)};
        QString base;
        const QString device = QStringLiteral("/dev/fd%1").arg(index);
        // The device's own mount point comes first, wherever it is; the usual folders are tried
        // only when that gives nothing. A probe function left empty is skipped.
        if (probe.mountPointOf)
            base = probe.mountPointOf(device);
        if (base.isEmpty()) {
            for (const QString &candidate : floppyMountPoints(index)) {
                if (probe.isMountPoint && probe.isMountPoint(candidate)) {
                    base = candidate;
                    break;
                }
            }
        }
        if (base.isEmpty()) {
            QString cause = QStringLiteral("NO HAY UN DISKETTE MONTADO EN LA UNIDAD %1 (%2)")
                                .arg(drive, floppyMountPoints(index).join(QStringLiteral(", ")));
            if (const QStringList media = probe.removableMedia ? foldersOf(probe.removableMedia()) : QStringList();
                !media.isEmpty())
                cause += QStringLiteral("\rHAY DISCOS EXTRAIBLES MONTADOS EN: %1 (ELIJA UNO EN LA LISTA O CON EXAMINAR)")
                             .arg(media.join(QStringLiteral(", ")));
            return {{}, cause};
        }
        // A folder on the diskette stays on it: ".." cannot climb out of the
        // medium, nor a link lead elsewhere.
        const QString root = QDir::cleanPath(base);
        // cleanPath resolves ".." in the text: with the root /media/floppy0, "A:\SUB" gives
        // /media/floppy0/SUB, while "A:\..\X" gives /media/X, which the check below refuses.
        const QString folder = QDir::cleanPath(root + QLatin1Char('/') + Location::nativeFromBackslashes(m.captured(2)));
        // The slash after the top keeps /media/floppy0 from counting as inside /media/floppy; a
        // top of "/" already ends in one.
        const auto inside = [](const QString &path, const QString &top) {
            return path == top || path.startsWith(top.endsWith(QLatin1Char('/')) ? top : top + QLatin1Char('/'));
        };
        // The real paths show where links lead. They are empty for a folder that does not exist,
        // and then only the written paths are compared.
        const QString realFolder = QFileInfo(folder).canonicalFilePath(), realRoot = QFileInfo(root).canonicalFilePath();
        if (!inside(folder, root) || (!realFolder.isEmpty() && !realRoot.isEmpty() && !inside(realFolder, realRoot)))
            return {{}, QStringLiteral("LA CARPETA %1 QUEDA FUERA DEL DISKETTE DE LA UNIDAD %2 (%3)").arg(boxText, drive, root)};
        return {folder, {}};
    }

    const QString folder = Location::nativeFromBackslashes(boxText);
    if (!QDir::isAbsolutePath(folder))
        return {{}, QStringLiteral("LA CARPETA DE DESTINO DEBE ESCRIBIRSE COMPLETA, DESDE /: %1").arg(boxText)};
    // Whether the folder exists is not asked here; SafeCopy's requireFolder() does that before
    // copying.
    return {QDir::cleanPath(folder), {}};
}

QList<Medium> removableMedia(const QList<Volume> &volumes,
                             const std::function<bool(const QString &device)> &isRemovable)
{
    QList<Medium> media;
    QStringList folders;
    for (const Volume &v : volumes) {
        if (!v.ready || v.readOnly || v.rootPath.isEmpty())
            continue;
        const QString root = QDir::cleanPath(v.rootPath);
        const bool userMedia = root.startsWith(QLatin1String("/media/")) || root.startsWith(QLatin1String("/run/media/"));
        // A volume under the desktop's media folders is accepted without asking about its device.
        // A root listed twice is kept once, with the label of its first entry.
        if ((userMedia || (isRemovable && isRemovable(v.device))) && !folders.contains(root)) {
            folders << root;
            // Without a label, /media/usuario/DISCO is shown as DISCO. The device stays 0 here, so
            // a caller that wants the medium checked at the copy must fill it in with deviceOf().
            media.append({v.label.isEmpty() ? QFileInfo(root).fileName() : v.label, root});
        }
    }
    return media;
}

bool isRemovableDevice(const QString &device)
{
    if (!device.startsWith(QLatin1String("/dev/")))
        return false;
    // /sys/class/block/<name> leads to the disk, or to a partition inside it.
    const QString node = QFileInfo(QStringLiteral("/sys/class/block/") + QFileInfo(device).fileName()).canonicalFilePath();
    if (node.isEmpty())
        return false;
    QString flag = node + QStringLiteral("/removable");
    // A partition has no "removable" file of its own: for sdb1 the node ends in sdb/sdb1, so the
    // flag is read from the disk's folder, sdb.
    if (!QFileInfo::exists(flag) && QFileInfo::exists(node + QStringLiteral("/partition")))
        flag = QFileInfo(node).path() + QStringLiteral("/removable");
    QFile f(flag);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    return f.readAll().trimmed() == "1";
}

QList<Medium> systemRemovableMedia()
{
    QList<Volume> volumes;
    for (const QStorageInfo &s : QStorageInfo::mountedVolumes())
        volumes << Volume{s.rootPath(), QString::fromLocal8Bit(s.device()), s.isReadOnly(), s.isValid() && s.isReady(),
                          s.name()};
    return removableMedia(volumes, isRemovableDevice);
}

QString browseStart(const QList<Medium> &media)
{
    if (media.size() == 1)
        return media.first().folder;
    if (!media.isEmpty()) {
        // Their common folder, when they have one below the root.
        QString common = QFileInfo(media.first().folder).path();
        // Climbs until every medium lies below the folder: /media/usuario/A and /media/usuario/B
        // give /media/usuario. With one more under /mnt it reaches "/", which is no useful start,
        // and the first medium is taken instead.
        for (const Medium &m : media)
            while (common.size() > 1 && !m.folder.startsWith(common + QLatin1Char('/')))
                common = QFileInfo(common).path();
        if (common.size() > 1)
            return common;
        return media.first().folder;
    }
    // The last part of the home path stands for the user's name in the media folders.
    const QString user = QFileInfo(QDir::homePath()).fileName();
    for (const QString &f : {QStringLiteral("/media/") + user, QStringLiteral("/run/media/") + user})
        if (QFileInfo(f).isDir())
            return f;
    return QDir::homePath();
}

// An empty path with no cause means there is nothing to replace. When the fingerprint fails, the
// path is already set, so the caller can name the file beside the cause.
Outcome<Existing> existingDeclaration(const QString &folder)
{
    Outcome<Existing> found;
    Existing &e = found.value;
    // The very file the export would replace (on a medium that does not tell
    // capitals from small letters, whatever its spelling there).
    const QString path = QDir(folder).filePath(QString::fromLatin1(FileName));
    if (!QFileInfo(path).isFile())
        return found;
    e.path = path;
    try {
        // The fingerprint reads the whole file as a declaration first.
        e.fingerprint = Fingerprint::of(e.path);
    } catch (const Failure &error) {
        found.cause = error.cause();
        return found;
    }
    // Name and CUIT are shown when they can be read; the fingerprint says the rest.
    const Database::Connection db(e.path, SQLITE_OPEN_READONLY, Database::BusyWait::None);
    if (!db.ok())
        return found;
    // A failure here is dropped on purpose: the fingerprint is already known, so the file is still
    // reported, with name and CUIT empty. A table without rows ends the same way.
    try {
        Database::Statement st(db, QStringLiteral("SELECT NOMBRE, CUIT FROM SOL_GENERAL ORDER BY rowid LIMIT 1"), QString(),
                               Database::Statement::Once);
        if (st.step() == SQLITE_ROW) {
            e.name = st.text(0);
            e.cuit = st.text(1);
        }
    } catch (const Failure &) {
    }
    return found;
}

} // namespace ExportTarget
