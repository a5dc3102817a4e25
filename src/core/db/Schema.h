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
    QStringList types;  // declared type of each field, as in the schema
    QString statement;  // its CREATE TABLE statement, as SQLite keeps it
};

const QList<Table> &tables();
const Table *table(const QString &name);
QString script();

} // namespace Schema
