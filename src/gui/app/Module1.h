#pragma once
#include <QString>

// The application-wide values: empty when a run starts, kept for the whole
// run, never stored in the database. They are the members of one object, the
// run's Session. Navigation writes ApplicantKind, whose closing page the
// export dialog returns to; the export dialog writes LastExport, which the
// closing pages' panel of what the declaration lacks shows.
namespace Module1 {

// The last successful export of a run: where the copy went and the
// fingerprint read back from it.
struct Export {
    QString path;
    QString fingerprint;
};

// Kept for their names, read by nothing. The pages are described with them
// (the code module's BuildConnectionString, which Form1's Initialize gives
// its two record sets the first time in a run; the template a closing page's
// "&Imprimir" sets), so they are here, together, written where the pages
// write them. What the program does comes from elsewhere: every record set
// opens Location::databasePath(), and the print dialog is handed its
// template (Navigation::showPrintDialog).
struct Named {
    // The template a closing page's "&Imprimir" last chose.
    QString SelectedReport;
    // Whether a Form1 has been made in this run.
    bool form1Initialized = false;
    // What the run's first Form1 gave its record sets Adodc1 and Adodc2.
    QString Adodc1ConnectionString;
    QString Adodc2ConnectionString;
};
// "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=<folder>\Solicitudes.mdb;Persist Security Info=False", the
// folder being the declaration's (the program directory unless that is read-only, see Location), and the
// file name that of a declaration the program was started on; the backslash is always inserted.
QString BuildConnectionString();

struct Session {
    // The kind box's text when Form1 was last left with "&Siguiente": the
    // sequence the user is in, whose closing page the export dialog returns to.
    QString ApplicantKind;
    // Empty until the run's first export.
    Export LastExport;
    Named named;
};

// The values of the run. startApplication() begins a run with fresh ones; a
// test has its own for as long as a FreshSession lives.
Session &session();

// The names the pages read them by.
inline const QString &ApplicantKind()
{
    return session().ApplicantKind;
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

} // namespace Module1
