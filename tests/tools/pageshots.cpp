// Opens pages of the program on a fresh copy of the delivered database and
// saves what the screen shows, one PNG per page: for looking at the pages as
// a user would (run it under Xvfb for a real screen), and for the README.
//
//   pageshots [--sample] [--print TEMPLATE [--draft]] [--help-shots] [--scenes] OUTDIR [PAGE...]
//
// All pages of the three sequences by default. --sample fills a small
// declaration of each kind first (tests/tools/sample.sql); --print also
// writes TEMPLATE (e.g. OPERADOR.RPT) as OUTDIR/<template>.pdf, with --draft
// a draft of it (the kind's documents not loaded). --help-shots
// (and no page named) writes instead a page with the help that F1 shows for a
// box (OUTDIR/ayuda-f1.png) and the guide that F1 again opens, searched
// (OUTDIR/ayuda.png); a screen grab, so run it on a real (virtual) screen.
// --scenes takes, instead of the pages, a few moments of use: a box at its
// limit and a paste it refused (Form1-limite.png, Form1-pegado.png), a store
// said on the page's quiet line (Form1-grabado.png), the question before a
// row is removed (Form1-eliminar-fila.png, the whole screen), the question
// on leaving with a memo not stored (frmTra5-sin-grabar.png, the whole
// screen), the print dialog after a PDF was written (frmImpresion-pdf.png),
// and the export dialog's list with removable media
// (frmExportarDb-medios.png, the whole screen; the media are given, as in the
// tests).
#include "gui/app/Application.h"
#include "core/app/Kinds.h"
#include "core/db/Database.h"
#include "gui/app/Messages.h"
#include "gui/app/Navigation.h"
#include "gui/app/Page.h"
#include "core/export/ExportTarget.h"
#include "gui/help/HelpWindow.h"
#include "core/declaration/Declaration.h"
#include "core/report/ReportDocument.h"
#include <functional>
#include "support/TestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QMessageBox>
#include <QAbstractItemView>
#include <QLibraryInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <QTranslator>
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

QWidget *activated(Page *page)
{
    if (page) {
        page->activateWindow();
        if (!QTest::qWaitForWindowActive(page))
            std::fprintf(stderr, "%s did not become active\n", qPrintable(page->objectName()));
        settle();
    }
    return page;
}

QWidget *showActive(const QString &name)
{
    return activated(Navigation::show(name));
}

