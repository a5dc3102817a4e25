#include "core/declaration/Fingerprint.h"
#include "core/db/Database.h"
#include "core/db/Catalogue.h"
#include "core/db/Causes.h"
#include "core/Failure.h"
#include "core/db/Schema.h"
#include "core/db/StartupCheck.h"
#include "core/db/TableContent.h"

#include "core/declaration/Sha256.h"

#include <algorithm>
#include <sqlite3.h>

namespace Fingerprint {

namespace {

const QString Operation = QStringLiteral("CALCULAR LA HUELLA DE LA DECLARACION");

[[noreturn]] void fail(const QString &cause)
{
    throw Failure(Operation, cause);
}

// The canonical form, piece by piece, read on `db` in one read transaction
// (the caller's, or one of its own) so that every table comes from one moment
// of the file.
void readCanonical(sqlite3 *db, TableContent::Sink &out)
{
    const bool own = sqlite3_get_autocommit(db) != 0;
    if (own)
        if (Database::beginRead(db) != SQLITE_OK)
            throw Failure(Operation, Database::causeOfLast(db));
    QList<const Schema::Table *> tables;
    for (const Schema::Table &t : Schema::tables())
        if (!t.name.startsWith(QLatin1String("TAB_")))
            tables << &t;
    std::sort(tables.begin(), tables.end(), [](auto *a, auto *b) { return a->name < b->name; });

    // Only real tables, named exactly as the program makes them: a view or a
    // virtual table under a table's name could stand for anything, and read
    // for ever.
    Database::Statement kind(db, QStringLiteral("SELECT type, sql FROM sqlite_schema WHERE name = ?1"), Operation);

    for (const Schema::Table *t : tables) {
        const QByteArray name = t->name.toUtf8();
        sqlite3_reset(*kind);
        kind.bind(1, t->name);
        const bool isTable = kind.next() && kind.text(0) == QLatin1String("table")
            && !Database::asciiUpper(kind.text(1)).startsWith(QLatin1String("CREATE VIRTUAL"));
        if (!isTable)
            fail(QStringLiteral("FALTA LA TABLA %1").arg(t->name));
        QStringList quoted;
        for (const QString &f : t->fields)
            quoted << Database::quoted(f);
        // Names from the program's own schema, never from the file.
        Database::Statement stmt(db,
                                 QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid")
                                     .arg(quoted.join(QLatin1Char(',')), Database::quoted(t->name)),
                                 Operation, Database::Statement::Once);
        out.piece('S', name.constData(), name.size());
        TableContent::read(stmt, out);
    }
    sqlite3_reset(*kind);
    // What the program never makes is neither read above nor printed: a file
    // that holds any has no fingerprint.
    if (const QStringList foreign = StartupCheck::foreignObjects(db); !foreign.isEmpty())
        fail(foreign.mid(0, 3).join(QStringLiteral("; "))
             + (foreign.size() > 3 ? QStringLiteral("; Y %1 MAS").arg(foreign.size() - 3) : QString()));
    if (own)
        Database::exec(db, QStringLiteral("COMMIT"), Operation);
    out.flush();
}

void readCanonical(const QString &databasePath, TableContent::Sink &out)
{
    // Nothing but a plain file is opened, and nothing beside it would have to
    // be written or played.
    const Database::Connection db = Database::readingConnection(databasePath, Operation);
    readCanonical(db.handle(), out);
}

template <class Source>
QByteArray digestOf(const Source &source)
{
    // Hashed as it is read: the memory needed does not grow with the file.
    Sha256 hash;
    TableContent::Sink out([&hash](const char *bytes, size_t size) { hash.add(bytes, size); });
    readCanonical(source, out);
    return hash.result();
}

} // namespace

QString shown(const QByteArray &digest)
{
    const QString hex = whole(digest).left(32);
    QStringList groups;
    for (int i = 0; i < hex.size(); i += 4)
        groups << hex.mid(i, 4);
    return groups.join(QLatin1Char('-'));
}

QString whole(const QByteArray &digest)
{
    return QString::fromLatin1(digest.toHex()).toUpper();
}

QString unbroken(const QString &shownFingerprint)
{
    return QString(shownFingerprint).replace(QLatin1Char('-'), QChar(0x2011));
}

QByteArray canonical(const QString &databasePath)
{
    QByteArray all;
    TableContent::Sink out([&all](const char *bytes, size_t size) { all.append(bytes, qsizetype(size)); });
    readCanonical(databasePath, out);
    return all;
}

QString format(const QByteArray &canonical)
{
    Sha256 hash;
    hash.add(canonical.constData(), size_t(canonical.size()));
    return shown(hash.result());
}

QByteArray digest(const QString &databasePath)
{
    return digestOf(databasePath);
}

QByteArray digest(sqlite3 *db)
{
    return digestOf(db);
}

QString of(const QString &databasePath)
{
    return shown(digest(databasePath));
}

} // namespace Fingerprint
