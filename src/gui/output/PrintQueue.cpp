#include "gui/output/PrintQueue.h"

#include <cups/cups.h>
#include <algorithm>

namespace PrintQueue {

namespace {

template <class F>
void forEachJob(const QString &printer, F f)
{
    cups_job_t *jobs = nullptr;
    const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, printer.toUtf8().constData(), 0, CUPS_WHICHJOBS_ALL);
    for (int i = 0; i < n; ++i)
        f(jobs[i]);
    cupsFreeJobs(n, jobs);
}

struct Printer {
    bool stopped = false;
    QString message;
};

Printer printerState(const QString &name)
{
    Printer p;
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, "/printers/%s",
                     name.toUtf8().constData());
    ipp_t *request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    static const char *const wanted[] = {"printer-state", "printer-state-message", "printer-is-accepting-jobs"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 3, nullptr, wanted);
    ipp_t *response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
    if (!response)
        return p;
    if (ippGetStatusCode(response) <= IPP_STATUS_OK_EVENTS_COMPLETE) {
        if (ipp_attribute_t *a = ippFindAttribute(response, "printer-state", IPP_TAG_ENUM))
            p.stopped = ippGetInteger(a, 0) == IPP_PSTATE_STOPPED;
        if (ipp_attribute_t *a = ippFindAttribute(response, "printer-is-accepting-jobs", IPP_TAG_BOOLEAN))
            p.stopped = p.stopped || !ippGetBoolean(a, 0);
        if (ipp_attribute_t *a = ippFindAttribute(response, "printer-state-message", IPP_TAG_TEXT))
            p.message = QString::fromUtf8(ippGetString(a, 0, nullptr)).trimmed().toUpper();
    }
    ippDelete(response);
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
    forEachJob(printer, [&](const cups_job_t &j) {
        if (j.id > after && QString::fromUtf8(j.title) == title)
            found = found ? std::min(found, j.id) : j.id;
    });
    return found;
}

Status status(const QString &printer, int job)
{
    int state = -1;
    forEachJob(printer, [&](const cups_job_t &j) {
        if (j.id == job)
            state = j.state;
    });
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
    cupsCancelJob2(CUPS_HTTP_DEFAULT, printer.toUtf8().constData(), job, 1);
}

QString lastError()
{
    if (cupsLastError() <= IPP_STATUS_OK_EVENTS_COMPLETE)
        return {};
    return QString::fromUtf8(cupsLastErrorString()).toUpper();
}

} // namespace PrintQueue
