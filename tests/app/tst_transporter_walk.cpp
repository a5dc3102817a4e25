// A transporter's whole application: Form1 and officers, frmTra1 to frmTra5
// with data on every page, back to frmTra1 and forward again, print to PDF,
// export, and back to frmTra5.
#include "gui/app/Application.h"
#include "gui/app/Module1.h"
#include "gui/app/Navigation.h"
#include "gui/app/Page.h"
#include "gui/widgets/DataGrid.h"
#include "gui/output/frmImpresion.h"
#include "support/TestSupport.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRadioButton>
#include <QTabBar>
#include <QtTest>

using Messages::Answer;
using Messages::Buttons;

namespace {

// The tables this walk must fill. After the export each one is required to have rows and to match
// its copy, so a name added here needs a step in walk() that stores into it.
const QStringList Tables = {"SOL_GENERAL", "ADMINIST", "DIRECTOR", "REPLEGAL", "REPTECNI", "TRA_VEHI", "TRA_CONT",
                            "TRA_LAVA",    "TRA_PELI", "TRA_EMBA", "TRA_RESI", "TRA_MTEC", "TRA_DOCU"};


// Reads what the grid shows through its model, not the database. Row and column count from 0, and
// a cell without data reads as an empty string.
QString cell(QWidget *page, const char *grid, int row, int column)
{
    return control<DataGrid>(page, QLatin1String(grid))->model()->index(row, column).data().toString();
}

// Two vehicles, every box different; the second with a type typed by hand.
BoxValues vehicle(int n, const QString &caja, const QString &clase)
{
    // The digit is built into the values, so a mix-up of the two vehicles shows. With n = 2 the
    // boxes get "DOM2XY", "12/03/2025" and "22/12/2025". n must stay a single digit, or the dates
    // stop being dates.
    const QString k = QString::number(n);
    return {{"Text1", "DOM" + k + "XY"},       {"Text2", "MARCA" + k},          {"Combo1", n == 1 ? "TRACTOR" : "CARRETON"},
            {"Text4", "MODELO" + k},           {"Text5", "201" + k},            {"Text6", "MOTORMARCA" + k},
            {"Text7", "MOTORNRO" + k},         {"Text8", "MOTORMOD" + k},       {"Text9", "CARROMARCA" + k},
            {"Text10", "CARRONRO" + k},        {"Text11", "CARROMOD" + k},      {"Combo2", caja},
            {"Text13", "TACOMARCA" + k},       {"Text14", "TACONRO" + k},       {"Text15", "1" + k + "/03/2025"},
            {"Text16", "RUTA" + k + "0042"},   {"Combo3", clase},               {"Text18", "POLIZA" + k},
            {"Text19", "2" + k + "/12/2025"},  {"Text20", "RECIBO" + k},        {"Text21", "ASEGURADORA NUMERO " + k},
            {"Combo4", n == 1 ? "INTERNACIONAL" : "INTERJURISDICCIONAL"}};
}

} // namespace

// The walk is a single slot because each page relies on the windows and rows the one before it
// left. The boxes member borrows the script that lives in walk(), so go() may be called only while
// that script exists.
class TestTransporterWalk : public QObject
{
    Q_OBJECT
    BoxScript *boxes = nullptr;

    // Leaves a page through one of its buttons, answering Yes to the change of form, and requires
    // the target to be the only window left open.
    void go(QWidget *page, const char *button, const QString &target)
    {
        // The answer is scripted before the click because the question comes up while the click is
        // being handled.
        boxes->expect(Texts::ChangeOfForm, QStringLiteral("CAMBIO DE FORMULARIO"), Buttons::YesNo, Answer::Yes);
        click(page, button);
        QCOMPARE(openWindowNames(), QStringList{target});
    }

private slots:
    // Qt Test runs this after the slot even when a check in it failed, so windows and a busy state
    // left half-way are cleared here.
    void cleanup()
    {
        closeAllWindows();
        while (Busy::active())
            Busy::end();
    }

