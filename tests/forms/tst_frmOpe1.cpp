/*
 * Tests the page frmOpe1: the plant record in OPE_UBIC, the documents in OPE_DOCU, the panel of
 * what is still lacking, and the two buttons that leave the page. Each test makes its own
 * TestProgramDir, puts in any rows or trigger it needs with SQL, and only then opens the page,
 * because the page reads the stored data when it opens. After driving the controls it checks three
 * sides: the rows in the database, the controls, and the windows left open. Expected boxes, with
 * their answers, are scripted before the click or key that raises them.
 */
#include "gui/app/Navigation.h"
#include "gui/app/Page.h"
#include "gui/widgets/DataGrid.h"
#include "support/TestSupport.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {

const QString title = QStringLiteral("DATOS PLANTA");
// Eight columns, in the order the expected rows list them. ORDER BY rowid fixes the order of the
// rows, so a comparison also shows how many records there are.
const QString plantRow = QStringLiteral(
    "SELECT CALLE, NUMERO, PISO, LOCALIDAD, CODPOS, PROVINCIA, NOMENCLA, HABILITA FROM OPE_UBIC ORDER BY rowid");

QWidget *openPage()
{
    Page *p = Navigation::show(QStringLiteral("frmOpe1"));
    return p;
}

} // namespace

class TestFrmOpe1 : public QObject
{
    Q_OBJECT
private slots:
    // Runs after each test, also after one that failed halfway, so a page left open cannot disturb
    // the openWindowNames() checks of the next.
    void cleanup() { closeAllWindows(); }

    // Street, locality, postal code, in that order; nothing stored until all
    // three are there; then one record, rewritten by every later save.
    void checksAndSingleRecord()
    {
        TestProgramDir dir;
        BoxScript boxes;
        QWidget *page = openPage();
        // Each round fills just the box the last message asked for, so the next click must stop at
        // the following check. The street is filled with three blanks only, and that is enough to
        // reach the locality.
        boxes.expect(QStringLiteral("FALTA CALLE DEL DOMICILIO"), title, Messages::Buttons::Ok, Messages::Answer::Ok);
        click(page, "Command3");
        type(page, "Text4", QStringLiteral("   "));
        boxes.expect(QStringLiteral("FALTA LOCALIDAD DEL DOMICILIO"), title, Messages::Buttons::Ok, Messages::Answer::Ok);
        click(page, "Command3");
        type(page, "Text8", QStringLiteral("PILAR"));
        boxes.expect(QStringLiteral("FALTA CODIGO POSTAL"), title, Messages::Buttons::Ok, Messages::Answer::Ok);
        click(page, "Command3");
        VERIFY_BOXES(boxes);
        // Asked before the postal code is typed: the three refused clicks must not have left a
        // partial record.
        QVERIFY(queryRows(dir.databasePath(), plantRow).isEmpty());

        // A street of blanks passes; unvalidated boxes go in empty.
        type(page, "Text9", QStringLiteral("1629"));
        click(page, "Command3");
        QCOMPARE(queryRows(dir.databasePath(), plantRow),
                 (QList<QVariantList>{{"   ", "", "", "PILAR", "1629", "", "", ""}}));

        type(page, "Text4", QStringLiteral("AVENIDA DE LOS CONSTITUYENTES 1234"));  // cut at 22
        // Seven digits typed, five stored: "1234567" becomes "12345" in the row expected below.
        type(page, "Text5", QStringLiteral("1234567"));
        type(page, "Text6", QStringLiteral("PB"));
        type(page, "Text7", QStringLiteral("CIRC 1 SECC B"));
        type(page, "Text11", QStringLiteral("HAB-0042"));
        control<QComboBox>(page, QStringLiteral("Combo4"))->setFocus();
        // The list starts without a choice, so one Down lands on its first entry. Text10 shows the
        // code at once, before any save.
        QTest::keyClick(control<QComboBox>(page, QStringLiteral("Combo4")), Qt::Key_Down);  // first: BUENOS AIRES
        QCOMPARE(textOf(page, "Text10"), QStringLiteral("BAI"));
        click(page, "Command3");
        // Still one row: the save overwrote the record with the blank street. PILAR and 1629 were
        // not typed again; they come from the boxes, which a save does not empty.
        QCOMPARE(queryRows(dir.databasePath(), plantRow),
                 (QList<QVariantList>{{"AVENIDA DE LOS CONSTIT", "12345", "PB", "PILAR", "1629", "BAI",
                                       "CIRC 1 SECC B", "HAB-0042"}}));
        // The box holds the cut text too, so the user sees what is stored.
        QCOMPARE(textOf(page, "Text4"), QStringLiteral("AVENIDA DE LOS CONSTIT"));
        VERIFY_BOXES(boxes);
    }

