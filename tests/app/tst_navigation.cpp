// Moving between pages: every route of the three sequences, the confirmation,
// pages built afresh, the closing buttons, and the end of the program.
#include "gui/app/Application.h"
#include "gui/app/Module1.h"
#include "gui/app/Navigation.h"
#include "gui/app/Page.h"
#include "gui/app/StepBar.h"
#include "core/db/Location.h"
#include "core/db/RecordSet.h"
#include "gui/forms/applicant/Form1.h"
#include "gui/output/frmImpresion.h"
#include "support/TestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QWindow>
#include <QTimer>

using Messages::Answer;
using Messages::Buttons;

namespace {
const QString ChangeText = QStringLiteral("LOS DATOS SIN AGREGAR O GRABAR SE PERDERAN SI CAMBIA DE FORMULARIO\r¿DESEA CONTINUAR?");
const QString ChangeTitle = QStringLiteral("CAMBIO DE FORMULARIO");

// The print dialog is a window of its own, kept in front of `page`.
bool inFrontOf(QWidget *dialog, const QString &page)
{
    QWidget *p = openWindow(page);
    return dialog && p && !dialog->parentWidget() && dialog->windowHandle()
           && dialog->windowHandle()->transientParent() == p->windowHandle();
}

QStringList sorted(QStringList names)
{
    names.sort();
    return names;
}

void press(const QString &page, const QString &button)
{
    QWidget *w = openWindow(page);
    QVERIFY2(w, qPrintable(page + " is not open"));
    auto *b = control<QAbstractButton>(w, button);
    QVERIFY2(b, qPrintable(page + "." + button));
    QTest::mouseClick(b, Qt::LeftButton);
    processDeletes();
}
} // namespace

class TestNavigation : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestProgramDir> dir;