// `useKind` makes the declaration the sample of that kind alone.
int takeScenes(const QDir &out, const std::function<bool(const QString &)> &useKind)
{
    if (!useKind(QStringLiteral("OPERADOR")))
        return 1;
    // A box at its limit, then a paste that does not fit.
    QWidget *form1 = showActive(QStringLiteral("Form1"));
    if (!form1)
        return 1;
    type(form1, QStringLiteral("Text8"), QStringLiteral("SAN MIGUEL DE TUCUMA"));
    settle();
    form1->grab().save(out.filePath(QStringLiteral("Form1-limite.png")));
    type(form1, QStringLiteral("Text15"), QStringLiteral("CIUDAD "));
    paste(form1, QStringLiteral("Text15"), QStringLiteral("CIUDAD AUTONOMA DE BUENOS AIRES"));
    settle();
    form1->grab().save(out.filePath(QStringLiteral("Form1-pegado.png")));

    // A store, said quietly in the bottom row.
    type(form1, QStringLiteral("Text15"), QStringLiteral("PILAR"));
    click(form1, QStringLiteral("Command1"));
    settle();
    form1->grab().save(out.filePath(QStringLiteral("Form1-grabado.png")));

    // The question before a row is removed, as the real box shows it.
    Messages::handler.reset();
    QTimer::singleShot(500, [&] {
        settle();
        grabScreen(form1->frameGeometry().adjusted(-12, -12, 12, 12), out.filePath(QStringLiteral("Form1-eliminar-fila.png")));
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
            box->button(QMessageBox::No)->click();
    });
    chooseRow(form1, QStringLiteral("DataGrid1"), 0);
    QTest::keyClick(form1->findChild<QWidget *>(QStringLiteral("DataGrid1")), Qt::Key_Delete);
    form1->close();
    processDeletes();

    // Leaving with the memo typed and not stored: the line under the question.
    if (!useKind(QStringLiteral("TRANSPORTISTA")))
        return 1;
    QWidget *memo = showActive(QStringLiteral("frmTra5"));
    if (!memo)
        return 1;
    type(memo, QStringLiteral("Text1"), QStringLiteral("Flota de dos camiones con cisterna."));
    QTimer::singleShot(500, [&] {
        settle();
        grabScreen(memo->frameGeometry().adjusted(-12, -12, 12, 12), out.filePath(QStringLiteral("frmTra5-sin-grabar.png")));
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
            box->button(QMessageBox::No)->click();
    });
    click(memo, QStringLiteral("Command6"));
    memo->close();
    processDeletes();

    // A PDF written: its name and folder, quietly, in the print dialog.
    if (!useKind(QStringLiteral("OPERADOR")))
        return 1;
    QTemporaryDir pdfs;
    if (QWidget *print = activated(Navigation::showPrintDialog(QStringLiteral("OPERADOR.RPT")))) {
        if (auto *toFile = print->findChild<QAbstractButton *>(QStringLiteral("Option3")))
            toFile->click();
        FileDialogs::nextAnswer = FileDialogs::Answer{pdfs.filePath(QStringLiteral("DDJJ_OPERADOR_30712345671.pdf"))};
        click(print, QStringLiteral("Command1"));
        settle();
        print->grab().save(out.filePath(QStringLiteral("frmImpresion-pdf.png")));
        print->close();
        processDeletes();
    }

    // The export dialog's list: the two drives, then the media mounted.
    QTemporaryDir media;
    QList<ExportTarget::Medium> mounted;
    for (const char *label : {"MI_USB", "FOTOS 2024", "KINGSTON"}) {
        mounted.append({QLatin1String(label), media.filePath(QStringLiteral("media/ana/") + QLatin1String(label))});
        QDir().mkpath(mounted.last().folder);
    }
    ExportTarget::Probe probe = ExportTarget::systemProbe();
    probe.removableMedia = [mounted] { return mounted; };
    ExportTarget::probeInstead = probe;
    QWidget *exporter = activated(Navigation::showExportDialog(QStringLiteral("frmOpe1")));
    if (!exporter)
        return 1;
    pick(exporter, QStringLiteral("Combo1"), QStringLiteral("MI_USB"));
    settle();
    auto *list = exporter->findChild<QComboBox *>(QStringLiteral("Combo1"));
    list->showPopup();
    settle();
    grabScreen(exporter->frameGeometry().united(list->view()->window()->frameGeometry()).adjusted(-12, -12, 12, 12), out.filePath(QStringLiteral("frmExportarDb-medios.png")));
    ExportTarget::probeInstead.reset();
    closeAllWindows();
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Qt's own buttons in Spanish, as the program shows them.
    QTranslator spanish;
    if (spanish.load(QStringLiteral("qtbase_es"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&spanish);
    QStringList args = app.arguments().mid(1);
    const bool sample = args.removeAll(QStringLiteral("--sample")) > 0;
    const bool scenes = args.removeAll(QStringLiteral("--scenes")) > 0;
    const bool draft = args.removeAll(QStringLiteral("--draft")) > 0;
    QString print;
    if (const int i = args.indexOf(QStringLiteral("--print")); i >= 0 && i + 1 < args.size()) {
        print = args.at(i + 1);
        args.remove(i, 2);
    }
    const bool helpShots = args.removeAll(QStringLiteral("--help-shots")) > 0;
    if (args.isEmpty()) {
        std::fprintf(stderr, "usage: pageshots [--sample] [--print TEMPLATE [--draft]] [--help-shots] [--scenes] OUTDIR [PAGE...]\n");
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
    // The sample holds every kind's pages; a declaration printed is of the
    // template's kind alone, as one whose kind never changed.
    const Kinds::Kind *printed = nullptr;
    for (const Kinds::Kind &k : Kinds::all())
        if (k.report == print)
            printed = &k;
    // The kind whose sample alone the declaration holds; none: every kind's.
    QString loadedKind = sample && printed ? printed->name : QString();
    if (sample && !(printed ? loadSampleOf(dir.databasePath(), printed->name) : loadSample(dir.databasePath())))
        return 1;
    if (draft && printed && !execOn(dir.databasePath(), QStringLiteral("DELETE FROM ") + printed->tablePrefix + QStringLiteral("DOCU")))
        return 1;
    // No one answers boxes here: each is printed and taken as OK / No.
    Messages::handler = [](const Messages::Box &b) {
        std::fprintf(stderr, "box: [%s] %s\n", qPrintable(b.title), qPrintable(b.text));
        return b.buttons == Messages::Buttons::YesNo ? Messages::Answer::No : Messages::Answer::Ok;
    };
    // A kind's pages are shown on the sample of that kind alone (its closing
    // page's checklist says what the file holds, the other kinds' rows too).
    const auto useKind = [&](const QString &kind) {
        if (!sample || kind == loadedKind)
            return true;
        Database::closeAll();
        loadedKind = kind;
        return copyDeliveredDatabase(dir.databasePath()) && loadSampleOf(dir.databasePath(), kind);
    };
    if (scenes)
        return takeScenes(out, useKind);
    const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
    for (const QString &name : pages) {
        const Kinds::Kind *kind = Kinds::byPage(name);
        if (kind && !useKind(kind->name))
            return 1;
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
            Declaration::print(dir.path() + QLatin1Char('/') + print, dir.databasePath())
                ->writePdf(out.filePath(print + QStringLiteral(".pdf")));
        } catch (const std::exception &e) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(print), e.what());
            return 1;
        }
    }
    return 0;
}
