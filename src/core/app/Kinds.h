#pragma once
#include <QList>
#include <QString>
#include <QStringList>

// The three kinds of application, in the order of Form1's kind box. Every
// place that needs a kind (the kind box and its stored code, the first page
// after Form1, the closing page the export dialog returns to, the template
// "&Imprimir" prints, the kind printed on the declaration) reads this table.
namespace Kinds {

struct Kind {
    QString name;         // as the kind box shows it and ApplicantKind holds it
    int code;             // SOL_GENERAL.CODIGO
    QStringList pages;    // its own pages, in order, after Form1
    QString report;       // template printed from the closing page
    QString printedName;  // the kind as the declaration prints it
    QString tablePrefix;  // its own tables' names begin with it: "GEN_"

    // Shown by Form1's "&Siguiente".
    QString firstPage() const { return pages.first(); }
    // Carries "&Imprimir", "&Exportar Base" and "&Salir".
    QString closingPage() const { return pages.last(); }
};

const QList<Kind> &all();
// nullptr when no kind has that name, code or closing page.
const Kind *byName(const QString &name);
const Kind *byCode(int code);
const Kind *byClosingPage(const QString &page);
// The kind whose pages hold `page` (not Form1, which every kind has).
const Kind *byPage(const QString &page);

} // namespace Kinds
