#pragma once
#include <QString>

// The application-wide values: both empty at start, kept for the whole run,
// never stored in the database.
namespace Module1 {

// The kind box's text when Form1 was last left with "&Siguiente": tells the
// export dialog which closing page to return to.
QString &ApplicantKind();
// The template the print dialog prints, set by a closing page's "&Imprimir".
QString &SelectedReport();

// The last successful export of this run: where the copy went and the
// fingerprint read back from it (empty until then).
struct Export {
    QString path;
    QString fingerprint;
};
Export &LastExport();

// "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=<folder>\Solicitudes.mdb;Persist Security Info=False", the
// folder being the declaration's (the program directory unless that is read-only, see Location), and the
// file name that of a declaration the program was started on.
// The backslash is always inserted. A text for what shows it: the record sets open
// Location::databasePath() and never read a path out of it.
QString BuildConnectionString();

} // namespace Module1
