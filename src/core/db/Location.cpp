#include "db/Location.h"

#include <QCoreApplication>
#include <QDir>

namespace {
QString &overriddenDir()
{
    static QString dir;
    return dir;
}
} // namespace

namespace Location {

QString programDirectory()
{
    if (!overriddenDir().isEmpty())
        return overriddenDir();
    return QCoreApplication::applicationDirPath();
}

void setProgramDirectory(const QString &dir)
{
    overriddenDir() = dir.isEmpty() ? QString() : QDir::cleanPath(QDir(dir).absolutePath());
}

QString databasePath()
{
    return QDir(programDirectory()).filePath(DatabaseFileName);
}

QString nativeFromBackslashes(const QString &path)
{
    QString p = path;
    if (QDir::separator() == QLatin1Char('/'))
        p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return p;
}

QString databasePathFromConnectionString(const QString &connectionString)
{
    QString source;
    for (const QString &part : connectionString.split(QLatin1Char(';'))) {
        const int eq = part.indexOf(QLatin1Char('='));
        if (eq > 0 && part.left(eq).trimmed().compare(QLatin1String("Data Source"), Qt::CaseInsensitive) == 0)
            source = part.mid(eq + 1).trimmed();
    }
    if (source.isEmpty())
        return databasePath();
    const QString path = nativeFromBackslashes(source);
    if (QDir::isAbsolutePath(path))
        return QDir::cleanPath(path);
    return QDir::cleanPath(QDir(programDirectory()).filePath(path));
}

} // namespace Location
