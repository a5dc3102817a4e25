// The print dialog: what it hands the report component, and what the user
// sees when the report cannot be produced.
#include "gui/app/Application.h"
#include "gui/app/Navigation.h"
#include "gui/app/Page.h"
#include "gui/output/ReportComponent.h"
#include "gui/output/frmImpresion.h"
#include "support/TestSupport.h"

#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QLabel>
#include <QtTest>

namespace {

// Records what the dialog asks of the component, in order.
class SpyComponent : public ReportComponent
{
public:
    // The log belongs to the test object, so the component and the test see the same list; the
    // caller has to keep it alive as long as the dialog may call in here.
    SpyComponent(QObject *parent, QStringList *log) : ReportComponent(parent), m_log(log) {}
    // The overrides write one entry per call and leave the base class out, so a print through this
    // component produces no paper, file or message box.
    void reset() override { *m_log << "reset"; }
    void setDestination(int d) override { *m_log << QString("destination %1").arg(d); }
    void setReportFileName(const QString &p) override { *m_log << "path " + p; }
    void printReport() override { *m_log << "run"; }

private:
    QStringList *m_log;
};

// Gives back the page that is already open when there is one, as showingAgainKeepsTheChoice()
// checks.
Page *openDialog(const QString &report)
{
    return Navigation::showPrintDialog(report);
}

} // namespace

// Two kinds of test share this fixture. Those that keep the factory set by init() compare the
// calls in `log`; those that reset it first run the real component and look at its boxes and
// files.
class tst_frmImpresion : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void loadSelectsWindow();
    void printPassesDestinationAndPath_data();
    void printPassesDestinationAndPath();
    void showingAgainKeepsTheChoice();
    void printsWhatTheLastImprimirHanded();
    void missingTemplateShowsABoxAndTheDialogStays();
    void pdfFileIsWritten();

private:
    QStringList log;
};

void tst_frmImpresion::init()
{
    log.clear();
    // Has to be in place before a dialog opens, since the component is already in use during Load:
    // that is where "reset" gets logged.
    ReportComponent::factory = [this](QObject *parent) { return new SpyComponent(parent, &log); };
}

// Qt Test runs this after a failed test too. A failing QVERIFY returns at once, so windows, the
// factory and the busy state may be left as they were at that point.
void tst_frmImpresion::cleanup()
{
    closeAllWindows();
    ReportComponent::factory.reset();
    // Repeated until inactive, because one end() need not be enough; a leftover would fail the
    // Busy checks of a later test.
    while (Busy::active())
        Busy::end();
}

void tst_frmImpresion::loadSelectsWindow()
{
    TestProgramDir dir;
    Page *p = openDialog("OPERADOR.RPT");
    QVERIFY(p);
    QVERIFY(!Busy::active());
    // Opening resets the component and hands over nothing else: destination and path wait for the
    // print.
    QCOMPARE(log, QStringList{"reset"});

    // Its captions and the destination chosen at Load: tst_pagetables.
    auto *o1 = control<QRadioButton>(p, "Option1");
    auto *o2 = control<QRadioButton>(p, "Option2");
    auto *o3 = control<QRadioButton>(p, "Option3");
    auto *print = control<QPushButton>(p, "Command1");
    // Radio buttons exclude one another among siblings, so the shared parent is what makes the
    // check after o2->click() hold.
    QVERIFY(o1->parentWidget() == control<QGroupBox>(p, "Frame1") && o2->parentWidget() == o1->parentWidget());

    // Without an active window focusWidget() may be null, so activation is awaited before the
    // focus is compared.
    QApplication::setActiveWindow(p);
    QVERIFY(QTest::qWaitForWindowActive(p));
    QCOMPARE(QApplication::focusWidget(), print);
    // Exclusive: choosing one clears the other.
    o2->click();
    QVERIFY(!o1->isChecked() && o2->isChecked());

    // "Imprimir" is the default button: Return prints, with the focus on it
    // or on a destination.
    QVERIFY(print->isDefault());
    // Drops the "reset" of the opening, leaving the prints alone in the comparison.
    log.clear();
    QTest::keyClick(print, Qt::Key_Return);
    o3->click();
    QTest::keyClick(o3, Qt::Key_Enter);
    // Three entries a print. Return on the button comes after o2 was clicked, hence 1; keypad
    // Enter comes after o3, hence 2.
    QCOMPARE(log, (QStringList{"destination 1", "path " + dir.path() + "/OPERADOR.RPT", "run", "destination 2",
                               "path " + dir.path() + "/OPERADOR.RPT", "run"}));
}

