#include "GuiBench.h"
#include "BenchSupport.h"
#include "app/Messages.h"
#include "output/ReportComponent.h"

#include <QApplication>
#include <QDir>
#include <cstdio>

namespace Bench {

void answerBoxes()
{
    Messages::setHandler([](const Messages::Box &box) {
        std::fprintf(stderr, "unexpected box: %s\n", qPrintable(QString(box.text).replace(QLatin1Char('\r'), ' ')));
        return box.buttons == Messages::Buttons::YesNo ? Messages::Answer::No : Messages::Answer::Ok;
    });
}

void printOurs(benchmark::State &state, const QString &programDir, const QString &templateName)
{
    answerBoxes();
    const QString pdf = QDir(programDir).filePath(QStringLiteral("declaracion.pdf"));
    ReportComponent component;
    component.setDestination(ReportComponent::PdfFile);
    component.setReportFileName(QDir(programDir).filePath(templateName));
    for (auto _ : state) {
        FileDialogs::setNextAnswer(pdf);
        component.printReport();
    }
    state.counters["pages"] = pdfPages(pdf);
    Messages::setHandler({});
}

void printBaseline(benchmark::State &state, const QString &programDir, const QString &databasePath,
                   const QString &templateName)
{
    const ReportHtml html = reportHtml(QDir(programDir).filePath(templateName), databasePath);
    const QString pdf = QDir(programDir).filePath(QStringLiteral("bare.pdf"));
    int pages = 0;
    for (auto _ : state)
        pages = printBare(html, pdf);
    state.counters["pages"] = pages;
}

int runWithQt(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace Bench
