#pragma once
#include <QString>
#include <exception>

// Something the user asked for that could not be done, told to the user:
// storage, reading a declaration, a report, an output. Code below the pages
// never shows a dialog: it throws this, and the page or command decides what
// the user sees. Both texts are Spanish and upper case, ready for a message
// box.
class Failure : public std::exception
{
public:
    // What could not be done, e.g. "GRABAR EN LA TABLA SOL_GENERAL", and why,
    // e.g. "NO HAY ESPACIO LIBRE EN EL DISCO".
    Failure(QString operation, QString cause)
        : m_operation(std::move(operation)), m_cause(std::move(cause)), m_utf8(message().toUtf8()) {}
    // A failure whose cause says it all (a template, a printer, a PDF file).
    explicit Failure(QString cause) : Failure(QString(), std::move(cause)) {}

    // Empty when the cause says it all.
    const QString &operation() const { return m_operation; }
    const QString &cause() const { return m_cause; }
    // What the user is told, the one text of a failure: "NO SE PUDO
    // OPERATION", a line break, the cause; the cause alone when it says it
    // all. A box breaks its lines with a carriage return, a command's output
    // with a newline.
    QString text(QChar lineBreak = QLatin1Char('\r')) const
    {
        return m_operation.isEmpty() ? m_cause : QStringLiteral("NO SE PUDO ") + m_operation + lineBreak + m_cause;
    }
    // On one line (a refusal's cause, what()): "OPERATION: CAUSE", or the
    // cause alone.
    QString message() const { return m_operation.isEmpty() ? m_cause : m_operation + QStringLiteral(": ") + m_cause; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_operation;
    QString m_cause;
    QByteArray m_utf8;
};
