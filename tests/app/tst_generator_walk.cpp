// A generator's whole application: Form1 and officers, frmGen1 to frmGen7
// storing on every page, back to frmGen1 and forward again with every page
// showing what it stored, print to PDF, export, and back to frmGen7.
#include "gui/app/Application.h"
#include "gui/app/Module1.h"
#include "gui/app/Navigation.h"
#include "gui/app/Page.h"
#include "gui/output/ReportComponent.h"
#include "gui/output/frmImpresion.h"
#include "support/TestSupport.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QtTest>

using Messages::Answer;
using Messages::Buttons;

namespace {

// Form1 must leave exactly one row in each of these. Together with GeneratorTables they also drive
// the PDF and export comparisons further down.
const QStringList ApplicantTables = {"SOL_GENERAL", "ADMINIST", "DIRECTOR", "REPLEGAL", "REPTECNI"};
// By the end of frmGen7 each of these must hold at least one row. GEN_FACT is listed for that
// check and the export, though the print check skips it.
const QStringList GeneratorTables = {"GEN_ACTI", "GEN_UBIC", "GEN_CATE", "GEN_CONS", "GEN_RESI",
                                     "GEN_MEDI", "GEN_PROC", "GEN_ELIM", "GEN_RECU", "GEN_LIXI",
                                     "GEN_PRIM", "GEN_PERS", "GEN_PREC", "GEN_FACT", "GEN_DOCU"};


// What a page must show when it is opened again: its boxes' texts and how
// many rows each grid holds.
struct Shown {
    // Box name and expected text. Line breaks may be written as CR LF or LF, since check passes
    // the text through asShown. An empty list means no box is compared.
    BoxValues boxes;
    // Grid name and row count. Row contents are not compared here; for several grids the walk
    // compares them in the database right after storing.
    QList<QPair<QString, int>> grids;
};

// Returns rows in rowid order because the walk treats index n as the row that chooseRow(page,
// grid, n) picks: chooseRow 7 on frmGen2 is later compared with catalogue(db, "TAB_CATE")[7].
QList<QVariantList> catalogue(const QString &db, const QString &table)
{
    return queryRows(db, QStringLiteral("SELECT CODIGO, DESCRIP FROM %1 ORDER BY rowid").arg(table));
}

// In a multi-line box a stored CR LF shows as a line break.
QString asShown(QString text)
{
    // The argument is taken by value because replace changes the string in place. A lone LF is
    // left alone, so text typed with "\n" passes through unchanged.
    return text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
}

} // namespace

class TestGeneratorWalk : public QObject
{
    Q_OBJECT
private slots:
    // QtTest runs this after the test function even when a check failed midway, so windows or a
    // busy state left by an early return are cleared here.
    void cleanup()
    {
        closeAllWindows();
        while (Busy::active())
            Busy::end();
    }

    void walk();
};

