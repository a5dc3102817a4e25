/*
 * Drives the page frmTra2 through its boxes, lists and buttons and compares the stored rows with
 * what was entered. The page holds two separate entry forms: Command2 adds a container to TRA_CONT
 * and Command4 adds a washing site to TRA_LAVA. Each test also fills one box of the other form and
 * checks at the end that the box kept its text and the other table stayed empty. An expected
 * message has to be queued in BoxScript before the click that raises it, and VERIFY_BOXES then
 * settles the script.
 */
#include "gui/app/Navigation.h"
#include "gui/app/Page.h"
#include "gui/widgets/DataGrid.h"
#include "gui/widgets/ProvinceSelector.h"
#include "support/TestSupport.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {

// typeof replaces the request number, so expected rows start with "integer" whatever the number
// is. Ordering by rowid lets the tests compare rows by position.
const QString containerRow =
    QStringLiteral("SELECT typeof(SOLICITUD), TIPO, FIJO, CAPACIDAD, IDENTIFICA, OBSERVAC FROM TRA_CONT ORDER BY rowid");
const QString washingRow = QStringLiteral(
    "SELECT typeof(SOLICITUD), EMPRESA, CUIT2, CALLE, NUMERO, LOCALIDAD, PROVINCIA FROM TRA_LAVA ORDER BY rowid");

QWidget *openPage()
{
    return Navigation::show(QStringLiteral("frmTra2"));
}

QComboBox *combo(QWidget *page, const char *name)
{
    return control<QComboBox>(page, QLatin1String(name));
}

// An empty result also reads as 0, because value() falls back to an invalid QVariant.
int rows(const QString &db, const char *table)
{
    return queryRows(db, QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).value(0).value(0).toInt();
}

} // namespace

class TestFrmTra2 : public QObject
{
    Q_OBJECT
private slots:
    // QtTest runs this after each test function, even one that a failed check left early, so no
    // page stays open for the next test.
    void cleanup() { closeAllWindows(); }

    // Capacity, then identification; the row in the written order with "-"
    // for no remarks; the boxes emptied and the lists back at CISTERNA / SI.
    // The washing-site boxes are not touched by any of it.
    void containers()
    {
        TestProgramDir dir;
        QWidget *page = openPage();
        type(page, "Text4", QStringLiteral("LAVADERO NORTE"));
        pick(page, "Combo1", QStringLiteral("ROLL OFF"));
        pick(page, "Combo2", QStringLiteral("NO"));
        type(page, "Text2", QStringLiteral("RO-1"));
        // Text1 appears twice to cover both refusals: first while it is empty, then while it holds
        // "treinta". The steps end with "30" in the box and nothing stored yet.
        checksInOrder(page, "Command2", "CONTENEDORES",
                      {{"Text1", "treinta", "CAPACIDAD INVALIDA"}, {"Text1", "30", "CAPACIDAD INVALIDA"}},
                      dir.databasePath(), "TRA_CONT");
        BoxScript boxes;
        click(page, "Command2");
        QCOMPARE(textOf(page, "Combo1"), QStringLiteral("CISTERNA"));
        QCOMPARE(textOf(page, "Combo2"), QStringLiteral("SI"));
        // The first add emptied Text2, so "12,5" passes the capacity rule and the next click stops
        // at the identification.
        boxes.expect("DATOS DE IDENTIFICACION INVALIDOS", "CONTENEDORES", Messages::Buttons::Ok, Messages::Answer::Ok);
        type(page, "Text1", QStringLiteral("12,5"));
        click(page, "Command2");
        type(page, "Text2", QStringLiteral("TQ-7"));
        type(page, "Text3", QStringLiteral("DOBLE PARED"));
        // Combo2 is left alone here, so the "SI" of the second row comes from the reset after the
        // first add. The "12,5" likewise survived the refused click.
        pick(page, "Combo1", QStringLiteral("TANQUE"));
        click(page, "Command2");
        VERIFY_BOXES(boxes);
        QCOMPARE(queryRows(dir.databasePath(), containerRow),
                 (QList<QVariantList>{{"integer", "ROLL OFF", "NO", "30", "RO-1", "-"},
                                      {"integer", "TANQUE", "SI", "12,5", "TQ-7", "DOBLE PARED"}}));
        for (const char *box : {"Text1", "Text2", "Text3"})
            QCOMPARE(textOf(page, QLatin1String(box)), QString());
        QCOMPARE(textOf(page, "Combo1"), QStringLiteral("CISTERNA"));
        QCOMPARE(textOf(page, "Combo2"), QStringLiteral("SI"));
        QCOMPARE(control<DataGrid>(page, "DataGrid1")->model()->rowCount(), 2);
        QCOMPARE(control<DataGrid>(page, "DataGrid1")->model()->index(0, 1).data().toString(), QStringLiteral("RO-1"));
        QCOMPARE(textOf(page, "Text4"), QStringLiteral("LAVADERO NORTE"));
        QCOMPARE(rows(dir.databasePath(), "TRA_LAVA"), 0);
    }