    // A stored record with a null PISO: the box loads empty, the list shows
    // no choice, the stored code is kept on a save and replaced by a choice.
    void storedRecord()
    {
        TestProgramDir dir;
        // Must come before openPage(): the boxes are filled from this record on opening.
        QVERIFY(execOn(dir.databasePath(),
                       QStringLiteral("INSERT INTO OPE_UBIC (CALLE, NUMERO, PISO, LOCALIDAD, CODPOS, PROVINCIA, NOMENCLA, "
                                      "HABILITA) VALUES ('RUTA 8', '50', NULL, 'PILAR', 'B1629', 'CBA', NULL, 'H1')")));
        BoxScript boxes;
        QWidget *page = openPage();
        QCOMPARE(textOf(page, "Text4"), QStringLiteral("RUTA 8"));
        QCOMPARE(textOf(page, "Text6"), QString());
        QCOMPARE(textOf(page, "Text9"), QStringLiteral("B1629"));
        QCOMPARE(textOf(page, "Text10"), QStringLiteral("CBA"));
        QCOMPARE(textOf(page, "Text7"), QString());
        // No entry is selected although the code CBA is loaded. The save that follows must
        // therefore take the code from Text10 and not from the list, or it would wipe the
        // province.
        QCOMPARE(control<QComboBox>(page, QStringLiteral("Combo4"))->currentIndex(), -1);
        click(page, "Command3");
        QCOMPARE(queryRows(dir.databasePath(), plantRow),
                 (QList<QVariantList>{{"RUTA 8", "50", "", "PILAR", "B1629", "CBA", "", "H1"}}));
        // The 0 means PISO is no longer null: saving the untouched empty box turned it into empty
        // text. The question is put in SQL so that the answer does not depend on how a null
        // compares with an empty string in a QVariant.
        QCOMPARE(queryRows(dir.databasePath(), QStringLiteral("SELECT PISO IS NULL FROM OPE_UBIC")),
                 (QList<QVariantList>{{0}}));

        auto *combo = control<QComboBox>(page, QStringLiteral("Combo4"));
        combo->setFocus();
        // End and Up reach the last entry but one whatever the length of the list, and the name is
        // checked before the code.
        QTest::keyClick(combo, Qt::Key_End);  // TUCUMAN
        QTest::keyClick(combo, Qt::Key_Up);   // TIERRA DEL FUEGO
        QCOMPARE(combo->currentText(), QStringLiteral("TIERRA DEL FUEGO"));
        QCOMPARE(textOf(page, "Text10"), QStringLiteral("TDF"));
        click(page, "Command3");
        // SQLite allows a plain column beside count(*) and takes it from one of the rows; as the
        // count must be 1, PROVINCIA can only be that of the single record.
        QCOMPARE(queryRows(dir.databasePath(), QStringLiteral("SELECT count(*), PROVINCIA FROM OPE_UBIC")),
                 (QList<QVariantList>{{1, "TDF"}}));

        // Reopened: the stored code, no choice.
        closeAllWindows();
        page = openPage();
        QCOMPARE(textOf(page, "Text10"), QStringLiteral("TDF"));
        QCOMPARE(control<QComboBox>(page, QStringLiteral("Combo4"))->currentIndex(), -1);
        VERIFY_BOXES(boxes);
    }

