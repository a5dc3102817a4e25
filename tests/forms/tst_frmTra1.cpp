#include "gui/app/Navigation.h"
#include "gui/app/Page.h"
#include "gui/widgets/DataGrid.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {

const QString Title = QStringLiteral("VEHICULOS");
const QString Vehicle = QStringLiteral("DATOS DEL VEHICULO INVALIDOS");
const QString Motor = QStringLiteral("DATOS DEL MOTOR INVALIDOS");
const QString Body = QStringLiteral("DATOS DE LA CARROCERIA INVALIDOS");
const QString Box = QStringLiteral("DATOS DE LA CAJA INVALIDOS");
const QString Review = QStringLiteral("DATOS DE LA REV TECTICA, REGISTRO O CLASE DE CARGA INVALIDOS");
const QString Policy =
    QStringLiteral("DATOS DEL N° DE POLIZA, VENCIMIENTO, N° DE RECIBO O NOMBRE DE LA CIA DE SEGURO INVALIDOS");
const QString Traffic = QStringLiteral("DEBE ESPECIFICAR TIPO DE TRAFICO");

// The fields of a vehicle in the order they are written.
const QStringList Written = {"SOLICITUD", "DOMINIO",   "MARCA",    "TIPO",       "MODELO",    "ANIO",
                             "MOT_MARCA", "MOT_NRO",   "MOT_MODELO", "CAR_MARCA", "CAR_NRO",   "CAR_MODELO",
                             "CAR_T_CAJA", "TAC_MARCA", "TAC_NRO",  "VTOREVTEC",  "REGISTRO",  "CLASE_CARG",
                             "NRO_POL",   "VTO_POL",   "RECIBO",   "COMPANIA",   "TRAFICO"};
// Every text box and its limit (Text5, the year, has none).
const QList<QPair<const char *, int>> Limits = {
    {"Text1", 15},  {"Text2", 20},  {"Text4", 20},  {"Text5", std::numeric_limits<int>::max()},
    {"Text6", 20},  {"Text7", 20},  {"Text8", 20},  {"Text9", 20},
    {"Text10", 20}, {"Text11", 20}, {"Text13", 20}, {"Text14", 10},
    {"Text15", 10}, {"Text16", 20}, {"Text18", 10}, {"Text19", 10},
    {"Text20", 8},  {"Text21", 30}};

QStringList column(const QString &db, const QString &table)
{
    QStringList values;
    for (const QVariantList &r : queryRows(db, QStringLiteral("SELECT DESCRIP FROM %1 ORDER BY rowid").arg(table)))
        values << r.value(0).toString();
    return values;
}

// A valid vehicle: (box, value) in the order of the checks, and the step's
// message while that box is still as Load left it.
struct Entry {
    const char *box;
    QString value;
    QString message;
};
QList<Entry> validVehicle(const QString &db)
{
    const QString caja = column(db, "TAB_TCAJ").value(1);
    const QString clase = column(db, "TAB_PROD").value(2);
    return {{"Text1", "AB123CD", Vehicle},  {"Text2", "SCANIA", Vehicle},     {"Combo1", "TRACTOR", Vehicle},
            {"Text4", "R440", Vehicle},     {"Text5", "2015", Vehicle},       {"Text6", "DC13", Motor},
            {"Text7", "M-998877", Motor},   {"Text8", "EURO5", Motor},        {"Text9", "RANDON", Body},
            {"Text10", "C-5544", Body},     {"Text11", "SR-3E", Body},        {"Combo2", caja, Box},
            {"Text13", "VDO", Box},         {"Text14", "T-77", Box},          {"Text15", "15/03/2025", Review},
            {"Text16", "RUTA-0042", Review}, {"Combo3", clase, Review},       {"Text18", "POL-123", Policy},
            {"Text19", "31/12/2025", Policy}, {"Text20", "REC-9", Policy},    {"Text21", "LA SEGURIDAD SA", Policy},
            {"Combo4", "INTERNACIONAL", Traffic}};
}

QVariantList storedRow(const QList<Entry> &vehicle)
{
    // The checks take the boxes in the order they are written.
    QVariantList row{10};
    for (const Entry &e : vehicle)
        row << e.value;
    return row;
}

