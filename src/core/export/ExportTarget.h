#pragma once
#include "core/Outcome.h"
#include "core/Seam.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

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

// A removable medium mounted now: the name it is known by (its volume label,
// or its folder's name) and its folder; and, once listed, the device its
// folder was on then (deviceOf), which tells at the copy whether it is still
// that medium there (0: not known).
struct Medium {
    QString label;
    QString folder;
    quint64 device = 0;
    bool operator==(const Medium &) const = default;
};
// The device the folder is on now (st_dev), or 0 when it cannot be looked at.
quint64 deviceOf(const QString &folder);

// What the mapping needs to know about the machine; tests give a table.
struct Probe {
    std::function<bool(const QString &folder)> isMountPoint;
    // The folder where a device (e.g. "/dev/fd0") is mounted, or empty.
    std::function<QString(const QString &device)> mountPointOf;
    // The removable media mounted now (offered by the dialog, and named when
    // a drive has no diskette).
    std::function<QList<Medium>()> removableMedia;
};
// This machine's, or the one installed for tests.
Probe systemProbe();
// Tests: the machine as a table, answered instead of the real machine's.
extern Seams::Seam<std::optional<Probe>> probeInstead;

// The value is the folder to write SOLICITUDES.MDB into; the cause says why
// there is none.
using Resolved = Outcome<QString>;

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
    QString label = {};
};
// The writable volumes that are removable media: their block device says so,
// or the desktop mounted them for a user (/media/<user>/..., /run/media/<user>/...).
QList<Medium> removableMedia(const QList<Volume> &volumes,
                             const std::function<bool(const QString &device)> &isRemovableDevice);
// The same for this machine (QStorageInfo and /sys/class/block/<dev>/removable).
QList<Medium> systemRemovableMedia();
bool isRemovableDevice(const QString &device);

// Where a folder dialog for the target starts when the box names no folder:
// the one removable medium, or the folder that holds them all
// (/media/<user>), or the user's media folder, or home.
QString browseStart(const QList<Medium> &media);

// A declaration already in the target folder, the file the export would
// replace, so the user can keep it: whose it is and its fingerprint.
// Refused, with its path, when it could not be read as a declaration: the
// cause says why.
struct Existing {
    QString path;         // empty: there is none
    QString name;         // SOL_GENERAL.NOMBRE
    QString cuit;         // SOL_GENERAL.CUIT
    QString fingerprint;
};
Outcome<Existing> existingDeclaration(const QString &folder);

} // namespace ExportTarget
