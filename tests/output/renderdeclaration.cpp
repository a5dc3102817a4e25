// Run by the font test in a process of its own, under the font configuration
// the test chose (FONTCONFIG_FILE): prints a declaration to a PDF file.
//   renderdeclaration TEMPLATE DATABASE OUT.pdf
#include "core/declaration/Declaration.h"
#include "core/report/ReportDocument.h"
#include "core/Failure.h"

#include <QGuiApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4) {
        std::fprintf(stderr, "usage: renderdeclaration TEMPLATE DATABASE OUT.pdf\n");
        return 64;
    }
    try {
        Declaration::print(args.at(1), args.at(2))->writePdf(args.at(3));
    } catch (const Failure &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.cause()));
        return 1;
    }
    return 0;
}