QWidget *openPage()
{
    return Navigation::show(QStringLiteral("frmTra1"));
}

QComboBox *combo(QWidget *page, const char *name)
{
    return control<QComboBox>(page, QLatin1String(name));
}

QStringList items(QComboBox *c)
{
    QStringList out;
    for (int i = 0; i < c->count(); ++i)
        out << c->itemText(i);
    return out;
}

QList<QVariantList> vehicles(const QString &db)
{
    return queryRows(db, QStringLiteral("SELECT typeof(SOLICITUD), %1 FROM TRA_VEHI ORDER BY rowid")
                             .arg(Written.mid(1).join(QStringLiteral(", "))));
}

QVariantList asQueried(QVariantList row)
{
    row[0] = QStringLiteral("integer");
    return row;
}

void expectEmptyPage(QWidget *page)
{
    for (const auto &[name, limit] : Limits)
        QVERIFY2(textOf(page, QLatin1String(name)).isEmpty(), name);
    QCOMPARE(textOf(page, "Combo1"), QString());
    for (const char *name : {"Combo2", "Combo3", "Combo4"})
        QCOMPARE(combo(page, name)->currentIndex(), -1);
}

} // namespace

class TestFrmTra1 : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { closeAllWindows(); }

    // The columns of the long list texts are wide enough to read, found by
    // their fields wherever the grid puts them.
    void wideColumns()
    {
        TestProgramDir dir;
        BoxScript boxes;
        QWidget *page = openPage();
        auto *grid = control<DataGrid>(page, "DataGrid1");
        QVERIFY(grid);
        const QList<GridColumn> columns = grid->columns();
        const int ch = grid->fontMetrics().averageCharWidth();
        for (const auto &[field, characters] : QList<QPair<QString, int>>{
                 {"CAR_T_CAJA", 28}, {"CLASE_CARG", 40}, {"COMPANIA", 28}, {"TRAFICO", 22}}) {
            int at = -1;
            for (int c = 0; c < columns.size(); ++c)
                if (columns.at(c).field == field)
                    at = c;
            QVERIFY2(at >= 0, qPrintable(field));
            QCOMPARE(grid->columnWidth(at), characters * ch);
        }
        VERIFY_BOXES(boxes);
    }

    // The seven rules in their order, each box given in turn; then the row in
    // the written order, the grid, the whole page emptied (no placeholder in
    // the date boxes), and a second add that needs everything again.
    void rulesInOrderAndAdd()
    {
        TestProgramDir dir;
        const QList<Entry> vehicle = validVehicle(dir.databasePath());
        QWidget *page = openPage();
        QList<CheckStep> steps;
        for (const Entry &e : vehicle)
            steps.append({QLatin1String(e.box), e.value, e.message});
        checksInOrder(page, "Command2", Title, steps, dir.databasePath(), "TRA_VEHI");

        BoxScript boxes;
        click(page, "Command2");
        VERIFY_BOXES(boxes);
        QCOMPARE(vehicles(dir.databasePath()), QList<QVariantList>{asQueried(storedRow(vehicle))});
        auto *grid = control<DataGrid>(page, "DataGrid1");
        QCOMPARE(grid->model()->rowCount(), 1);
        QCOMPARE(grid->model()->index(0, 19).data().toString(), QStringLiteral("LA SEGURIDAD SA"));  // COMPANIA
        QCOMPARE(grid->model()->index(0, 20).data().toString(), QStringLiteral("REC-9"));            // RECIBO
        expectEmptyPage(page);
        QCOMPARE(items(combo(page, "Combo1")).size(), 5);

        boxes.expect(Vehicle, Title, Messages::Buttons::Ok, Messages::Answer::Ok);
        click(page, "Command2");
        VERIFY_BOXES(boxes);
        QCOMPARE(vehicles(dir.databasePath()).size(), 1);

        // Reopened: the vehicle in the grid, the placeholders back.
        closeAllWindows();
        page = openPage();
        QCOMPARE(control<DataGrid>(page, "DataGrid1")->model()->rowCount(), 1);
        QCOMPARE(textOf(page, "Text15"), QStringLiteral("dd/mm/aaaa"));
        QCOMPARE(textOf(page, "Text19"), QStringLiteral("dd/mm/aaaa"));
        VERIFY_BOXES(boxes);
    }

    // One box of a valid vehicle changed: the rule it fails, or stored as typed.
    void oneBox_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");  // empty: stored
        QTest::newRow("blanks count as filled") << "Text1" << "   " << "";
        QTest::newRow("type typed by hand") << "Combo1" << "CARRETON" << "";
        QTest::newRow("type picked from its list") << "Combo1" << "CAMION" << "";
        QTest::newRow("year a word") << "Text5" << "dos mil" << Vehicle;
        QTest::newRow("year with thousands dot") << "Text5" << "2.015" << "";
        QTest::newRow("review date 31 February") << "Text15" << "31/02/2024" << Review;
        QTest::newRow("review date two-digit year") << "Text15" << "01/02/24" << Review;
        QTest::newRow("expiry typed as the placeholder") << "Text19" << "dd/mm/aaaa" << Policy;
        QTest::newRow("expiry with dashes") << "Text19" << "1-3-2026" << "";
        QTest::newRow("no receipt") << "Text20" << "" << Policy;
        QTest::newRow("no traffic") << "Combo4" << "" << Traffic;
    }
    void oneBox()
    {
        QFETCH(QString, box);
        QFETCH(QString, value);
        QFETCH(QString, message);
        TestProgramDir dir;
        QList<Entry> vehicle = validVehicle(dir.databasePath());
        QWidget *page = openPage();
        for (Entry &e : vehicle) {
            if (box == QLatin1String(e.box))
                e.value = value;
            enter(page, QLatin1String(e.box), e.value);
        }
        BoxScript boxes;
        if (!message.isEmpty())
            boxes.expect(message, Title, Messages::Buttons::Ok, Messages::Answer::Ok);
        click(page, "Command2");
        VERIFY_BOXES(boxes);
        if (!message.isEmpty()) {
            QVERIFY(vehicles(dir.databasePath()).isEmpty());
            // Every box as it was, but the date box the focus went to, which
            // is ready for the date instead of its placeholder.
            const QWidget *focus = page->focusWidget();
            for (const Entry &e : vehicle)
                QCOMPARE(textOf(page, QLatin1String(e.box)),
                         focus && focus->objectName() == QLatin1String(e.box) && e.value == QLatin1String("dd/mm/aaaa")
                             ? QString()
                             : e.value);
            return;
        }
        QCOMPARE(vehicles(dir.databasePath()), QList<QVariantList>{asQueried(storedRow(vehicle))});
    }

    // Entering a date box empties a text that is not a date and keeps a date.
    void dateBoxes()
    {
        TestProgramDir dir;
        QWidget *page = openPage();
        page->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(page));
        for (const char *name : {"Text15", "Text19"}) {
            auto *box = control<QLineEdit>(page, QLatin1String(name));
            box->setFocus(Qt::TabFocusReason);
            QCOMPARE(box->text(), QString());
            control<QLineEdit>(page, "Text1")->setFocus();
            QCOMPARE(box->text(), QString());  // nothing puts the placeholder back
            type(page, QLatin1String(name), QStringLiteral("32/01/2025"));
            control<QLineEdit>(page, "Text1")->setFocus();
            box->setFocus(Qt::TabFocusReason);
            QCOMPARE(box->text(), QString());
            type(page, QLatin1String(name), QStringLiteral("01/02/2025"));
            control<QLineEdit>(page, "Text1")->setFocus();
            box->setFocus(Qt::TabFocusReason);
            QCOMPARE(box->text(), QStringLiteral("01/02/2025"));
        }
    }

    // After a refused add the focus goes to a date box that still shows its
    // placeholder, and the box is ready for the date: typed at once, or after
    // a click into it (which selects nothing), the date is taken and stored.
    // A date typed wrong stays, selected, for the correction.
    void refusedAddLeavesTheDateReady_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("click");
        QTest::newRow("review, typed at once") << "Text15" << Review << false;
        QTest::newRow("review, after a click") << "Text15" << Review << true;
        QTest::newRow("expiry, after a click") << "Text19" << Policy << true;
    }
    void refusedAddLeavesTheDateReady()
    {
        QFETCH(QString, box);
        QFETCH(QString, message);
        QFETCH(bool, click);
        TestProgramDir dir;
        QList<Entry> vehicle = validVehicle(dir.databasePath());
        QWidget *page = openActive(QStringLiteral("frmTra1"));
        QVERIFY(page);
        for (const Entry &e : vehicle)
            if (box != QLatin1String(e.box))
                enter(page, QLatin1String(e.box), e.value);
        auto *date = control<QLineEdit>(page, box);
        QCOMPARE(date->text(), QStringLiteral("dd/mm/aaaa"));
        BoxScript boxes;
        boxes.expect(message, Title, Messages::Buttons::Ok, Messages::Answer::Ok);
        QTest::mouseClick(control<QPushButton>(page, "Command2"), Qt::LeftButton);
        VERIFY_BOXES(boxes);
        QCOMPARE(QApplication::focusWidget(), date);
        QCOMPARE(date->text(), QString());
        if (click)
            QTest::mouseClick(date, Qt::LeftButton, {}, date->rect().center());
        typeText(date, QStringLiteral("15/03/2025"));
        QCOMPARE(date->text(), QStringLiteral("15/03/2025"));
        QTest::mouseClick(control<QPushButton>(page, "Command2"), Qt::LeftButton);
        VERIFY_BOXES(boxes);
        QCOMPARE(vehicles(dir.databasePath()).size(), 1);
        // Added: the focus on the first box, for the next vehicle.
        QCOMPARE(QApplication::focusWidget(), control<QWidget>(page, "Text1"));

        // A wrong date is kept for the correction, selected.
        for (const Entry &e : vehicle)
            enter(page, QLatin1String(e.box), box == QLatin1String(e.box) ? QStringLiteral("31/02/2025") : e.value);
        boxes.expect(message, Title, Messages::Buttons::Ok, Messages::Answer::Ok);
        QTest::mouseClick(control<QPushButton>(page, "Command2"), Qt::LeftButton);
        VERIFY_BOXES(boxes);
        QCOMPARE(date->text(), QStringLiteral("31/02/2025"));
        QCOMPARE(date->selectedText(), QStringLiteral("31/02/2025"));
    }

    // A lookup table without rows leaves its list empty, and every add stops
    // at the rule of that list; a row without a description is no entry.
    void lookupTables_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("message");
        QTest::newRow("TAB_TCAJ empty") << "DELETE FROM TAB_TCAJ" << "Combo2" << Box;
        QTest::newRow("TAB_PROD empty") << "DELETE FROM TAB_PROD" << "Combo3" << Review;
        QTest::newRow("null description") << "UPDATE TAB_TCAJ SET DESCRIP = NULL WHERE rowid > 1"
                                          << "Combo2" << "";
    }
    void lookupTables()
    {
        QFETCH(QString, sql);
        QFETCH(QString, list);
        QFETCH(QString, message);
        TestProgramDir dir;
        const QList<Entry> vehicle = validVehicle(dir.databasePath());
        QVERIFY(execOn(dir.databasePath(), sql));
        BoxScript boxes;
        QWidget *page = openPage();
        auto *c = control<QComboBox>(page, list);
        if (message.isEmpty()) {
            QCOMPARE(items(c), QStringList{column(dir.databasePath(), "TAB_TCAJ").value(0)});
            return;
        }
        QCOMPARE(c->count(), 0);
        for (const Entry &e : vehicle)
            if (list != QLatin1String(e.box))
                enter(page, QLatin1String(e.box), e.value);
        boxes.expect(message, Title, Messages::Buttons::Ok, Messages::Answer::Ok);
        click(page, "Command2");
        VERIFY_BOXES(boxes);
        QVERIFY(vehicles(dir.databasePath()).isEmpty());
    }
};

QTEST_MAIN(TestFrmTra1)
#include "tst_frmTra1.moc"
