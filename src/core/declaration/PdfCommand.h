#pragma once
#include "core/app/CommandLine.h"

// --pdf (see Commands): the printed declaration of each file of `request` as
// a PDF, beside it under the name the print dialog proposes or under the
// name given after it. Makes its own application object, never one with a
// display: the pages are laid out on the offscreen platform, whatever the
// environment says. `programName` is argv[0]. Returns the exit status.
namespace PdfCommand {

[[nodiscard]] int run(const CommandLine::Request &request, char *programName);

} // namespace PdfCommand
