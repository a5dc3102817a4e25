#pragma once
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <functional>

class RecordSet;

// The three ways the pages use a record set, written once. Each throws
// Failure; nothing is stored unless the whole operation succeeds.
namespace Records {

using FieldValues = QList<QPair<QString, QVariant>>;

// Single-record load: Refresh; when the table has a row, calls `show` with each
// listed field's value that is not null, in the listed order. Returns false
// when the table is empty.
bool loadSingle(RecordSet &rs, const QStringList &fields,
                const std::function<void(const QString &field, const QVariant &value)> &show);

// Single-record save: rewrites the first row, or adds it when the table is
// empty; assigns the fields in order, then Update.
void saveSingle(RecordSet &rs, const FieldValues &values);

// List append: AddNew, assign in order, Update (opening the table first if needed).
void append(RecordSet &rs, const FieldValues &values);

} // namespace Records
