#include "output/PrintQueue.h"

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
    bool found = false;
    bool stopped = false;
    QString message;
};

Printer printerState(const QString &name)
{
    Printer p;
    cups_dest_t *dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.toUtf8().constData(), nullptr);
    if (!dest)
        return p;
    p.found = true;
    const char *state = cupsGetOption("printer-state", dest->num_options, dest->options);
    const char *accepting = cupsGetOption("printer-is-accepting-jobs", dest->num_options, dest->options);
    p.stopped = (state && QByteArray(state) == QByteArray::number(IPP_PSTATE_STOPPED))
                || (accepting && QByteArray(accepting) == "false");
    p.message = QString::fromUtf8(cupsGetOption("printer-state-message", dest->num_options, dest->options)).trimmed().toUpper();
    cupsFreeDests(1, dest);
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
        return {State::Failed, failure(printer, QStringLiteral("LA IMPRESORA %1 ESTA DETENIDA"), p.message)};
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