// One long function, because each page builds on what the earlier ones stored. A failed check made
// directly in it returns at once, so later steps don't run on a broken state.
void TestGeneratorWalk::walk()
{
    // Asked first, so a machine without the tool skips at once instead of failing near the end,
    // when the PDF is read.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        SKIP_HERE(QStringLiteral("pdftotext (poppler-utils) is needed to read the printed declaration"));
    TestProgramDir dir;
    // scratch receives the PDF and medium the export, both apart from the program directory that
    // holds the live database.
    QTemporaryDir scratch, medium;
    QVERIFY(dir.isValid() && scratch.isValid() && medium.isValid());
    const QString db = dir.databasePath();
    // Created before the application starts, so the count of 0 checked on the last lines covers
    // the whole walk.
    EndProgramSpy ended;
    BoxScript boxes;

    // Moves on with a button that asks the change-of-form confirmation.
    const auto go = [&](QWidget *from, const char *button, const QString &target) -> QWidget * {
        // The expected box must be scripted before the click, because the question is raised and
        // answered while the click is being handled.
        boxes.expect(Texts::ChangeOfForm, QStringLiteral("CAMBIO DE FORMULARIO"), Buttons::YesNo, Answer::Yes);
        click(from, QLatin1String(button));
        // QVERIFY and QCOMPARE expand to a bare return, which can't compile in a lambda returning
        // a pointer. A wrong set of windows is therefore just logged, and the caller's check of
        // the returned page stops the walk.
        if (openWindowNames() != QStringList{target})
            qWarning("after %s: %s", button, qPrintable(openWindowNames().join(' ')));
        return activate(target);
    };

    // Form1: the company and one officer on each tab.
    QCOMPARE(startApplication(dir.path()), 0);
    QWidget *page = activate(QStringLiteral("Form1"));
    QVERIFY(page);
    // This choice decides the rest of the walk: ApplicantKind must read GENERADOR on frmGen1, and
    // the print dialog must later select GENERADOR.RPT.
    pick(page, "Combo2", QStringLiteral("GENERADOR"));
    enterAll(page, {{"Text1", "METALURGICA DEL SUR SA"}, {"Text2", "30709876543"}, {"Text3", "02/05/1987"},
                {"Text4", "AV GRAL PAZ"}, {"Text5", "4411"}, {"Text6", "2"}, {"Text7", "C"}, {"Text8", "SAN MARTIN"},
                {"Text9", "B1650"}, {"Text11", "TUCUMAN"}, {"Text12", "141"}, {"Text13", "8"}, {"Text14", "F"},
                {"Text15", "CABA"}, {"Text16", "C1049"}, {"Text18", "011-4753-0000"}, {"Text19", "ventas@mds.com.ar"}});
    pick(page, "Combo3", QStringLiteral("CHACO"));
    pick(page, "Combo4", QStringLiteral("CAPITAL FEDERAL"));
    click(page, "Command1");
    auto *tabs = control<QTabBar>(page, QStringLiteral("TabStrip1"));
    QVERIFY(tabs);
    // The values differ per tab so the records can be told apart: tab 0 stores OFICIAL NUMERO 1
    // with 22334450, tab 3 stores OFICIAL NUMERO 4 with 22334453.
    for (int tab = 0; tab < 4; ++tab) {
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(tab).center());
        enterAll(page, {{"Text20", QStringLiteral("OFICIAL NUMERO %1").arg(tab + 1)}, {"Text21", QStringLiteral("2233445%1").arg(tab)},
                    {"Text22", QStringLiteral("2022334455%1").arg(tab)}});
        // The third tab, index 2, is saved without a Text23 value.
        if (tab != 2)
            type(page, "Text23", QStringLiteral("CARGO %1").arg(tab + 1));
        click(page, "Command2");
    }
    VERIFY_BOXES(boxes);
    // Exactly one row: an officer stored in the wrong table would leave one table with 0 rows and
    // another with 2.
    for (const QString &t : ApplicantTables)
        QCOMPARE(allRows(db, t).size(), 1);

    // Keyed by page name. Each page's entry is filled in while the page is first visited and read
    // by check on the way back and forward.
    QMap<QString, Shown> shown;

    // frmGen1: two activities (one "Otra") and the plant.
    page = go(page, "Command3", QStringLiteral("frmGen1"));
    QVERIFY(page);
    QCOMPARE(Module1::ApplicantKind(), QStringLiteral("GENERADOR"));
    const auto activities = catalogue(db, "TAB_ACTI");
    // Filtering by code stands in for choosing a row: Command1 must then store activities[300], so
    // the catalogue needs at least 301 rows.
    type(page, "DataGrid2Filter", activities[300][0].toString());
    click(page, "Command1");
    // With the box ticked, Command1 takes the typed text instead of a catalogue row and stores it
    // under the fixed code 999999.
    control<QCheckBox>(page, "Check1")->click();
    type(page, "Text1", QStringLiteral("RECUPERACION DE ESCORIAS DE FUNDICION"));
    click(page, "Command1");
    const BoxValues plant = {{"Text4", "RUTA 197 KM 3"}, {"Text5", "3100"}, {"Text6", "PB"}, {"Text8", "JOSE C PAZ"},
                         {"Text9", "B1665"}, {"Text7", "CIRC III SECC B"}, {"Text11", "HAB 77/2001"},
                         {"Text2", "MEMORIA UNO: FUSION EN HORNO DE INDUCCION\nMEMORIA DOS: COLADA EN MOLDES DE ARENA"},
                         {"Text3", "DOS HORNOS DE 500 KG\nPUENTE GRUA"}};
    enterAll(page, plant);
    pick(page, "Combo4", QStringLiteral("SAN LUIS"));
    click(page, "Command3");
    // The province returns as its stored code, SLU, in Text10 while Combo4 comes back blank. The
    // other boxes must read as typed, and the grid holds the catalogue activity plus the "Otra"
    // one.
    shown["frmGen1"] = {plant + BoxValues{{"Text10", "SLU"}, {"Combo4", ""}}, {{"DataGrid1", 2}}};
    QCOMPARE(allRows(db, "GEN_ACTI"), (QList<QVariantList>{activities[300], {"999999", "RECUPERACION DE ESCORIAS DE FUNDICION"}}));
    QCOMPARE(queryRows(db, "SELECT PROVINCIA, MEMORIA FROM GEN_UBIC"),
             (QList<QVariantList>{{"SLU", "MEMORIA UNO: FUSION EN HORNO DE INDUCCION\r\nMEMORIA DOS: COLADA EN MOLDES DE ARENA"}}));
    VERIFY_BOXES(boxes);

    // frmGen2: a category, a constituent and an "Otra" constituent.
    page = go(page, "Command2", QStringLiteral("frmGen2"));
    QVERIFY(page);
    // Rows count from 0, so this is the eighth category, matching index 7 in the comparison below.
    chooseRow(page, "DataGrid2", 7);
    click(page, "Command1");
    chooseRow(page, "DataGrid4", 3);
    click(page, "Command4");
    control<QCheckBox>(page, "Check2")->click();
    type(page, "Text2", QStringLiteral("OXIDOS DE HIERRO"));
    click(page, "Command4");
    shown["frmGen2"] = {{}, {{"DataGrid1", 1}, {"DataGrid3", 2}}};
    QCOMPARE(allRows(db, "GEN_CATE"), QList<QVariantList>{catalogue(db, "TAB_CATE")[7]});
    // Order matters in this comparison: the catalogue constituent was added first, and the "Otra"
    // one follows with code Y48.
    QCOMPARE(allRows(db, "GEN_CONS"), (QList<QVariantList>{catalogue(db, "TAB_CONS")[3], {"Y48", "OXIDOS DE HIERRO"}}));
    VERIFY_BOXES(boxes);

    // frmGen3: one waste with its three notes.
    page = go(page, "Command2", QStringLiteral("frmGen3"));
    QVERIFY(page);
    enterAll(page, {{"Combo1", "SEMISOLIDOS"}, {"Text1", "BARROS DE DECAPADO"}, {"Text2", "12,5"}, {"Text3", "40"},
                {"Text4", "3 g/l Cr"}, {"Text5", "ALMACEN: TAMBORES 200 L\nBAJO TECHO"},
                {"Text6", "TRATAMIENTO: NEUTRALIZACION CON CAL"}, {"Text7", "TRANSPORTE: CAMION HABILITADO\nHORNO EXTERNO"}});
    click(page, "Command3");
    shown["frmGen3"] = {{{"Combo1", ""}, {"Text1", ""}}, {{"DataGrid1", 1}}};  // the type is not kept across visits
    VERIFY_BOXES(boxes);

    // frmGen4: the five measures and one sampling procedure.
    page = go(page, "Command2", QStringLiteral("frmGen4"));
    QVERIFY(page);
    // Text3 runs past 100 characters to exercise a long value in the box, the database and the
    // print. Text5 is left empty on purpose.
    const BoxValues measures = {{"Text1", "SUSTITUCION: ACIDO CLORHIDRICO POR SULFURICO"}, {"Text2", "CAMBIO: ENJUAGUE EN CASCADA"},
                            {"Text3", QStringLiteral("RECICLAJE: ") + QString(20, QLatin1Char('R')) + QStringLiteral(" DEL AGUA DE ENJUAGUE EN CIRCUITO CERRADO CON RESINAS DE INTERCAMBIO IONICO Y EVAPORADOR AL VACIO")},
                            {"Text4", "SEPARACION: BARROS Y ACEITES"}, {"Text5", ""}};
    enterAll(page, measures);
    click(page, "Command3");
    // The blank at the end of "LIQUIDOS " belongs to the value and is stored with it; the query
    // below would fail if it were trimmed.
    enterAll(page, {{"Combo1", "LIQUIDOS "}, {"Text7", "PILETA DE ENJUAGUE"}, {"Text6", "PROCEDIMIENTO: MUESTRA COMPUESTA\nCADA 4 HORAS"}});
    click(page, "Command1");
    // An empty measure is stored, and shown again, as one blank.
    shown["frmGen4"] = {measures.mid(0, 4) + BoxValues{{"Text5", " "}, {"Combo1", ""}}, {{"DataGrid2", 1}}};
    // The two tables are joined without a condition, so one result row also proves that each holds
    // one row: 1 x 1 = 1, while a second procedure would give 2.
    QCOMPARE(queryRows(db, "SELECT TIPO, OTROS FROM GEN_PROC, GEN_MEDI"), (QList<QVariantList>{{"LIQUIDOS ", " "}}));
    VERIFY_BOXES(boxes);

    // frmGen5: each frame a catalogue row and an "Otra" row.
    page = go(page, "Command2", QStringLiteral("frmGen5"));
    QVERIFY(page);
    chooseRow(page, "DataGrid2", 9);
    click(page, "Command1");
    control<QCheckBox>(page, "Check1")->click();
    type(page, "Text1", QStringLiteral("ENCAPSULADO EN HORMIGON"));
    click(page, "Command1");
    // No row is chosen beforehand, so the grid's first row is taken; that is why index 0 of
    // TAB_RECU is expected below.
    click(page, "Command4");
    control<QCheckBox>(page, "Check2")->click();
    type(page, "Text2", QStringLiteral("REFUNDICION DE VIRUTA"));
    click(page, "Command4");
    shown["frmGen5"] = {{}, {{"DataGrid1", 2}, {"DataGrid3", 2}}};
    QCOMPARE(allRows(db, "GEN_ELIM"), (QList<QVariantList>{catalogue(db, "TAB_ELIM")[9], {"D16", "ENCAPSULADO EN HORMIGON"}}));
    QCOMPARE(allRows(db, "GEN_RECU"), (QList<QVariantList>{catalogue(db, "TAB_RECU")[0], {"R14", "REFUNDICION DE VIRUTA"}}));
    VERIFY_BOXES(boxes);

    // frmGen6: the leachate method, a raw material and a person.
    page = go(page, "Command2", QStringLiteral("frmGen6"));
    QVERIFY(page);
    enterAll(page, {{"Text5", "LIXIVIADO: TCLP EPA 1311\nRESULTADO BAJO LIMITE"}});
    click(page, "Command1");
    enterAll(page, {{"Text1", "ACIDO CLORHIDRICO"}, {"Combo1", "LIQUIDOS "}, {"Text2", "35"}, {"Combo2", "M3"}, {"Text3", "Y34"}});
    click(page, "Command2");
    enterAll(page, {{"Text4", "GOMEZ ANA MARIA"}, {"Text6", "JEFA DE PLANTA"}, {"Text7", "15/08/2005"}});
    click(page, "Command4");
    // The leachate text comes back in its box, while the raw material and the person are expected
    // as grid rows.
    shown["frmGen6"] = {{{"Text5", "LIXIVIADO: TCLP EPA 1311\nRESULTADO BAJO LIMITE"}}, {{"DataGrid1", 1}, {"DataGrid2", 1}}};
    VERIFY_BOXES(boxes);

    // frmGen7: a precaution, a document, the billing record.
    page = go(page, "Command3", QStringLiteral("frmGen7"));
    QVERIFY(page);
    // Text2 is skipped, and the empty precaution is stored as "-", unlike frmGen4, where an empty
    // measure becomes a blank.
    enterAll(page, {{"Text1", "MASCARAS Y GUANTES DE NITRILO"}, {"Text3", "DUCHAS DE EMERGENCIA"}});
    click(page, "Command2");
    chooseRow(page, "DataGrid4", 1);
    click(page, "Command4");
    click(page, "Command1");
    shown["frmGen7"] = {{{"Text4", "0"}}, {{"DataGrid1", 1}, {"DataGrid3", 1}}};
    QCOMPARE(allRows(db, "GEN_PREC"), (QList<QVariantList>{{"MASCARAS Y GUANTES DE NITRILO", "-", "DUCHAS DE EMERGENCIA"}}));
    QCOMPARE(allRows(db, "GEN_FACT"), QList<QVariantList>{{0}});
    VERIFY_BOXES(boxes);
    // This also keeps the print check meaningful: a table without rows would pass that loop with
    // nothing compared.
    for (const QString &t : GeneratorTables)
        QVERIFY2(!allRows(db, t).isEmpty(), qPrintable(t + " is empty"));

    // Back to frmGen1 and forward again: every page shows what it stored.
    const QList<QPair<QString, const char *>> back = {{"frmGen7", "Command3"}, {"frmGen6", "Command5"},
                                                      {"frmGen5", "Command5"}, {"frmGen4", "Command4"},
                                                      {"frmGen3", "Command4"}, {"frmGen2", "Command5"}};
    // Each pair names a page and the button that leaves it. The button differs by page: on frmGen6
    // Command2 stores a raw material, so Command3 moves on.
    const QList<QPair<QString, const char *>> forward = {{"frmGen1", "Command2"}, {"frmGen2", "Command2"},
                                                         {"frmGen3", "Command2"}, {"frmGen4", "Command2"},
                                                         {"frmGen5", "Command2"}, {"frmGen6", "Command3"}};
    // A failed QCOMPARE returns from this lambda alone; the test is marked failed but the walk
    // goes on. The name must already be in shown, since operator[] on a missing key gives an empty
    // entry and nothing is compared.
    const auto check = [&](QWidget *p, const QString &name) {
        const Shown &s = shown[name];
        // Both sides carry the page and box name so that a failure message says where it happened,
        // as in "frmGen1.Text10 = SLU".
        for (const auto &[box, text] : s.boxes)
            QCOMPARE(name + "." + box + " = " + textOf(p, box), name + "." + box + " = " + asShown(text));
        for (const auto &[grid, rows] : s.grids)
            QCOMPARE(name + "." + grid + " rows: " + QString::number(gridRows(p, grid)),
                     name + "." + grid + " rows: " + QString::number(rows));
    };
    for (int i = 0; i < back.size(); ++i) {
        // The target is the next pair's page: i = 0 leaves frmGen7 for frmGen6, and i = 5, the
        // last, leaves frmGen2 for frmGen1.
        const QString target = i + 1 < back.size() ? back[i + 1].first : QStringLiteral("frmGen1");
        page = go(page, back[i].second, target);
        QVERIFY2(page, qPrintable(target));
        check(page, target);
    }
    for (int i = 0; i < forward.size(); ++i) {
        // Same scheme forward: i = 0 goes from frmGen1 to frmGen2, and i = 5 ends on frmGen7,
        // which is checked here for the first time.
        const QString target = i + 1 < forward.size() ? forward[i + 1].first : QStringLiteral("frmGen7");
        page = go(page, forward[i].second, target);
        QVERIFY2(page, qPrintable(target));
        check(page, target);
    }
    VERIFY_BOXES(boxes);

    // Print to PDF: every stored text is in it, the multi-line ones line by line.
    click(page, "Command7");
    QWidget *print = activate(QStringLiteral("frmImpresion"));
    QVERIFY(print);
    // The dialog prints the kind's template.
        QCOMPARE(qobject_cast<frmImpresion *>(print)->selectedReport(), QStringLiteral("GENERADOR.RPT"));
    control<QRadioButton>(print, QStringLiteral("Option3"))->click();
    const QString pdf = QDir(scratch.path()).filePath(QStringLiteral("declaracion.pdf"));
    // Set before the click, because Command1 asks for the file name while it is being handled.
    FileDialogs::nextAnswer = FileDialogs::Answer{pdf};
    click(print, "Command1");
    VERIFY_BOXES(boxes);
    QProcess pdftotext;
    // The final "-" sends the text to standard output, and the UTF-8 option matches the fromUtf8
    // decoding below.
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    QVERIFY(pdftotext.waitForFinished());
    const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
    // Two forms are kept: the squashed one, so that spacing and wrapping in the PDF don't hide a
    // value, and the raw text, which still has the line breaks tested further down.
    const QString printed = squashed(text);
    QVERIFY(printed.contains(QStringLiteral("GENERADOR")));
    for (const QString &table : ApplicantTables + GeneratorTables) {
        if (table == QLatin1String("GEN_FACT"))
            continue;  // the billing record the user never sees is not printed
        for (const QVariantList &row : allRows(db, table))
            for (const QVariant &v : row)
                if (!squashed(v.toString()).isEmpty() && v.typeId() == QMetaType::QString)
                    QVERIFY2(printed.contains(squashed(v.toString())), qPrintable(table + " not printed: " + v.toString()));
    }
    // The patterns allow blanks at the end of a line but demand a line break before the next text,
    // so two lines run together on one would not match.
    for (const char *lines : {"MEMORIA UNO: FUSION EN HORNO DE INDUCCION\\s*\\nMEMORIA DOS",
                              "ALMACEN: TAMBORES 200 L\\s*\\nBAJO TECHO", "LIXIVIADO: TCLP EPA 1311\\s*\\nRESULTADO"})
        QVERIFY2(text.contains(QRegularExpression(QString::fromLatin1(lines))), lines);
    print->close();
    // Lets the closed dialog be deleted now, before the open windows are compared with frmGen7
    // alone.
    processDeletes();

    // "&Salir" answered No leaves the page as it is.
    boxes.expect(QStringLiteral("ESTA SEGURO QUE DESEA SALIR DEL SISTEMA"), QStringLiteral("SALIR"), Buttons::YesNo, Answer::No);
    click(page, "Command5");
    VERIFY_BOXES(boxes);
    QCOMPARE(openWindowNames(), QStringList{"frmGen7"});

    // Export to a folder; No to leaving: frmGen7 again, built from the database.
    const QString copy = exportFrom(page, QStringLiteral("Command6"), medium.path(), boxes);
    VERIFY_BOXES(boxes);
    // Compared row by row and in order, GEN_FACT included, although it is left out of the print.
    for (const QString &table : ApplicantTables + GeneratorTables)
        QCOMPARE(allRows(copy, table), allRows(db, table));
    QCOMPARE(openWindowNames(), QStringList{"frmGen7"});
    // The pointer must be fetched again, since the export has replaced the window that page
    // referred to.
    page = openWindow(QStringLiteral("frmGen7"));
    check(page, QStringLiteral("frmGen7"));
    // The precaution typed earlier now lives in the grid, so its entry box starts empty.
    QCOMPARE(textOf(page, "Text1"), QString());
    // Neither the refused exit nor the export may have ended the program.
    QCOMPARE(ended.count(), 0);
    VERIFY_BOXES(boxes);
}

SOLICITUDES_TEST_MAIN(TestGeneratorWalk)
#include "tst_generator_walk.moc"