void tst_frmImpresion::printPassesDestinationAndPath_data()
{
    QTest::addColumn<QString>("report");
    QTest::addColumn<QString>("option");
    QTest::addColumn<int>("destination");
    // With no option the radio buttons stay untouched, so the 0 expected here is the destination
    // selected at Load.
    QTest::newRow("operator to window") << "OPERADOR.RPT" << "" << 0;
    QTest::newRow("operator to printer") << "OPERADOR.RPT" << "Option2" << 1;
    QTest::newRow("generator to window") << "GENERADOR.RPT" << "Option1" << 0;
    QTest::newRow("transporter to printer") << "TRANSPORTISTA.RPT" << "Option2" << 1;
    QTest::newRow("transporter to pdf") << "TRANSPORTISTA.RPT" << "Option3" << 2;
}

void tst_frmImpresion::printPassesDestinationAndPath()
{
    QFETCH(QString, report);
    QFETCH(QString, option);
    QFETCH(int, destination);
    TestProgramDir dir;
    Page *p = openDialog(report);
    if (!option.isEmpty())
        control<QRadioButton>(p, option)->click();
    log.clear();
    auto *print = control<QPushButton>(p, "Command1");
    QTest::mouseClick(print, Qt::LeftButton);
    // The order counts: destination and path must reach the component before "run".
    const QStringList once = {QString("destination %1").arg(destination), "path " + dir.path() + "/" + report, "run"};
    QCOMPARE(log, once);
    // Pressed again, the report runs again; the dialog stays open.
    QTest::mouseClick(print, Qt::LeftButton);
    // Six entries and no "reset" between them: a second print sets everything again on the same
    // component.
    QCOMPARE(log, once + once);
    QCOMPARE(Navigation::find("frmImpresion"), p);
}

// The dialog prints the template the "&Imprimir" that opened it handed it,
// and an open one that of the last "&Imprimir", from another closing page too.
void tst_frmImpresion::printsWhatTheLastImprimirHanded()
{
    TestProgramDir dir;
    BoxScript none;
    click(Navigation::show("frmOpe1"), "Command1");
    Page *p = Navigation::find("frmImpresion");
    QVERIFY(p);
    log.clear();
    click(p, "Command1");
    // The dialog is still open from frmOpe1, so this click changes its template and keeps the
    // page.
    click(Navigation::show("frmGen7"), "Command7");
    QCOMPARE(Navigation::find("frmImpresion"), p);
    click(p, "Command1");
    QCOMPARE(log, (QStringList{"destination 0", "path " + dir.path() + "/OPERADOR.RPT", "run", "destination 0",
                               "path " + dir.path() + "/GENERADOR.RPT", "run"}));
    VERIFY_BOXES(none);
}

void tst_frmImpresion::showingAgainKeepsTheChoice()
{
    TestProgramDir dir;
    Page *p = openDialog("GENERADOR.RPT");
    control<QRadioButton>(p, "Option2")->click();
    // The template is read at each print, not at Load.
    QCOMPARE(openDialog("TRANSPORTISTA.RPT"), p);
    QVERIFY(control<QRadioButton>(p, "Option2")->isChecked());
    // The log was not cleared since the first opening; a second Load would have added another
    // "reset".
    QCOMPARE(log, QStringList{"reset"});
    log.clear();
    QTest::mouseClick(control<QPushButton>(p, "Command1"), Qt::LeftButton);
    QCOMPARE(log, (QStringList{"destination 1", "path " + dir.path() + "/TRANSPORTISTA.RPT", "run"}));
}

