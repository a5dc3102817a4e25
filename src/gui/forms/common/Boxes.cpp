/*
 * Moves text between a page's boxes and a record's fields over one list of name and box pairs:
 * load fills the boxes through setText, values reads them back through text, and those two pick
 * the call by the widget's actual type.
 */
#include "forms/common/Boxes.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace Boxes {

QString text(const QWidget *box)
{
    if (auto *e = qobject_cast<const QLineEdit *>(box))
        return e->text();
    if (auto *e = qobject_cast<const QPlainTextEdit *>(box))
        return e->toPlainText();
    if (auto *e = qobject_cast<const QTextEdit *>(box))
        return e->toPlainText();
    if (auto *c = qobject_cast<const QComboBox *>(box))
        return c->currentText();
    // Null, or another kind of widget, reads as empty text; setText leaves it alone.
    return {};
}

void setText(QWidget *box, const QString &text)
{
    if (auto *e = qobject_cast<QLineEdit *>(box))
        e->setText(text);
    else if (auto *e = qobject_cast<QPlainTextEdit *>(box))
        e->setPlainText(text);
    else if (auto *e = qobject_cast<QTextEdit *>(box))
        e->setPlainText(text);
    else if (auto *c = qobject_cast<QComboBox *>(box))
        c->setCurrentText(text);
}

bool load(RecordSet &rs, const Fields &fields)
{
    QStringList names;
    for (const Field &f : fields)
        names << f.name;
    return Records::loadSingle(rs, names, [&](const QString &name, const QVariant &value) {
        // No stop at the first match: two boxes bound to one field are both filled.
        for (const Field &f : fields)
            if (f.name == name)
                setText(f.box, value.toString());
    });
}

Records::FieldValues values(const Fields &fields)
{
    Records::FieldValues v;
    for (const Field &f : fields)
        v.append({f.name, text(f.box)});
    return v;
}

} // namespace Boxes
