/*
 * Runs the timed loops for printing, typing and opening windows, for the program's pages and for
 * their plain Qt counterparts. The loops that open windows or type set each iteration's time by
 * hand, so closing, deleting and clearing stay out of the figure; their benchmarks have to be
 * registered with manual time. An opening counts from the request for the page until PaintWatch
 * has seen its parts painted. Message boxes are answered by a handler while the program's own
 * pages are in use, so that none waits for a user.
 */
#include "GuiBench.h"
#include "BarePages.h"
#include "BenchSupport.h"
#include "PaintWatch.h"
#include "gui/app/Messages.h"
#include "gui/app/Navigation.h"
#include "gui/app/Page.h"
#include "core/db/Database.h"
#include "gui/output/ReportComponent.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSqlQueryModel>
#include <QTableView>
#include <QVBoxLayout>
#include <cstdio>

namespace Bench {

// The handler stays installed until Messages::handler is reset, which callers do at their end.
// Yes/No questions get No and everything else Ok; the text goes to stderr, with carriage returns
// made spaces so that a terminal does not overwrite it.
void answerBoxes()
{
    Messages::handler = [](const Messages::Box &box) {
        std::fprintf(stderr, "unexpected box: %s\n", qPrintable(QString(box.text).replace(QLatin1Char('\r'), ' ')));
        return box.buttons == Messages::Buttons::YesNo ? Messages::Answer::No : Messages::Answer::Ok;
    };
}

void printOurs(benchmark::State &state, const QString &programDir, const QString &templateName)
{
    answerBoxes();
    const QString pdf = QDir(programDir).filePath(QStringLiteral("declaracion.pdf"));
    ReportComponent component;
    component.setDestination(ReportComponent::PdfFile);
    component.setReportFileName(QDir(programDir).filePath(templateName));
    for (auto _ : state) {
        // Gives the PDF's path in advance, once for each print, in place of a user's choice in a
        // file dialog.
        FileDialogs::nextAnswer = FileDialogs::Answer{pdf};
        component.printReport();
    }
    state.counters["pages"] = pdfPages(pdf);
    Messages::handler.reset();
}

void printBaseline(benchmark::State &state, const QString &programDir, const QString &databasePath,
                   const QString &templateName)
{
    // Read before the loop, so the baseline's time holds layout and painting but neither the
    // database nor the template.
    const ReportHtml html = reportHtml(QDir(programDir).filePath(templateName), databasePath);
    const QString pdf = QDir(programDir).filePath(QStringLiteral("bare.pdf"));
    int pages = 0;
    for (auto _ : state)
        pages = printBare(html, pdf);
    state.counters["pages"] = pages;
}

void processDeletes()
{
    // processEvents() alone does not carry out deleteLater() when no event loop is running, so
    // deferred deletions are sent explicitly. Without this, closed windows would pile up from one
    // iteration to the next.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

namespace {
// The character travels in the event's text, so no key code is needed. sendEvent() delivers at
// once, and the key has been handled when this returns.
void typeKey(QWidget *box, QChar c)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QApplication::sendEvent(box, &press);
    QApplication::sendEvent(box, &release);
}
} // namespace

void typeAndPaint(benchmark::State &state, QWidget *box, QLineEdit *text, QWidget *viewport, const QString &typed)
{
    int pos = 0;
    for (auto _ : state) {
        // Once all of `typed` is in, the box is emptied and repainted before the clock starts.
        // With "ABC" the fourth iteration clears and types A again. `typed` must not be empty, as
        // its first character is read regardless.
        if (pos == typed.size()) {
            text->clear();
            viewport->repaint();
            pos = 0;
        }
        QElapsedTimer t;
        t.start();
        typeKey(box, typed.at(pos++));
        // repaint() paints at once, where update() would only queue the work and leave it out of
        // the measured time.
        viewport->repaint();
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
    }
}

namespace {
// The page and the grids (by name) whose first paint ends the opening.
QList<QWidget *> paintedParts(Page *page, const QStringList &grids)
{
    QList<QWidget *> parts{page};
    for (const QString &grid : grids)
        if (auto *view = page->findChild<QTableView *>(grid))
            parts << view->viewport();
    return parts;
}
} // namespace

void openOurs(benchmark::State &state, const QString &name)
{
    answerBoxes();
    // The grids the bare page waits for, by the same names.
    QStringList grids;
    // Both sides wait for the same set of grids, so their opening times end at comparable points.
    // Names the page does not have are dropped in paintedParts().
    for (const auto &grid : Bare::page(name).grids)
        grids << grid.first;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        Page *page = Navigation::show(name);
        if (!page || !PaintWatch(paintedParts(page, grids)).wait())
            state.SkipWithError("the page was never painted");
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        if (page)
            page->close();
        processDeletes();
    }
    Messages::handler.reset();
}

void openBare(benchmark::State &state, const QString &name, const QString &databasePath)
{
    answerBoxes();
    QSize size;
    // The program's page is opened once, untimed, only to learn its size. The bare window then has
    // as many pixels to paint and about as many rows to show.
    if (Page *page = Navigation::show(name)) {
        size = page->size();
        page->close();
        processDeletes();
    }
    Messages::handler.reset();
    {
        // The block makes `db` and the queries' copies of it go away before removeDatabase(),
        // which expects the connection to be out of use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bare"));
        db.setDatabaseName(databasePath);
        if (!db.open()) {
            state.SkipWithError("the bare connection failed");
            return;
        }
        const Bare::Page bare = Bare::page(name);
        for (auto _ : state) {
            QElapsedTimer t;
            t.start();
            QList<QWidget *> painted;
            QWidget *w = Bare::open(bare, db, size, &painted);
            if (!w || !PaintWatch(painted).wait())
                state.SkipWithError("the bare page was never painted");
            state.SetIterationTime(t.nsecsElapsed() / 1e9);
            if (w)
                w->close();
            processDeletes();
        }
        state.counters["width"] = size.width();
        state.counters["height"] = size.height();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bare"));
}

void openViews(benchmark::State &state, const QString &databasePath, const QStringList &selects, bool readAll)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), databasePath);
    db.setDatabaseName(databasePath);
    db.open();
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        auto *window = new QWidget;
        window->setAttribute(Qt::WA_DeleteOnClose);
        auto *layout = new QVBoxLayout(window);
        QList<QWidget *> viewports;
        for (const QString &select : selects) {
            auto *model = new QSqlQueryModel(window);
            model->setQuery(select, db);
            // The model reads a large result in batches as the view asks for them. With readAll
            // the rest is fetched here, inside the timed part, which adds the cost of loading the
            // whole table.
            while (readAll && model->canFetchMore())
                model->fetchMore();
            auto *view = new QTableView(window);
            view->setModel(model);
            layout->addWidget(view);
            viewports << view->viewport();
        }
        window->show();
        if (!PaintWatch(viewports).wait())
            state.SkipWithError("the window was never painted");
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        window->close();
        processDeletes();
    }
}

int runWithQt(int argc, char **argv)
{
    // The platform is read when QApplication is constructed, so the default has to be set before
    // that. A value already in the environment wins, which allows a run on a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace Bench
