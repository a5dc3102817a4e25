#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// Where the export dialog writes: the drive box's text mapped onto this
// system's folders.
//
// "A:" and "B:" are the first and second diskette drive. A drive counts only
// when a medium is really mounted there: an empty mount-point folder lies on
// the hard disk, and writing into it would report a diskette copy that never
// reached a diskette. For each drive the first of these that is mounted wins:
//   A:  wherever /dev/fd0 is mounted, /media/floppy0, /media/floppy, /mnt/floppy0, /mnt/floppy
//   B:  wherever /dev/fd1 is mounted, /media/floppy1, /mnt/floppy1
// "A:\SUB" is the folder SUB on that diskette. Any other text is a folder,
// with backslashes taken as "/"; it must be a full path (a relative one
// would depend on the directory the program was started from).
namespace ExportTarget {

inline constexpr const char *FileName = "SOLICITUDES.MDB";

// What the mapping needs to know about the machine; tests give a table.
struct Probe {
    std::function<bool(const QString &folder)> isMountPoint;
    // The folder where a device (e.g. "/dev/fd0") is mounted, or empty.
    std::function<QString(const QString &device)> mountPointOf;
    // The removable media mounted now (named when a drive has no diskette).
    std::function<QStringList()> removableFolders;
};
Probe systemProbe();

struct Resolved {
    QString folder;  // the folder to write SOLICITUDES.MDB into
    QString cause;   // why there is none (Spanish, upper case); empty when folder is set
    bool ok() const { return cause.isEmpty(); }
};

// The candidate mount points of diskette drive 0 (A:) or 1 (B:), in order.
QStringList floppyMountPoints(int drive);
// A drive with no diskette is refused with a cause that names the removable
// media mounted now, if any, so the user knows what to choose instead.
Resolved folderFor(const QString &boxText, const Probe &probe);

// A mounted file system, as far as choosing an export target cares.
struct Volume {
    QString rootPath;
    QString device;
    bool readOnly = false;
    bool ready = true;
};
// The writable volumes that are removable media: their block device says so,
// or the desktop mounted them for a user (/media/<user>/..., /run/media/<user>/...).
QStringList removableFolders(const QList<Volume> &volumes,
                             const std::function<bool(const QString &device)> &isRemovableDevice);
// The same for this machine (QStorageInfo and /sys/class/block/<dev>/removable).
QStringList systemRemovableFolders();
bool isRemovableDevice(const QString &device);

} // namespace ExportTarget
