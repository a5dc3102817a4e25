#include "core/db/Schema.h"

#include <QFile>
#include <QRegularExpression>

namespace Schema {

QString script()
{
    QFile f(QStringLiteral(":/data/schema.sql"));
    if (!f.open(QIODevice::ReadOnly))
        qFatal("schema resource missing");
    return QString::fromUtf8(f.readAll());
}

const QList<Table> &tables()
{
    static const QList<Table> parsed = [] {
        QList<Table> result;
        static const QRegularExpression create(QStringLiteral(R"(CREATE TABLE (\w+) \(([^;]*)\);)"));
        auto it = create.globalMatch(script());
        while (it.hasNext()) {
            const auto m = it.next();
            Table t{m.captured(1), {}, {}, m.captured(0).chopped(1)};
            for (const QString &col : m.captured(2).split(QLatin1Char(','))) {
                const QString c = col.trimmed();
                if (c.isEmpty())
                    continue;
                t.fields << c.section(QLatin1Char(' '), 0, 0);
                t.types << c.section(QLatin1Char(' '), 1).trimmed();
            }
            result << t;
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
