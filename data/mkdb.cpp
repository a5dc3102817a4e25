// Builds the delivered empty database: runs schema.sql, then fills every
// lookup table from catalogues/<TABLE>.tsv (UTF-8, TAB separated, header
// line CODIGO<TAB>DESCRIP). It reaches SQLite the way the program does
// (core's Database), so building needs nothing the program does not.
// Writes to a temporary file and renames it, so an interrupted build never
// leaves a half-made database behind.
#include "core/Failure.h"
#include "core/db/Database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <cstdio>
#include <sqlite3.h>

namespace {

int fail(const QString &what)
{
    std::fprintf(stderr, "mkdb: %s\n", qPrintable(what));
    return 1;
}

// Fills `table` from the catalogue file `path`; empty, or what is wrong.
QString fillCatalogue(sqlite3 *db, const QString &table, const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot read ") + path;
    QTextStream in(&f);
    in.setEncoding(QStringConverter::Utf8);
    const QString header = in.readLine();
    if (header != QLatin1String("CODIGO\tDESCRIP"))
        return name + QStringLiteral(": unexpected header ") + header;
    // Table names come from our own file names; one the schema lacks fails here.
    const QString insert = QStringLiteral("INSERT INTO %1 (CODIGO, DESCRIP) VALUES (?, ?)").arg(Database::quoted(table));
    int line = 1;
    while (!in.atEnd()) {
        const QString row = in.readLine();
        ++line;
        if (row.isEmpty())
            continue;
        const QStringList cells = row.split(QLatin1Char('\t'));
        if (cells.size() != 2)
            return QStringLiteral("%1:%2: expected two fields").arg(name).arg(line);
        Database::Statement(db, insert, name).bind(1, cells[0]).bind(2, cells[1]).done();
    }
    return QString();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 4)
        return fail(QStringLiteral("usage: mkdb schema.sql catalogue-dir output.mdb"));
    const QString schemaPath = QFile::decodeName(argv[1]);
    const QString catalogueDir = QFile::decodeName(argv[2]);
    const QString outPath = QFile::decodeName(argv[3]);
    const QString tmpPath = outPath + QStringLiteral(".tmp");
    QFile::remove(tmpPath);
    QFile::remove(tmpPath + QStringLiteral("-journal"));
    QDir().mkpath(QFileInfo(outPath).absolutePath());

    QFile schemaFile(schemaPath);
    if (!schemaFile.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read ") + schemaPath);
    const QString schema = QString::fromUtf8(schemaFile.readAll());

    QString error;
    {
        Database::Connection db(tmpPath, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, 0);
        if (!db.ok())
            return fail(tmpPath + QStringLiteral(": ") + db.cause());
        try {
            Database::exec(db, QStringLiteral("PRAGMA journal_mode=DELETE; BEGIN"), QStringLiteral("BEGIN"));
            Database::exec(db, schema, schemaPath);
            const QDir dir(catalogueDir);
            for (const QString &name : dir.entryList({QStringLiteral("TAB_*.tsv")}, QDir::Files, QDir::Name)) {
                error = fillCatalogue(db, QFileInfo(name).completeBaseName(), dir.filePath(name));
                if (!error.isEmpty())
                    break;
            }
            if (error.isEmpty())
                Database::exec(db, QStringLiteral("COMMIT"), QStringLiteral("COMMIT"));
        } catch (const Failure &f) {
            error = f.message();
        }
    }
    if (!error.isEmpty()) {
        QFile::remove(tmpPath);
        QFile::remove(tmpPath + QStringLiteral("-journal"));
        return fail(error);
    }
    QFile::remove(outPath);
    if (!QFile::rename(tmpPath, outPath))
        return fail(QStringLiteral("cannot rename to ") + outPath);
    return 0;
}
