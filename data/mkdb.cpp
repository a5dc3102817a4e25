// Builds the delivered empty database: runs schema.sql, then fills every
// lookup table from catalogues/<TABLE>.tsv (UTF-8, TAB separated, header
// line CODIGO<TAB>DESCRIP). Writes to a temporary file and renames it, so an
// interrupted build never leaves a half-made database behind.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>
#include <cstdio>

static int fail(const QString &what)
{
    std::fprintf(stderr, "mkdb: %s\n", qPrintable(what));
    return 1;
}

static bool execScript(QSqlDatabase &db, const QString &script, QString *error)
{
    QString statement;
    for (const QString &line : script.split('\n')) {
        if (line.trimmed().startsWith("--"))
            continue;
        statement += line + '\n';
        if (line.trimmed().endsWith(';')) {
            QSqlQuery q(db);
            if (!q.exec(statement)) {
                *error = q.lastError().text() + " in " + statement;
                return false;
            }
            statement.clear();
        }
    }
    return true;
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4)
        return fail("usage: mkdb schema.sql catalogue-dir output.mdb");
    const QString schemaPath = args[1], catalogueDir = args[2], outPath = args[3];
    const QString tmpPath = outPath + ".tmp";
    QFile::remove(tmpPath);
    QDir().mkpath(QFileInfo(outPath).absolutePath());

    QFile schemaFile(schemaPath);
    if (!schemaFile.open(QIODevice::ReadOnly))
        return fail("cannot read " + schemaPath);
    const QString schema = QString::fromUtf8(schemaFile.readAll());

    int rc = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "mkdb");
        db.setDatabaseName(tmpPath);
        if (!db.open())
            return fail(db.lastError().text());
        QSqlQuery(db).exec("PRAGMA journal_mode=DELETE");
        QString error;
        if (!db.transaction() || !execScript(db, schema, &error)) {
            rc = fail(error);
        } else {
            const QStringList files = QDir(catalogueDir).entryList({"TAB_*.tsv"}, QDir::Files, QDir::Name);
            for (const QString &name : files) {
                const QString table = QFileInfo(name).completeBaseName();
                QFile f(QDir(catalogueDir).filePath(name));
                if (!f.open(QIODevice::ReadOnly)) {
                    rc = fail("cannot read " + f.fileName());
                    break;
                }
                QTextStream in(&f);
                in.setEncoding(QStringConverter::Utf8);
                const QString header = in.readLine();
                if (header != "CODIGO\tDESCRIP") {
                    rc = fail(name + ": unexpected header " + header);
                    break;
                }
                QSqlQuery ins(db);
                // Table names come from our own file names, checked against the schema below.
                if (!ins.prepare("INSERT INTO \"" + table + "\" (CODIGO, DESCRIP) VALUES (?, ?)")) {
                    rc = fail(name + ": no table " + table + " in the schema");
                    break;
                }
                int line = 1;
                while (!in.atEnd()) {
                    const QString row = in.readLine();
                    ++line;
                    if (row.isEmpty())
                        continue;
                    const QStringList cells = row.split('\t');
                    if (cells.size() != 2) {
                        rc = fail(QString("%1:%2: expected two fields").arg(name).arg(line));
                        break;
                    }
                    ins.addBindValue(cells[0]);
                    ins.addBindValue(cells[1]);
                    if (!ins.exec()) {
                        rc = fail(ins.lastError().text());
                        break;
                    }
                }
                if (rc)
                    break;
            }
            if (rc == 0 && !db.commit())
                rc = fail(db.lastError().text());
        }
        db.close();
    }
    QSqlDatabase::removeDatabase("mkdb");
    if (rc) {
        QFile::remove(tmpPath);
        return rc;
    }
    QFile::remove(outPath);
    if (!QFile::rename(tmpPath, outPath))
        return fail("cannot rename to " + outPath);
    return 0;
}
