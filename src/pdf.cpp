// The PDF program, which `solicitudes --pdf` hands its arguments to: Qt Gui
// for the pages, nothing of the window.
#include "core/declaration/Commands.h"
#include "core/declaration/PdfCommand.h"

int main(int argc, char **argv)
{
    const CommandLine::Request request = CommandLine::parse(CommandLine::arguments(argc, argv));
    if (request.action == CommandLine::Action::Pdf)
        return PdfCommand::run(request, argv[0]);
    return Commands::run(request, argv);
}
