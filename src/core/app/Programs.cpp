/*
 * Finds the folder of the running executable through /proc and starts a sibling program from it by
 * replacing the process image.
 */
#include "core/app/Programs.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <climits>
#include <cstring>
#include <unistd.h>

namespace Programs {

const char *const Window = SOLICITUDES_WINDOW_PROGRAM;
const char *const Pdf = SOLICITUDES_PDF_PROGRAM;

QStringList names()
{
    return {QStringLiteral("solicitudes"), QLatin1String(Window), QLatin1String(Pdf)};
}

QString file()
{
    char path[PATH_MAX];
    // readlink adds no terminating zero, hence the explicit length. A result that fills the buffer
    // may have been cut short, so it gives an empty name, as a failure does.
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path);
    return n > 0 && n < ssize_t(sizeof path) ? QFile::decodeName(QByteArray(path, n)) : QString();
}

QString folder()
{
    const QString f = file();
    return f.left(f.lastIndexOf(QLatin1Char('/')));
}

QString handOver(const char *name, char **argv)
{
    const QString file = QDir(folder()).filePath(QLatin1String(name));
    ::execv(QFile::encodeName(file).constData(), argv);
    // Reached only when execv failed, since on success it does not return. errno is saved first
    // because later calls may overwrite it.
    const int error = errno;
    QString why;
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        why = QStringLiteral("NO EXISTE EL ARCHIVO");
        break;
    case EACCES:
    case EPERM:
        why = QStringLiteral("NO HAY PERMISO PARA EJECUTARLO");
        break;
    default:
        why = QStringLiteral("ERROR DEL SISTEMA %1 (%2)").arg(error).arg(QString::fromLocal8Bit(std::strerror(error)));
        break;
    }
    return QStringLiteral("NO SE PUDO INICIAR EL PROGRAMA %1: %2").arg(file, why);
}

} // namespace Programs
