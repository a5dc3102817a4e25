#pragma once
#include <QList>
#include <QString>

struct sqlite3;

// What a complete declaration of each kind holds, and what a given one still
// lacks, a valid CUIT of the company and of each officer included. It only
// informs: nothing is refused because of it.
namespace Completeness {

struct Item {
    QString what;      // in plain words: "representante legal"
    QString page;      // where it is entered: "página de la empresa"
    QString pageName;  // that page's designer name: "Form1"
};

// What the declaration of `kind` in the database lacks, in page order; with
// no known kind, what every declaration holds and the kind. Throws Failure.
QList<Item> missing(sqlite3 *db, const QString &kind);
QList<Item> missing(const QString &databasePath, const QString &kind);

// "Faltan: representante legal (página de la empresa); documentación
// (página 7 del generador)." or, with nothing missing, the sentence that the
// declaration is complete.
QString summary(const QList<Item> &missing);

} // namespace Completeness
