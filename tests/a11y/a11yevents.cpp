// Moments of use whose news a screen reader must be told of, one at a time,
// for a client listening through AT-SPI (events_a11y.py): on a fresh copy of
// the delivered database filled with the sample declaration, each moment is
// brought about as the user does it (keys and clicks), then the driver prints
// "STEP <name>\t<role>\t<words>": an object in that role whose name holds
// those words must have been announced (shown, or its name changed). It waits
// for a line on its standard input before the next; "END" after the last.
#include "gui/app/Messages.h"
#include "gui/app/Navigation.h"
#include "gui/app/Page.h"
#include "gui/help/HelpWindow.h"
#include "gui/output/ReportComponent.h"
#include "StepDriver.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <functional>

namespace {

struct Step {
    QString name;
    QString role;   // the AT-SPI role of the object announced
    QString words;  // in its name
    std::function<bool()> act;
};

QWidget *shown(const QString &page)
{
    closeAllWindows();
    QWidget *p = Navigation::show(page);
    if (!p || !QTest::qWaitForWindowExposed(p))
        return nullptr;
    p->activateWindow();
    // Without a window manager the window may never be reported active;
    // the steps give their widgets the focus themselves.
    static_cast<void>(QTest::qWaitForWindowActive(p));
    return p;
}

void settle()
{
    for (int i = 0; i < 10; ++i) {
        QApplication::processEvents();
        QTest::qWait(10);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    TestProgramDir dir;
    if (!loadSample(dir.databasePath()) || !execOn(dir.databasePath(), "DELETE FROM OPE_DOCU"))
        return 1;
    QTemporaryDir out;
    // Every box is answered; what is checked here is what a reader hears.
    Messages::handler = [](const Messages::Box &b) {
        std::fprintf(stderr, "box: [%s] %s\n", qPrintable(b.title), qPrintable(b.text));
        return b.buttons == Messages::Buttons::YesNo ? Messages::Answer::No : Messages::Answer::Ok;
    };
    const QList<Step> steps = {
        {QStringLiteral("limit hint"), QStringLiteral("notification"), QStringLiteral("Máximo 20 caracteres (completo)"),
         [] {
             QWidget *p = shown(QStringLiteral("Form1"));
             if (!p)
                 return false;
             type(p, QStringLiteral("Text8"), QStringLiteral("SAN MIGUEL DE TUCUMA"));
             return true;
         }},
        {QStringLiteral("check digit"), QStringLiteral("notification"), QStringLiteral("el dígito verificador no corresponde"),
         [] {
             QWidget *p = shown(QStringLiteral("Form1"));
             if (!p)
                 return false;
             type(p, QStringLiteral("Text2"), QStringLiteral("30712345678"));
             return true;
         }},
        {QStringLiteral("F1 bubble"), QStringLiteral("tool tip"), QStringLiteral("Calle, domicilio real"),
         [] {
             QWidget *p = shown(QStringLiteral("Form1"));
             if (!p)
                 return false;
             auto *box = p->findChild<QLineEdit *>(QStringLiteral("Text4"));
             box->setFocus();
             QTest::keyClick(box, Qt::Key_F1);
             // With a reader listening, Qt's accessibility bridge holds each
             // key until the reader's registry has let it go, and then posts
             // it again: the bubble opens after that round trip, which on a
             // busy machine takes a while.
             return QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 5000);
         }},
        {QStringLiteral("stored"), QStringLiteral("notification"), QStringLiteral("Grabado "),
         [] {
             QWidget *p = shown(QStringLiteral("Form1"));
             if (!p)
                 return false;
             QTest::mouseClick(p->findChild<QPushButton *>(QStringLiteral("Command1")), Qt::LeftButton);
             return true;
         }},
        {QStringLiteral("checklist change"), QStringLiteral("notification"),
         QStringLiteral("Ya no falta: documentación (página del operador)"),
         [] {
             QWidget *p = shown(QStringLiteral("frmOpe1"));
             if (!p)
                 return false;
             QTest::mouseClick(p->findChild<QPushButton *>(QStringLiteral("Command4")), Qt::LeftButton);
             return true;
         }},
        {QStringLiteral("help search count"), QStringLiteral("notification"), QStringLiteral(" lugares"),
         [] {
             closeAllWindows();
             HelpWindow *h = HelpWindow::open(QStringLiteral("Form1.Text4"));
             if (!h || !QTest::qWaitForWindowExposed(h))
                 return false;
             typeText(h->findChild<QLineEdit *>(QStringLiteral("Buscar")), QStringLiteral("pendrive"));
             return true;
         }},
        {QStringLiteral("PDF written"), QStringLiteral("notification"), QStringLiteral("PDF escrito "),
         [&out] {
             closeAllWindows();
             QWidget *p = Navigation::showPrintDialog(QStringLiteral("OPERADOR.RPT"));
             if (!p || !QTest::qWaitForWindowExposed(p))
                 return false;
             p->findChild<QRadioButton *>(QStringLiteral("Option3"))->click();
             FileDialogs::nextAnswer = FileDialogs::Answer{out.filePath(QStringLiteral("declaracion.pdf"))};
             QTest::mouseClick(p->findChild<QPushButton *>(QStringLiteral("Command1")), Qt::LeftButton);
             return QFile::exists(out.filePath(QStringLiteral("declaracion.pdf")));
         }},
    };

    return runSteps(app, int(steps.size()), [&steps](int i) {
        const Step &s = steps.at(i);
        const bool done = s.act();
        settle();
        return done ? QStringLiteral("STEP %1\t%2\t%3").arg(s.name, s.role, s.words) : QStringLiteral("FAILED ") + s.name;
    });
}
