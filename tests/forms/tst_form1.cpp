// Form1, the applicant page: company record, officers, and leaving for a sequence.
#include "gui/app/Application.h"
#include "gui/app/Module1.h"
#include "gui/app/Navigation.h"
#include "gui/app/Page.h"
#include "core/app/Provinces.h"
#include "gui/widgets/ProvinceSelector.h"
#include "support/TestSupport.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QRegularExpression>
#include <QComboBox>
#include <QCompleter>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>

using Messages::Answer;
using Messages::Buttons;

namespace {

// The order matters: company() selects CODIGO first and then these fields, so entry i comes back
// as column i + 1. RPROVINCIA is entry 9 and is read as rows[0][10]; EMAIL is entry 18 and is read
// as rows[0][19]. The columns then carry the same numbers as the Text boxes, and a field put in
// the middle would shift every index used below.
const char *const companyFields[] = {"NOMBRE", "CUIT", "FINICIO", "RCALLE", "RNUMERO", "RPISO", "ROFICINA",
                                     "RLOCALIDAD", "RCODPOS", "RPROVINCIA", "LCALLE", "LNUMERO", "LPISO",
                                     "LOFICINA", "LLOCALIDAD", "LCODPOS", "LPROVINCIA", "TELEFONO", "EMAIL"};

// Finds a box by its designer name, so 3 gives Text3. A local variable called box hides this
// helper; such a test has to write ::box.
QLineEdit *box(QWidget *page, int n)
{
    return control<QLineEdit>(page, QStringLiteral("Text%1").arg(n));
}

// The text given replaces what the box held: the tests type over a filled page and expect only the
// new text to be stored.
void type(QWidget *page, int n, const QString &text)
{
    type(page, QStringLiteral("Text%1").arg(n), text);
}

// Every box the checks look at, filled with valid values.
void fillCompany(QWidget *page)
{
    // Typed in small letters on purpose: the tests expect ACME S.A. back, which shows the
    // upper-casing of Text1.
    type(page, 1, QStringLiteral("acme s.a."));
    type(page, 2, QStringLiteral("30712345678"));
    type(page, 3, QStringLiteral("15/03/1998"));
    type(page, 4, QStringLiteral("Av. de Mayo"));
    type(page, 5, QStringLiteral("1370"));
    type(page, 6, QStringLiteral("3"));
    type(page, 7, QStringLiteral("B"));
    type(page, 8, QStringLiteral("CABA"));
    type(page, 9, QStringLiteral("C1085"));
    // Text10 is not typed: choosing the province puts its code there, here CFE. Combo4 does the
    // same for Text17, which is why the numbers skip 10 and 17. Combo2 is left alone, so a test
    // that needs a kind must choose it itself.
    pick(page, "Combo3", QStringLiteral("CAPITAL FEDERAL"));
    type(page, 11, QStringLiteral("Calle 7"));
    type(page, 12, QStringLiteral("776"));
    type(page, 13, QStringLiteral("PB"));
    type(page, 14, QStringLiteral("1"));
    type(page, 15, QStringLiteral("Santa Rosa"));
    type(page, 16, QStringLiteral("L6300"));
    pick(page, "Combo4", QStringLiteral("LA PAMPA"));
    type(page, 18, QStringLiteral("011 4342-0000"));
    type(page, 19, QStringLiteral("info@acme.com.ar"));
}

} // namespace

// Each test, and each data row of a test, gets its own program directory and a freshly started
// Form1 from init(). The tests work the page through its controls and then read the tables with
// queryRows, so what was stored is checked apart from what the page shows.
class TestForm1 : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestProgramDir> dir;
    // Not owned here, and stale as soon as Form1 is closed or left for another page. A test that
    // does either must set it again, from reopen(), Navigation::show or openWindow, before it
    // touches a control.
    QWidget *page = nullptr;

    // Gives null when the start returns anything but 0 or when Form1 is not open. It cannot use
    // QVERIFY itself, since that macro leaves by a bare return and this function returns a
    // pointer; init() makes the check.
    QWidget *start()
    {
        // An empty script, because a start on a sound new database has nothing to say.
        BoxScript none;
        if (startApplication(dir->path()) != 0)
            return nullptr;
        return openWindow(QStringLiteral("Form1"));
    }
    // Leaves Form1 for another page and comes back, so Form1 is built afresh.
    QWidget *reopen()
    {
        // This closes the page the caller still points to, so the result has to be assigned to
        // page. The start-up is not run again; only the window is new, and it loads its boxes from
        // the database.
        closeAllWindows();
        return Navigation::show(QStringLiteral("Form1"));
    }
    // Gives every row of SOL_GENERAL, not just the first, so that the tests can tell a rewritten
    // record (one row) from an added one (two) and from a refused store (none).
    QList<QVariantList> company()
    {
        return queryRows(dir->databasePath(), QStringLiteral("SELECT CODIGO, %1 FROM SOL_GENERAL")
                                                  .arg(QStringList(std::begin(companyFields), std::end(companyFields))
                                                           .join(QLatin1String(", "))));
    }

