#pragma once
// Small tmpfs mounts for export targets that are full or read-only. Needs
// root (root ignores file permissions, so a read-only mount is the only honest
// write-protected target); callers skip when mounting is not possible.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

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

    // Write-protects the medium (after the test has put an earlier file on it).
    bool remountReadOnly()
    {
        if (::mount("tmpfs", QFile::encodeName(m_dir).constData(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
            m_error = QStringLiteral("cannot remount %1 read-only: %2").arg(m_dir, QString::fromLocal8Bit(std::strerror(errno)));
            return false;
        }
        return true;
    }

    void unmount()
    {
        if (m_mounted && ::umount2(QFile::encodeName(m_dir).constData(), MNT_DETACH) == 0)
            m_mounted = false;
    }

private:
    QString m_dir;
    QString m_error;
    bool m_mounted = false;
};
