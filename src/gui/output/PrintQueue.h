#pragma once
#include <QString>

// What became of a print sent to a printer of the system's print service
// (CUPS): Qt hands the pages over and says no more, so a queue that fails
// (its backend cannot reach the printer, the printer is stopped) would go
// unnoticed. The job is found by its number and title and followed here.
namespace PrintQueue {

// The highest job number the service has given so far for `printer`.
int lastJob(const QString &printer);
// The job titled `title` that `printer` got after job `after`; 0 when none,
// -1 when the service's list of jobs cannot be read.
int jobAfter(const QString &printer, const QString &title, int after);

// Unknown: the service's list of jobs cannot be read (the service gone).
enum class State { Waiting, Printing, Done, Failed, Unknown };
struct Status {
    State state = State::Waiting;
    QString cause;        // when Failed: upper case, naming the printer; when Unknown: the service's answer
    bool queued = false;  // when Failed: the job is still in the queue (held, or the printer stopped)
};
Status status(const QString &printer, int job);
void cancel(const QString &printer, int job);
// The service's last answer, upper case ("" when it was a success).
[[nodiscard]] QString lastError();

} // namespace PrintQueue