private slots:
    // Qt Test calls this before every test function and every data row, and skips the test when
    // the check here fails.
    void init()
    {
        dir = std::make_unique<TestProgramDir>();
        page = start();
        QVERIFY(page);
    }
    void cleanup()
    {
        // The windows go first, so that no page is still open on a database whose directory is
        // being removed.
        closeAllWindows();
        dir.reset();
    }

    // Stores twice with a reload between. The second store must rewrite the first row, and must do
    // so from a page whose province lists are empty.
    void storesReloadsAndRewritesTheOneRecord()
    {
        fillCompany(page);
        control<QComboBox>(page, "Combo2")->setCurrentIndex(1);  // OPERADOR
        BoxScript none;
        click(page, "Command1");
        VERIFY_BOXES(none);
        auto rows = company();
        QCOMPARE(rows.size(), 1);
        // CODIGO is the position in Combo2 plus one: OPERADOR is at index 1 and is stored as 2.
        QCOMPARE(rows[0][0].toInt(), 2);
        QCOMPARE(rows[0][1].toString(), QStringLiteral("ACME S.A."));  // typed letters upper-cased
        QCOMPARE(rows[0][3].toString(), QStringLiteral("15/03/1998"));
        QCOMPARE(rows[0][10].toString(), QStringLiteral("CFE"));
        QCOMPARE(rows[0][17].toString(), QStringLiteral("LPA"));
        QCOMPARE(rows[0][19].toString(), QStringLiteral("info@acme.com.ar"));  // only Text1 upper-cases

        page = reopen();
        QCOMPARE(control<QComboBox>(page, "Combo2")->currentText(), QStringLiteral("OPERADOR"));
        QCOMPARE(box(page, 1)->text(), QStringLiteral("ACME S.A."));
        QCOMPARE(box(page, 3)->text(), QStringLiteral("15/03/1998"));
        QCOMPARE(box(page, 10)->text(), QStringLiteral("CFE"));
        QCOMPARE(box(page, 17)->text(), QStringLiteral("LPA"));
        QCOMPARE(control<QComboBox>(page, "Combo3")->currentText(), QString());  // lists are not set from codes

        type(page, 2, QStringLiteral("letras"));  // a CUIT is stored as typed
        click(page, "Command1");
        VERIFY_BOXES(none);
        rows = company();
        // Still one row after the second press: the record was rewritten, not added again.
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0][2].toString(), QStringLiteral("letras"));
        QCOMPARE(rows[0][10].toString(), QStringLiteral("CFE"));  // code kept without touching the list
    }

    // A store is said on the page quietly, with its time, in the bottom row
    // (no box to close); after an officer is added the focus is on the first
    // box of the tab, for the next one.
    void storesAreSaidQuietly()
    {
        // Looked at before anything is stored, when the line must still be hidden; the first store
        // makes it visible.
        auto *said = control<QLabel>(page, "StatusLine");
        QVERIFY(!said->isVisible());
        fillCompany(page);
        BoxScript none;
        click(page, "Command1");
        VERIFY_BOXES(none);
        // Only the shape of the time is checked, not its value, so the test does not depend on the
        // clock.
        const QRegularExpression at(QStringLiteral("^Grabado [0-2][0-9]:[0-5][0-9]$"));
        QVERIFY2(at.match(said->text()).hasMatch(), qPrintable(said->text()));
        QVERIFY(said->isVisible());
        // Maps the label's corner to the page's coordinates and asks that its whole rectangle lies
        // inside the page. A label can count as visible and still be cut off at the edge.
        QVERIFY(page->rect().contains(QRect(said->mapTo(page, QPoint(0, 0)), said->size())));

        type(page, 20, QStringLiteral("ANA"));
        type(page, 21, QStringLiteral("12345678"));
        type(page, 22, QStringLiteral("27123456780"));
        type(page, 23, QStringLiteral("PRESIDENTE"));
        // A mouse click can move the focus to the button, so the focus check below shows that the
        // page itself put it back on Text20.
        QTest::mouseClick(control<QPushButton>(page, "Command2"), Qt::LeftButton);
        VERIFY_BOXES(none);
        QVERIFY2(said->text().startsWith(QStringLiteral("Agregado ")), qPrintable(said->text()));
        QCOMPARE(QApplication::focusWidget(), box(page, 20));
    }

    // Each row spoils one box of a page that is otherwise valid. The rows follow the order of the
    // boxes, and the message must be the one for the box named in the row.
    void checksStopAtTheFirstFailure_data()
    {
        QTest::addColumn<int>("box");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("name") << 1 << "" << "FALTA NOMBRE O RAZON SOCIAL";
        QTest::newRow("cuit") << 2 << "" << "FALTA CUIT";
        QTest::newRow("date empty") << 3 << "" << "FECHA DE INICIO ERRONEA";
        // Has the right shape but is no day of the calendar, so the check has to go beyond the
        // pattern DD/MM/AAAA.
        QTest::newRow("date impossible") << 3 << "31/02/2001" << "FECHA DE INICIO ERRONEA";
        QTest::newRow("real street") << 4 << "" << "FALTA CALLE DEL DOMICILIO REAL";
        QTest::newRow("real locality") << 8 << "" << "FALTA LOCALIDAD DEL DOMICILIO REAL";
        QTest::newRow("real postcode") << 9 << "" << "FALTA CODIGO POSTAL REAL ";
        QTest::newRow("legal street") << 11 << "" << "FALTA CALLE DEL DOMICILIO LEGAL";
        QTest::newRow("legal locality") << 15 << "" << "FALTA LOCALIDAD DEL DOMICILIO LEGAL";
        QTest::newRow("legal postcode") << 16 << "" << "FALTA CODIGO POSTAL LEGAL";
    }
    // Text16 is emptied as well in every row but its own, so two checks would fail at once. With
    // Text4 and Text16 both empty, for example, the one box expected is the one about the street.
    void checksStopAtTheFirstFailure()
    {
        QFETCH(int, box);
        QFETCH(QString, text);
        QFETCH(QString, message);
        fillCompany(page);
        type(page, box, text);
        // A later box also failing must not change the message.
        if (box < 16)
            type(page, 16, QString());
        BoxScript script;
        script.expect(message, QStringLiteral("DATOS EMPRESA"), Buttons::Ok, Answer::Ok);
        click(page, "Command1");
        VERIFY_BOXES(script);
        QVERIFY(company().isEmpty());
        // The local box from QFETCH is a number and hides the helper, hence the :: before the
        // name.
        QCOMPARE(::box(page, box)->text(), text);  // the page keeps what was typed
    }

    // Covers two values that are easy to confuse with an empty box: the date placeholder, which
    // must fail, and a single blank, which must pass.
    void placeholderAndBlanks()
    {
        fillCompany(page);
        // The date box left with its placeholder fails.
        box(page, 3)->setText(QStringLiteral("DD/MM/AAAA"));
        {
            // The inner block ends this script before the empty one further down is set up.
            BoxScript script;
            script.expect("FECHA DE INICIO ERRONEA", "DATOS EMPRESA", Buttons::Ok, Answer::Ok);
            click(page, "Command1");
            VERIFY_BOXES(script);
        }
        // Focus on the placeholder empties it; a valid date stays.
        page->activateWindow();
        // Focus events reach a box only while its window is active; without this wait the
        // placeholder would not be emptied and the test would depend on timing.
        QVERIFY(QTest::qWaitForWindowActive(page));
        box(page, 2)->setFocus();
        box(page, 3)->setFocus(Qt::TabFocusReason);
        QCOMPARE(box(page, 3)->text(), QString());
        QTest::keyClicks(box(page, 3), QStringLiteral("01/02/2003"));
        // Leaves the box and enters it again with a real date in it: only the placeholder may be
        // emptied on focus.
        box(page, 2)->setFocus();
        box(page, 3)->setFocus(Qt::TabFocusReason);
        QCOMPARE(box(page, 3)->text(), QStringLiteral("01/02/2003"));
        // Boxes of blanks only count as filled; no kind chosen stores no CODIGO.
        for (int n : {1, 2, 4, 8, 9, 11, 15, 16})
            type(page, n, QStringLiteral(" "));
        BoxScript none;
        click(page, "Command1");
        VERIFY_BOXES(none);
        // Text3 was left out of the blanks, because it needs a valid date; it still holds
        // 01/02/2003 from above. The name comes back as one blank, so it is not trimmed on the way
        // to the table.
        const auto rows = company();
        QCOMPARE(rows.size(), 1);
        QVERIFY(rows[0][0].isNull());
        QCOMPARE(rows[0][1].toString(), QStringLiteral(" "));
    }

    // Typing goes past each limit and the surplus is dropped: 60 letters leave 50 in Text1, 7
    // digits leave 5 in Text5, and 10 digits leave 8 in Text21.
    void typingObeysLimitsAndUpperCase()
    {
        type(page, 1, QString(60, QLatin1Char('a')) );
        QCOMPARE(box(page, 1)->text(), QString(50, QLatin1Char('A')));
        type(page, 1, QStringLiteral("ñandú ça"));
        QCOMPARE(box(page, 1)->text(), QStringLiteral("ÑANDÚ ÇA"));
        type(page, 5, QStringLiteral("1234567"));
        QCOMPARE(box(page, 5)->text(), QStringLiteral("12345"));
        type(page, 9, QString(40, QLatin1Char('9')));  // no limit on the postcode
        QCOMPARE(box(page, 9)->text().size(), 40);
        type(page, 21, QStringLiteral("1234567890"));
        QCOMPARE(box(page, 21)->text(), QStringLiteral("12345678"));
        // Pasted text (Ctrl+V) is not upper-cased.
        paste(page, QStringLiteral("Text1"), QStringLiteral("pegado"));
        QCOMPARE(box(page, 1)->text(), QStringLiteral("pegado"));
    }

    // The code is a QVariant so that a null can be stored as well as a number. Codes 1 and 3
    // select index 0 and 2, the code less one; a null and 7, which stands for none of the three
    // kinds, must select nothing.
    void loadReadsTheStoredRecordAsItIs_data()
    {
        QTest::addColumn<QVariant>("code");
        QTest::addColumn<int>("kindIndex");
        QTest::newRow("generator") << QVariant(1) << 0;
        QTest::newRow("transporter") << QVariant(3) << 2;
        QTest::newRow("null") << QVariant() << -1;
        QTest::newRow("other") << QVariant(7) << -1;
    }
    void loadReadsTheStoredRecordAsItIs()
    {
        QFETCH(QVariant, code);
        QFETCH(int, kindIndex);
        // Form1 reads the record when it is built, so the page from init() has to go before the
        // row is inserted and a new one shown.
        closeAllWindows();
        QVERIFY(execOn(dir->databasePath(), "INSERT INTO SOL_GENERAL (CODIGO, NOMBRE, CUIT) VALUES (?, ?, ?)",
                       {code, QStringLiteral("X"), QStringLiteral("")}));
        page = Navigation::show(QStringLiteral("Form1"));
        QCOMPARE(control<QComboBox>(page, "Combo2")->currentIndex(), kindIndex);
        QCOMPARE(box(page, 1)->text(), QStringLiteral("X"));
        QCOMPARE(box(page, 3)->text(), QStringLiteral("DD/MM/AAAA"));  // null FINICIO keeps the placeholder
        // Grabar without a kind leaves the stored code as it was.
        control<QComboBox>(page, "Combo2")->setCurrentIndex(-1);
        fillCompany(page);
        click(page, "Command1");
        const auto rows = company();
        QCOMPARE(rows.size(), 1);
        // Null is checked apart because toInt() turns it into 0, which would hide a 0 stored in
        // its place. In the row with 7 the store must keep 7, although the list cannot show it.
        if (code.isNull())
            QVERIFY(rows[0][0].isNull());
        else
            QCOMPARE(rows[0][0].toInt(), code.toInt());
    }

    // The list is checked by position as well as by name: 24 entries, so the last one is at index
    // 23.
    void provinceSelector()
    {
        auto *list = control<QComboBox>(page, "Combo3");
        QCOMPARE(list->count(), 24);
        QCOMPARE(list->itemText(0), QStringLiteral("BUENOS AIRES"));
        QCOMPARE(list->itemText(23), QStringLiteral("TUCUMAN"));
        // La Pampa has its name (its code LPA was once listed as "LA PLATA").
        QCOMPARE(list->itemText(10), QStringLiteral("LA PAMPA"));
        QCOMPARE(list->findText(QStringLiteral("LA PLATA")), -1);
        // It prints so; stored files keep LPA, and the old name still means it.
        QCOMPARE(Provinces::byCode(QStringLiteral("LPA"))->printedName, QStringLiteral("LA PAMPA"));
        QCOMPARE(ProvinceSelector::codeOf(QStringLiteral("LA PLATA")), QStringLiteral("LPA"));
        QCOMPARE(ProvinceSelector::codeOf(QStringLiteral("LA PAMPA")), QStringLiteral("LPA"));
        // Typing a name (even Enter) without picking it changes nothing.
        list->setFocus();
        QTest::keyClicks(list, QStringLiteral("SALTA"));
        // This Enter goes to the list itself and chooses nothing. provinceCompletion() sends its
        // Enter to the completer's popup, where it does count as a choice.
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(box(page, 10)->text(), QString());
        pick(page, "Combo3", QStringLiteral("LA PAMPA"));
        QCOMPARE(box(page, 10)->text(), QStringLiteral("LPA"));
        pick(page, "Combo4", QStringLiteral("TIERRA DEL FUEGO"));
        QCOMPARE(box(page, 17)->text(), QStringLiteral("TDF"));
        // The code boxes only show the choice: no Tab stop, and not typed into.
        QVERIFY(!(box(page, 10)->focusPolicy() & Qt::TabFocus));
        QVERIFY(box(page, 17)->isReadOnly());
    }

    // Typed into, a province list offers the names that begin so, whatever
    // the case and the accents, the old name of La Pampa too; Enter takes
    // the first offered, and that is a choice.
    void provinceCompletion_data()
    {
        // The offered names are compared in order, since Enter takes the first: "san" must give
        // SANTA CRUZ first and so the code SCR. A match may also begin at a later word, as "fuego"
        // does in TIERRA DEL FUEGO.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("offered");
        QTest::addColumn<QString>("code");  // of the first, taken with Enter
        QTest::newRow("lower case") << "buenos" << QStringList{"BUENOS AIRES"} << "BAI";
        QTest::newRow("accents") << "Córdo" << QStringList{"CORDOBA"} << "CBA";
        QTest::newRow("a later word") << "fuego" << QStringList{"TIERRA DEL FUEGO"} << "TDF";
        QTest::newRow("several") << "san" << QStringList{"SANTA CRUZ", "SANTA FE", "SAN JUAN", "SAN LUIS"} << "SCR";
        QTest::newRow("the old name") << "la plata" << QStringList{"LA PAMPA"} << "LPA";
        QTest::newRow("nothing") << "xyz" << QStringList{} << "";
    }
    void provinceCompletion()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, offered);
        QFETCH(QString, code);
        auto *list = control<QComboBox>(page, "Combo4");
        page->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(page));
        list->lineEdit()->setFocus();
        typeText(list->lineEdit(), typed);
        auto *completer = list->findChild<QCompleter *>();
        QVERIFY(completer);
        QStringList shown;
        // The completion model holds only the names that match what was typed, so its rows are
        // what the popup offers.
        for (int r = 0; r < completer->completionModel()->rowCount(); ++r)
            shown << completer->completionModel()->index(r, 0).data().toString();
        QCOMPARE(shown, offered);
        QCOMPARE(box(page, 17)->text(), QString());  // typing alone chooses nothing
        // With no match there is no popup to send Enter to, so the row ends here, once it is sure
        // that none is shown.
        if (offered.isEmpty()) {
            QVERIFY(!completer->popup()->isVisible());
            return;
        }
        QVERIFY(completer->popup()->isVisible());
        QTest::keyClick(completer->popup(), Qt::Key_Return);
        QCOMPARE(list->currentText(), offered.first());
        QCOMPARE(box(page, 17)->text(), code);
    }

    // An empty cargoLabel marks the tab on which Text23 is hidden; the test takes its whole legal
    // branch from that.
    void officersGoToTheTableOfTheirTab_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("cargoLabel");
        QTest::newRow("administrators") << 0 << "ADMINIST" << "Cargo";
        QTest::newRow("directors") << 1 << "DIRECTOR" << "Cargo";
        QTest::newRow("legal representative") << 2 << "REPLEGAL" << "";
        QTest::newRow("technical representative") << 3 << "REPTECNI" << "Título";
    }
    void officersGoToTheTableOfTheirTab()
    {
        QFETCH(int, tab);
        QFETCH(QString, table);
        QFETCH(QString, cargoLabel);
        auto *tabs = control<QTabBar>(page, "TabStrip1");
        auto *docType = control<QComboBox>(page, "Combo1");
        type(page, 20, QStringLiteral("typed before the change"));
        docType->setCurrentIndex(3);  // PAS
        // In the row for tab 0 the click falls on the tab already selected, and the boxes must be
        // emptied all the same. QTabBar sends currentChanged only when the index changes, so a
        // page that listened to that signal alone would fail here.
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(tab).center());
        QCOMPARE(tabs->currentIndex(), tab);
        // A tab change empties the boxes and keeps the document type.
        QCOMPARE(box(page, 20)->text(), QString());
        QCOMPARE(docType->currentText(), QStringLiteral("PAS"));
        const bool legal = cargoLabel.isEmpty();
        QCOMPARE(box(page, 23)->isVisibleTo(page), !legal);
        if (!legal)
            QCOMPARE(control<QLabel>(page, "Label22")->text(), cargoLabel);

        type(page, 20, QStringLiteral("Juan O'Brien"));
        type(page, 21, QStringLiteral("20.123"));
        type(page, 22, QStringLiteral("20201234569"));
        if (!legal)
            type(page, 23, QStringLiteral("Presidente"));
        // Still empty at the first press, which must store without a box. The refusal is added
        // only before the second press, when the boxes have been emptied by the first.
        BoxScript boxes;
        click(page, "Command2");
        boxes.expect(QStringLiteral("DATOS INSUFICIENTES O ERRONEOS"), QStringLiteral("DATOS PERSONAL"),
                     Messages::Buttons::Ok, Messages::Answer::Ok);
        click(page, "Command2");  // empty boxes now: refused, nothing more stored
        VERIFY_BOXES(boxes);

        const auto rows = queryRows(dir->databasePath(),
                                    QStringLiteral("SELECT NOMBRE, TIPDOC, NRODOC, CARGO, CUIT2 FROM %1").arg(table));
        // One row after two presses: the refused one stored nothing.
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0][0].toString(), QStringLiteral("Juan O'Brien"));
        QCOMPARE(rows[0][1].toString(), QStringLiteral("PAS"));
        QCOMPARE(rows[0][2].toString(), QStringLiteral("20.123"));
        if (legal)
            QVERIFY(rows[0][3].isNull());
        else
            QCOMPARE(rows[0][3].toString(), QStringLiteral("Presidente"));
        QCOMPARE(rows[0][4].toString(), QStringLiteral("20201234569"));
        // The grid shows the row; the boxes are reset, the type back to DNI.
        QCOMPARE(control<QAbstractItemView>(page, "DataGrid1")->model()->rowCount(), 1);
        QCOMPARE(docType->currentText(), QStringLiteral("DNI"));
        // On the tab without a Cargo the hidden box holds NO SE COPIA, yet the row's CARGO was
        // null above: that text must not reach the table.
        QCOMPARE(box(page, 23)->text(), legal ? QStringLiteral("NO SE COPIA") : QString());
        // The row must be in the table of its tab and in no other of the four.
        for (const char *other : {"ADMINIST", "DIRECTOR", "REPLEGAL", "REPTECNI"})
            if (other != table)
                QVERIFY(queryRows(dir->databasePath(), QStringLiteral("SELECT * FROM ") + QLatin1String(other)).isEmpty());
    }

    // One valid row, then the same row with one box spoiled at a time. The CUIT may be any text,
    // here "x", but the document number has to be a number: "DOCE" is refused.
    void officerCheck_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("cuit");
        QTest::addColumn<QString>("cargo");
        QTest::addColumn<bool>("stored");
        QTest::newRow("all set") << "A" << "123" << "x" << "c" << true;
        QTest::newRow("no name") << "" << "123" << "x" << "c" << false;
        QTest::newRow("no cuit") << "A" << "123" << "" << "c" << false;
        QTest::newRow("no cargo") << "A" << "123" << "x" << "" << false;
        QTest::newRow("no number") << "A" << "" << "x" << "c" << false;
        QTest::newRow("number of letters") << "A" << "DOCE" << "x" << "c" << false;
    }
    void officerCheck()
    {
        QFETCH(QString, name);
        QFETCH(QString, number);
        QFETCH(QString, cuit);
        QFETCH(QString, cargo);
        QFETCH(bool, stored);
        type(page, 20, name);
        type(page, 21, number);
        type(page, 22, cuit);
        type(page, 23, cargo);
        BoxScript script;
        if (!stored)
            script.expect("DATOS INSUFICIENTES O ERRONEOS", "DATOS PERSONAL", Buttons::Ok, Answer::Ok);
        click(page, "Command2");
        VERIFY_BOXES(script);
        QCOMPARE(queryRows(dir->databasePath(), "SELECT * FROM ADMINIST").size(), stored ? 1 : 0);
        // A refusal leaves the boxes as they were, so the user can correct the one at fault; only
        // a stored officer empties them.
        if (!stored)
            QCOMPARE(box(page, 20)->text(), name);
    }

    // Officers are stored while SOL_GENERAL is still empty, so they must not depend on the company
    // record, nor be lost when it is stored afterwards.
    void officersBeforeTheCompanyAndAfterReload()
    {
        control<QTabBar>(page, "TabStrip1")->setCurrentIndex(3);
        for (int i = 0; i < 2; ++i) {  // the same person twice: two rows
            type(page, 20, QStringLiteral("Ing. Pérez"));
            type(page, 21, QStringLiteral("1"));
            type(page, 22, QStringLiteral("2"));
            type(page, 23, QStringLiteral("Ingeniero"));
            click(page, "Command2");
        }
        fillCompany(page);
        click(page, "Command1");
        page = reopen();
        // Back on tab 1 with the administrators (none); the technical ones stay stored.
        QCOMPARE(control<QTabBar>(page, "TabStrip1")->currentIndex(), 0);
        QCOMPARE(control<QAbstractItemView>(page, "DataGrid1")->model()->rowCount(), 0);
        QCOMPARE(queryRows(dir->databasePath(), "SELECT * FROM REPTECNI").size(), 2);
        // The empty grid above belonged to the first tab; going back to the technical tab must
        // load its two rows again.
        control<QTabBar>(page, "TabStrip1")->setCurrentIndex(3);
        QCOMPARE(control<QAbstractItemView>(page, "DataGrid1")->model()->rowCount(), 2);
    }

    // The box and the stored record are made to differ, GENERADOR stored and OPERADOR chosen, to
    // show that the next page follows the box and that leaving does not store it.
    void siguienteGoesToTheSequenceOfTheKindBox()
    {
        fillCompany(page);
        control<QComboBox>(page, "Combo2")->setCurrentIndex(0);  // GENERADOR stored
        click(page, "Command1");
        control<QComboBox>(page, "Combo2")->setCurrentIndex(1);  // OPERADOR, not stored
        {
            BoxScript script;
            script.expect("LOS DATOS SIN AGREGAR O GRABAR SE PERDERAN SI CAMBIA DE FORMULARIO\r¿DESEA CONTINUAR?",
                          "CAMBIO DE FORMULARIO", Buttons::YesNo, Answer::No);
            // Typed but not stored. Answering No must keep it on the page; after Yes and the way
            // back it must be gone, and the stored number shown instead.
            type(page, 18, QStringLiteral("not stored"));
            click(page, "Command3");
            VERIFY_BOXES(script);
            QCOMPARE(openWindowNames(), QStringList{"Form1"});
            QCOMPARE(box(page, 18)->text(), QStringLiteral("not stored"));
            // ApplicantKind is shared by the pages, so it must stay empty when the user decides
            // not to leave.
            QVERIFY(Module1::ApplicantKind().isEmpty());
        }
        {
            BoxScript script;
            script.expect("LOS DATOS SIN AGREGAR O GRABAR SE PERDERAN SI CAMBIA DE FORMULARIO\r¿DESEA CONTINUAR?",
                          "CAMBIO DE FORMULARIO", Buttons::YesNo, Answer::Yes);
            // After this press Form1 is closed and page is stale until it is set again from
            // openWindow below.
            click(page, "Command3");
            processDeletes();
            VERIFY_BOXES(script);
        }
        QCOMPARE(openWindowNames(), QStringList{"frmOpe1"});
        QCOMPARE(Module1::ApplicantKind(), QStringLiteral("OPERADOR"));
        // CODIGO is still 1, GENERADOR: going on with OPERADOR did not touch the record.
        QCOMPARE(company()[0][0].toInt(), 1);  // the stored kind stays the old one

        // Back, and on again with another kind: ApplicantKind follows the box each time.
        {
            BoxScript script;
            script.expect("LOS DATOS SIN AGREGAR O GRABAR SE PERDERAN SI CAMBIA DE FORMULARIO\r¿DESEA CONTINUAR?",
                          "CAMBIO DE FORMULARIO", Buttons::YesNo, Answer::Yes);
            click(openWindow("frmOpe1"), "Command6");
            processDeletes();
            VERIFY_BOXES(script);
        }
        page = openWindow("Form1");
        QVERIFY(page);
        QCOMPARE(box(page, 18)->text(), QStringLiteral("011 4342-0000"));  // rebuilt from the database
        QCOMPARE(control<QComboBox>(page, "Combo2")->currentText(), QStringLiteral("GENERADOR"));
        // Index 2 is TRANSPORTISTA. ApplicantKind still says OPERADOR from the first time, so this
        // shows that it is set anew at every departure.
        control<QComboBox>(page, "Combo2")->setCurrentIndex(2);
        {
            BoxScript script;
            script.expect("LOS DATOS SIN AGREGAR O GRABAR SE PERDERAN SI CAMBIA DE FORMULARIO\r¿DESEA CONTINUAR?",
                          "CAMBIO DE FORMULARIO", Buttons::YesNo, Answer::Yes);
            click(page, "Command3");
            processDeletes();
            VERIFY_BOXES(script);
        }
        QCOMPARE(openWindowNames(), QStringList{"frmTra1"});
        QCOMPARE(Module1::ApplicantKind(), QStringLiteral("TRANSPORTISTA"));
    }

    // The page is otherwise empty too, yet only the missing kind is reported, and the question
    // about losing data is not asked: without a kind there is no sequence to go to.
    void siguienteWithoutKindStaysOnForm1()
    {
        BoxScript script;
        script.expect("FALTA ACTIVIDAD: ELIJA GENERADOR, OPERADOR O TRANSPORTISTA", "DATOS EMPRESA", Buttons::Ok,
                      Answer::Ok);
        click(page, "Command3");
        processDeletes();
        VERIFY_BOXES(script);
        QCOMPARE(openWindowNames(), QStringList{"Form1"});
        QVERIFY(Module1::ApplicantKind().isEmpty());
    }

    // A trigger that aborts the insert stands for any refusal by the database. SQLite reports it
    // as a constraint error, and the box gives the cause in the program's words, without the
    // trigger's own text.
    void aFailedStoreSaysWhyAndKeepsThePage()
    {
        fillCompany(page);
        // The database refuses the row.
        QVERIFY(execOn(dir->databasePath(),
                       "CREATE TRIGGER refuse BEFORE INSERT ON SOL_GENERAL BEGIN SELECT RAISE(ABORT, 'no'); END"));
        BoxScript script;
        script.expect("NO SE PUDO GRABAR EN LA TABLA SOL_GENERAL\rLA BASE DE DATOS NO ACEPTA EL VALOR",
                      "BASE DE DATOS", Buttons::Ok, Answer::Ok);
        click(page, "Command1");
        VERIFY_BOXES(script);
        QCOMPARE(box(page, 1)->text(), QStringLiteral("ACME S.A."));
        QVERIFY(company().isEmpty());
        // Once the database takes it again, the same press stores the record once.
        QVERIFY(execOn(dir->databasePath(), "DROP TRIGGER refuse"));
        // Nothing was typed again: the page kept its boxes, and one row in the end shows that the
        // failed attempt left none behind.
        click(page, "Command1");
        VERIFY_BOXES(script);
        QCOMPARE(company().size(), 1);
    }
};

// Makes the QApplication that the widgets need and then runs the private slots in the order they
// are declared.
QTEST_MAIN(TestForm1)
#include "tst_form1.moc"
