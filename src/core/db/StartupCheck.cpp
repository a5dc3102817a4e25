#include "db/StartupCheck.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "db/Schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSqlError>
#include <QSqlQuery>
#include <map>
#include <memory>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

using StartupCheck::Problem;
using StartupCheck::Result;

std::map<QString, std::unique_ptr<QLockFile>> &locks()
{
    static std::map<QString, std::unique_ptr<QLockFile>> held;
    return held;
}

Result fail(Problem p, const QString &what, const QString &path, const QString &detail = QString())
{
    QString text = what + QStringLiteral(":\r") + QDir::toNativeSeparators(path);
    if (!detail.isEmpty())
        text += QLatin1Char('\r') + detail;
    return {p, text};
}

bool writable(const QString &path)
{
#ifdef Q_OS_UNIX
    // access() also sees read-only mounts, which stat bits do not show for root.
    return ::access(QFile::encodeName(path).constData(), W_OK) == 0;
#else
    return QFileInfo(path).isWritable();
#endif
}

} // namespace

namespace StartupCheck {

void releaseLocks()
{
    locks().clear();
}

Result check(const QString &databasePath)
{
    const QFileInfo info(databasePath);
    const QString path = info.absoluteFilePath();
    if (!info.exists())
        return fail(Problem::Missing, QStringLiteral("NO SE ENCUENTRA LA BASE DE DATOS"), path);
    if (!info.isFile())
        return fail(Problem::NotAFile, QStringLiteral("LA BASE DE DATOS NO ES UN ARCHIVO"), path);
    if (info.size() == 0)
        return fail(Problem::Empty, QStringLiteral("EL ARCHIVO DE LA BASE DE DATOS ESTA VACIO"), path);

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(Problem::CannotOpen, QStringLiteral("NO SE PUEDE LEER LA BASE DE DATOS"), path);
    const QByteArray header = file.read(100);
    file.close();
    static const QByteArray sqliteMagic("SQLite format 3\0", 16);
    if (!header.startsWith(sqliteMagic)) {
        const QByteArray kind = header.mid(4, 15);
        if (kind == "Standard Jet DB" || kind == "Standard ACE DB")
            return fail(Problem::OtherFormat,
                        QStringLiteral("LA BASE DE DATOS ES UN ARCHIVO DE MICROSOFT ACCESS (JET) DE OTRA VERSION DEL PROGRAMA, QUE ESTE PROGRAMA NO PUEDE LEER"),
                        path);
        return fail(Problem::NotADatabase, QStringLiteral("EL ARCHIVO NO ES UNA BASE DE DATOS"), path);
    }
    if (header.size() < 100)
        return fail(Problem::Damaged, QStringLiteral("LA BASE DE DATOS ESTA DAÑADA"), path);

    if (!writable(path))
        return fail(Problem::ReadOnly, QStringLiteral("LA BASE DE DATOS ES DE SOLO LECTURA"), path);
    if (!writable(info.absolutePath()))
        return fail(Problem::ReadOnly, QStringLiteral("LA CARPETA DE LA BASE DE DATOS ES DE SOLO LECTURA"), path);

    if (locks().find(path) == locks().end()) {
        auto lock = std::make_unique<QLockFile>(path + QStringLiteral(".lock"));
        lock->setStaleLockTime(0);  // only a live process holds it
        if (!lock->tryLock(0)) {
            if (lock->error() == QLockFile::LockFailedError)
                return fail(Problem::InUse, QStringLiteral("LA BASE DE DATOS YA ESTA ABIERTA EN OTRA COPIA DEL PROGRAMA"), path);
            return fail(Problem::ReadOnly, QStringLiteral("NO SE PUEDE ESCRIBIR EN LA CARPETA DE LA BASE DE DATOS"), path);
        }
        locks()[path] = std::move(lock);
    }
    QSqlDatabase db;
    auto giveUp = [&](Result r) {
        db = QSqlDatabase();  // no handle may outlive the connection
        Database::close(path);
        locks().erase(path);
        return r;
    };

    try {
        db = Database::connection(path);
    } catch (const DbError &e) {
        return giveUp(fail(Problem::Damaged, QStringLiteral("NO SE PUEDE ABRIR LA BASE DE DATOS"), path, e.cause()));
    }
    {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("PRAGMA quick_check")))
            return giveUp(fail(Problem::Damaged, QStringLiteral("LA BASE DE DATOS ESTA DAÑADA"), path,
                               Database::causeOf(q.lastError())));
        QStringList problems;
        while (q.next())
            problems << q.value(0).toString();
        if (q.lastError().isValid() || problems != QStringList{QStringLiteral("ok")})
            return giveUp(fail(Problem::Damaged, QStringLiteral("LA BASE DE DATOS ESTA DAÑADA"), path));
    }

    QStringList missing;
    try {
        for (const Schema::Table &t : Schema::tables()) {
            const QStringList have = Database::columns(db, t.name);
            if (have.isEmpty()) {
                missing << QStringLiteral("TABLA %1").arg(t.name);
                continue;
            }
            for (const QString &f : t.fields)
                if (!have.contains(f, Qt::CaseInsensitive))
                    missing << QStringLiteral("CAMPO %1 DE LA TABLA %2").arg(f, t.name);
        }
    } catch (const DbError &e) {
        return giveUp(fail(Problem::Damaged, QStringLiteral("LA BASE DE DATOS ESTA DAÑADA"), path, e.cause()));
    }
    if (!missing.isEmpty()) {
        const int shown = 12;
        QStringList lines = missing.mid(0, shown);
        if (missing.size() > shown)
            lines << QStringLiteral("Y %1 MAS").arg(missing.size() - shown);
        return giveUp(fail(Problem::SchemaMismatch, QStringLiteral("FALTAN TABLAS O CAMPOS EN LA BASE DE DATOS"), path,
                           lines.join(QLatin1Char('\r'))));
    }
    return {};
}

} // namespace StartupCheck
