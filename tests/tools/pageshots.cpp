// Opens pages of the program on a fresh copy of the delivered database and
// saves what the screen shows, one PNG per page: for looking at the pages as
// a user would (run it under Xvfb for a real screen), and for the README.
//
//   pageshots [--sample] [--print TEMPLATE] [--help-shots] OUTDIR [PAGE...]
//
// All pages of the three sequences by default. --sample fills a small
// declaration of each kind first (tests/tools/sample.sql); --print also
// writes TEMPLATE (e.g. OPERADOR.RPT) as OUTDIR/<template>.pdf. --help-shots
// (and no page named) writes instead a page with the help that F1 shows for a
// box (OUTDIR/ayuda-f1.png) and the guide that F1 again opens, searched
// (OUTDIR/ayuda.png); a screen grab, so run it on a real (virtual) screen.
#include "app/Application.h"
#include "app/Messages.h"
#include "app/Navigation.h"
#include "app/Page.h"
#include "help/HelpWindow.h"
#include "report/ReportDocument.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QThread>
#include <cstdio>

namespace {

void settle()
{
    for (int i = 0; i < 20; ++i) {
        QApplication::processEvents();
        QThread::msleep(10);
    }
}

// What the screen shows of `area`, popups included.
bool grabScreen(const QRect &area, const QString &file)
{
    QScreen *s = QGuiApplication::primaryScreen();
    const QRect r = area.intersected(s->geometry());
    return s->grabWindow(0, r.x(), r.y(), r.width(), r.height()).save(file);
}

bool shootHelp(const QDir &out)
{
    // A box whose label repeats on its page ("Modelo"): the help says which.
    Page *page = Navigation::show(QStringLiteral("frmTra1"));
    QWidget *box = page ? page->findChild<QWidget *>(QStringLiteral("Text8")) : nullptr;
    if (!box)
        return false;
    page->activateWindow();
    settle();
    box->setFocus();
    QTest::keyClick(box, Qt::Key_F1);
    settle();
    QWidget *bubble = QApplication::activePopupWidget();
    if (!bubble)
        return false;
    if (!grabScreen(page->frameGeometry().united(bubble->frameGeometry()), out.filePath(QStringLiteral("ayuda-f1.png"))))
        return false;
    // F1 again: the guide at that help, then a search.
    QTest::keyClick(bubble, Qt::Key_F1);
    settle();
    HelpWindow *guide = HelpWindow::find();
    if (!guide)
        return false;
    page->close();
    guide->move(0, 0);
    auto *search = guide->findChild<QLineEdit *>(QStringLiteral("Buscar"));
    typeText(search, QStringLiteral("pendrive"));
    settle();
    const bool ok = grabScreen(guide->frameGeometry(), out.filePath(QStringLiteral("ayuda.png")));
    guide->close();
    processDeletes();
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const bool sample = args.removeAll(QStringLiteral("--sample")) > 0;
    QString print;
    if (const int i = args.indexOf(QStringLiteral("--print")); i >= 0 && i + 1 < args.size()) {
        print = args.at(i + 1);
        args.remove(i, 2);
    }
    const bool helpShots = args.removeAll(QStringLiteral("--help-shots")) > 0;
    if (args.isEmpty()) {
        std::fprintf(stderr, "usage: pageshots [--sample] [--print TEMPLATE] [--help-shots] OUTDIR [PAGE...]\n");
        return 2;
    }
    const QDir out(args.first());
    QDir().mkpath(out.path());
    QStringList pages = args.mid(1);
    if (pages.isEmpty() && !helpShots)
        for (const QString &p : Navigation::pageNames())
            if (p != QLatin1String("frmImpresion") && p != QLatin1String("frmExportarDb"))
                pages << p;

    TestProgramDir dir;
    if (sample && !loadSample(dir.databasePath()))
        return 1;
    // No one answers boxes here: each is printed and taken as OK / No.
    Messages::setHandler([](const Messages::Box &b) {
        std::fprintf(stderr, "box: [%s] %s\n", qPrintable(b.title), qPrintable(b.text));
        return b.buttons == Messages::Buttons::YesNo ? Messages::Answer::No : Messages::Answer::Ok;
    });
    const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
    for (const QString &name : pages) {
        Page *page = Navigation::show(name);
        if (!page) {
            std::fprintf(stderr, "no page %s\n", qPrintable(name));
            continue;
        }
        for (int i = 0; i < 10; ++i)
            QApplication::processEvents();
        const QRect frame = page->frameGeometry();
        const bool fits = QRect(QPoint(0, 0), screen).contains(frame);
        std::printf("%s: %dx%d at %d,%d on %dx%d%s\n", qPrintable(name), frame.width(), frame.height(), frame.x(),
                    frame.y(), screen.width(), screen.height(), fits ? "" : "  DOES NOT FIT");
        page->grab().save(out.filePath(name + QStringLiteral(".png")));
        page->close();
        processDeletes();
    }
    if (helpShots && !shootHelp(out))
        return 1;
    if (!print.isEmpty()) {
        try {
            ReportDocument::fromTemplate(dir.path() + QLatin1Char('/') + print, dir.databasePath())
                ->writePdf(out.filePath(print + QStringLiteral(".pdf")));
        } catch (const std::exception &e) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(print), e.what());
            return 1;
        }
    }
    return 0;
}