private slots:
    void init()
    {
        dir = std::make_unique<TestProgramDir>();
    }
    void cleanup()
    {
        closeAllWindows();
        dir.reset();
    }

    // Each sequence forward to its closing page and back to Form1, one confirmation per move.
    void sequences_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("forward");  // page, button, page, button ...
        QTest::addColumn<QStringList>("back");
        QTest::newRow("GENERADOR") << 0
            << QStringList{"Form1", "Command3", "frmGen1", "Command2", "frmGen2", "Command2", "frmGen3", "Command2",
                           "frmGen4", "Command2", "frmGen5", "Command2", "frmGen6", "Command3", "frmGen7"}
            << QStringList{"frmGen7", "Command3", "frmGen6", "Command5", "frmGen5", "Command5", "frmGen4", "Command4",
                           "frmGen3", "Command4", "frmGen2", "Command5", "frmGen1", "Command4", "Form1"};
        QTest::newRow("OPERADOR") << 1 << QStringList{"Form1", "Command3", "frmOpe1"}
                                  << QStringList{"frmOpe1", "Command6", "Form1"};
        QTest::newRow("TRANSPORTISTA") << 2
            << QStringList{"Form1", "Command3", "frmTra1", "Command3", "frmTra2", "Command3", "frmTra3", "Command2",
                           "frmTra4", "Command2", "frmTra5"}
            << QStringList{"frmTra5", "Command2", "frmTra4", "Command5", "frmTra3", "Command5", "frmTra2", "Command5",
                           "frmTra1", "Command4", "Form1"};
    }
    void sequences()
    {
        QFETCH(int, kind);
        QFETCH(QStringList, forward);
        QFETCH(QStringList, back);
        QCOMPARE(startApplication(dir->path()), 0);
        openWindow("Form1")->findChild<QComboBox *>("Combo2")->setCurrentIndex(kind);
        for (const QStringList &walk : {forward, back}) {
            for (int i = 0; i + 2 < walk.size(); i += 2) {
                // No first: nothing moves.
                {
                    BoxScript script;
                    script.expect(ChangeText, ChangeTitle, Buttons::YesNo, Answer::No);
                    press(walk[i], walk[i + 1]);
                    VERIFY_BOXES(script);
                    QCOMPARE(openWindowNames(), QStringList{walk[i]});
                }
                BoxScript script;
                script.expect(ChangeText, ChangeTitle, Buttons::YesNo, Answer::Yes);
                press(walk[i], walk[i + 1]);
                VERIFY_BOXES(script);
                QCOMPARE(openWindowNames(), QStringList{walk[i + 2]});
                QCOMPARE(openWindow(walk[i + 2])->windowTitle().isEmpty(), false);
            }
        }
        const QStringList kinds{"GENERADOR", "OPERADOR", "TRANSPORTISTA"};
        QCOMPARE(Module1::ApplicantKind(), kinds[kind]);
    }

    void closingButtons_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("print");
        QTest::addColumn<QString>("exportButton");
        QTest::addColumn<QString>("exit");
        QTest::addColumn<QString>("report");
        QTest::newRow("generator") << "frmGen7" << "Command7" << "Command6" << "Command5" << "GENERADOR.RPT";
        QTest::newRow("operator") << "frmOpe1" << "Command1" << "Command2" << "Command5" << "OPERADOR.RPT";
        QTest::newRow("transporter") << "frmTra5" << "Command5" << "Command3" << "Command6" << "TRANSPORTISTA.RPT";
    }
    void closingButtons()
    {
        QFETCH(QString, page);
        QFETCH(QString, print);
        QFETCH(QString, exportButton);
        QFETCH(QString, exit);
        QFETCH(QString, report);
        EndProgramSpy end;
        BoxScript script;
        Navigation::show(page);

        // Imprimir: the closing page stays open behind the print dialog.
        press(page, print);
        QCOMPARE(qobject_cast<frmImpresion *>(Navigation::find("frmImpresion"))->selectedReport(), report);
        QStringList both{"frmImpresion", page};
        both.sort();
        QCOMPARE(openWindowNames(), both);
        QVERIFY(!Busy::active());  // the dialog's Load ended the busy pointer
        // Again with the dialog open: it comes forward, and the pointer is
        // normal again all the same.
        press(page, print);
        QCOMPARE(openWindowNames(), both);
        QVERIFY(!Busy::active());
        // The dialog stands in front of the page, without minimise or
        // maximise, and Escape closes it.
        QWidget *dialog = openWindow("frmImpresion");
        QVERIFY(inFrontOf(dialog, page));
        QVERIFY(!(dialog->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QTest::keyClick(dialog, Qt::Key_Escape);
        processDeletes();
        QCOMPARE(openWindowNames(), QStringList{page});
        press(page, print);
        openWindow("frmImpresion")->close();
        processDeletes();

        // Salir: No leaves everything; Yes ends the program.
        script.expect("ESTA SEGURO QUE DESEA SALIR DEL SISTEMA", "SALIR", Buttons::YesNo, Answer::No);
        press(page, exit);
        QCOMPARE(end.count(), 0);
        QCOMPARE(openWindowNames(), QStringList{page});
        script.expect("ESTA SEGURO QUE DESEA SALIR DEL SISTEMA", "SALIR", Buttons::YesNo, Answer::Yes);
        press(page, exit);
        QCOMPARE(end.count(), 1);
        VERIFY_BOXES(script);

        // Exportar Base: no question, the closing page is unloaded.
        Navigation::show(page);
        press(page, exportButton);
        QCOMPARE(openWindowNames(), QStringList{"frmExportarDb"});
        VERIFY_BOXES(script);
    }

    // The questions asked when a page is left keep their words; under them
    // a line names the boxes that hold text typed and not stored, when any
    // do: typed and not stored, a list's boxes not added, an "Otra" text not
    // added. A store, an add, a placeholder the focus took away, a choice in
    // a list: nothing to name.
    void unsavedTextIsNamed_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("button");  // the question's
        QTest::addColumn<BoxValues>("typed");
        QTest::addColumn<QString>("store");   // a button pressed before leaving ("": none)
        QTest::addColumn<QString>("named");   // the line under the question
        QTest::newRow("memo, Salir") << "frmTra5" << "Command6" << BoxValues{{"Text1", "CAMIONES PROPIOS"}} << ""
                                     << "Escrito sin grabar: Memoria Técnica";
        QTest::newRow("memo stored") << "frmTra5" << "Command6" << BoxValues{{"Text1", "CAMIONES PROPIOS"}} << "Command1" << "";
        QTest::newRow("company, Siguiente") << "Form1" << "Command3"
                                            << BoxValues{{"Combo2", "OPERADOR"}, {"Text4", "AV. DE MAYO"}, {"Text5", "1370"}}
                                            << "" << "Escrito sin grabar: Calle, domicilio real; Número, domicilio real";
        QTest::newRow("a choice only") << "Form1" << "Command3" << BoxValues{{"Combo2", "OPERADOR"}, {"Combo1", "PAS"}}
                                       << "" << "";
        QTest::newRow("vehicle not added") << "frmTra1" << "Command3" << BoxValues{{"Text1", "AB123CD"}} << ""
                                           << "Escrito sin grabar: Dominio";
        QTest::newRow("placeholder taken by the focus") << "frmTra1" << "Command4" << BoxValues{{"Text15", ""}} << "" << "";
        QTest::newRow("other activity") << "frmGen1" << "Command2" << BoxValues{{"Check1", "x"}, {"Text1", "RECICLADO"}}
                                        << "" << "Escrito sin grabar: Descripción de otra actividad";
        QTest::newRow("other activity added") << "frmGen1" << "Command2"
                                              << BoxValues{{"Check1", "x"}, {"Text1", "RECICLADO"}} << "Command1" << "";
    }
    void unsavedTextIsNamed()
    {
        QFETCH(QString, page);
        QFETCH(QString, button);
        QFETCH(BoxValues, typed);
        QFETCH(QString, store);
        QFETCH(QString, named);
        EndProgramSpy end;
        QWidget *p = openActive(page);
        QVERIFY(p);
        for (const auto &[box, value] : typed) {
            if (box.startsWith(QLatin1String("Check")))
                QTest::mouseClick(control<QWidget>(p, box), Qt::LeftButton);
            else if (value.isEmpty())
                control<QWidget>(p, box)->setFocus(Qt::TabFocusReason);
            else
                enter(p, box, value);
        }
        BoxScript script;
        if (!store.isEmpty())
            QTest::mouseClick(control<QWidget>(p, store), Qt::LeftButton);
        const bool exit = page == QLatin1String("frmTra5");
        if (exit)
            script.expect("ESTA SEGURO QUE DESEA SALIR DEL SISTEMA", "SALIR", Buttons::YesNo, Answer::No);
        else
            script.expect(ChangeText, ChangeTitle, Buttons::YesNo, Answer::No);
        script.withDetail(named);
        QTest::mouseClick(control<QWidget>(p, button), Qt::LeftButton);
        VERIFY_BOXES(script);
        QCOMPARE(openWindowNames(), QStringList{page});
    }

    // Above each page of a sequence: the step, and the kind's pages in one
    // row, each marked from the checklist; choosing one goes there after the
    // question of every change of page (from Form1 as its "&Siguiente" goes,
    // the kind taken from its box).
    void stepBar()
    {
        QVERIFY(loadSample(dir->databasePath()));
        QVERIFY(execOn(dir->databasePath(), "UPDATE SOL_GENERAL SET CODIGO = 1"));
        QVERIFY(execOn(dir->databasePath(), "DELETE FROM GEN_RESI"));
        QWidget *p = openActive("frmGen3");
        QVERIFY(p);
        auto *steps = control<StepBar>(p, "Steps");
        QCOMPARE(steps->stepText(), QStringLiteral("Paso 3 de 7"));
        QStringList shown;
        for (int i = 0; i < steps->count(); ++i)
            shown << steps->label(i);
        QCOMPARE(shown, (QStringList{"Empresa ✓", "1 ✓", "2 ✓", "3 ✗", "4 ✓", "5 ✓", "6 ✓", "7 ✓"}));
        QCOMPARE(steps->current(), 3);
        QCOMPARE(steps->said(3), QStringLiteral("Generador, página 3: identificación de residuos, falta: residuos"));
        // Above the page, every mark within the page's width.
        QVERIFY(steps->isVisible());
        QVERIFY(steps->mapTo(p, QPoint(0, 0)).y() < control<QWidget>(p, "Combo1")->mapTo(p, QPoint(0, 0)).y());
        for (int i = 0; i < steps->count(); ++i)
            QVERIFY2(steps->rect().contains(steps->itemRect(i)), qPrintable(shown.at(i)));

        // The marks follow a store.
        QVERIFY(execOn(dir->databasePath(), "DELETE FROM GEN_CATE"));
        BoxScript script;
        enterAll(p, {{"Combo1", "SOLIDOS"}, {"Text1", "BARROS"}, {"Text2", "1"}, {"Text3", "1"}, {"Text4", "1"},
                     {"Text5", "1"}, {"Text6", "1"}, {"Text7", "PLANTA"}});
        QTest::mouseClick(control<QPushButton>(p, "Command3"), Qt::LeftButton);
        QCOMPARE(steps->label(3), QStringLiteral("3 ✓"));
        QCOMPARE(steps->label(2), QStringLiteral("2 ✗"));

        // A click: the question; No stays on the page, on its own step.
        script.expect(ChangeText, ChangeTitle, Buttons::YesNo, Answer::No);
        QTest::mouseClick(steps, Qt::LeftButton, {}, steps->itemRect(6).center());
        QCOMPARE(openWindowNames(), QStringList{"frmGen3"});
        QCOMPARE(steps->cursor(), 3);
        // The keyboard: one Tab stop, the arrows move along, Enter goes.
        steps->setFocus(Qt::TabFocusReason);
        QTest::keyClick(steps, Qt::Key_Left);
        QTest::keyClick(steps, Qt::Key_Left);
        QCOMPARE(steps->cursor(), 1);
        QCOMPARE(openWindowNames(), QStringList{"frmGen3"});
        script.expect(ChangeText, ChangeTitle, Buttons::YesNo, Answer::Yes);
        QTest::keyClick(steps, Qt::Key_Return);
        processDeletes();
        QCOMPARE(openWindowNames(), QStringList{"frmGen1"});

        // From Form1, the kind its box shows; going sets ApplicantKind.
        p = openActive("frmGen1");
        script.expect(ChangeText, ChangeTitle, Buttons::YesNo, Answer::Yes);
        steps = control<StepBar>(p, "Steps");
        QTest::mouseClick(steps, Qt::LeftButton, {}, steps->itemRect(0).center());
        processDeletes();
        QWidget *form1 = openWindow("Form1");
        QVERIFY(form1);
        steps = control<StepBar>(form1, "Steps");
        QCOMPARE(steps->stepText(), QStringLiteral("Datos de la empresa"));
        QCOMPARE(steps->count(), 8);
        pick(form1, "Combo2", "TRANSPORTISTA");
        QCOMPARE(steps->count(), 6);
        script.expect(ChangeText, ChangeTitle, Buttons::YesNo, Answer::Yes);
        QTest::mouseClick(steps, Qt::LeftButton, {}, steps->itemRect(4).center());
        processDeletes();
        QCOMPARE(openWindowNames(), QStringList{"frmTra4"});
        QCOMPARE(Module1::ApplicantKind(), QStringLiteral("TRANSPORTISTA"));
        VERIFY_BOXES(script);
    }

    void printDialogOutlivesTheClosingPage_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("print");
        QTest::addColumn<QString>("back");
        QTest::addColumn<QString>("previous");
        QTest::addColumn<QString>("exportButton");
        QTest::newRow("generator") << "frmGen7" << "Command7" << "Command3" << "frmGen6" << "Command6";
        QTest::newRow("operator") << "frmOpe1" << "Command1" << "Command6" << "Form1" << "Command2";
        QTest::newRow("transporter") << "frmTra5" << "Command5" << "Command2" << "frmTra4" << "Command3";
    }
    // Leaving the closing page by any of its buttons leaves the print dialog
    // open, in front of the page shown; beside the export dialog too. Closing
    // the last page with its frame does not end the program while the dialog
    // is open.
    void printDialogOutlivesTheClosingPage()
    {
        QFETCH(QString, page);
        QFETCH(QString, print);
        QFETCH(QString, back);
        QFETCH(QString, previous);
        QFETCH(QString, exportButton);
        BoxScript script;
        Navigation::show(page);
        press(page, print);
        QWidget *dialog = openWindow("frmImpresion");
        QVERIFY(inFrontOf(dialog, page));

        script.expect(ChangeText, ChangeTitle, Buttons::YesNo, Answer::Yes);
        press(page, back);
        QCOMPARE(openWindowNames(), sorted({"frmImpresion", previous}));
        QCOMPARE(openWindow("frmImpresion"), dialog);
        QVERIFY(inFrontOf(dialog, previous));

        Navigation::show(page);
        QVERIFY(inFrontOf(dialog, page));
        Navigation::unload(qobject_cast<Page *>(openWindow(previous)));
        processDeletes();
        press(page, exportButton);
        QCOMPARE(openWindowNames(), sorted({"frmImpresion", "frmExportarDb"}));
        QCOMPARE(openWindow("frmImpresion"), dialog);
        QVERIFY(inFrontOf(dialog, "frmExportarDb"));
        VERIFY_BOXES(script);

        QStringList left;
        QTimer::singleShot(0, [] { openWindow("frmExportarDb")->close(); });
        QTimer::singleShot(300, [&] {
            left = openWindowNames();
            QVERIFY(!dialog->windowHandle()->transientParent());
            dialog->close();
        });
        QTimer::singleShot(10000, [] { QCoreApplication::exit(99); });  // safety net only
        QCOMPARE(QCoreApplication::exec(), 0);
        QCOMPARE(left, QStringList{"frmImpresion"});
    }

    void closingTheLastWindowEndsTheProgram()
    {
        QVERIFY(QApplication::quitOnLastWindowClosed());
        QCOMPARE(startApplication(dir->path()), 0);
        BoxScript none;  // closing with the frame asks nothing
        QTimer::singleShot(0, [] { openWindow("Form1")->close(); });
        QTimer::singleShot(10000, [] { QCoreApplication::exit(99); });  // safety net only
        QCOMPARE(QCoreApplication::exec(), 0);
        VERIFY_BOXES(none);
    }

    // The application-wide values are one run's: a start begins them empty,
    // a test's own run hides the values of the one around it and gives them
    // back.
    void applicationValuesAreOneRunsOwn()
    {
        Module1::session().ApplicantKind = QStringLiteral("OPERADOR");
        Module1::session().LastExport = {QStringLiteral("/media/A/SOLICITUDES.MDB"), QStringLiteral("ABCD")};
        {
            Module1::FreshSession inner;
            QVERIFY(Module1::ApplicantKind().isEmpty());
            QVERIFY(Module1::LastExport().path.isEmpty());
            Module1::session().ApplicantKind = QStringLiteral("GENERADOR");
        }
        QCOMPARE(Module1::ApplicantKind(), QStringLiteral("OPERADOR"));
        QCOMPARE(startApplication(dir->path()), 0);
        QVERIFY(Module1::ApplicantKind().isEmpty());
        QVERIFY(Module1::LastExport().path.isEmpty() && Module1::LastExport().fingerprint.isEmpty());
    }

    // The run's first Form1 and one built again both open the declaration.
    void everyForm1OpensTheDeclaration()
    {
        for (int run = 0; run < 2; ++run) {
            QCOMPARE(startApplication(dir->path()), 0);
            auto *first = qobject_cast<Form1 *>(openWindow("Form1"));
            QVERIFY(first);
            QCOMPARE(first->Adodc1.databasePath(), Location::databasePath());
            QCOMPARE(first->Adodc2.databasePath(), Location::databasePath());
            closeAllWindows();
            auto *again = qobject_cast<Form1 *>(Navigation::show("Form1"));
            QVERIFY(again);
            QCOMPARE(again->Adodc1.databasePath(), Location::databasePath());
            QCOMPARE(again->Adodc2.databasePath(), Location::databasePath());
            closeAllWindows();
        }
    }

    void qtTextsAreSpanish()
    {
        QCOMPARE(startApplication(dir->path()), 0);
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "&Yes"), QStringLiteral("&Sí"));
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancelar"));
    }
};

QTEST_MAIN(TestNavigation)
#include "tst_navigation.moc"
