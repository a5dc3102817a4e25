#include "core/declaration/Commands.h"
#include "core/app/Kinds.h"
#include "core/db/Database.h"
#include "core/Failure.h"
#include "core/db/Location.h"
#include "core/db/StartupCheck.h"
#include "core/declaration/Completeness.h"
#include "core/declaration/Fingerprint.h"
#include "core/report/OutputTarget.h"
#include "core/declaration/Declaration.h"
#include "core/report/ReportDocument.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <cstdio>
#include <memory>

using CommandLine::Action;
using CommandLine::Exit;

namespace Commands {

namespace {

void print(std::FILE *to, const QString &text)
{
    std::fputs(text.toUtf8().constData(), to);
}

// Standard error carries the program's own words only: the toolkit's notes
// (no runtime folder, a font it looked for) are not for the user of a command.
void toolkitNotes(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        print(stderr, message + QLatin1Char('\n'));
}

void failure(const QString &file, const QString &operation, const QString &cause)
{
    print(stderr, QStringLiteral("%1: NO SE PUDO %2\n%3\n").arg(file, operation, cause));
}

// A declaration opened to be read as it is (Database::readOnlyConnection),
// refused for what the start-up check refuses a file for once it is open:
// damage, a catalogue that is not the program's. Everything is read in one
// read transaction; the connection closes with this object.
class Reading
{
public:
    Reading(const QString &path, const QString &operation) : m_path(QFileInfo(path).absoluteFilePath())
    {
        m_db = Database::readOnlyConnection(m_path, operation);
        const StartupCheck::Result r = StartupCheck::examine(m_db, m_path);
        if (!r.ok()) {
            close();
            QString cause = r.value.what;
            if (!r.value.detail.isEmpty())
                cause += QStringLiteral(": ") + QString(r.value.detail).replace(QLatin1Char('\r'), QLatin1String("; "));
            throw Failure(operation, cause);
        }
    }
    ~Reading() { close(); }
    Reading(const Reading &) = delete;
    Reading &operator=(const Reading &) = delete;

    sqlite3 *db() { return m_db; }

    // The kind stored in the company record (SOL_GENERAL.CODIGO), or none.
    const Kinds::Kind *storedKind()
    {
        Database::Statement q(m_db, QStringLiteral("SELECT CODIGO FROM SOL_GENERAL ORDER BY rowid LIMIT 1"),
                              QStringLiteral("LEER LA TABLA SOL_GENERAL"), Database::Statement::Once);
        if (!q.next())
            return nullptr;
        bool ok = false;
        const int code = q.value(0).toString().trimmed().toInt(&ok);
        return ok ? Kinds::byCode(code) : nullptr;
    }

private:
    void close()
    {
        m_db = nullptr;
        Database::close(m_path);
    }

