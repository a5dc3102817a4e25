/*
 * Cuts the schema text compiled into the program into tables by a plain text scan. The cutting
 * happens once, at the first call of `tables`; later calls, and the lookups by name in `table`,
 * use that same static list. Pointers given by `table` point into it.
 */
#include "core/db/Schema.h"

#include "SchemaSql.h"

namespace Schema {

QString script()
{
    return QString::fromUtf8(SchemaSql, sizeof SchemaSql - 1);
}

const QList<Table> &tables()
{
    // Read with a plain scan, not a regular expression: every command pays
    // for this at its start, and compiling one costs more than the scan.
    static const QList<Table> parsed = [] {
        QList<Table> result;
        const QString all = script();
        const QLatin1String create("CREATE TABLE ");
        for (qsizetype at = all.indexOf(create); at >= 0; at = all.indexOf(create, at)) {
            const qsizetype open = all.indexOf(QLatin1String(" ("), at);
            const qsizetype close = all.indexOf(QLatin1String(");"), open);
            if (open < 0 || close < 0)
                qFatal("schema resource cut short");
            Table t{all.mid(at + create.size(), open - at - create.size()), {}, {}, all.mid(at, close + 1 - at)};
            // Every comma ends a field here, so the schema must keep commas out of its types and
            // constraints.
            for (const QStringView col : QStringView(all).mid(open + 2, close - open - 2).split(QLatin1Char(','))) {
                const QStringView c = col.trimmed();
                if (c.isEmpty())
                    continue;
                const qsizetype blank = c.indexOf(QLatin1Char(' '));
                t.fields << (blank < 0 ? c : c.left(blank)).toString();
                // `A TEXT NOT NULL` gives field `A` and type `TEXT NOT NULL`; a field without a
                // blank gets an empty type, which keeps both lists in step.
                t.types << (blank < 0 ? QStringView() : c.mid(blank + 1).trimmed()).toString();
            }
            result << t;
            at = close;
        }
        return result;
    }();
    return parsed;
}

const Table *table(const QString &name)
{
    for (const Table &t : tables())
        if (t.name == name)
            return &t;
    return nullptr;
}

} // namespace Schema