    // Values are gathered in expected as they are entered. Each page is checked against the
    // database right after storing, against its grids or boxes on the way back, and against the
    // printed text at the end.
    void walk()
    {
        TestProgramDir dir;
        // scratch receives the PDF and medium is the export's destination, both apart from the
        // program's folder.
        QTemporaryDir scratch, medium;
        QVERIFY(dir.isValid() && scratch.isValid() && medium.isValid());
        const QString db = dir.databasePath();
        EndProgramSpy ended;
        BoxScript script;
        boxes = &script;
        QStringList expected;  // every value that must be printed

        // Form1: the company and one officer on each tab.
        QCOMPARE(startApplication(dir.path()), 0);
        QWidget *form1 = activate(QStringLiteral("Form1"));
        QVERIFY(form1);
        // The kind picked here comes back later as Module1::ApplicantKind() and as the name of the
        // report the print dialog selects.
        pick(form1, "Combo2", QStringLiteral("TRANSPORTISTA"));
        const BoxValues company = {{"Text1", "TRANSPORTES DEL SUR SA"}, {"Text2", "30700111223"}, {"Text3", "02/05/2001"},
                               {"Text4", "AV. MITRE"},    {"Text5", "455"},     {"Text6", "2"},    {"Text7", "C"},
                               {"Text8", "AVELLANEDA"},   {"Text9", "B1870"},   {"Text11", "SARMIENTO"},
                               {"Text12", "1010"},        {"Text13", "PB"},     {"Text14", "4"},   {"Text15", "LANUS"},
                               {"Text16", "B1824"},       {"Text18", "01142224444"}, {"Text19", "flota@tds.com.ar"}};
        enterAll(form1, company);
        pick(form1, "Combo3", QStringLiteral("CHUBUT"));
        pick(form1, "Combo4", QStringLiteral("JUJUY"));
        click(form1, "Command1");
        // The values are expected exactly as typed. The two provinces are kept out of company
        // because they are not printed under the names picked.
        for (const auto &[box, value] : company)
            expected << value;
        // CHUBUT and JUJUY are looked for as their codes, CHU and JUJ.
        expected << "CHU" << "JUJ" << "TRANSPORTISTA";
        auto *tabs = control<QTabBar>(form1, QStringLiteral("TabStrip1"));
        // Each tab gets its own officer, numbered by the tab. The first, tab 0, is OFICIAL1 with
        // 22334450, 20223344550 and CARGO1.
        for (int tab = 0; tab < 4; ++tab) {
            QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(tab).center());
            BoxValues officer = {{"Text20", QStringLiteral("OFICIAL%1").arg(tab + 1)},
                             {"Text21", QStringLiteral("2233445%1").arg(tab)},
                             {"Text22", QStringLiteral("2022334455%1").arg(tab)}};
            // The third tab gets no Text23, so CARGO3 is neither typed nor expected in print.
            if (tab != 2)
                officer.append({"Text23", QStringLiteral("CARGO%1").arg(tab + 1)});
            enterAll(form1, officer);
            click(form1, "Command2");
            for (const auto &[box, value] : officer)
                expected << value;
        }
        QCOMPARE(queryRows(db, "SELECT CODIGO, NOMBRE FROM SOL_GENERAL"),
                 (QList<QVariantList>{{3, "TRANSPORTES DEL SUR SA"}}));
        VERIFY_BOXES(script);

        // frmTra1: two vehicles.
        go(form1, "Command3", "frmTra1");
        QCOMPARE(Module1::ApplicantKind(), QStringLiteral("TRANSPORTISTA"));
        QWidget *tra1 = activate(QStringLiteral("frmTra1"));
        // Takes a look-up text by its position, from 0 in rowid order, so the test does not repeat
        // the table's contents. A position past the end gives an empty string, not a crash.
        const auto descrip = [&](const char *table, int row) {
            return queryRows(db, QStringLiteral("SELECT DESCRIP FROM %1 ORDER BY rowid").arg(QLatin1String(table)))
                .value(row).value(0).toString();
        };
        const BoxValues vehicles[] = {vehicle(1, descrip("TAB_TCAJ", 0), descrip("TAB_PROD", 3)),
                                  vehicle(2, descrip("TAB_TCAJ", 6), descrip("TAB_PROD", 8))};
        for (const BoxValues &v : vehicles) {
            enterAll(tra1, v);
            click(tra1, "Command2");
            for (const auto &[box, value] : v)
                expected << value;
        }
        // The rows come back in the order they were stored. The gearbox is kept as its
        // description, and the policy's expiry is the Text19 value: "2", the vehicle's digit, then
        // "/12/2025".
        QCOMPARE(queryRows(db, "SELECT SOLICITUD, DOMINIO, TIPO, CAR_T_CAJA, VTO_POL FROM TRA_VEHI ORDER BY rowid"),
                 (QList<QVariantList>{{10, "DOM1XY", "TRACTOR", descrip("TAB_TCAJ", 0), "21/12/2025"},
                                      {10, "DOM2XY", "CARRETON", descrip("TAB_TCAJ", 6), "22/12/2025"}}));
        VERIFY_BOXES(script);