    // "&Agregar" twice on the first catalogue row: two equal rows, shown at
    // once, and shown again on the next visit.
    void documents()
    {
        TestProgramDir dir;
        BoxScript boxes;
        // The expected row is read from the catalogue table and not written out here, so the test
        // does not depend on which document comes first.
        const auto first = queryRows(dir.databasePath(),
                                     QStringLiteral("SELECT CODIGO, DESCRIP FROM TAB_OPE_DOCU ORDER BY rowid LIMIT 1"));
        QWidget *page = openPage();
        click(page, "Command4");
        click(page, "Command4");
        // first + first joins the two lists into two equal rows: adding the same document again is
        // allowed and is not merged.
        QCOMPARE(queryRows(dir.databasePath(), QStringLiteral("SELECT CODIGO, DESCRIP FROM OPE_DOCU ORDER BY rowid")),
                 first + first);
        QCOMPARE(control<DataGrid>(page, QStringLiteral("DataGrid3"))->model()->rowCount(), 2);
        closeAllWindows();
        page = openPage();
        QCOMPARE(control<DataGrid>(page, QStringLiteral("DataGrid3"))->model()->rowCount(), 2);
        QVERIFY(control<QLineEdit>(page, QStringLiteral("DataGrid4Filter")));
        VERIFY_BOXES(boxes);
    }

