#include "core/db/Catalogue.h"
#include "core/Failure.h"
#include "core/db/Database.h"
#include "core/db/IntegrityCheck.h"
#include "core/db/ReadBudget.h"
#include "core/db/Schema.h"
#include "core/db/StoredText.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>

namespace {

using namespace StartupCheck;

// The rows of a statement on the file's catalogue.
QList<QVariantList> catalogueRows(sqlite3 *db, const QString &sql, const QVariantList &binds = {})
{
    Database::Statement q(db, sql, QStringLiteral("LEER LA ESTRUCTURA DE LA BASE DE DATOS"), Database::Statement::Once);
    for (int i = 0; i < binds.size(); ++i)
        q.bind(i + 1, binds[i]);
    return q.rows();
}

// A name from the file, as a message shows it: as stored, and not longer
// than a line.
QString nameFromFile(const QVariant &name)
{
    QString n = name.toString();
    if (n.size() > 60)
        n = n.left(59) + QChar(0x2026);
    return StoredText::shown(n);
}

bool hidesRowid(const QString &field)
{
    return field.compare(QLatin1String("rowid"), Qt::CaseInsensitive) == 0
           || field.compare(QLatin1String("oid"), Qt::CaseInsensitive) == 0
           || field.compare(QLatin1String("_rowid_"), Qt::CaseInsensitive) == 0;
}

// What among the catalogue's objects (type, name, tbl_name, sql) the program
// never makes: a table, view, trigger or index of its own, and a field of a
// program's table that is none of its fields. A program's table whose name
// is only spelled in other capitals is told as such by the table check.
QStringList foreignAmong(sqlite3 *db, const QList<QVariantList> &objects)
{
    QHash<QString, const Schema::Table *> program, byCapitals;
    for (const Schema::Table &t : Schema::tables()) {
        program.insert(t.name, &t);
        byCapitals.insert(Database::asciiUpper(t.name), &t);
    }
    QStringList found, remade;
    for (const QVariantList &o : objects) {
        const QString type = o[0].toString(), name = o[1].toString();
        if (type == QLatin1String("view")) {
            found << QStringLiteral("HAY UNA VISTA %1").arg(nameFromFile(name));
        } else if (type == QLatin1String("trigger")) {
            found << QStringLiteral("HAY UN DISPARADOR %1 EN LA TABLA %2").arg(nameFromFile(name), nameFromFile(o[2]));
        } else if (type == QLatin1String("index")) {
            // One without a statement comes with a constraint of its table,
            // which the table check tells.
            if (!o[3].isNull())
                found << QStringLiteral("HAY UN INDICE %1 EN LA TABLA %2").arg(nameFromFile(name), nameFromFile(o[2]));
        } else if (type == QLatin1String("table")) {
            const Schema::Table *t = program.value(name);
            if (!t && !byCapitals.contains(Database::asciiUpper(name)))
                found << QStringLiteral("HAY UNA TABLA %1 QUE NO ES DEL PROGRAMA").arg(nameFromFile(name));
            // A table made as the program makes it has only its fields; the
            // fields of one made otherwise are looked at (a virtual one is
            // not a table the program reads).
            else if (t && o[3].toString() != t->statement
                     && !Database::asciiUpper(o[3].toString()).startsWith(QLatin1String("CREATE VIRTUAL")))
                remade << name;
        }
    }
    if (remade.isEmpty())
        return found;
    const QVariant names = QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(remade)).toJson(QJsonDocument::Compact));
    for (const QVariantList &r : catalogueRows(db, QStringLiteral("SELECT t.value, x.name FROM json_each(?) AS t "
                                                                  "JOIN pragma_table_xinfo(t.value) AS x ORDER BY t.key, x.cid"),
                                               {names})) {
        const QString table = r[0].toString(), field = r[1].toString();
        if (hidesRowid(field))
            found << QStringLiteral("LA TABLA %1 TIENE UN CAMPO LLAMADO %2").arg(table, nameFromFile(field.toUpper()));
        else if (!program.value(table)->fields.contains(Database::asciiUpper(field)))
            found << QStringLiteral("LA TABLA %1 TIENE UN CAMPO %2 QUE NO ES DEL PROGRAMA").arg(table, nameFromFile(field));
    }
    return found;
}

