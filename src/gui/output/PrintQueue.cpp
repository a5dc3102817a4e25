#include "gui/output/PrintQueue.h"

#include <QLibrary>
#include <cups/cups.h>
#include <algorithm>
#include <type_traits>

namespace PrintQueue {

namespace {

// The print service's library is loaded when a print is first followed, not
// with the program: linked, it and the thirty libraries it needs (TLS,
// Kerberos, Avahi) would be loaded, relocated and resident from the start of
// every run, printing or not. Qt's own print support loads it the same way.
struct Cups {
    decltype(&::cupsGetJobs2) getJobs = nullptr;
    decltype(&::cupsFreeJobs) freeJobs = nullptr;
    decltype(&::httpAssembleURIf) assembleUri = nullptr;
    decltype(&::ippNewRequest) newRequest = nullptr;
    decltype(&::ippAddString) addString = nullptr;
    decltype(&::ippAddStrings) addStrings = nullptr;
    decltype(&::cupsDoRequest) doRequest = nullptr;
    decltype(&::ippGetStatusCode) statusCode = nullptr;
    decltype(&::ippFindAttribute) findAttribute = nullptr;
    decltype(&::ippGetInteger) getInteger = nullptr;
    decltype(&::ippGetBoolean) getBoolean = nullptr;
    decltype(&::ippGetString) getString = nullptr;
    decltype(&::ippDelete) deleteIpp = nullptr;
    decltype(&::cupsCancelJob2) cancelJob = nullptr;
    decltype(&::cupsLastError) lastError = nullptr;
    decltype(&::cupsLastErrorString) lastErrorString = nullptr;
    QString missing;  // why the library cannot be used; empty when it can
};

const Cups &cups()
{
    static const Cups loaded = [] {
        Cups c;
        QLibrary lib(QStringLiteral("cups"), 2);
        if (!lib.load()) {
            c.missing = QStringLiteral("NO SE PUDO CARGAR LA BIBLIOTECA DEL SERVICIO DE IMPRESION (%1)")
                            .arg(lib.errorString().toUpper());
            return c;
        }
        auto resolve = [&](auto &f, const char *name) {
            f = reinterpret_cast<std::remove_reference_t<decltype(f)>>(lib.resolve(name));
            if (!f && c.missing.isEmpty())
                c.missing = QStringLiteral("LA BIBLIOTECA DEL SERVICIO DE IMPRESION NO TIENE %1").arg(QLatin1String(name));
        };
        resolve(c.getJobs, "cupsGetJobs2");
        resolve(c.freeJobs, "cupsFreeJobs");
        resolve(c.assembleUri, "httpAssembleURIf");
        resolve(c.newRequest, "ippNewRequest");
        resolve(c.addString, "ippAddString");
        resolve(c.addStrings, "ippAddStrings");
        resolve(c.doRequest, "cupsDoRequest");
        resolve(c.statusCode, "ippGetStatusCode");
        resolve(c.findAttribute, "ippFindAttribute");
        resolve(c.getInteger, "ippGetInteger");
        resolve(c.getBoolean, "ippGetBoolean");
        resolve(c.getString, "ippGetString");
        resolve(c.deleteIpp, "ippDelete");
        resolve(c.cancelJob, "cupsCancelJob2");
        resolve(c.lastError, "cupsLastError");
        resolve(c.lastErrorString, "cupsLastErrorString");
        // Kept loaded for the rest of the run (QLibrary does not unload it
        // when it goes out of scope).
        return c;
    }();
    return loaded;
}

bool available()
{
    return cups().missing.isEmpty();
}

// False when the service's list of jobs could not be read.
template <class F>
bool forEachJob(const QString &printer, F f)
{
    if (!available())
        return false;
    cups_job_t *jobs = nullptr;
    const int n = cups().getJobs(CUPS_HTTP_DEFAULT, &jobs, printer.toUtf8().constData(), 0, CUPS_WHICHJOBS_ALL);
    for (int i = 0; i < n; ++i)
        f(jobs[i]);
    if (n > 0)
        cups().freeJobs(n, jobs);
    return n >= 0;
}

struct Printer {
    bool stopped = false;
    QString message;
};

Printer printerState(const QString &name)
{
    Printer p;
    if (!available())
        return p;
    const Cups &c = cups();
    char uri[HTTP_MAX_URI];
    c.assembleUri(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, "/printers/%s",
                     name.toUtf8().constData());
    ipp_t *request = c.newRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    c.addString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    static const char *const wanted[] = {"printer-state", "printer-state-message", "printer-is-accepting-jobs"};
    c.addStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 3, nullptr, wanted);
    ipp_t *response = c.doRequest(CUPS_HTTP_DEFAULT, request, "/");
    if (!response)
        return p;
    if (c.statusCode(response) <= IPP_STATUS_OK_EVENTS_COMPLETE) {
        if (ipp_attribute_t *a = c.findAttribute(response, "printer-state", IPP_TAG_ENUM))
            p.stopped = c.getInteger(a, 0) == IPP_PSTATE_STOPPED;
        if (ipp_attribute_t *a = c.findAttribute(response, "printer-is-accepting-jobs", IPP_TAG_BOOLEAN))
            p.stopped = p.stopped || !c.getBoolean(a, 0);
        if (ipp_attribute_t *a = c.findAttribute(response, "printer-state-message", IPP_TAG_TEXT))
            p.message = QString::fromUtf8(c.getString(a, 0, nullptr)).trimmed().toUpper();
    }
    c.deleteIpp(response);
    return p;
}

// `what` names the printer with %1.
QString failure(const QString &printer, const QString &what, const QString &message)
{
    QString cause = what.arg(printer.toUpper());
    if (!message.isEmpty())
        cause += QStringLiteral(" (%1)").arg(message);
    return cause;
}

} // namespace