    // A save the database refuses is reported; nothing is stored and the
    // boxes keep what was typed.
    void refusedSave()
    {
        TestProgramDir dir;
        // RAISE(ABORT) makes SQLite fail the statement and undo it. The trigger catches inserts
        // only, which is enough here because the table is empty and the first save has to insert.
        QVERIFY(execOn(dir.databasePath(),
                       QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON OPE_UBIC BEGIN SELECT RAISE(ABORT, 'no'); END")));
        BoxScript boxes;
        QWidget *page = openPage();
        type(page, "Text4", QStringLiteral("RUTA 8"));
        type(page, "Text8", QStringLiteral("PILAR"));
        type(page, "Text9", QStringLiteral("1629"));
        // The message names the table, and its two lines are parted by a bare "\r", which must
        // match exactly.
        boxes.expect(QStringLiteral("NO SE PUDO GRABAR EN LA TABLA OPE_UBIC\rLA BASE DE DATOS NO ACEPTA EL VALOR"),
                     QStringLiteral("BASE DE DATOS"), Messages::Buttons::Ok, Messages::Answer::Ok);
        click(page, "Command3");
        VERIFY_BOXES(boxes);
        QVERIFY(queryRows(dir.databasePath(), plantRow).isEmpty());
        QCOMPARE(textOf(page, "Text4"), QStringLiteral("RUTA 8"));
    }

    // The panel of what the declaration lacks follows each store on the page,
    // one line for each thing with its page; a line chosen leads to its page
    // after the question of every change of page.
    void completenessPanel()
    {
        TestProgramDir dir;
        BoxScript boxes;
        QWidget *page = openPage();
        QCOMPARE(control<QLabel>(page, "CompletenessText")->text(), QStringLiteral("Faltan (6):"));
        auto *lines = control<QListWidget>(page, "CompletenessList");
        // Reads the list afresh at each call, so the same lambda shows the lines before and after
        // a store. It holds the list of this page and must not be called once the page has been
        // left.
        const auto shown = [lines] {
            QStringList l;
            for (int i = 0; i < lines->count(); ++i)
                l << lines->item(i)->text();
            return l;
        };
        // A new database lacks all six things. The order counts as well: four lines for the
        // company's page, then the two that this page can settle.
        QCOMPARE(shown(), (QStringList{"datos de la empresa (página de la empresa)",
                                       "administradores de la sociedad (página de la empresa)",
                                       "representante legal (página de la empresa)",
                                       "representante técnico (página de la empresa)",
                                       "planta o unidad procesadora (página del operador)",
                                       "documentación (página del operador)"}));
        type(page, "Text4", QStringLiteral("RUTA 8"));
        type(page, "Text8", QStringLiteral("PILAR"));
        type(page, "Text9", QStringLiteral("1629"));
        click(page, "Command3");
        // Looks for a word instead of comparing the whole list; the heading below completes the
        // check, going from 6 to 4 after the two stores.
        QVERIFY(!shown().join(' ').contains(QStringLiteral("planta")));
        click(page, "Command4");
        QVERIFY(!shown().join(' ').contains(QStringLiteral("documentación")));
        QCOMPARE(control<QLabel>(page, "CompletenessText")->text(), QStringLiteral("Faltan (4):"));

        // Enter on a line: the question, No stays; a click and Yes go.
        lines->setFocus();
        // Four lines are left, all of the company's page, so row 2 is the legal representative.
        // Answering No must keep frmOpe1 open.
        lines->setCurrentRow(2);
        boxes.expect(Texts::ChangeOfForm, "CAMBIO DE FORMULARIO", Messages::Buttons::YesNo, Messages::Answer::No);
        QTest::keyClick(lines, Qt::Key_Return);
        QCOMPARE(openWindowNames(), QStringList{"frmOpe1"});
        boxes.expect(Texts::ChangeOfForm, "CAMBIO DE FORMULARIO", Messages::Buttons::YesNo, Messages::Answer::Yes);
        // Item views take mouse events on their viewport, and visualItemRect() gives coordinates
        // in that viewport; a click sent to the list itself would miss the line.
        QTest::mouseClick(lines->viewport(), Qt::LeftButton, {}, lines->visualItemRect(lines->item(0)).center());
        processDeletes();
        QCOMPARE(openWindowNames(), QStringList{"Form1"});
        VERIFY_BOXES(boxes);
    }

    // The rows another kind left behind are said by the closing page's
    // panel, as the file's, on no page and lacking nothing.
    void panelNamesTheOtherKindsRows()
    {
        TestProgramDir dir;
        // With the sample loaded nothing is lacking, so the single TRA_VEHI row is the only cause
        // of a line. The heading is then "Atención:" with no count of missing things.
        QVERIFY(loadSampleOf(dir.databasePath(), QStringLiteral("OPERADOR")));
        QVERIFY(execOn(dir.databasePath(), QStringLiteral("INSERT INTO TRA_VEHI (SOLICITUD, DOMINIO) VALUES (10, 'AB123CD')")));
        QWidget *page = openPage();
        QCOMPARE(control<QLabel>(page, "CompletenessText")->text(), QStringLiteral("Atención:"));
        auto *lines = control<QListWidget>(page, "CompletenessList");
        QCOMPARE(lines->count(), 1);
        QCOMPARE(lines->item(0)->text(), QStringLiteral("EL ARCHIVO TIENE ADEMAS 1 FILA DEL TRANSPORTISTA (TRA_VEHI), "
                                                        "OTRA ACTIVIDAD: ENTRAN EN LA HUELLA Y NO SE IMPRIMEN"));
        QVERIFY(lines->item(0)->data(Qt::UserRole).toString().isEmpty());
    }

    // A file with a second plant (made outside the program): the page shows
    // and rewrites the first, as always, and its checklist says, first, what
    // the paper will not show.
    void secondRowIsNamed()
    {
        TestProgramDir dir;
        // One INSERT adds both plants; RUTA 8 gets the lower rowid and is the first, the one the
        // page loads.
        QVERIFY(execOn(dir.databasePath(), "INSERT INTO OPE_UBIC (CALLE, LOCALIDAD, CODPOS) VALUES ('RUTA 8', 'PILAR', '1629'), "
                                           "('OTRA PLANTA', 'ESCOBAR', '1625')"));
        BoxScript boxes;
        QWidget *page = openPage();
        // First, on a line of its own, under the heading.
        const QString said = QStringLiteral("EL ARCHIVO TIENE 2 FILAS EN OPE_UBIC; SE IMPRIME LA PRIMERA");
        auto *panel = control<QLabel>(page, "CompletenessText");
        // Here there is both a notice and something lacking, so the heading joins the two. Only
        // its start is compared, which leaves the number open.
        QVERIFY2(panel->text().startsWith(QStringLiteral("Atención; faltan (")), qPrintable(panel->text()));
        auto *lines = control<QListWidget>(page, "CompletenessList");
        QCOMPARE(lines->item(0)->text(), said);
        QCOMPARE(textOf(page, "Text4"), QStringLiteral("RUTA 8"));
        type(page, "Text4", QStringLiteral("RUTA 9"));
        click(page, "Command3");
        VERIFY_BOXES(boxes);
        // Only the first record takes the new street; OTRA PLANTA stays as it was. The file still
        // has two rows, so the notice must still stand first after the save.
        QCOMPARE(queryRows(dir.databasePath(), "SELECT CALLE FROM OPE_UBIC ORDER BY rowid"),
                 (QList<QVariantList>{{"RUTA 9"}, {"OTRA PLANTA"}}));
        QCOMPARE(lines->item(0)->text(), said);
    }

    void previousAsksFirst()
    {
        TestProgramDir dir;
        BoxScript boxes;
        // Written out in full here, while completenessPanel() takes the question from
        // Texts::ChangeOfForm, so a change in the wording shows up in this test.
        const QString text = QStringLiteral("LOS DATOS SIN AGREGAR O GRABAR SE PERDERAN SI CAMBIA DE FORMULARIO\r¿DESEA CONTINUAR?");
        QWidget *page = openPage();
        boxes.expect(text, QStringLiteral("CAMBIO DE FORMULARIO"), Messages::Buttons::YesNo, Messages::Answer::No);
        click(page, "Command6");
        // Run before looking at the windows, after No as after Yes, so that a page that was closed
        // no longer counts as open.
        processDeletes();
        QCOMPARE(openWindowNames(), QStringList{QStringLiteral("frmOpe1")});
        boxes.expect(text, QStringLiteral("CAMBIO DE FORMULARIO"), Messages::Buttons::YesNo, Messages::Answer::Yes);
        click(page, "Command6");
        processDeletes();
        QCOMPARE(openWindowNames(), QStringList{QStringLiteral("Form1")});
        VERIFY_BOXES(boxes);
    }

    void exitAsksFirst()
    {
        TestProgramDir dir;
        BoxScript boxes;
        // Has to exist before the click: it counts the requests to end the program, and the test
        // can go on after Yes and read the count.
        EndProgramSpy ended;
        QWidget *page = openPage();
        boxes.expect(QStringLiteral("ESTA SEGURO QUE DESEA SALIR DEL SISTEMA"), QStringLiteral("SALIR"),
                     Messages::Buttons::YesNo, Messages::Answer::No);
        click(page, "Command5");
        // No must do both: request no end and leave the page open. The count of 1 further down
        // then belongs to the second click alone.
        QCOMPARE(ended.count(), 0);
        QVERIFY(openWindow(QStringLiteral("frmOpe1")));
        boxes.expect(QStringLiteral("ESTA SEGURO QUE DESEA SALIR DEL SISTEMA"), QStringLiteral("SALIR"),
                     Messages::Buttons::YesNo, Messages::Answer::Yes);
        click(page, "Command5");
        QCOMPARE(ended.count(), 1);
        VERIFY_BOXES(boxes);
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc include after it is
// required because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestFrmOpe1)
#include "tst_frmOpe1.moc"