// Whether the file's CREATE statement of every table is the program's own,
// character for character (what the build makes, and what SQLite keeps of
// any change to a table): then the fields are as declared.
bool tablesAsMade(const QList<QVariantList> &objects)
{
    QHash<QString, QString> created;
    for (const QVariantList &o : objects)
        if (o[0].toString() == QLatin1String("table"))
            created.insert(o[1].toString(), o[3].toString());
    return std::all_of(Schema::tables().begin(), Schema::tables().end(), [&](const Schema::Table &t) {
        const auto c = created.constFind(t.name);
        return c != created.constEnd() && *c == t.statement;
    });
}

// What the file holds of its tables, read in a few queries, not three per
// table.
struct FileTables {
    // Every table of the file: name as stored, type, without rowid; and the
    // names by their capitals-blind key.
    QHash<QString, QVariantList> kinds;
    QHash<QString, QString> spelled;
    // The fields (name, type, default, computed, key) and unique indexes of
    // the program's tables that are ordinary tables of the file.
    QHash<QString, QList<QVariantList>> columnsOf, uniqueOf;
};

FileTables fileTables(sqlite3 *db)
{
    FileTables f;
    for (const QVariantList &r : catalogueRows(db, QStringLiteral("SELECT name, type, wr FROM pragma_table_list WHERE schema = 'main'"))) {
        f.kinds.insert(r[0].toString(), r);
        f.spelled.insert(Database::asciiUpper(r[0].toString()), r[0].toString());
    }
    // By their stored names, bound as one list.
    QStringList ordinary;
    for (const Schema::Table &t : Schema::tables()) {
        const auto k = f.kinds.constFind(t.name);
        if (k != f.kinds.constEnd() && (*k)[1].toString() == QLatin1String("table"))
            ordinary << (*k)[0].toString();
    }
    const QVariant names = QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(ordinary)).toJson(QJsonDocument::Compact));
    for (const QVariantList &r : catalogueRows(db, QStringLiteral("SELECT t.value, x.name, x.type, x.dflt_value, x.pk, x.hidden "
                                                                  "FROM json_each(?) AS t JOIN pragma_table_xinfo(t.value) AS x "
                                                                  "ORDER BY t.key, x.cid"), {names}))
        f.columnsOf[r[0].toString()] << r.mid(1);
    for (const QVariantList &r : catalogueRows(db, QStringLiteral("SELECT t.value, i.name FROM json_each(?) AS t "
                                                                  "JOIN pragma_index_list(t.value) AS i WHERE i.origin <> 'c' "
                                                                  "ORDER BY t.key, i.seq"), {names}))
        f.uniqueOf[r[0].toString()] << r.mid(1);
    return f;
}

