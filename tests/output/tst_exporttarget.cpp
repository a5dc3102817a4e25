// The drive box's text mapped onto this system's folders, and the removable
// volumes the box offers.
#include "core/export/ExportTarget.h"

#include <QFileInfo>
#include <QtTest>

// Checks ExportTarget with invented mounts, devices and volumes, so the results do not depend on
// what is plugged into the machine. The folder tests hand their answers to folderFor through the
// callbacks of a Probe, while removableMedia and browseStart get plain lists. Each slot ending in
// _data fills the rows for the slot of the same name, which Qt Test then runs once per row.
// Folders and causes are compared as whole strings, so a change of wording or of the order of the
// folders in a cause fails here too.
class tst_ExportTarget : public QObject
{
    Q_OBJECT

private slots:
    void folderFor_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("mountPoints");  // folders where a medium is mounted
        QTest::addColumn<QString>("fd0");              // where /dev/fd0 is mounted, if anywhere
        QTest::addColumn<QString>("folder");           // expected, empty on failure
        QTest::addColumn<QString>("cause");            // the expected cause, exactly

        // A typed empty list: the column holds a QStringList, and the value streamed into a row
        // must have exactly the column's type.
        const QStringList none;
        QTest::newRow("A: on /media/floppy0") << "A:" << QStringList{"/media/floppy0"} << "" << "/media/floppy0" << "";
        // /media/floppy is listed first here and still loses, so the preference comes from
        // folderFor's own order of candidates and not from the order of the mounts.
        QTest::newRow("A: prefers floppy0 to floppy")
            << "A:" << QStringList{"/media/floppy", "/media/floppy0"} << "" << "/media/floppy0" << "";
        QTest::newRow("A: falls back to /mnt/floppy") << "A:" << QStringList{"/mnt/floppy"} << "" << "/mnt/floppy" << "";
        // /media/floppy0 is a mount point as well, but the place where /dev/fd0 is mounted goes
        // before the customary folders.
        QTest::newRow("A: where fd0 is mounted wins")
            << "A:" << QStringList{"/media/floppy0"} << "/srv/disquete" << "/srv/disquete" << "";
        QTest::newRow("a: lower case") << "a:" << QStringList{"/media/floppy0"} << "" << "/media/floppy0" << "";
        QTest::newRow("A:\\ root") << "A:\\" << QStringList{"/media/floppy0"} << "" << "/media/floppy0" << "";
        // What follows the drive is appended to the mount point with its backslashes turned round:
        // /media/floppy0 plus \DDJJ\2024 gives /media/floppy0/DDJJ/2024.
        QTest::newRow("A:\\SUB folder on the diskette")
            << "A:\\DDJJ\\2024" << QStringList{"/media/floppy0"} << "" << "/media/floppy0/DDJJ/2024" << "";
        // /media/floppy0/../../tmp comes down to /tmp, which is not on the diskette, so no folder
        // is returned and the cause quotes the text as typed.
        QTest::newRow("A:\\..\\..\\tmp climbs out of the diskette")
            << "A:\\..\\..\\tmp" << QStringList{"/media/floppy0"} << "" << ""
            << "LA CARPETA A:\\..\\..\\tmp QUEDA FUERA DEL DISKETTE DE LA UNIDAD A: (/media/floppy0)";
        // This comes down to /media/floppy0x, which begins with the same characters as
        // /media/floppy0. A prefix test that ignores the separator would take it for a folder on
        // the diskette.
        QTest::newRow("A:\\..\\floppy0x beside the mount point")
            << "A:\\..\\floppy0x" << QStringList{"/media/floppy0"} << "" << ""
            << "LA CARPETA A:\\..\\floppy0x QUEDA FUERA DEL DISKETTE DE LA UNIDAD A: (/media/floppy0)";
        // A ".." is not refused in itself; what counts is where the path ends, here
        // /media/floppy0/X.
        QTest::newRow("A:\\DDJJ\\..\\X stays on it") << "A:\\DDJJ\\..\\X" << QStringList{"/media/floppy0"} << ""
                                                    << "/media/floppy0/X" << "";
        QTest::newRow("B: on /media/floppy1") << "B:" << QStringList{"/media/floppy1"} << "" << "/media/floppy1" << "";
        // Both hints point at A:'s diskette: its folder is a mount point and /dev/fd0 is mounted
        // there. B: must use neither, and its cause names B:'s own two folders.
        QTest::newRow("B: is not A:'s drive") << "B:" << QStringList{"/media/floppy0"} << "/media/floppy0" << ""
                                              << "NO HAY UN DISKETTE MONTADO EN LA UNIDAD B: (/media/floppy1, /mnt/floppy1)";
        QTest::newRow("A: with nothing mounted") << "A:" << none << "" << ""
            << "NO HAY UN DISKETTE MONTADO EN LA UNIDAD A: (/media/floppy0, /media/floppy, /mnt/floppy0, /mnt/floppy)";
        QTest::newRow("C:\\TEMP: no such drive") << "C:\\TEMP" << none << "" << ""
            << "LA UNIDAD C: NO EXISTE EN ESTE SISTEMA; ESCRIBA LA CARPETA COMPLETA (POR EJEMPLO /media/usuario/DISCO)";
        QTest::newRow("typed folder") << "/media/ana/PENDRIVE" << none << "" << "/media/ana/PENDRIVE" << "";
        // The separator at the end is dropped and the space inside the name is kept.
        QTest::newRow("typed folder with backslashes") << "\\media\\ana\\PEN DRIVE\\" << none << ""
                                                      << "/media/ana/PEN DRIVE" << "";
        QTest::newRow("relative folder") << "TEMP" << none << "" << ""
            << "LA CARPETA DE DESTINO DEBE ESCRIBIRSE COMPLETA, DESDE /: TEMP";
        QTest::newRow("empty box") << "" << none << "" << "" << "NO SE INDICO LA UNIDAD O LA CARPETA DE DESTINO";
    }

    void folderFor()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, mountPoints);
        QFETCH(QString, fd0);
        QFETCH(QString, folder);
        QFETCH(QString, cause);

        // removableMedia is left unset in this probe, and the rows without a diskette expect the
        // cause without its second line about removable media.
        ExportTarget::Probe probe;
        probe.isMountPoint = [&](const QString &f) { return mountPoints.contains(f); };
        // An empty answer means that the device is not mounted, which is what a device other than
        // /dev/fd0 gets.
        probe.mountPointOf = [&](const QString &device) { return device == "/dev/fd0" ? fd0 : QString(); };
        const ExportTarget::Resolved r = ExportTarget::folderFor(text, probe);
        QCOMPARE(r.value, folder);
        // Ties success to an empty cause, so a result cannot carry a folder and a complaint
        // together.
        QCOMPARE(r.ok(), cause.isEmpty());
        QCOMPARE(r.cause, cause);
    }

    // A drive with no diskette: the cause says so and names the removable
    // media mounted now, when there are any.
    void noDisketteNamesRemovableMedia_data()
    {
        QTest::addColumn<QStringList>("media");
        QTest::addColumn<QString>("cause");
        const QString none = "NO HAY UN DISKETTE MONTADO EN LA UNIDAD A: (/media/floppy0, /media/floppy, /mnt/floppy0, /mnt/floppy)";
        QTest::newRow("none") << QStringList{} << none;
        // The second line is joined with "\r", the line separator of the program's messages, and
        // lists the folders in the order in which the probe gave them.
        QTest::newRow("two") << QStringList{"/media/ana/PENDRIVE", "/run/media/ana/DISCO"}
                             << none + "\rHAY DISCOS EXTRAIBLES MONTADOS EN: /media/ana/PENDRIVE, /run/media/ana/DISCO "
                                       "(ELIJA UNO EN LA LISTA O CON EXAMINAR)";
    }

    void noDisketteNamesRemovableMedia()
    {
        QFETCH(QStringList, media);
        QFETCH(QString, cause);
        ExportTarget::Probe probe;
        // Nothing is mounted for the first check, neither a customary folder nor a device, so
        // folderFor has to fail and look at the removable media.
        probe.isMountPoint = [](const QString &) { return false; };
        probe.mountPointOf = [](const QString &) { return QString(); };
        probe.removableMedia = [&] {
            QList<ExportTarget::Medium> m;
            for (const QString &f : media)
                m.append({QFileInfo(f).fileName(), f});
            return m;
        };
        QCOMPARE(ExportTarget::folderFor("A:", probe).cause, cause);
        // A diskette in the drive is used, whatever else is mounted.
        probe.isMountPoint = [](const QString &f) { return f == "/media/floppy0"; };
        // The same probe still reports the removable media, yet the diskette's folder is returned.
        QCOMPARE(ExportTarget::folderFor("A:", probe).value, QStringLiteral("/media/floppy0"));
    }

    // The removable media mounted now, by their label (or their folder's
    // name when they have none).
    void removableMedia()
    {
        // Each entry gives folder, device, read-only, ready and, when there is one, the label. The
        // eight entries must come down to three.
        const QList<ExportTarget::Volume> volumes = {
            {"/", "/dev/sda1", false, true},
            {"/boot/efi", "/dev/sda2", false, true},
            {"/media/ana/PENDRIVE", "/dev/sdb1", false, true, "PENDRIVE"},  // mounted by the desktop
            {"/run/media/ana/DISCO", "/dev/sdc1", false, true, "Fotos 2024"},  // same, other distributions
            {"/srv/usb", "/dev/sdd1", false, true},              // removable device, mounted by hand
            {"/media/ana/CDROM", "/dev/sr0", true, true},        // cannot be written
            {"/media/ana/GONE", "/dev/sde1", false, false},      // not ready
            {"/media/ana/PENDRIVE", "/dev/sdb1", false, true},   // listed twice by the system
        };
        // Just /dev/sdd1 counts as removable. PENDRIVE and DISCO must therefore be accepted for
        // being mounted under /media and /run/media, and /srv/usb for its device.
        const auto removable = [](const QString &device) { return device == "/dev/sdd1"; };
        // The order of the volumes is kept. "Fotos 2024" is a label that differs from its folder's
        // name, and "usb" is the folder's name standing in for a missing label.
        QCOMPARE(ExportTarget::removableMedia(volumes, removable),
                 (QList<ExportTarget::Medium>{{"PENDRIVE", "/media/ana/PENDRIVE"},
                                              {"Fotos 2024", "/run/media/ana/DISCO"},
                                              {"usb", "/srv/usb"}}));
    }

    // "Examinar..." opens where the media are: the one there is, or the
    // folder that holds them.
    void browseStart_data()
    {
        QTest::addColumn<QStringList>("media");
        QTest::addColumn<QString>("start");
        QTest::newRow("one") << QStringList{"/media/ana/PENDRIVE"} << "/media/ana/PENDRIVE";
        // Both folders have the parent /media/ana, so the dialog opens there with the two media in
        // view.
        QTest::newRow("two of one user") << QStringList{"/media/ana/PENDRIVE", "/media/ana/DISCO"} << "/media/ana";
        // The parents /media/ana and /run/media/ana differ, so the first medium's folder is used
        // instead of climbing to a distant common ancestor.
        QTest::newRow("two places") << QStringList{"/media/ana/PENDRIVE", "/run/media/ana/DISCO"} << "/media/ana/PENDRIVE";
    }
    void browseStart()
    {
        QFETCH(QStringList, media);
        QFETCH(QString, start);
        // browseStart gets media as the box would have them; here the last part of each path
        // serves as the label.
        QList<ExportTarget::Medium> m;
        for (const QString &f : media)
            m.append({QFileInfo(f).fileName(), f});
        QCOMPARE(ExportTarget::browseStart(m), start);
    }
};

// Runs without a GUI application, so nothing in this test may need a widget or a font.
QTEST_GUILESS_MAIN(tst_ExportTarget)
#include "tst_exporttarget.moc"
