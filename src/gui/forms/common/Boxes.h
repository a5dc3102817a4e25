#pragma once
#include "db/Records.h"

#include <QList>
#include <QString>

class QWidget;
class RecordSet;

// The boxes of a page bound to the fields of a table, for the single-record
// load and save and the list append that every page does the same way.
namespace Boxes {

struct Field {
    QString name;
    QWidget *box;  // a text box (single- or multi-line) or a combo box
};
using Fields = QList<Field>;

QString text(const QWidget *box);
void setText(QWidget *box, const QString &text);

// Single-record load into the boxes: a null field leaves its box as it is.
// Returns false when the table has no row. Throws DbError.
bool load(RecordSet &rs, const Fields &fields);

// The boxes' texts, as typed, in the fields' order.
Records::FieldValues values(const Fields &fields);

} // namespace Boxes