        // frmTra2: a container and a washing site.
        go(tra1, "Command3", "frmTra2");
        QWidget *tra2 = activate(QStringLiteral("frmTra2"));
        const BoxValues container = {{"Combo1", "ROLL OFF"}, {"Combo2", "NO"}, {"Text1", "24,5"}, {"Text2", "ROF-0007"},
                                 {"Text3", "CONTENEDOR ESTANCO CON TAPA"}};
        enterAll(tra2, container);
        click(tra2, "Command2");
        // Text7 is left out on purpose of the row checked below: it has "S/N" between CALLE 14 and
        // MERLO, and "S/N" must be printed too.
        const BoxValues washing = {{"Text4", "LAVADERO INDUSTRIAL OESTE"}, {"Text5", "30655444332"}, {"Text6", "CALLE 14"},
                               {"Text8", "MERLO"}, {"Combo4", "SAN LUIS"}};
        enterAll(tra2, washing);
        click(tra2, "Command4");
        // Combo4 is skipped because SAN LUIS is stored and printed as its code, SLU, which is
        // added by hand below.
        for (const auto &[box, value] : container + washing)
            if (box != QLatin1String("Combo4"))
                expected << value;
        expected << "SLU" << "S/N";
        QCOMPARE(allRows(db, "TRA_CONT"), (QList<QVariantList>{{10, "ROLL OFF", "NO", "24,5", "ROF-0007", "CONTENEDOR ESTANCO CON TAPA"}}));
        QCOMPARE(allRows(db, "TRA_LAVA"),
                 (QList<QVariantList>{{10, "LAVADERO INDUSTRIAL OESTE", "30655444332", "CALLE 14", "S/N", "MERLO", "SLU"}}));
        VERIFY_BOXES(script);

        // frmTra3: a hazard characteristic and a packaging, chosen rows.
        go(tra2, "Command3", "frmTra3");
        QWidget *tra3 = activate(QStringLiteral("frmTra3"));
        chooseRow(tra3, "DataGrid2", 2);
        click(tra3, "Command1");
        chooseRow(tra3, "DataGrid4", 5);
        click(tra3, "Command4");
        // Position 2 here must be the same entry as row 2 chosen in DataGrid2, so the check also
        // relies on the grid listing the table in rowid order. The same holds for position 5 and
        // DataGrid4.
        const auto peli = queryRows(db, "SELECT CODIGO, DESCRIP FROM TAB_PELI ORDER BY rowid").value(2);
        const auto emba = queryRows(db, "SELECT CODIGO, DESCRIP FROM TAB_EMBA ORDER BY rowid").value(5);
        // The stored row is the application number followed by the code and description of the
        // chosen entry.
        QCOMPARE(allRows(db, "TRA_PELI"), QList<QVariantList>{QVariantList{10} + peli});
        QCOMPARE(allRows(db, "TRA_EMBA"), QList<QVariantList>{QVariantList{10} + emba});
        for (const QVariant &v : peli + emba)
            expected << v.toString();
        VERIFY_BOXES(script);

