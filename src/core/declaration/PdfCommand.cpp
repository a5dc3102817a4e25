#include "core/declaration/PdfCommand.h"
#include "core/app/Kinds.h"
#include "core/db/Database.h"
#include "core/db/Location.h"
#include "core/declaration/Commands.h"
#include "core/declaration/Declaration.h"
#include "core/Failure.h"
#include "core/report/OutputTarget.h"
#include "core/report/ReportDocument.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <cstdio>
#include <memory>

using CommandLine::Exit;

namespace PdfCommand {

namespace {

int pdfs(const QStringList &files, const QStringList &named)
{
    const QString operation = QStringLiteral("ESCRIBIR EL PDF DE LA DECLARACION");
    // What no PDF may replace: every declaration of this call and the user's
    // own, with their side files, and what a print of the program may never
    // replace; each looked up once, however many files the call has.
    OutputTarget::Guard inputs;
    for (const QString &file : files)
        inputs.add(OutputTarget::declarationFiles(QFileInfo(file).absoluteFilePath(), QStringLiteral("A LA DECLARACION")));
    inputs.add(OutputTarget::declarationFiles(QDir(Location::userDataDirectory()).filePath(QLatin1String(Location::DatabaseFileName)),
                                              QStringLiteral("A LA DECLARACION DEL USUARIO")));
    inputs.add(OutputTarget::programFiles());

    int rc = Exit::Done;
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QString &file = files[i];
        try {
            // This file is the declaration the program prints, as the print dialog prints its own.
            Location::setDeclaration(file);
            // Its side files are those of the file itself, where a link leads.
            inputs.add(OutputTarget::declarationFiles(Location::databasePath(), QStringLiteral("A LA DECLARACION")));
            std::unique_ptr<ReportDocument> doc;
            {
                Commands::Reading reading(Location::databasePath(), operation);
                const Kinds::Kind *kind = reading.storedKind();
                if (!kind)
                    throw Failure(operation, QStringLiteral("FALTA LA ACTIVIDAD GRABADA EN LOS DATOS DE LA EMPRESA (GENERADOR, "
                                                            "OPERADOR O TRANSPORTISTA): SIN ELLA NO SE SABE QUE DECLARACION IMPRIMIR"));
                doc = Declaration::print(QDir(Location::programDirectory()).filePath(kind->report), Location::databasePath());
            }
            const QString pdf = !named.value(i).isEmpty()
                                    ? named[i]
                                    : QDir::cleanPath(QFileInfo(file).dir().filePath(doc->proposedFileName()));
            if (const Outcome<> writable = inputs.refusal(pdf); !writable.ok())
                throw Failure(writable.cause);
            doc->writePdf(pdf);
            // Two files of this call never write one PDF.
            inputs.add({pdf, QStringLiteral("AL PDF DE OTRA DECLARACION DE ESTA ORDEN")});
            Commands::print(stdout, pdf + QLatin1Char('\n'));
        } catch (const Failure &e) {
            // A report's failure says only why: the command names what it did.
            Commands::failure(file, e, operation);
            rc = Exit::Unreadable;
        }
    }
    Location::setDeclaration({});
    return rc;
}

} // namespace

int run(const CommandLine::Request &request, char *programName)
{
    Commands::quietToolkit();
    // The toolkit never sees the user's arguments: a file name is never one of its options.
    int argc = 1;
    char *argv[] = {programName, nullptr};
    // The pages are laid out and painted without any screen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qunsetenv("QT_QPA_PLATFORMTHEME");
    QGuiApplication app(argc, argv);
    Location::setProgramDirectory(QCoreApplication::applicationDirPath());
    const int rc = pdfs(request.files, request.pdfs);
    std::fflush(stdout);
    Database::closeAll();
    return rc;
}

} // namespace PdfCommand