    QString m_path;
    sqlite3 *m_db = nullptr;
};

int fingerprints(const QStringList &files, bool whole)
{
    const QString operation = QStringLiteral("CALCULAR LA HUELLA DE LA DECLARACION");
    int rc = Exit::Done;
    for (const QString &file : files) {
        try {
            // A file is refused for what the other commands refuse it for, in their words.
            { const Reading reading(file, operation); }
            const QByteArray digest = Fingerprint::digest(file);
            print(stdout, (whole ? Fingerprint::whole(digest) : Fingerprint::shown(digest)) + QStringLiteral("  ") + file
                              + QLatin1Char('\n'));
        } catch (const Failure &e) {
            failure(file, e.operation(), e.cause());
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
            const QList<Completeness::Item> items = Completeness::missing(reading.db(), kind ? kind->name : QString());
            incomplete = incomplete || !items.isEmpty();
            print(stdout, file + (kind ? QStringLiteral(" (%1)").arg(kind->name) : QString()) + QStringLiteral(": ")
                              + Completeness::summary(items) + QLatin1Char('\n'));
        } catch (const Failure &e) {
            failure(file, e.operation(), e.cause());
            unreadable = true;
        }
    }
    return unreadable ? Exit::Unreadable : incomplete ? Exit::Incomplete : Exit::Done;
}

// A file the program reads, which no PDF may replace.
int pdfs(const QStringList &files, const QStringList &named)
{
    const QString operation = QStringLiteral("ESCRIBIR EL PDF DE LA DECLARACION");
    // Besides what a print of the program may never replace, every declaration
    // of this call and the user's own, with their side files.
    QList<OutputTarget::Input> inputs;
    for (const QString &file : files)
        inputs += OutputTarget::declarationFiles(QFileInfo(file).absoluteFilePath(), QStringLiteral("A LA DECLARACION"));
    inputs += OutputTarget::declarationFiles(QDir(Location::userDataDirectory()).filePath(QLatin1String(Location::DatabaseFileName)),
                                             QStringLiteral("A LA DECLARACION DEL USUARIO"));

    int rc = Exit::Done;
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QString &file = files[i];
        try {
            // This file is the declaration the program prints, as the print dialog prints its own.
            Location::setDeclaration(file);
            std::unique_ptr<ReportDocument> doc;
            QString templatePath;
            {
                Reading reading(Location::databasePath(), operation);
                const Kinds::Kind *kind = reading.storedKind();
                if (!kind)
                    throw Failure(operation, QStringLiteral("FALTA LA ACTIVIDAD GRABADA EN LOS DATOS DE LA EMPRESA (GENERADOR, "
                                                            "OPERADOR O TRANSPORTISTA): SIN ELLA NO SE SABE QUE DECLARACION IMPRIMIR"));
                templatePath = QDir(Location::programDirectory()).filePath(kind->report);
                doc = Declaration::print(templatePath, Location::databasePath());
            }
            const QString pdf = !named.value(i).isEmpty()
                                    ? named[i]
                                    : QDir::cleanPath(QFileInfo(file).dir().filePath(doc->proposedFileName()));
            if (const QString refused = OutputTarget::refusal(pdf, OutputTarget::inputs(templatePath) + inputs);
                !refused.isEmpty())
                throw Failure(refused);
            doc->writePdf(pdf);
            // Two files of this call never write one PDF.
            inputs.append({pdf, QStringLiteral("AL PDF DE OTRA DECLARACION DE ESTA ORDEN")});
            print(stdout, pdf + QLatin1Char('\n'));
        } catch (const Failure &e) {
            // A report's failure says only why: the command names what it did.
            failure(file, e.operation().isEmpty() ? operation : e.operation(), e.cause());
            rc = Exit::Unreadable;
        }
    }
    Location::setDeclaration({});
    return rc;
}

} // namespace

int run(const CommandLine::Request &request, char *programName)
{
    switch (request.action) {
    case Action::Help:
        print(stdout, CommandLine::help());
        return Exit::Done;
    case Action::Version:
        print(stdout, CommandLine::version());
        return Exit::Done;
    case Action::Mistake:
    case Action::Window:
        print(stderr, QStringLiteral("solicitudes: %1\n").arg(request.mistake) + CommandLine::usage());
        return Exit::Unreadable;
    default:
        break;
    }
    qInstallMessageHandler(toolkitNotes);
    // The toolkit never sees the user's arguments: a file name is never one of its options.
    int argc = 1;
    char *argv[] = {programName, nullptr};
    std::unique_ptr<QCoreApplication> app;
    if (request.action == Action::Pdf) {
        // The pages are laid out and painted without any screen.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qunsetenv("QT_QPA_PLATFORMTHEME");
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    Location::setProgramDirectory(QCoreApplication::applicationDirPath());
    int rc = Exit::Done;
    switch (request.action) {
    case Action::Pdf:
        rc = pdfs(request.files, request.pdfs);
        break;
    case Action::Missing:
        rc = missing(request.files);
        break;
    default:
        rc = fingerprints(request.files, request.whole);
        break;
    }
    std::fflush(stdout);
    Database::closeAll();
    return rc;
}

} // namespace Commands
