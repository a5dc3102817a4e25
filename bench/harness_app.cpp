// The program as the benchmarks launch it: the real start-up (start-up check,
// Spanish translation, Form1 with its stored record), ended as soon as the
// page has been painted. Only the benchmarks build it; the program itself has
// no such exit.
//
//   harness_app start <program dir>   start, paint Form1 with its record, end
//   harness_app walk <program dir>    start, then show, paint and leave every page
//   harness_app page <program dir> <page>   start, then leave Form1 for that page and paint its grids
//   harness_app describe <program dir> <file>   start, then open every page and write into <file>, one
//       line each, "name width height grid=table ...": the size it opened at and the table of each grid
//       (what the bare pages of harness_bare are built like)
//   harness_app print <program dir> <template> <pdf>   start, then print the declaration with the
//       template to the PDF file, as the print dialog's "Archivo PDF" does
//   harness_app store <program dir> <file>   start, and as soon as Form1 is shown press its "&Grabar"
//       (the company's name changed); once the record is stored, write into <file> the nanoseconds from
//       the call that starts the program's window to the store accepted
#include "PaintWatch.h"
#include "gui/app/Application.h"
#include "gui/app/Messages.h"
#include "gui/app/Navigation.h"
#include "gui/app/Page.h"
#include "gui/app/Pages.h"
#include "gui/output/ReportComponent.h"
#include "gui/widgets/DataGrid.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTableView>
#include <cstdio>

static void processDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString mode = args.value(1);
    const bool withName = mode == QLatin1String("page") || mode == QLatin1String("describe") || mode == QLatin1String("store");
    const bool print = mode == QLatin1String("print") && args.size() > 4;
    if (args.size() < 3
        || (mode != QLatin1String("start") && mode != QLatin1String("walk") && !(withName && args.size() > 3) && !print)) {
        std::fputs("usage: harness_app start|walk <program dir> | page <program dir> <page> | describe|store <program dir> <file>"
                   " | print <program dir> <template> <pdf>\n",
                   stderr);
        return 64;
    }
    int boxes = 0;
    Messages::handler = [&boxes](const Messages::Box &box) {
        ++boxes;
        std::fprintf(stderr, "box: %s\n", qPrintable(QString(box.text).replace(QLatin1Char('\r'), ' ')));
        return box.buttons == Messages::Buttons::YesNo ? Messages::Answer::No : Messages::Answer::Ok;
    };
    QElapsedTimer sinceStart;
    sinceStart.start();
    if (startApplication(args[2]) != 0)
        return 1;
    Page *form1 = Navigation::find(QStringLiteral("Form1"));
    if (!form1)
        return 2;
    if (mode == QLatin1String("store")) {
        auto *name = form1->findChild<QLineEdit *>(QStringLiteral("Text1"));
        auto *store = form1->findChild<QAbstractButton *>(QStringLiteral("Command1"));
        if (!name || !store)
            return 4;
        name->setText(name->text() == QLatin1String("EMPRESA A") ? QStringLiteral("EMPRESA B") : QStringLiteral("EMPRESA A"));
        // Returns once the store is done: it waits for the check of every page.
        store->click();
        const qint64 ns = sinceStart.nsecsElapsed();
        QFile out(args[3]);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(QByteArray::number(ns)) <= 0)
            return 8;
        return boxes == 0 ? 0 : 7;
    }
    PaintWatch first({form1});
    if (!first.wait())
        return 3;
    auto *name = form1->findChild<QLineEdit *>(QStringLiteral("Text1"));
    if (!name || name->text().isEmpty()) {
        std::fputs("Form1 shows no stored record\n", stderr);
        return 4;
    }
    if (mode == QLatin1String("page")) {
        form1->close();
        processDeletes();
        Page *page = Navigation::show(args[3]);
        if (!page)
            return 5;
        QList<QWidget *> grids{page};
        for (QTableView *g : page->findChildren<QTableView *>())
            if (g->isVisible())
                grids << g->viewport();
        PaintWatch watch(grids);
        if (!watch.wait())
            return 6;
    }
    if (print) {
        ReportComponent component;
        component.setDestination(ReportComponent::PdfFile);
        component.setReportFileName(QDir(args[2]).filePath(args[3]));
        FileDialogs::nextAnswer = FileDialogs::Answer{args[4]};
        component.printReport();
        if (!QFileInfo(args[4]).isFile())
            return 9;
    }
    if (mode == QLatin1String("walk") || mode == QLatin1String("describe")) {
        QFile out(mode == QLatin1String("describe") ? args[3] : QString());
        if (mode == QLatin1String("describe") && !out.open(QIODevice::WriteOnly | QIODevice::Text))
            return 8;
        form1->close();
        processDeletes();
        for (const QString &pageName : Pages::names()) {
            Page *page = Navigation::show(pageName);
            if (!page)
                return 5;
            PaintWatch watch({page});
            if (!watch.wait())
                return 6;
            if (out.isOpen()) {
                QString line = QStringLiteral("%1 %2 %3").arg(pageName).arg(page->width()).arg(page->height());
                for (DataGrid *g : page->findChildren<DataGrid *>())
                    if (g->recordSet())
                        line += QStringLiteral(" %1=%2").arg(g->objectName(), g->recordSet()->recordSource());
                out.write(line.toUtf8() + '\n');
            }
            page->close();
            processDeletes();
        }
    }
    return boxes == 0 ? 0 : 7;
}
