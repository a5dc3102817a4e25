#include "core/db/StartupCheck.h"
#include "core/Failure.h"
#include "core/db/Catalogue.h"
#include "core/db/Database.h"
#include "core/db/FileChecks.h"
#include "core/db/HotJournal.h"
#include "core/db/InstanceLock.h"
#include "core/db/IntegrityCheck.h"
#include "core/db/Limits.h"
#include "core/db/ReadBudget.h"

#include <QDir>
#include <QFileInfo>
#include <sqlite3.h>

namespace {

using namespace StartupCheck;

// The file itself: there, a plain file, not empty, and by its first bytes
// (left in `header`) a database in the mode the program uses.
Result fileRefusal(const QFileInfo &info, const QString &path, QByteArray *header)
{
    if (!info.exists())
        return refused(Problem::Missing, QStringLiteral("NO SE ENCUENTRA LA BASE DE DATOS"), path);
    if (!info.isFile())
        return refused(Problem::NotAFile, QStringLiteral("LA BASE DE DATOS NO ES UN ARCHIVO"), path, Database::notAPlainFile(path));
    if (info.size() == 0)
        return refused(Problem::Empty, QStringLiteral("EL ARCHIVO DE LA BASE DE DATOS ESTA VACIO"), path);
    if (const Outcome<> size = Database::sizeRefusal(info.size()); !size.ok())
        return refused(Problem::TooLarge, QStringLiteral("LA BASE DE DATOS ES DEMASIADO GRANDE"), path, size.cause);

    const std::optional<QByteArray> first = Database::headerBytes(path);
    if (!first)
        return refused(Problem::CannotOpen, QStringLiteral("NO SE PUEDE LEER LA BASE DE DATOS"), path);
    *header = *first;
    switch (Database::headerOf(*header)) {
    case Database::Header::Empty:
        return refused(Problem::Empty, QStringLiteral("EL ARCHIVO DE LA BASE DE DATOS ESTA VACIO"), path);
    case Database::Header::Access:
        return refused(Problem::OtherFormat,
                    QStringLiteral("LA BASE DE DATOS ES UN ARCHIVO DE MICROSOFT ACCESS (JET) DE OTRA VERSION DEL PROGRAMA, QUE ESTE PROGRAMA NO PUEDE LEER"),
                    path);
    case Database::Header::Other:
        return refused(Problem::NotADatabase, QStringLiteral("EL ARCHIVO NO ES UNA BASE DE DATOS"), path);
    case Database::Header::Short:
        return refused(Problem::Damaged, QStringLiteral("LA BASE DE DATOS ESTA DAÑADA"), path);
    case Database::Header::SQLiteWal:
        // The program never uses WAL: opening such a file with the program's
        // settings would rewrite its header before anything could be checked.
        return refused(Problem::OtherFormat,
                    QStringLiteral("LA BASE DE DATOS FUE GRABADA POR OTRO PROGRAMA EN UN MODO (WAL) QUE ESTE NO USA"), path);
    case Database::Header::SQLite:
        break;
    }
    return {};
}

// What the program needs around the file: the file and its folder writable,
// and nothing beside it that SQLite would apply to it or hang on.
Result surroundingsRefusal(const QFileInfo &info, const QString &path)
{
    if (!Database::writable(path))
        return refused(Problem::ReadOnly, QStringLiteral("LA BASE DE DATOS ES DE SOLO LECTURA"), path);
    if (!Database::writable(info.absolutePath()))
        return refused(Problem::ReadOnly, QStringLiteral("LA CARPETA DE LA BASE DE DATOS ES DE SOLO LECTURA"), path);

    // The program never uses WAL: a -wal or -shm beside its file comes from
    // elsewhere, and SQLite would apply it to the file on open.
    if (const QString stray = Database::strayCompanion(path); !stray.isEmpty())
        return refused(Problem::StrayFile, QStringLiteral("JUNTO A LA BASE DE DATOS HAY UN ARCHIVO QUE ESTE PROGRAMA NO USA Y QUE "
                                                       "CAMBIARIA SUS DATOS; MUEVALO A OTRA CARPETA"),
                    path, QDir::toNativeSeparators(stray));

    // A FIFO, a device or a link under the name of a side file would be
    // opened by SQLite (or by the journal's check below) and could hold the
    // program for ever: refused by its name alone.
    if (const QString odd = Database::oddSideFile(path); !odd.isEmpty())
        return refused(Problem::StrayFile, QStringLiteral("JUNTO A LA BASE DE DATOS HAY ALGO QUE NO ES UN ARCHIVO COMUN CON EL NOMBRE "
                                                       "DE UNO DE SUS ARCHIVOS; QUITELO PARA ABRIR EL PROGRAMA"),
                    path, QDir::toNativeSeparators(odd));
    return {};
}

// A hot journal beside the file that cannot be its own.
Result foreignJournal(const QString &path, const QByteArray &header, qint64 size)
{
    const QString journal = Database::sideFile(path, Database::Journal);
    if (journalOfAnotherFile(journal, header, size))
        return refused(Problem::StrayFile, QStringLiteral("JUNTO A LA BASE DE DATOS HAY UN DIARIO DE TRANSACCIONES QUE NO ES DE "
                                                       "ESTE ARCHIVO; MUEVALO A OTRA CARPETA"),
                    path, QDir::toNativeSeparators(journal));
    return {};
}

// The program's connection opened and the file's catalogue compared with the
// program's schema. Reading the catalogue is the connection's first read: a
// hot journal is rolled back then, before any other connection opens the
// file.
Result openAndCompare(const QString &path)
{
    sqlite3 *db = nullptr;
    try {
        db = Database::connection(path);
    } catch (const Failure &e) {
        return refused(Problem::Damaged, QStringLiteral("NO SE PUEDE ABRIR LA BASE DE DATOS"), path, e.cause());
    }
    {
        // A catalogue that is not the program's gets the check of every page
        // here, before any page: within its bounds.
        const Database::ReadBudget budget(db, {}, Database::ReadBudget::Clock::Counted);
        if (Result r = catalogueOf(db, path); !r.ok())
            return r;
    }
    // A file whose header names a later format for writers is read by SQLite
    // but never written: refused here, before the user types anything that
    // no store could keep.
    if (sqlite3_db_readonly(db, "main") == 1)
        return refused(Problem::ReadOnly, QStringLiteral("LA BASE DE DATOS ES DE SOLO LECTURA"), path,
                    QStringLiteral("FUE GRABADA EN UN FORMATO POSTERIOR AL QUE ESTE PROGRAMA PUEDE GRABAR"));
    return {};
}

} // namespace

namespace StartupCheck {

void releaseLocks()
{
    forgetIntegrities();
    releaseAllLocks();
}

Result check(const QString &databasePath)
{
    const QFileInfo info(databasePath);
    const QString path = info.absoluteFilePath();
    QByteArray header;
    if (Result r = fileRefusal(info, path, &header); !r.ok())
        return r;
    if (Result r = surroundingsRefusal(info, path); !r.ok())
        return r;
    if (Result r = takeLock(path); !r.ok())
        return r;
    if (Result r = foreignJournal(path, header, info.size()); !r.ok()) {
        releaseLock(path);
        return r;
    }
    if (Result r = openAndCompare(path); !r.ok()) {
        Database::close(path);
        releaseLock(path);
        return r;
    }
    integrityDue(path);
    return {};
}

Result examine(sqlite3 *db, const QString &path)
{
    const Database::ReadBudget budget(db, {}, Database::ReadBudget::Clock::Counted);
    if (Result r = quickCheck(db, path); !r.ok())
        return r;
    return catalogueOf(db, path);
}

} // namespace StartupCheck
