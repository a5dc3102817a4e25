#pragma once
// Makes a folder tree read-only the way an installed package is to its user.
// Root writes through permission bits, so for root the tree is bind-mounted
// read-only on itself; anyone else gets the write bits taken away. The
// destructor gives the tree back as it was.
#include <QDirIterator>
#include <QFile>
#include <QString>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>
#include <unistd.h>

class ReadOnlyTree
{
public:
    explicit ReadOnlyTree(const QString &dir) : m_dir(dir)
    {
        if (::geteuid() != 0) {
            setWritable(false);
            m_ok = true;
            return;
        }
        const QByteArray path = QFile::encodeName(dir);
        if (::mount(path.constData(), path.constData(), nullptr, MS_BIND | MS_REC, nullptr) != 0) {
            m_error = QStringLiteral("cannot bind-mount %1: %2").arg(dir, QString::fromLocal8Bit(std::strerror(errno)));
            return;
        }
        m_mounted = true;
        if (::mount(nullptr, path.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
            m_error = QStringLiteral("cannot remount %1 read-only: %2").arg(dir, QString::fromLocal8Bit(std::strerror(errno)));
            return;
        }
        m_ok = true;
    }
    ~ReadOnlyTree()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_dir).constData(), MNT_DETACH);
        else if (m_ok)
            setWritable(true);
    }
    ReadOnlyTree(const ReadOnlyTree &) = delete;
    ReadOnlyTree &operator=(const ReadOnlyTree &) = delete;

    bool ok() const { return m_ok; }
    QString error() const { return m_error; }

private:
    void setWritable(bool writable)
    {
        QStringList paths{m_dir};
        QDirIterator it(m_dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            paths << it.next();
        for (const QString &p : paths) {
            if (QFileInfo(p).isSymLink())
                continue;
            QFile::Permissions perms = QFile::permissions(p);
            const QFile::Permissions write = QFile::WriteOwner | QFile::WriteUser | QFile::WriteGroup | QFile::WriteOther;
            QFile::setPermissions(p, writable ? perms | QFile::WriteOwner | QFile::WriteUser : perms & ~write);
        }
    }

    QString m_dir;
    QString m_error;
    bool m_mounted = false;
    bool m_ok = false;
};
