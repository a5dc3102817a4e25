#include "core/declaration/Fingerprint.h"
#include "core/db/Database.h"
#include "core/db/DbError.h"
#include "core/db/Schema.h"

#include <QCryptographicHash>
#include <functional>
#include <QtEndian>
#include <algorithm>
#include "core/declaration/Sha256.h"
#include <QFile>
#include <QFileInfo>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sqlite3.h>

namespace Fingerprint {

namespace {

const QString Operation = QStringLiteral("CALCULAR LA HUELLA DE LA DECLARACION");

// The canonical form as it is made, handed on in large chunks: a field is a
// few bytes, and a call into the hash for each would cost more than hashing.
class Sink
{
public:
    explicit Sink(std::function<void(const char *, size_t)> take) : m_take(std::move(take)) {}
    void add(const char *bytes, size_t size)
    {
        if (size == 0)  // a null's piece has no bytes, nor a place
            return;
        if (size > sizeof m_buffer - m_used) {
            flush();
            if (size >= sizeof m_buffer) {
                m_take(bytes, size);
                return;
            }
        }
        std::memcpy(m_buffer + m_used, bytes, size);
        m_used += size;
    }
    void flush()
    {
        if (m_used)
            m_take(m_buffer, m_used);
        m_used = 0;
    }

private:
    std::function<void(const char *, size_t)> m_take;
    char m_buffer[64 * 1024];
    size_t m_used = 0;
};

void piece(Sink &out, char tag, const char *bytes, qsizetype size)
{
    char head[9];
    head[0] = tag;
    qToBigEndian<quint64>(quint64(size), head + 1);
    out.add(head, 9);
    out.add(bytes, size_t(size));
}

[[noreturn]] void fail(const QString &cause)
{
    throw DbError(Operation, cause);
}

// The canonical form, piece by piece, read in one read transaction so that
// every table comes from one moment of the file.
void readCanonical(const QString &databasePath, Sink &out)
{
    // Nothing but a plain file is opened, and nothing beside it would have to
    // be written or played.
    const Database::Connection db = Database::readingConnection(databasePath, Operation);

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
            && !kind.text(1).toUpper().contains(QLatin1String("VIRTUAL"));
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
        piece(out, 'S', name.constData(), name.size());
        const int columns = int(t->fields.size());
        int step;
        while ((step = sqlite3_step(*stmt)) == SQLITE_ROW) {
            out.add("W", 1);
            for (int c = 0; c < columns; ++c) {
                switch (sqlite3_column_type(*stmt, c)) {
                case SQLITE_NULL:
                    piece(out, 'N', nullptr, 0);
                    break;
                case SQLITE_INTEGER: {
                    char v[24];
                    const auto end = std::to_chars(v, v + sizeof v, sqlite3_column_int64(*stmt, c)).ptr;
                    piece(out, 'I', v, end - v);
                    break;
                }
                case SQLITE_FLOAT: {
                    const QByteArray v = QByteArray::number(sqlite3_column_double(*stmt, c), 'g', 17);
                    piece(out, 'R', v.constData(), v.size());
                    break;
                }
                case SQLITE_BLOB: {
                    const void *b = sqlite3_column_blob(*stmt, c);
                    piece(out, 'B', static_cast<const char *>(b), sqlite3_column_bytes(*stmt, c));
                    break;
                }
                default: {
                    const unsigned char *text = sqlite3_column_text(*stmt, c);
                    piece(out, 'T', reinterpret_cast<const char *>(text), sqlite3_column_bytes(*stmt, c));
                    break;
                }
                }
            }
        }
        if (step != SQLITE_DONE)
            fail(stmt.cause());
    }
    sqlite3_reset(*kind);
    Database::exec(db, QStringLiteral("COMMIT"), Operation);
    out.flush();
}

QString formatDigest(const QByteArray &digest)
{
    const QString hex = QString::fromLatin1(digest.toHex().left(16)).toUpper();
    return hex.mid(0, 4) + QLatin1Char('-') + hex.mid(4, 4) + QLatin1Char('-') + hex.mid(8, 4) + QLatin1Char('-') + hex.mid(12, 4);
}

} // namespace

QByteArray canonical(const QString &databasePath)
{
    QByteArray all;
    Sink out([&all](const char *bytes, size_t size) { all.append(bytes, qsizetype(size)); });
    readCanonical(databasePath, out);
    return all;
}

QString format(const QByteArray &canonical)
{
    Sha256 hash;
    hash.add(canonical.constData(), size_t(canonical.size()));
    return formatDigest(hash.result());
}

QString of(const QString &databasePath)
{
    // Hashed as it is read: the memory needed does not grow with the file.
    Sha256 hash;
    Sink out([&hash](const char *bytes, size_t size) { hash.add(bytes, size); });
    readCanonical(databasePath, out);
    return formatDigest(hash.result());
}

} // namespace Fingerprint
