#pragma once
#include <QList>
#include <QString>

// The 24 provinces of the province selector, in the order its list
// shows them (not alphabetical): the name the list shows and the three-letter
// code that is stored. The selector and the printed declaration read this one
// table.
namespace Provinces {

struct Province {
    QString name;  // as the list shows it: "CORDOBA"
    QString code;  // as it is stored: "CBA"
    QString printedName;  // as the declaration prints it, with its accents: "CÓRDOBA"
    QString formerName;   // a name the list once showed for this code, still understood
};

const QList<Province> &all();
// The province of that exact name, or former name; nullptr when none.
const Province *byName(const QString &name);
// nullptr when no province has that exact code.
const Province *byCode(const QString &code);

} // namespace Provinces
