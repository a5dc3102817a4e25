/*
 * Carries out what the command line asks for and gives the exit code. `run` answers help, version
 * and mistakes itself, hands the window and the PDF to another program, and sends the rest to
 * `missing` or `fingerprints`. Those two open each file through a `Reading`, which examines the
 * database on a read-only connection before anything else is asked of it, and throws Failure when
 * it is refused. Failures are caught file by file, printed by `failure` and kept in the exit code,
 * so one bad file does not stop the others.
 */
#include "core/declaration/Commands.h"
#include "core/app/Kinds.h"
#include "core/app/Programs.h"
#include "core/db/Database.h"
#include "core/Failure.h"
#include "core/db/StartupCheck.h"
#include "core/declaration/Completeness.h"
#include "core/declaration/Fingerprint.h"

#include <QFileInfo>
#include <cstdio>

using CommandLine::Action;
using CommandLine::Exit;

namespace Commands {

namespace {

// Drops debug, info and warning messages of Qt, so that only critical and fatal ones reach stderr
// among the commands' own messages.
void toolkitNotes(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        print(stderr, message + QLatin1Char('\n'));
}

int fingerprints(const QStringList &files, bool whole)
{
    const QString operation = QStringLiteral("CALCULAR LA HUELLA DE LA DECLARACION");
    int rc = Exit::Done;
    for (const QString &file : files) {
        try {
            // A file is refused for what the other commands refuse it for, in
            // their words; what it holds is then hashed as it was checked.
            Reading reading(file, operation);
            const QByteArray digest = Fingerprint::digest(reading.db());
            print(stdout, (whole ? Fingerprint::whole(digest) : Fingerprint::shown(digest)) + QStringLiteral("  ") + file
                              + QLatin1Char('\n'));
        } catch (const Failure &e) {
            failure(file, e, operation);
            // Stays set even when later files succeed. The `Reading` has closed its file by now,
            // since it is destroyed on leaving the try block.
            rc = Exit::FingerprintUnreadable;
        }
    }
    return rc;
}

int missing(const QStringList &files)
{
    const QString operation = QStringLiteral("REVISAR LA DECLARACION");
    bool incomplete = false, unreadable = false;
    for (const QString &file : files) {
        try {
            Reading reading(file, operation);
            const Kinds::Kind *kind = reading.storedKind();
            // Without a known kind the name is empty: both Completeness calls get the empty name,
            // and the printed line has no kind in brackets.
            const QString kindName = kind ? kind->name : QString();
            const QList<Completeness::Item> items = Completeness::missing(reading.db(), kindName);
            incomplete = incomplete || !items.isEmpty();
            // The other kinds' rows are said after, and lack nothing.
            QString said = Completeness::summary(items);
            for (const QString &other : Completeness::otherKinds(reading.db(), kindName))
                said += QLatin1Char(' ') + other + QLatin1Char('.');
            print(stdout, file + (kind ? QStringLiteral(" (%1)").arg(kind->name) : QString()) + QStringLiteral(": ") + said
                              + QLatin1Char('\n'));
        } catch (const Failure &e) {
            failure(file, e, operation);
            unreadable = true;
        }
    }
    // A file that could not be read outweighs an incomplete one: with one of each, the code is
    // Unreadable.
    return unreadable ? Exit::Unreadable : incomplete ? Exit::Incomplete : Exit::Done;
}

// The window or the PDF, in the program that has the libraries for it.
int handOver(const char *program, char **argv, int failed)
{
    // Coming back from the hand-over counts as a failure: the text it returns is printed as the
    // error, and `failed` is the exit code.
    print(stderr, QStringLiteral("solicitudes: %1\n").arg(Programs::handOver(program, argv)));
    return failed;
}

} // namespace

void print(std::FILE *to, const QString &text)
{
    std::fputs(text.toUtf8().constData(), to);
}

void failure(const QString &file, const Failure &error, const QString &operation)
{
    // A failure that names no operation of its own gets the command's, so the message always says
    // what was being done.
    const Failure named = error.operation().isEmpty() ? Failure(operation, error.cause()) : error;
    print(stderr, file + QStringLiteral(": ") + named.text(QLatin1Char('\n')) + QLatin1Char('\n'));
}

void quietToolkit()
{
    qInstallMessageHandler(toolkitNotes);
}

Reading::Reading(const QString &path, const QString &operation) : m_path(QFileInfo(path).absoluteFilePath())
{
    m_db = Database::readOnlyConnection(m_path, operation);
    const StartupCheck::Result r = StartupCheck::examine(m_db, m_path);
    if (!r.ok()) {
        // The destructor does not run for an object whose constructor throws, so the connection
        // has to be closed here.
        close();
        QString cause = r.value.what;
        // The detail's lines are joined with "; ", which keeps the cause on one line: "A\rB" reads
        // "A; B".
        if (!r.value.detail.isEmpty())
            cause += QStringLiteral(": ") + QString(r.value.detail).replace(QLatin1Char('\r'), QLatin1String("; "));
        throw Failure(operation, cause);
    }
}

Reading::~Reading()
{
    close();
}

// The kind named by the first row's code, blanks around it ignored. Null when the table has no
// row, when the code is not a number, or when `Kinds::byCode` finds none.
const Kinds::Kind *Reading::storedKind()
{
    Database::Statement q(m_db, QStringLiteral("SELECT CODIGO FROM SOL_GENERAL ORDER BY rowid LIMIT 1"),
                          QStringLiteral("LEER LA TABLA SOL_GENERAL"), Database::Statement::Once);
    if (!q.next())
        return nullptr;
    bool ok = false;
    const int code = q.value(0).toString().trimmed().toInt(&ok);
    return ok ? Kinds::byCode(code) : nullptr;
}

void Reading::close()
{
    // Connections are closed by path, so `m_path` must stay the one the connection was opened
    // with.
    m_db = nullptr;
    Database::close(m_path);
}

int run(const CommandLine::Request &request, char **argv)
{
    switch (request.action) {
    case Action::Help:
        print(stdout, CommandLine::help());
        return Exit::Done;
    case Action::Version:
        print(stdout, CommandLine::version());
        return Exit::Done;
    case Action::Mistake:
        print(stderr, QStringLiteral("solicitudes: %1\n").arg(request.mistake) + CommandLine::usage());
        return Exit::Unreadable;
    case Action::Window:
        return handOver(Programs::Window, argv, 1);
    case Action::Pdf:
        return handOver(Programs::Pdf, argv, Exit::Unreadable);
    default:
        break;
    }
    quietToolkit();
    // Any action not handled by the switch and other than Missing ends up in `fingerprints`.
    const int rc = request.action == Action::Missing ? missing(request.files) : fingerprints(request.files, request.whole);
    std::fflush(stdout);
    Database::closeAll();
    return rc;
}

} // namespace Commands
