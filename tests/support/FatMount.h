#pragma once
// A small FAT medium of its own, as a USB stick is: a FAT image made with
// mkfs.vfat and mounted at `dir` with the FUSE FAT driver (fusefat), which,
// like a stick, does not tell capitals apart, has no hard links, and gives a
// file other inode numbers under other spellings. A test that needs one skips,
// with the reason, where it cannot be had: SKIP_UNLESS_FAT.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>
#include <QtTest>

#include "support/Skips.h"

#include <sys/vfs.h>

class FatMount
{
public:
    explicit FatMount(const QString &dir, int megabytes = 16) : m_dir(dir)
    {
        for (const char *tool : {"mkfs.vfat", "fusefat", "fusermount"})
            if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty()
                && QStandardPaths::findExecutable(QLatin1String(tool), {"/sbin", "/usr/sbin"}).isEmpty()) {
                m_error = QStringLiteral("%1 is missing (Debian packages fusefat and dosfstools)").arg(QLatin1String(tool));
                return;
            }
        if (!QFile::exists(QStringLiteral("/dev/fuse"))) {
            m_error = QStringLiteral("no /dev/fuse here: FUSE file systems cannot be mounted");
            return;
        }
        const QString image = m_image.filePath(QStringLiteral("fat.img"));
        QFile f(image);
        if (!f.open(QIODevice::WriteOnly) || !f.resize(qint64(megabytes) << 20)) {
            m_error = QStringLiteral("cannot make the image %1").arg(image);
            return;
        }
        f.close();
        QDir().mkpath(dir);
        QString out;
        if (!run(QStringLiteral("mkfs.vfat"), {image}, &out) || !run(QStringLiteral("fusefat"), {"-o", "rw+", image, dir}, &out)) {
            m_error = QStringLiteral("cannot mount a FAT image at %1: %2").arg(dir, out.trimmed());
            return;
        }
        struct statfs st {};
        // FUSE_SUPER_MAGIC: the FAT driver is the one answering there.
        if (::statfs(QFile::encodeName(dir).constData(), &st) != 0 || st.f_type != 0x65735546) {
            m_error = QStringLiteral("fusefat did not mount %1").arg(dir);
            return;
        }
        m_mounted = true;
    }
    ~FatMount()
    {
        if (m_mounted) {
            QString out;
            run(QStringLiteral("fusermount"), {"-u", "-z", m_dir}, &out);
        }
    }
    FatMount(const FatMount &) = delete;
    FatMount &operator=(const FatMount &) = delete;

    bool mounted() const { return m_mounted; }
    QString error() const { return m_error; }
    QString path() const { return m_dir; }

private:
    static bool run(const QString &tool, const QStringList &args, QString *out)
    {
        QProcess p;
        QString program = QStandardPaths::findExecutable(tool);
        if (program.isEmpty())
            program = QStandardPaths::findExecutable(tool, {"/sbin", "/usr/sbin"});
        p.start(program, args);
        const bool ok = p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        *out = QString::fromLocal8Bit(p.readAllStandardError() + p.readAllStandardOutput());
        return ok;
    }
    QTemporaryDir m_image;
    QString m_dir;
    QString m_error;
    bool m_mounted = false;
};

#define SKIP_UNLESS_FAT(mount)                      \
    do {                                            \
        REQUIRE_SKIPS_COUNTED();                    \
        if (!(mount).mounted())                     \
            SKIP_HERE((mount).error());             \
    } while (0)
