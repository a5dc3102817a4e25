// The start-up file check on any file as the database: a result, never a
// crash or a hang, and the file is left as it was.
#include "core/db/Database.h"
#include "core/db/IntegrityCheck.h"
#include "core/db/StartupCheck.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

static QTemporaryDir *dir;

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    dir = new QTemporaryDir;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = QDir(dir->path()).filePath(QStringLiteral("Solicitudes.mdb"));
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
            std::abort();
    }
    // With the verdict of the check of every page, which runs apart.
    StartupCheck::Result r = StartupCheck::check(path);
    if (r.ok())
        r = StartupCheck::integrity(path);
    if (r.ok() != (r.value.problem == StartupCheck::Problem::None))
        std::abort();
    Database::closeAll();
    StartupCheck::releaseLocks();
    if (!r.ok()) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly) || f.readAll() != bytes)
            std::abort();
    }
    QFile::remove(path + QStringLiteral("-journal"));
    return 0;
}