// How the program's table `t` stands in the file: missing, or what differs.
void tableDifferences(const Schema::Table &t, const FileTables &f, QStringList &missing, QStringList &differ)
{
    const auto kind = f.kinds.constFind(t.name);
    if (kind == f.kinds.constEnd()) {
        if (const QString other = f.spelled.value(t.name); !other.isEmpty())
            differ << QStringLiteral("EL NOMBRE DE LA TABLA %1 ESTA ESCRITO %2").arg(t.name, nameFromFile(other));
        else
            missing << QStringLiteral("TABLA %1").arg(t.name);
        return;
    }
    if ((*kind)[1].toString() == QLatin1String("view")) {
        differ << QStringLiteral("LA TABLA %1 ES UNA VISTA").arg(t.name);
        return;
    }
    if ((*kind)[1].toString() != QLatin1String("table")) {
        differ << QStringLiteral("LA TABLA %1 NO ES UNA TABLA COMUN").arg(t.name);
        return;
    }
    if ((*kind)[2].toInt() != 0)
        differ << QStringLiteral("LA TABLA %1 NO TIENE ROWID").arg(t.name);
    const QList<QVariantList> columns = f.columnsOf.value(t.name);
    for (int i = 0; i < t.fields.size(); ++i) {
        const auto c = std::find_if(columns.begin(), columns.end(), [&](const QVariantList &r) {
            return Database::asciiUpper(r[0].toString()) == t.fields[i];
        });
        const QString where = QStringLiteral("EL CAMPO %1 DE LA TABLA %2").arg(t.fields[i], t.name);
        if (c == columns.end())
            missing << QStringLiteral("CAMPO %1 DE LA TABLA %2").arg(t.fields[i], t.name);
        else if ((*c)[0].toString() != t.fields[i])
            differ << QStringLiteral("EL NOMBRE DEL CAMPO %1 DE LA TABLA %2 ESTA ESCRITO %3").arg(t.fields[i], t.name, nameFromFile((*c)[0]));
        else if ((*c)[4].toInt() != 0)
            differ << where + QStringLiteral(" ES CALCULADO");
        else if ((*c)[1].toString().compare(t.types[i], Qt::CaseInsensitive) != 0)
            differ << where + QStringLiteral(" ES DE TIPO %1 Y NO %2").arg((*c)[1].toString().toUpper(), t.types[i]);
        else if ((*c)[3].toInt() != 0)
            differ << where + QStringLiteral(" ES UNA CLAVE");
        else if (!(*c)[2].isNull())
            differ << where + QStringLiteral(" TIENE UN VALOR POR OMISION");
    }
    // A UNIQUE or PRIMARY KEY constraint may replace or drop stored rows.
    for (const QVariantList &i : f.uniqueOf.value(t.name))
        differ << QStringLiteral("LA TABLA %1 TIENE UNA RESTRICCION DE VALORES UNICOS (%2)").arg(t.name, nameFromFile(i[0]));
}

// The file's catalogue against the program's schema: every table an ordinary
// rowid table with the fields as declared (no key, no default, not computed),
// and nothing the program never makes (foreignAmong). Table and field names are the program's exactly, as every
// reader of the file (record sets, report, fingerprint, export) looks them
// up: a name spelled in other capitals is a difference. Missing tables and
// fields go first, then what differs.
QStringList catalogueDifferences(sqlite3 *db, bool *onlyMissing)
{
    const QList<QVariantList> objects =
        catalogueRows(db, QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_schema ORDER BY rowid"));
    QStringList missing, differ;
    // The fast way: only triggers and views remain to be told.
    if (!tablesAsMade(objects)) {
        const FileTables tables = fileTables(db);
        for (const Schema::Table &t : Schema::tables())
            tableDifferences(t, tables, missing, differ);
    }
    differ << foreignAmong(db, objects);
    *onlyMissing = differ.isEmpty();
    return missing + differ;
}

} // namespace

namespace StartupCheck {

Result catalogueOf(sqlite3 *db, const QString &path)
{
    QStringList differences;
    bool onlyMissing = true;
    QString unreadable;
    bool bound = false;
    try {
        differences = catalogueDifferences(db, &onlyMissing);
    } catch (const Failure &e) {
        unreadable = e.cause();
        bound = Database::boundReached(db);
    }
    if (unreadable.isEmpty() && differences.isEmpty())
        return {};
    if (const Result damaged = quickCheck(db, path); !damaged.ok())
        return damaged;
    if (!unreadable.isEmpty())
        return unread(path, unreadable, bound);
    const int shown = 12;
    QStringList lines = differences.mid(0, shown);
    if (differences.size() > shown)
        lines << QStringLiteral("Y %1 MAS").arg(differences.size() - shown);
    return refused(Problem::SchemaMismatch,
                onlyMissing ? QStringLiteral("FALTAN TABLAS O CAMPOS EN LA BASE DE DATOS")
                            : QStringLiteral("LA ESTRUCTURA DE LA BASE DE DATOS NO ES LA DE ESTE PROGRAMA"),
                path, lines.join(QLatin1Char('\r')));
}

QStringList foreignObjects(sqlite3 *db)
{
    return foreignAmong(db, catalogueRows(db, QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_schema ORDER BY rowid")));
}

} // namespace StartupCheck