int lastJob(const QString &printer)
{
    int last = 0;
    forEachJob(printer, [&](const cups_job_t &j) { last = std::max(last, j.id); });
    return last;
}

int jobAfter(const QString &printer, const QString &title, int after)
{
    int found = 0;
    const bool read = forEachJob(printer, [&](const cups_job_t &j) {
        if (j.id > after && QString::fromUtf8(j.title) == title)
            found = found ? std::min(found, j.id) : j.id;
    });
    return read ? found : -1;
}

Status status(const QString &printer, int job)
{
    int state = -1;
    const bool read = forEachJob(printer, [&](const cups_job_t &j) {
        if (j.id == job)
            state = j.state;
    });
    // The list could not be read: nothing is known of the job, least of all
    // that it was printed.
    if (!read)
        return {State::Unknown, lastError()};
    // A finished job the service keeps no history of is gone from its list.
    if (state < 0 || state == IPP_JSTATE_COMPLETED)
        return {State::Done, {}};
    const Printer p = printerState(printer);
    switch (state) {
    case IPP_JSTATE_STOPPED:
        return {State::Failed, failure(printer, QStringLiteral("EL TRABAJO FUE DETENIDO EN LA IMPRESORA %1"), p.message)};
    case IPP_JSTATE_CANCELED:
        return {State::Failed, failure(printer, QStringLiteral("EL TRABAJO FUE CANCELADO EN LA IMPRESORA %1"), p.message)};
    case IPP_JSTATE_ABORTED:
        return {State::Failed, failure(printer, QStringLiteral("LA IMPRESORA %1 NO PUDO IMPRIMIR EL INFORME"), p.message)};
    default:
        break;
    }
    if (p.stopped)
        return {State::Failed, failure(printer, QStringLiteral("LA IMPRESORA %1 ESTA DETENIDA"), p.message), true};
    // The program sends no job to be held: a held one is one the service
    // could not send to the printer and keeps to try again later.
    if (state == IPP_JSTATE_HELD)
        return {State::Failed, failure(printer, QStringLiteral("LA IMPRESORA %1 NO IMPRIMIO EL INFORME"), p.message), true};
    return {state == IPP_JSTATE_PROCESSING ? State::Printing : State::Waiting, {}};
}

void cancel(const QString &printer, int job)
{
    if (available())
        cups().cancelJob(CUPS_HTTP_DEFAULT, printer.toUtf8().constData(), job, 1);
}

QString lastError()
{
    if (!available())
        return cups().missing;
    if (cups().lastError() <= IPP_STATUS_OK_EVENTS_COMPLETE)
        return {};
    return QString::fromUtf8(cups().lastErrorString()).toUpper();
}

} // namespace PrintQueue
