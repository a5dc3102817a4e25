/*
 * Drives the page frmGen6 through its own controls and compares what lands in the tables GEN_LIXI,
 * GEN_PRIM and GEN_PERS with what was typed. Each test makes a TestProgramDir first and opens the
 * page after it, then types, clicks and reads the rows back from that directory's database.
 * Message boxes are scripted in a BoxScript before the click that raises them and settled by
 * VERIFY_BOXES at the end. No test relies on rows left by another.
 */
#include "gui/app/Navigation.h"
#include "gui/app/Page.h"
#include "support/TestSupport.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QtTest>

namespace {

// The order of these names is the order of the values in the expected rows below; change both
// together.
const QStringList materialFields = {"COMPONE", "ESFISICO", "CANTIDAD", "UNIDAD", "CLASIFIC"};
const QStringList personFields = {"NOMBRE", "FUNCION", "FINGRESO"};

QWidget *openPage()
{
    return Navigation::show(QStringLiteral("frmGen6"));
}

QComboBox *combo(QWidget *page, const char *name)
{
    return control<QComboBox>(page, QLatin1String(name));
}

} // namespace

class TestFrmGen6 : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this after each test and each data row, also when a failed comparison has
    // returned early, so no page stays open into the next one.
    void cleanup() { closeAllWindows(); }

    // Empty, the text is stored as one blank; saved twice, still one row;
    // line breaks kept; reopened, the box shows what was stored.
    void leachate()
    {
        TestProgramDir dir;
        BoxScript boxes;
        QWidget *page = openPage();
        click(page, "Command1");
        // Text5 has not been touched, yet the click adds a row.
        QCOMPARE(rowsOf(dir.databasePath(), "GEN_LIXI", {"LIXIVIADO"}), (QList<QVariantList>{{" "}}));
        type(page, "Text5", QStringLiteral("TCLP\nEPA 1311\n\n  fin"));
        click(page, "Command1");
        // Both blank lines and the two spaces before "fin" survive; each "\n" is stored as "\r\n".
        // The single blank of the first save is gone, so the second save replaced it.
        QCOMPARE(rowsOf(dir.databasePath(), "GEN_LIXI", {"LIXIVIADO"}),
                 (QList<QVariantList>{{"TCLP\r\nEPA 1311\r\n\r\n  fin"}}));
        page->close();
        processDeletes();
        page = openPage();
        // Read back, "\r\n" is a plain "\n" again in the box.
        QCOMPARE(textOf(page, "Text5"), QStringLiteral("TCLP\nEPA 1311\n\n  fin"));
        VERIFY_BOXES(boxes);
    }

    void rawMaterials()
    {
        TestProgramDir dir;
        QWidget *page = openPage();
        // Leaves Text1 and Text2 filled and no row stored, which is why the next click can add
        // ACIDO SULFURICO with 12,5 without typing.
        checksInOrder(page, "Command2", "MATERIAS PRIMAS",
                      {{"Text1", "ACIDO SULFURICO", "NO INGRESO COMPONENTE QUIMICO"},
                       {"Text2", "12,5", "NO INGRESO UNA CANTIDAD VALIDA"}},
                      dir.databasePath(), "GEN_PRIM");
        BoxScript boxes;
        // No state chosen yet: stored empty; no classification: "-".
        click(page, "Command2");
        // After an add: state SOLIDOS, unit TN, boxes empty.
        QCOMPARE(combo(page, "Combo1")->currentText(), QStringLiteral("SOLIDOS"));
        QCOMPARE(combo(page, "Combo2")->currentText(), QStringLiteral("TN"));
        for (const char *box : {"Text1", "Text2", "Text3"})
            QCOMPARE(textOf(page, QLatin1String(box)), QString());
        type(page, "Text1", QStringLiteral("SODA"));
        type(page, "Text2", QStringLiteral("mucha"));  // only emptiness is tested
        click(page, "Command2");
        type(page, "Text1", QStringLiteral("GASOIL"));
        type(page, "Text2", QStringLiteral("3"));
        // The blank at the end belongs to the entry and is stored with it, as the expected row
        // shows.
        pick(page, "Combo1", QStringLiteral("LIQUIDOS "));
        type(page, "Combo2", QStringLiteral("LITROS"));
        type(page, "Text3", QStringLiteral("Y9 Y"));
        click(page, "Command2");
        // The first row has unit TN but no state: the unit is preset from the start, the state
        // only after an add. SODA therefore gets SOLIDOS without a choice.
        QCOMPARE(rowsOf(dir.databasePath(), "GEN_PRIM", materialFields),
                 (QList<QVariantList>{{"ACIDO SULFURICO", "", "12,5", "TN", "-"},
                                      {"SODA", "SOLIDOS", "mucha", "TN", "-"},
                                      {"GASOIL", "LIQUIDOS ", "3", "LITROS", "Y9 Y"}}));
        QCOMPARE(control<QAbstractItemView>(page, "DataGrid1")->model()->rowCount(), 3);
        VERIFY_BOXES(boxes);
    }

    // Each row runs personnel() once, with a database of its own. "31/02/2020" has the right shape
    // but no such day; 29/02/2020 exists because 2020 is a leap year.
    void personnel_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<bool>("valid");
        QTest::newRow("empty") << "" << false;
        QTest::newRow("placeholder") << "dd/mm/aaaa" << false;
        QTest::newRow("31 February") << "31/02/2020" << false;
        QTest::newRow("two-digit year") << "01/02/20" << false;
        QTest::newRow("day/month/year") << "29/02/2020" << true;
        QTest::newRow("one digit, dashes") << "1-3-1999" << true;
    }
    void personnel()
    {
        QFETCH(QString, date);
        QFETCH(bool, valid);
        TestProgramDir dir;
        QWidget *page = openPage();
        checksInOrder(page, "Command4", "PERSONAL AFECTADO",
                      {{"Text4", "PEREZ JUAN", "NO INGRESO NOMBRE DE PERSONAL"},
                       {"Text6", "OPERARIO", "NO INGRESO UNA FUNCION"}},
                      dir.databasePath(), "GEN_PERS");
        type(page, "Text7", date);
        BoxScript boxes;
        if (!valid)
            boxes.expect("NO INGRESO UNA FECHA DE INGRESO VALIDA", "PERSONAL AFECTADO", Messages::Buttons::Ok,
                         Messages::Answer::Ok);
        click(page, "Command4");
        VERIFY_BOXES(boxes);
        // A refused date stores nothing and leaves the name in its box; the return skips the
        // checks meant for a stored row.
        if (!valid) {
            QVERIFY(rowsOf(dir.databasePath(), "GEN_PERS", personFields).isEmpty());
            QCOMPARE(textOf(page, "Text4"), QStringLiteral("PEREZ JUAN"));
            return;
        }
        // The date is stored as typed: "1-3-1999" does not become 01/03/1999.
        QCOMPARE(rowsOf(dir.databasePath(), "GEN_PERS", personFields),
                 (QList<QVariantList>{{"PEREZ JUAN", "OPERARIO", date}}));
        for (const char *box : {"Text4", "Text6", "Text7"})
            QCOMPARE(textOf(page, QLatin1String(box)), QString());
    }

    // The date of entry behaves as Form1's date box: entering it clears a
    // text that is not a date and keeps a date.
    void dateOfEntryOnEntering()
    {
        TestProgramDir dir;
        BoxScript boxes;
        QWidget *page = openPage();
        page->activateWindow();
        // Qt delivers focus events only in an active window, so without this wait the setFocus()
        // calls below might not trigger anything.
        QVERIFY(QTest::qWaitForWindowActive(page));
        auto *date = control<QLineEdit>(page, "Text7");
        type(page, "Text7", QStringLiteral("31/02/2020"));
        // Focus has to be elsewhere first: setFocus() on a box that already has it sends no focus
        // event, and the date would not be examined.
        control<QLineEdit>(page, "Text4")->setFocus();
        date->setFocus(Qt::TabFocusReason);
        QCOMPARE(date->text(), QString());
        type(page, "Text7", QStringLiteral("28/02/2020"));
        control<QLineEdit>(page, "Text4")->setFocus();
        date->setFocus(Qt::TabFocusReason);
        QCOMPARE(date->text(), QStringLiteral("28/02/2020"));
        VERIFY_BOXES(boxes);
    }
};

QTEST_MAIN(TestFrmGen6)
#include "tst_frmGen6.moc"