void tst_frmImpresion::missingTemplateShowsABoxAndTheDialogStays()
{
    // Takes away the recording component before the dialog asks for one, so that real errors reach
    // the user.
    ReportComponent::factory.reset();
    TestProgramDir dir;
    QVERIFY(QFile::remove(dir.path() + "/OPERADOR.RPT"));
    Page *p = openDialog("OPERADOR.RPT");
    BoxScript boxes;
    boxes.expect("NO SE PUDO IMPRIMIR EL INFORME\rNO SE ENCUENTRA LA PLANTILLA DEL INFORME " + dir.path() + "/OPERADOR.RPT",
                 "IMPRESION", Messages::Buttons::Ok, Messages::Answer::Ok);
    QTest::mouseClick(control<QPushButton>(p, "Command1"), Qt::LeftButton);
    VERIFY_BOXES(boxes);
    QCOMPARE(Navigation::find("frmImpresion"), p);
    // The busy state must end on the failing path as well.
    QVERIFY(!Busy::active());

    // A broken template names its file and line.
    QFile broken(dir.path() + "/OPERADOR.RPT");
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write("<p>{{SOL_GENERAL.NOMBRE}}</p>\n<p>{{#ADMINIST}}{{NOMBRE}}</p>\n");
    // Closing flushes the buffered text to disk before the print reads it.
    broken.close();
    BoxScript again;
    again.expect("NO SE PUDO IMPRIMIR EL INFORME\rPLANTILLA OPERADOR.RPT, LINEA 2: FALTA {{/ADMINIST}} PARA LA SECCION ABIERTA EN ESTA LINEA",
                 "IMPRESION", Messages::Buttons::Ok, Messages::Answer::Ok);
    QTest::mouseClick(control<QPushButton>(p, "Command1"), Qt::LeftButton);
    VERIFY_BOXES(again);
    QCOMPARE(Navigation::find("frmImpresion"), p);

    // The database gone: the box names the operation and the cause.
    QVERIFY(QFile::remove(broken.fileName()));
    QVERIFY(QFile::copy(QStringLiteral(SOLICITUDES_BIN_DIR "/OPERADOR.RPT"), broken.fileName()));
    QVERIFY(QFile::remove(dir.databasePath()));
    BoxScript noDatabase;
    noDatabase.expect("NO SE PUDO IMPRIMIR EL INFORME\rNO SE PUDO ABRIR LA BASE DE DATOS " + dir.databasePath()
                          + "\rNO SE ENCUENTRA EL ARCHIVO",
                      "IMPRESION", Messages::Buttons::Ok, Messages::Answer::Ok);
    QTest::mouseClick(control<QPushButton>(p, "Command1"), Qt::LeftButton);
    VERIFY_BOXES(noDatabase);
    QCOMPARE(Navigation::find("frmImpresion"), p);
}

void tst_frmImpresion::pdfFileIsWritten()
{
    ReportComponent::factory.reset();
    TestProgramDir dir;
    QVERIFY(execOn(dir.databasePath(), "INSERT INTO SOL_GENERAL (CODIGO, NOMBRE) VALUES (2, 'ACME')"));
    Page *p = openDialog("OPERADOR.RPT");
    control<QRadioButton>(p, "Option3")->click();
    BoxScript boxes;
    // Set before the click, which asks for the name. The answer has no extension, yet the file
    // looked for below is declaracion.pdf: the print adds it.
    FileDialogs::nextAnswer = FileDialogs::Answer{dir.path() + "/declaracion"};
    QTest::mouseClick(control<QPushButton>(p, "Command1"), Qt::LeftButton);
    QFile pdf(dir.path() + "/declaracion.pdf");
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    QVERIFY(pdf.read(5) == "%PDF-");
    pdf.close();
    // Said on the dialog, quietly: the file and its folder (no box to close).
    auto *said = control<QLabel>(p, "StatusLine");
    QVERIFY(said->isVisible());
    QVERIFY2(said->text().startsWith(QStringLiteral("PDF escrito ")), qPrintable(said->text()));
    QVERIFY2(said->text().endsWith(QStringLiteral(": declaracion.pdf,\nen ") + dir.path()), qPrintable(said->text()));
    // The dialog grows to say it, and its choices stay whole.
    QVERIFY(p->rect().contains(QRect(said->mapTo(p, QPoint(0, 0)), said->size())));
    // Handles pending layout requests now; otherwise the heights below could be measured before
    // the layout has settled.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    auto *frame = control<QWidget>(p, "Frame1");
    QVERIFY(frame->height() >= frame->sizeHint().height());
    // The visible region leaves out what a parent clips, so equal heights mean the last choice is
    // not cut off.
    QVERIFY(control<QWidget>(p, "Option3")->visibleRegion().boundingRect().height()
            == control<QWidget>(p, "Option3")->height());
    QVERIFY(said->width() >= said->sizeHint().width());
    // Cancelling the file choice writes nothing and says nothing.
    QVERIFY(pdf.remove());
    FileDialogs::nextAnswer = FileDialogs::Answer{QString()};
    QTest::mouseClick(control<QPushButton>(p, "Command1"), Qt::LeftButton);
    QVERIFY(!pdf.exists());
    // One empty script covers both prints: neither the written file nor the cancelled choice may
    // raise a box.
    VERIFY_BOXES(boxes);
    QCOMPARE(Navigation::find("frmImpresion"), p);
}

QTEST_MAIN(tst_frmImpresion)
#include "tst_frmimpresion.moc"