        // frmTra4: an "Otra" category and an "Otra" constituent.
        go(tra3, "Command2", "frmTra4");
        QWidget *tra4 = activate(QStringLiteral("frmTra4"));
        click(tra4, "Check1");
        type(tra4, "Text1", QStringLiteral("BARROS DE LAVADO DE CISTERNAS"));
        click(tra4, "Command1");
        click(tra4, "Check2");
        type(tra4, "Text2", QStringLiteral("HIDROCARBUROS AROMATICOS"));
        click(tra4, "Command4");
        // These rows hold only code and text, with no application number in front. The apostrophe
        // in Y18' is part of the code and must come through storing, showing and printing intact.
        QCOMPARE(allRows(db, "TRA_RESI"), (QList<QVariantList>{{"Y18'", "BARROS DE LAVADO DE CISTERNAS"},
                                                          {"Y48", "HIDROCARBUROS AROMATICOS"}}));
        expected << "Y18'" << "BARROS DE LAVADO DE CISTERNAS" << "Y48" << "HIDROCARBUROS AROMATICOS";
        VERIFY_BOXES(script);

        // frmTra5: the memo and a document.
        go(tra4, "Command2", "frmTra5");
        QWidget *tra5 = activate(QStringLiteral("frmTra5"));
        // The memo has line breaks and a blank line, so that the storing, reloading and printing
        // of several lines are all exercised.
        const QString memo = QStringLiteral("FLOTA PROPIA DE DOS UNIDADES\nBASE OPERATIVA EN AVELLANEDA\n\nLAVADO SEMANAL");
        type(tra5, "Text1", memo);
        click(tra5, "Command1");
        chooseRow(tra5, "DataGrid4", 1);
        click(tra5, "Command4");
        const auto doc = queryRows(db, "SELECT CODIGO, DESCRIP FROM TAB_TRA_DOCU ORDER BY rowid").value(1);
        // The box works with "\n" but the table holds "\r\n". The checks on the reopened page
        // expect the "\n" form again.
        QCOMPARE(allRows(db, "TRA_MTEC"), QList<QVariantList>{{QString(memo).replace("\n", "\r\n")}});
        QCOMPARE(allRows(db, "TRA_DOCU"), QList<QVariantList>{doc});
        // The lines are looked for one at a time. The blank one is dropped, since an empty string
        // is found in any text and would check nothing.
        expected << memo.split('\n', Qt::SkipEmptyParts) << doc[0].toString() << doc[1].toString();
        VERIFY_BOXES(script);

        // Back to frmTra1: every page shows what it stored.
        go(tra5, "Command2", "frmTra4");
        // Every move closes the page it leaves, so the earlier pointer must not be used again;
        // each page is fetched anew after go().
        tra4 = activate(QStringLiteral("frmTra4"));
        QCOMPARE(gridRows(tra4, "DataGrid1"), 2);
        QCOMPARE(cell(tra4, "DataGrid1", 0, 0), QStringLiteral("Y18'"));
        // The entry box shows its prompt again, not the category typed before: stored data returns
        // in the grid, not in the boxes.
        QCOMPARE(textOf(tra4, "Text1"), QStringLiteral("Descripción"));
        go(tra4, "Command5", "frmTra3");
        tra3 = activate(QStringLiteral("frmTra3"));
        QCOMPARE(gridRows(tra3, "DataGrid1"), 1);
        QCOMPARE(cell(tra3, "DataGrid3", 0, 1), emba[1].toString());
        go(tra3, "Command5", "frmTra2");
        tra2 = activate(QStringLiteral("frmTra2"));
        // The grid's columns are not in the table's order: ROF-0007 is column 4 of TRA_CONT,
        // counting from 0, but column 1 here.
        QCOMPARE(cell(tra2, "DataGrid1", 0, 1), QStringLiteral("ROF-0007"));
        // This grid leaves out the application number, so SLU, column 6 of the stored row, is
        // column 5.
        QCOMPARE(cell(tra2, "DataGrid2", 0, 5), QStringLiteral("SLU"));
        QCOMPARE(textOf(tra2, "Combo1"), QStringLiteral("CISTERNA"));
        go(tra2, "Command5", "frmTra1");
        tra1 = activate(QStringLiteral("frmTra1"));
        QCOMPARE(gridRows(tra1, "DataGrid1"), 2);
        QCOMPARE(cell(tra1, "DataGrid1", 1, 0), QStringLiteral("DOM2XY"));
        QCOMPARE(cell(tra1, "DataGrid1", 1, 19), QStringLiteral("ASEGURADORA NUMERO 2"));
        QCOMPARE(textOf(tra1, "Text15"), QStringLiteral("dd/mm/aaaa"));
        VERIFY_BOXES(script);

