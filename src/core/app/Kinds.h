#pragma once
#include <QList>
#include <QString>

// The three kinds of application, in the order of Form1's kind box. Every
// place that needs a kind (the kind box and its stored code, the first page
// after Form1, the closing page the export dialog returns to, the template
// "&Imprimir" prints, the kind printed on the declaration) reads this table.
namespace Kinds {

struct Kind {
    QString name;         // as the kind box shows it and ApplicantKind holds it
    int code;             // SOL_GENERAL.CODIGO
    QString firstPage;    // shown by Form1's "&Siguiente"
    QString closingPage;  // carries "&Imprimir", "&Exportar Base" and "&Salir"
    QString report;       // template printed from the closing page
    QString printedName;  // the kind as the declaration prints it
};

const QList<Kind> &all();
// nullptr when no kind has that name, code or closing page.
const Kind *byName(const QString &name);
const Kind *byCode(int code);
const Kind *byClosingPage(const QString &page);

} // namespace Kinds
