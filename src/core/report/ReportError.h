#pragma once
#include <QString>
#include <exception>

// A report that cannot be produced: a missing or broken template, a table or
// field the file lacks, an output that cannot be written. The cause is Spanish
// and upper case, ready for a message box.
class ReportError : public std::exception
{
public:
    explicit ReportError(QString cause) : m_cause(std::move(cause)), m_utf8(m_cause.toUtf8()) {}
    const QString &cause() const { return m_cause; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_cause;
    QByteArray m_utf8;
};

// The user stopped the report; nothing is to be told.
struct Cancelled {
};