        // Forward again to the closing page; the memo is back.
        go(tra1, "Command3", "frmTra2");
        go(openWindow("frmTra2"), "Command3", "frmTra3");
        go(openWindow("frmTra3"), "Command2", "frmTra4");
        go(openWindow("frmTra4"), "Command2", "frmTra5");
        tra5 = activate(QStringLiteral("frmTra5"));
        QCOMPARE(textOf(tra5, "Text1"), memo);
        VERIFY_BOXES(script);

        // Print to a PDF file: every stored value is in it.
        click(tra5, "Command5");
        QWidget *print = activate(QStringLiteral("frmImpresion"));
        QVERIFY(print);
        // The print dialog opens on top of frmTra5, which must stay open because the export below
        // starts from it.
        QVERIFY(openWindow(QStringLiteral("frmTra5")));
        // The dialog prints the kind's template.
        QCOMPARE(qobject_cast<frmImpresion *>(print)->selectedReport(), QStringLiteral("TRANSPORTISTA.RPT"));
        control<QRadioButton>(print, QStringLiteral("Option3"))->click();
        const QString pdf = QDir(scratch.path()).filePath(QStringLiteral("declaracion.pdf"));
        // The file name must be waiting before Command1 is clicked, since the click is what asks
        // for it.
        FileDialogs::nextAnswer = FileDialogs::Answer{pdf};
        click(print, "Command1");
        VERIFY_BOXES(script);
        QVERIFY(QFileInfo::exists(pdf));
        // SOLICITUDES_KEEP_PDF=FILE keeps a copy of the declaration, to look at.
        if (!qEnvironmentVariableIsEmpty("SOLICITUDES_KEEP_PDF"))
            QFile::copy(pdf, qEnvironmentVariable("SOLICITUDES_KEEP_PDF"));
        QProcess pdftotext;
        // The final "-" sends the text to standard output. The pdftotext tool has to be installed:
        // if it cannot start, waitForFinished() returns false and the test fails here.
        pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
        QVERIFY(pdftotext.waitForFinished());
        // The printed text with ligatures ("fl" drawn as one glyph) as their letters.
        const QString printed =
            squashed(QString::fromUtf8(pdftotext.readAllStandardOutput()).normalized(QString::NormalizationForm_KC));
        // Each value may stand anywhere in the text, in any order; the message names the one that
        // is missing.
        for (const QString &value : expected)
            QVERIFY2(printed.contains(squashed(value)), qPrintable(QStringLiteral("not printed: ") + value));
        print->close();
        // The closed dialog is deleted now, so that it cannot count among the open windows checked
        // after the export.
        processDeletes();

        // Export to a folder: the copy holds the same rows. No to leaving:
        // back to frmTra5, built from the database.
        const QString copy = exportFrom(tra5, QStringLiteral("Command3"), medium.path(), script);
        VERIFY_BOXES(script);
        for (const QString &table : Tables) {
            // Checked first because two empty tables would compare as equal and prove nothing
            // about the copy.
            QVERIFY2(!allRows(db, table).isEmpty(), qPrintable(table));
            QCOMPARE(allRows(copy, table), allRows(db, table));
        }
        QCOMPARE(openWindowNames(), QStringList{"frmTra5"});
        tra5 = openWindow(QStringLiteral("frmTra5"));
        QCOMPARE(textOf(tra5, "Text1"), memo);
        QCOMPARE(gridRows(tra5, "DataGrid3"), 1);
        QCOMPARE(cell(tra5, "DataGrid3", 0, 0), doc[0].toString());
        // Answering No to leaving must not have ended the program at any point of the walk.
        QCOMPARE(ended.count(), 0);
        VERIFY_BOXES(script);
        // The script is a local of this slot, so the pointer is cleared before it goes out of
        // scope.
        boxes = nullptr;
    }
};

QTEST_MAIN(TestTransporterWalk)
#include "tst_transporter_walk.moc"
