#include "declaration/Fingerprint.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "db/Schema.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QtEndian>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <sqlite3.h>

namespace Fingerprint {

namespace {

const QString Operation = QStringLiteral("CALCULAR LA HUELLA DE LA DECLARACION");

struct Closer {
    void operator()(sqlite3 *db) const { sqlite3_close_v2(db); }
};
struct Finalizer {
    void operator()(sqlite3_stmt *s) const { sqlite3_finalize(s); }
};

void piece(QByteArray &out, char tag, const char *bytes, qsizetype size)
{
    out += tag;
    char length[8];
    qToBigEndian<quint64>(quint64(size), length);
    out.append(length, 8);
    out.append(bytes, size);
}

void piece(QByteArray &out, char tag, const QByteArray &bytes)
{
    piece(out, tag, bytes.constData(), bytes.size());
}

[[noreturn]] void fail(sqlite3 *db, int rc)
{
    throw DbError(Operation, Database::causeOfSqliteCode(rc, db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString()));
}

} // namespace

QByteArray canonical(const QString &databasePath)
{
    sqlite3 *raw = nullptr;
    const int rc = sqlite3_open_v2(databasePath.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
    std::unique_ptr<sqlite3, Closer> db(raw);
    if (rc != SQLITE_OK)
        fail(raw, rc);

    QList<const Schema::Table *> tables;
    for (const Schema::Table &t : Schema::tables())
        if (!t.name.startsWith(QLatin1String("TAB_")))
            tables << &t;
    std::sort(tables.begin(), tables.end(), [](auto *a, auto *b) { return a->name < b->name; });

    // Only real tables: a view or a virtual table under a table's name could
    // stand for anything, and read for ever.
    sqlite3_stmt *rawKind = nullptr;
    if (const int prc = sqlite3_prepare_v2(db.get(), "SELECT type, sql FROM sqlite_master WHERE name = ?1", -1, &rawKind,
                                           nullptr);
        prc != SQLITE_OK)
        fail(db.get(), prc);
    std::unique_ptr<sqlite3_stmt, Finalizer> kind(rawKind);

    QByteArray out;
    for (const Schema::Table *t : tables) {
        const QByteArray name = t->name.toUtf8();
        sqlite3_reset(kind.get());
        sqlite3_bind_text(kind.get(), 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        const bool isTable = sqlite3_step(kind.get()) == SQLITE_ROW
            && qstrcmp(reinterpret_cast<const char *>(sqlite3_column_text(kind.get(), 0)), "table") == 0
            && !QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(kind.get(), 1))).toUpper().contains("VIRTUAL");
        if (!isTable)
            throw DbError(Operation, QStringLiteral("FALTA LA TABLA %1").arg(t->name));
        QStringList quoted;
        for (const QString &f : t->fields)
            quoted << Database::quoted(f);
        // Names from the program's own schema, never from the file.
        const QByteArray sql = QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid")
                                   .arg(quoted.join(QLatin1Char(',')), Database::quoted(t->name))
                                   .toUtf8();
        sqlite3_stmt *rawStmt = nullptr;
        if (const int prc = sqlite3_prepare_v2(db.get(), sql.constData(), -1, &rawStmt, nullptr); prc != SQLITE_OK)
            fail(db.get(), prc);
        std::unique_ptr<sqlite3_stmt, Finalizer> stmt(rawStmt);
        piece(out, 'S', t->name.toUtf8());
        const int columns = int(t->fields.size());
        int step;
        while ((step = sqlite3_step(stmt.get())) == SQLITE_ROW) {
            out += 'W';
            for (int c = 0; c < columns; ++c) {
                switch (sqlite3_column_type(stmt.get(), c)) {
                case SQLITE_NULL:
                    piece(out, 'N', nullptr, 0);
                    break;
                case SQLITE_INTEGER:
                    piece(out, 'I', QByteArray::number(sqlite3_column_int64(stmt.get(), c)));
                    break;
                case SQLITE_FLOAT:
                    piece(out, 'R', QByteArray::number(sqlite3_column_double(stmt.get(), c), 'g', 17));
                    break;
                case SQLITE_BLOB: {
                    const void *b = sqlite3_column_blob(stmt.get(), c);
                    piece(out, 'B', static_cast<const char *>(b), sqlite3_column_bytes(stmt.get(), c));
                    break;
                }
                default: {
                    const unsigned char *text = sqlite3_column_text(stmt.get(), c);
                    piece(out, 'T', reinterpret_cast<const char *>(text), sqlite3_column_bytes(stmt.get(), c));
                    break;
                }
                }
            }
        }
        if (step != SQLITE_DONE)
            fail(db.get(), step);
    }
    return out;
}

QString format(const QByteArray &canonical)
{
    const QString hex = QString::fromLatin1(QCryptographicHash::hash(canonical, QCryptographicHash::Sha256).toHex().left(16)).toUpper();
    return hex.mid(0, 4) + QLatin1Char('-') + hex.mid(4, 4) + QLatin1Char('-') + hex.mid(8, 4) + QLatin1Char('-') + hex.mid(12, 4);
}

QString of(const QString &databasePath)
{
    return format(canonical(databasePath));
}

int command(int argc, char **argv)
{
    if (argc < 2 || qstrcmp(argv[1], "--huella") != 0)
        return -1;
    if (argc < 3) {
        std::fprintf(stderr, "USO: solicitudes --huella ARCHIVO...\n");
        return 2;
    }
    int rc = 0;
    for (int i = 2; i < argc; ++i) {
        const QString path = QString::fromLocal8Bit(argv[i]);
        try {
            if (!QFileInfo(path).isFile())
                throw DbError(Operation, QStringLiteral("NO EXISTE EL ARCHIVO"));
            std::printf("%s  %s\n", qPrintable(of(path)), argv[i]);
        } catch (const DbError &e) {
            std::fprintf(stderr, "%s: NO SE PUDO %s\n%s\n", argv[i], qPrintable(e.operation()), qPrintable(e.cause()));
            rc = 1;
        }
    }
    return rc;
}

} // namespace Fingerprint
