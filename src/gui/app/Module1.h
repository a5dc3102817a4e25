#pragma once
#include <QString>

// The application-wide values: empty when a run starts, kept for the whole
// run, never stored in the database. They are the members of one object, the
// run's Session. Navigation writes ApplicantKind and SelectedReport and hands
// each page what it needs of them (the print dialog its template, the export
// dialog the closing page to return to); the export dialog writes LastExport,
// which the closing pages' panel of what the declaration lacks shows.
namespace Module1 {

// The last successful export of a run: where the copy went and the
// fingerprint read back from it.
struct Export {
    QString path;
    QString fingerprint;
};

struct Session {
    // The kind box's text when Form1 was last left with "&Siguiente": the
    // sequence the user is in, whose closing page the export dialog returns to.
    QString ApplicantKind;
    // The template a closing page's "&Imprimir" last handed the print dialog.
    QString SelectedReport;
    // Empty until the run's first export.
    Export LastExport;
    // Whether a Form1 has been made in this run: only the first one names its
    // record sets by BuildConnectionString, later ones keep the declared
    // string. Both texts open the same file, the declaration (see Location).
    bool form1Initialized = false;
};

// The values of the run. startApplication() begins a run with fresh ones; a
// test has its own for as long as a FreshSession lives.
Session &session();

// The names the pages read them by.
inline const QString &ApplicantKind()
{
    return session().ApplicantKind;
}
inline const QString &SelectedReport()
{
    return session().SelectedReport;
}
inline const Export &LastExport()
{
    return session().LastExport;
}

// A fresh Session in force while this lives (each test's); the one before
// comes back when it goes, whatever the order in which several go.
class FreshSession
{
public:
    FreshSession();
    ~FreshSession();
    FreshSession(const FreshSession &) = delete;
    FreshSession &operator=(const FreshSession &) = delete;

private:
    Session m_session;
};

// "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=<folder>\Solicitudes.mdb;Persist Security Info=False", the
// folder being the declaration's (the program directory unless that is read-only, see Location), and the
// file name that of a declaration the program was started on.
// The backslash is always inserted. A text for what shows it: the record sets open
// Location::databasePath() and never read a path out of it.
QString BuildConnectionString();

} // namespace Module1
