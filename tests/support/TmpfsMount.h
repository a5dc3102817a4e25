#pragma once
// The one mount helper of the fault tests: a small tmpfs of its own (a medium
// that is full, or write-protected), and bind mounts of it (a drive that a
// medium is put into and pulled out of). Mounting needs root (root ignores
// file permissions, so a read-only mount is the only honest write-protected
// target); a test that needs one skips, with the reason, where mounting is
// not possible: SKIP_UNLESS_MOUNTED.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QtTest>

#include "support/Skips.h"

#include <cerrno>
#include <cstring>
#include <sys/mount.h>
#include <unistd.h>

class TmpfsMount
{
public:
    // Mounts a tmpfs at `dir` (created if needed) with the given options, e.g. "size=64k".
    TmpfsMount(const QString &dir, const QString &options) : m_dir(dir)
    {
        if (::geteuid() != 0) {
            m_error = QStringLiteral("mounting a tmpfs needs root; run the test as root");
            return;
        }
        QDir().mkpath(dir);
        const QByteArray opts = options.toLatin1();
        if (::mount("tmpfs", QFile::encodeName(dir).constData(), "tmpfs", 0, opts.constData()) != 0) {
            m_error = QStringLiteral("cannot mount a tmpfs at %1: %2").arg(dir, QString::fromLocal8Bit(std::strerror(errno)));
            return;
        }
        m_mounted = true;
    }
    ~TmpfsMount() { unmount(); }
    TmpfsMount(const TmpfsMount &) = delete;
    TmpfsMount &operator=(const TmpfsMount &) = delete;

    bool mounted() const { return m_mounted; }
    QString error() const { return m_error; }
    QString path() const { return m_dir; }

    // Write-protects the medium, or makes it writable again.
    bool remount(bool readOnly)
    {
        const unsigned long flags = MS_REMOUNT | (readOnly ? MS_RDONLY : 0);
        if (::mount("tmpfs", QFile::encodeName(m_dir).constData(), "tmpfs", flags, nullptr) != 0) {
            m_error = QStringLiteral("cannot remount %1: %2").arg(m_dir, QString::fromLocal8Bit(std::strerror(errno)));
            return false;
        }
        return true;
    }
    bool remountReadOnly() { return remount(true); }

    void unmount()
    {
        if (m_mounted && ::umount2(QFile::encodeName(m_dir).constData(), MNT_DETACH) == 0)
            m_mounted = false;
    }

    // The medium shown at `at` as well (a drive folder), optionally read-only
    // there: a bind mount keeps flags of its own.
    static bool bind(const QString &from, const QString &at, bool readOnly = false)
    {
        const QByteArray target = QFile::encodeName(at);
        if (::mount(QFile::encodeName(from).constData(), target.constData(), nullptr, MS_BIND, nullptr) != 0)
            return false;
        return !readOnly || ::mount(nullptr, target.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
    }
    // Fills the medium at `dir` to the last byte with the file `filler`.
    static bool fill(const QString &filler)
    {
        QFile f(filler);
        if (!f.open(QIODevice::WriteOnly))
            return false;
        const QByteArray block(4096, 'x');
        while (f.write(block) == block.size() && f.flush()) {
        }
        return true;
    }
    // Pulls a bind mount out at once, as a medium is pulled out of its drive.
    static bool unbind(const QString &at) { return ::umount2(QFile::encodeName(at).constData(), MNT_DETACH) == 0; }

private:
    QString m_dir;
    QString m_error;
    bool m_mounted = false;
};

#define SKIP_UNLESS_MOUNTED(mount)                  \
    do {                                            \
        REQUIRE_SKIPS_COUNTED();                    \
        if (!(mount).mounted())                     \
            SKIP_HERE((mount).error());             \
    } while (0)
