#pragma once
#include <QString>
#include <exception>

// A database operation that failed. Storage never shows a dialog: it throws
// this, and the page decides what the user sees. Both texts are Spanish and
// upper case, ready for a message box.
class DbError : public std::exception
{
public:
    DbError(QString operation, QString cause)
        : m_operation(std::move(operation)), m_cause(std::move(cause)), m_utf8((m_operation + ": " + m_cause).toUtf8()) {}
    // What could not be done, e.g. "GRABAR EN LA TABLA SOL_GENERAL".
    const QString &operation() const { return m_operation; }
    // Why, e.g. "EL DISCO ESTA LLENO".
    const QString &cause() const { return m_cause; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_operation;
    QString m_cause;
    QByteArray m_utf8;
};
