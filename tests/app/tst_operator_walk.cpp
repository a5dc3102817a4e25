// An operator's whole application: Form1, officers, frmOpe1, print to PDF,
// export, and back to frmOpe1 — from the program directory and from elsewhere.
#include "gui/app/Application.h"
#include "gui/app/Module1.h"
#include "gui/app/Navigation.h"
#include "gui/app/Page.h"
#include "gui/widgets/DataGrid.h"
#include "gui/output/ReportComponent.h"
#include "gui/output/frmImpresion.h"
#include "support/TestSupport.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QProgressDialog>
#include <QTimer>
#include <QtTest>

using Messages::Answer;
using Messages::Buttons;

namespace {

// The walk must leave at least one row in each of these. After the export each table is checked to
// be non-empty and then compared with the copy.
const QStringList Tables = {"SOL_GENERAL", "ADMINIST", "DIRECTOR", "REPLEGAL", "REPTECNI", "OPE_UBIC", "OPE_DOCU"};

} // namespace

class TestOperatorWalk : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this after each data row, even when a failed check has returned from walk half
    // way, so open windows and unfinished busy states do not reach the next row.
    void cleanup()
    {
        closeAllWindows();
        while (Busy::active())
            Busy::end();
    }

    // Both rows run the same walk with the same program directory passed to startApplication; just
    // the process's working directory differs.
    void walk_data()
    {
        QTest::addColumn<bool>("elsewhere");
        QTest::newRow("started in the program directory") << false;
        QTest::newRow("started from another directory") << true;
    }

    void walk()
    {
        QFETCH(bool, elsewhere);
        TestProgramDir dir;
        QTemporaryDir otherCwd, scratch, medium;
        QVERIFY(dir.isValid() && otherCwd.isValid() && scratch.isValid() && medium.isValid());
        const QString previousCwd = QDir::currentPath();
        QVERIFY(QDir::setCurrent(elsewhere ? otherCwd.path() : dir.path()));
        // A failed QVERIFY or QCOMPARE returns from walk at once, so the old directory is restored
        // by a guard. Being declared after the temporary directories, it runs before they are
        // removed, and the process is never left standing in a deleted one.
        auto restoreCwd = qScopeGuard([&] { QDir::setCurrent(previousCwd); });
        EndProgramSpy ended;
        BoxScript boxes;

        // Form1: the company, stored.
        QCOMPARE(startApplication(dir.path()), 0);
        QWidget *form1 = activate(QStringLiteral("Form1"));
        QVERIFY(form1);
        pick(form1, "Combo2", QStringLiteral("OPERADOR"));
        const QList<QPair<int, QString>> company = {
            {1, "RECICLADORA DEL PLATA SA"}, {2, "30711222339"}, {3, "15/03/1998"}, {4, "AVMAYO"},
            {5, "1370"}, {6, "3"}, {7, "B"}, {8, "MORENO"}, {9, "B1744"}, {11, "CALLE7"}, {12, "776"},
            {13, "PB"}, {14, "12"}, {15, "ENSENADA"}, {16, "B1925"}, {18, "0114342"}, {19, "info@rdp.com.ar"}};
        // The number picks the control: {4, "AVMAYO"} goes into Text4. Text10 and Text17 get
        // nothing here.
        for (const auto &[n, text] : company)
            type(form1, QStringLiteral("Text%1").arg(n), text);
        pick(form1, "Combo3", QStringLiteral("CORDOBA"));
        pick(form1, "Combo4", QStringLiteral("SALTA"));
        click(form1, "Command1");
        // The combos offer full names but the table keeps short codes: CORDOBA is stored as CBA
        // and SALTA as SAL. The date stays the text that was typed.
        QCOMPARE(queryRows(dir.databasePath(), "SELECT CODIGO, NOMBRE, RPROVINCIA, LPROVINCIA, FINICIO FROM SOL_GENERAL"),
                 (QList<QVariantList>{{2, "RECICLADORA DEL PLATA SA", "CBA", "SAL", "15/03/1998"}}));

        // One officer on each tab.
        auto *tabs = control<QTabBar>(form1, QStringLiteral("TabStrip1"));
        QVERIFY(tabs);
        // The order has to be that of the tabs, since officerTables[tab] names the table in which
        // the officer typed on that tab is looked up.
        const QStringList officerTables = {"ADMINIST", "DIRECTOR", "REPLEGAL", "REPTECNI"};
        QStringList officerValues;
        // The same text boxes serve all four tabs, and the current tab decides the table. With tab
        // = 1 the values are PERSONA2, 20123451, 20201234561 and CARGO2, and the row is expected
        // in DIRECTOR.
        for (int tab = 0; tab < 4; ++tab) {
            QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(tab).center());
            QCOMPARE(tabs->currentIndex(), tab);
            const QString name = QStringLiteral("PERSONA%1").arg(tab + 1);
            const QString doc = QStringLiteral("2012345%1").arg(tab);
            const QString cuit = QStringLiteral("2020123456%1").arg(tab);
            type(form1, QStringLiteral("Text20"), name);
            type(form1, QStringLiteral("Text21"), doc);
            type(form1, QStringLiteral("Text22"), cuit);
            officerValues << name << doc << cuit;
            // The third tab, REPLEGAL, is given no cargo, so officerValues ends with 4 * 3 + 3 =
            // 15 entries.
            if (tab != 2) {
                const QString cargo = QStringLiteral("CARGO%1").arg(tab + 1);
                type(form1, QStringLiteral("Text23"), cargo);
                officerValues << cargo;
            }
            click(form1, "Command2");
            QCOMPARE(queryRows(dir.databasePath(), QStringLiteral("SELECT NOMBRE, NRODOC, CUIT2 FROM %1")
                                                       .arg(officerTables[tab])),
                     (QList<QVariantList>{{name, doc, cuit}}));
        }
        VERIFY_BOXES(boxes);

        // "&Siguiente" to the operator's page.
        boxes.expect(Texts::ChangeOfForm, QStringLiteral("CAMBIO DE FORMULARIO"), Buttons::YesNo, Answer::Yes);
        // The Yes has to be scripted before this click, because the question comes up while the
        // click is still being handled.
        click(form1, "Command3");
        VERIFY_BOXES(boxes);
        // Form1 is no longer among the open windows, so form1 must not be used from here on.
        QCOMPARE(openWindowNames(), QStringList{"frmOpe1"});
        QCOMPARE(Module1::ApplicantKind(), QStringLiteral("OPERADOR"));
        QWidget *ope = activate(QStringLiteral("frmOpe1"));

        // The plant, stored; two documents, the second found with the search box.
        const QList<QPair<QString, QString>> plant = {{"Text4", "RUTA8KM50"}, {"Text5", "5000"}, {"Text6", "1"},
                                                      {"Text8", "PILAR"},     {"Text9", "B1629"}, {"Text7", "NOM42"},
                                                      {"Text11", "HAB0042"}};
        for (const auto &[name, text] : plant)
            type(ope, name, text);
        pick(ope, "Combo4", QStringLiteral("TIERRA DEL FUEGO"));
        click(ope, "Command3");
        VERIFY_BOXES(boxes);
        QCOMPARE(queryRows(dir.databasePath(), "SELECT CALLE, PROVINCIA, HABILITA FROM OPE_UBIC"),
                 (QList<QVariantList>{{"RUTA8KM50", "TDF", "HAB0042"}}));
        const QList<QVariantList> docs =
            queryRows(dir.databasePath(), "SELECT CODIGO, DESCRIP FROM TAB_OPE_DOCU ORDER BY rowid");
        // docs[4] is read below, which needs at least five rows.
        QVERIFY(docs.size() > 4);
        // With nothing typed in the filter, the first document of the list is added. The second
        // press follows a filter on the fifth one's code, so OPE_DOCU must hold docs[0] and then
        // docs[4].
        click(ope, "Command4");
        type(ope, QStringLiteral("DataGrid4Filter"), docs[4][0].toString());
        click(ope, "Command4");
        QCOMPARE(allRows(dir.databasePath(), "OPE_DOCU"), (QList<QVariantList>{docs[0], docs[4]}));
        VERIFY_BOXES(boxes);

        // Print to a PDF file: every stored value is in it.
        click(ope, "Command1");
        QWidget *print = activate(QStringLiteral("frmImpresion"));
        QVERIFY(print);
        QVERIFY(openWindow(QStringLiteral("frmOpe1")));
        // The dialog prints the kind's template.
        QCOMPARE(qobject_cast<frmImpresion *>(print)->selectedReport(), QStringLiteral("OPERADOR.RPT"));
        control<QRadioButton>(print, QStringLiteral("Option3"))->click();
        const QString pdf = QDir(scratch.path()).filePath(QStringLiteral("declaracion.pdf"));
        // The user takes a while in the file dialog: no progress box waits
        // over it to come up.
        FileDialogs::nextAnswer = FileDialogs::Answer{pdf, 1500};
        int progressBoxes = 0;
        QTimer watch;
        // Hidden dialogs count as well, since a QProgressDialog exists for a while before it shows
        // itself. A dialog is counted again at each tick, so the total means something only when
        // it is zero.
        connect(&watch, &QTimer::timeout, this, [&] {
            const QWidgetList all = QApplication::allWidgets();
            progressBoxes += int(std::count_if(all.begin(), all.end(), [](QWidget *w) { return qobject_cast<QProgressDialog *>(w); }));
        });
        // The ticks arrive while the click below runs an event loop, as it does during the wait
        // for the file name.
        watch.start(20);
        click(print, "Command1");
        watch.stop();
        QCOMPARE(progressBoxes, 0);
        VERIFY_BOXES(boxes);
        QVERIFY(QFileInfo::exists(pdf));
        QProcess pdftotext;
        // The last argument makes pdftotext write to standard output. If the tool cannot be
        // started, waitForFinished returns false and the test fails.
        pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
        QVERIFY(pdftotext.waitForFinished());
        const QString printed = squashed(QString::fromUtf8(pdftotext.readAllStandardOutput()));
        QStringList expected = officerValues;
        for (const auto &[n, text] : company)
            expected << text;
        for (const auto &[name, text] : plant)
            expected << text;
        // The provinces are looked for as stored codes, and each document by both its code and its
        // description.
        expected << "CBA" << "SAL" << "TDF" << "OPERADOR" << docs[0][0].toString() << docs[0][1].toString()
                 << docs[4][0].toString() << docs[4][1].toString();
        // Page text and value both go through squashed, so they are compared in the same form.
        for (const QString &value : expected)
            QVERIFY2(printed.contains(squashed(value)), qPrintable(QStringLiteral("not printed: ") + value));
        print->close();
        // Deletions deferred by the close are carried out here, before the export starts; print is
        // not used again.
        processDeletes();

        // Export to a folder; No to leaving: back to frmOpe1, built from the database.
        const QString copy = exportFrom(ope, QStringLiteral("Command2"), medium.path(), boxes);
        VERIFY_BOXES(boxes);
        for (const QString &table : Tables) {
            // Two empty tables would compare equal, so the source is first shown to have rows.
            QVERIFY2(!allRows(dir.databasePath(), table).isEmpty(), qPrintable(table));
            QCOMPARE(allRows(copy, table), allRows(dir.databasePath(), table));
        }
        QCOMPARE(openWindowNames(), QStringList{"frmOpe1"});
        // The page was built again after the export, so the earlier pointer may be dangling and
        // the window is looked up anew.
        ope = openWindow(QStringLiteral("frmOpe1"));
        for (const auto &[name, text] : plant)
            QCOMPARE(control<QLineEdit>(ope, name)->text(), text);
        QCOMPARE(control<QLineEdit>(ope, QStringLiteral("Text10"))->text(), QStringLiteral("TDF"));
        // A page filled from the database shows the province as its code in Text10 and leaves the
        // combo without a choice, although TIERRA DEL FUEGO was picked there before.
        QCOMPARE(control<QComboBox>(ope, QStringLiteral("Combo4"))->currentIndex(), -1);
        QCOMPARE(control<DataGrid>(ope, QStringLiteral("DataGrid3"))->model()->rowCount(), 2);
        QCOMPARE(ended.count(), 0);

        // Nothing was made in the working directory.
        if (elsewhere)
            QCOMPARE(QDir(otherCwd.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
        VERIFY_BOXES(boxes);
    }
};

QTEST_MAIN(TestOperatorWalk)
#include "tst_operator_walk.moc"
