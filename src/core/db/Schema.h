#pragma once
#include <QList>
#include <QString>
#include <QStringList>

// The tables and fields the program expects, read from the schema compiled
// into the program (data/schema.sql), so the delivered database and the
// start-up check come from one source.
namespace Schema {

struct Table {
    QString name;
    QStringList fields;
};

const QList<Table> &tables();
const Table *table(const QString &name);
QString script();

} // namespace Schema