    // The five rules in order; "S/N" for no number; a CUIT of letters is
    // taken. After an add every box and the province list are empty, so the
    // next add fails with "PROVINCIA INVALIDA" while no province is shown.
    void washingSites()
    {
        TestProgramDir dir;
        QWidget *page = openPage();
        type(page, "Text1", QStringLiteral("30"));
        // Text7 has no step because the number is optional; left empty, it is stored as "S/N".
        checksInOrder(page, "Command4", "LAVADEROS",
                      {{"Text4", "LAVADERO NORTE", "NOMBRE DE EMPRESA INVALIDO"},
                       {"Text5", "abc", "CUIT INVALIDO"},
                       {"Text6", "RUTA 3", "CALLE INVALIDA"},
                       {"Text8", "AZUL", "LOCALIDAD INVALIDA"},
                       {"Combo4", "SANTA CRUZ", "PROVINCIA INVALIDA"}},
                      dir.databasePath(), "TRA_LAVA");
        // Choosing the province fills Text9 with its code, and PROVINCIA stores that code, not the
        // name.
        QCOMPARE(textOf(page, "Text9"), QStringLiteral("SCR"));
        BoxScript boxes;
        click(page, "Command4");
        VERIFY_BOXES(boxes);
        QCOMPARE(queryRows(dir.databasePath(), washingRow),
                 (QList<QVariantList>{{"integer", "LAVADERO NORTE", "abc", "RUTA 3", "S/N", "AZUL", "SCR"}}));
        for (const char *box : {"Text4", "Text5", "Text6", "Text7", "Text8", "Text9"})
            QCOMPARE(textOf(page, QLatin1String(box)), QString());
        QCOMPARE(combo(page, "Combo4")->currentIndex(), -1);
        QCOMPARE(control<DataGrid>(page, "DataGrid2")->model()->rowCount(), 1);
        QCOMPARE(textOf(page, "Text1"), QStringLiteral("30"));
        QCOMPARE(rows(dir.databasePath(), "TRA_CONT"), 0);

        // The same province again must be chosen again; a number is stored as typed.
        const QList<QPair<const char *, const char *>> second = {
            {"Text4", "LAVADERO SUR"}, {"Text5", "30711222339"}, {"Text6", "AV. COLON"}, {"Text7", "1234"}, {"Text8", "AZUL"}};
        // Combo4 is missing from the list, so the first click is refused. The typed boxes keep
        // their text, and picking the province is enough for the second click.
        for (const auto &[box, value] : second)
            type(page, QLatin1String(box), QLatin1String(value));
        boxes.expect("PROVINCIA INVALIDA", "LAVADEROS", Messages::Buttons::Ok, Messages::Answer::Ok);
        click(page, "Command4");
        pick(page, "Combo4", QStringLiteral("SANTA CRUZ"));
        click(page, "Command4");
        VERIFY_BOXES(boxes);
        QCOMPARE(queryRows(dir.databasePath(), washingRow).value(1),
                 (QVariantList{"integer", "LAVADERO SUR", "30711222339", "AV. COLON", "1234", "AZUL", "SCR"}));

        // Reopened: both stored lists, nothing chosen in the province list.
        closeAllWindows();
        page = openPage();
        QCOMPARE(control<DataGrid>(page, "DataGrid2")->model()->rowCount(), 2);
        QCOMPARE(combo(page, "Combo4")->currentIndex(), -1);
        QCOMPARE(textOf(page, "Text9"), QString());
        VERIFY_BOXES(boxes);
    }
};

// The class with Q_OBJECT is declared in a .cpp, so its moc output has to be included here.
QTEST_MAIN(TestFrmTra2)
#include "tst_frmTra2.moc"
