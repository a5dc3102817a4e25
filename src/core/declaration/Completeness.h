#pragma once
#include <QList>
#include <QString>

struct sqlite3;

// What a complete declaration of each kind holds, and what a given one still
// lacks, a valid CUIT of the company and of each officer included; and, first,
// what the file holds that its paper does not show. It only informs: nothing
// is refused because of it.
namespace Completeness {

struct Item {
    QString what;  // in plain words: "representante legal"
    QString page;  // where it is entered: "página de la empresa"
    // What the file holds and the paper does not show, said as a message
    // ("EL ARCHIVO TIENE 2 FILAS EN SOL_GENERAL; SE IMPRIME LA PRIMERA"): a
    // second row of a table of one record (the window shows and rewrites the
    // first), or a value the program never stores in a field the paper does
    // not print. It can only have come from outside the program.
    bool hidden = false;
    QString pageName;  // that page's designer name: "Form1"
};

// What the declaration of `kind` in the database holds hidden (for its kind's
// tables and the company's) and then what it lacks, in page order; with no
// known kind, what every declaration holds and the kind. Throws Failure.
QList<Item> missing(sqlite3 *db, const QString &kind);
QList<Item> missing(const QString &databasePath, const QString &kind);

// What the file keeps in the tables of the kinds it does not declare (rows
// left there when the kind was changed on the company's page, or put there
// from outside): they are in the fingerprint and not on this kind's paper.
// One message per kind ("EL ARCHIVO TIENE ADEMAS 3 FILAS DEL TRANSPORTISTA
// (TRA_VEHI), OTRA ACTIVIDAD: ENTRAN EN LA HUELLA Y NO SE IMPRIMEN"); only
// said, never lacking: the declaration is as complete without them. With no
// known kind, none. Throws Failure.
QStringList otherKinds(sqlite3 *db, const QString &kind);

// What the checklist beside the pages shows: what the declaration holds
// hidden and lacks, then each of otherKinds() as an item of the file's
// (`hidden`, on no page), which lacks nothing.
QList<Item> checklist(const QString &databasePath, const QString &kind);

// "Faltan: representante legal (página de la empresa); documentación
// (página 7 del generador)." or, with nothing missing, the sentence that the
// declaration is complete; what is hidden goes before, a sentence each
// ("EL ARCHIVO TIENE 2 FILAS EN SOL_GENERAL; SE IMPRIME LA PRIMERA.").
QString summary(const QList<Item> &missing);

} // namespace Completeness
