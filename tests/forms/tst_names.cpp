// Every designer name the code uses finds its control. A page's field tables,
// pick lists, store buttons and routes look their controls up as the page is
// built, and a name that finds nothing stops the program there with one
// message naming the page, the kind and the name: building every page is the
// first check. The route and pick-list tables are walked too, so that a row
// of a page that does not exist, or one its page never asks for, fails as
// well.
#include "gui/app/Navigation.h"
#include "gui/app/Page.h"
#include "gui/widgets/DataGrid.h"
#include "gui/forms/common/PickList.h"
#include "support/TestSupport.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QLineEdit>
#include <QProcess>
#include <QtTest>

#include <sys/resource.h>

namespace {

// The caption each row of the route table says in its comment, by
// "page.button".
QMap<QString, QString> routeCaptions()
{
    QFile source(QStringLiteral(SOLICITUDES_SOURCE_DIR "/src/gui/app/Navigation.cpp"));
    if (!source.open(QIODevice::ReadOnly))
        return {};
    static const QRegularExpression row(QStringLiteral("^\\s*\\{\"(\\w+)\", \"(\\w+)\",.*\\},\\s*// (.+)$"),
                                        QRegularExpression::MultilineOption);
    QMap<QString, QString> out;
    for (auto it = row.globalMatch(QString::fromUtf8(source.readAll())); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out.insert(m.captured(1) + QLatin1Char('.') + m.captured(2), m.captured(3));
    }
    return out;
}

} // namespace

class TestNames : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { closeAllWindows(); }

    void everyNameFindsItsControl_data()
    {
        everyPageRows();
    }
    void everyNameFindsItsControl()
    {
        QFETCH(QString, page);
        TestProgramDir dir;
        BoxScript none;
        Page *p = Navigation::show(page);
        QVERIFY(p);
        const QStringList pages = Navigation::pageNames();
        const QMap<QString, QString> captions = routeCaptions();
        for (const Navigation::ButtonRoute &r : Navigation::routes()) {
            if (page != QLatin1String(r.page))
                continue;
            const QString route = page + QLatin1Char('.') + QLatin1String(r.button);
            const auto *button = p->findChild<QAbstractButton *>(QLatin1String(r.button));
            QVERIFY2(button, qPrintable(route));
            // The row's comment says the button's caption.
            QCOMPARE(captions.value(route), button->text());
            if (r.action == Navigation::Action::Go)
                QVERIFY2(pages.contains(QLatin1String(r.target)), qPrintable(route + " goes to " + r.target));
            if (r.action == Navigation::Action::ByKind)
                QVERIFY2(p->findChild<QWidget *>(QLatin1String(r.target)), qPrintable(route + " reads " + r.target));
        }
        // The page builds exactly the pick lists the table gives it, each on
        // controls of the kinds it needs.
        QStringList listed, built;
        for (const PickList::Config &c : PickList::instances()) {
            if (page != QLatin1String(c.page))
                continue;
            listed << QLatin1String(c.upperGrid);
            const QString where = page + QLatin1Char(' ') + QLatin1String(c.upperGrid) + QLatin1String(": ");
            QVERIFY2(p->findChild<DataGrid *>(QLatin1String(c.upperGrid)), qPrintable(where + c.upperGrid));
            QVERIFY2(p->findChild<DataGrid *>(QLatin1String(c.lowerGrid)), qPrintable(where + c.lowerGrid));
            QVERIFY2(p->findChild<QAbstractButton *>(QLatin1String(c.addButton)), qPrintable(where + c.addButton));
            QCOMPARE(c.checkBox == nullptr, !c.hasOther());
            if (c.hasOther()) {
                QVERIFY2(p->findChild<QCheckBox *>(QLatin1String(c.checkBox)), qPrintable(where + c.checkBox));
                QVERIFY2(p->findChild<QLineEdit *>(QLatin1String(c.descriptionBox)), qPrintable(where + c.descriptionBox));
            }
        }
        for (const PickList *pick : p->findChildren<PickList *>())
            built << QLatin1String(pick->config().upperGrid);
        listed.sort();
        built.sort();
        QCOMPARE(built, listed);
        VERIFY_BOXES(none);
    }

    // A row for a page the program does not have would never be looked up.
    void everyRowIsOfAPage()
    {
        const QStringList pages = Navigation::pageNames();
        for (const Navigation::ButtonRoute &r : Navigation::routes())
            QVERIFY2(pages.contains(QLatin1String(r.page)), r.page);
        for (const PickList::Config &c : PickList::instances())
            QVERIFY2(pages.contains(QLatin1String(c.page)), c.page);
    }

    void aNameThatFindsNothingStopsTheProgram_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        QTest::newRow("field table") << QStringList{"field"} << "frmProbe: no QWidget named Text99";
        QTest::newRow("a list's grid, not a grid") << QStringList{"grid"} << "frmProbe: no DataGrid named DataGrid1";
        QTest::newRow("list filled from a table") << QStringList{"list"} << "frmProbe: no QComboBox named Combo9";
        QTest::newRow("store button") << QStringList{"store"} << "frmProbe: no QAbstractButton named Command9";
        QTest::newRow("pick list not in the table") << QStringList{"picklist", "frmOpe1", "DataGrid9"}
                                                    << "frmOpe1: no PickList named DataGrid9";
        QTest::newRow("pick list's control") << QStringList{"picklist", "frmOpe1", "DataGrid4"}
                                             << "frmOpe1: no DataGrid named DataGrid4";
    }
    // Whatever finds the controls, a name that finds nothing is one fault
    // with one message, and the program goes no further.
    void aNameThatFindsNothingStopsTheProgram()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        TestProgramDir dir;
        QProcess probe;
        probe.setProcessChannelMode(QProcess::MergedChannels);
        // The stop is expected: no core file for it.
        probe.setChildProcessModifier([] {
            const rlimit none{0, 0};
            setrlimit(RLIMIT_CORE, &none);
        });
        probe.setWorkingDirectory(dir.path());
        probe.start(QStringLiteral(NAMEPROBE_PATH), arguments);
        QVERIFY(probe.waitForFinished(30000));
        const QString out = QString::fromUtf8(probe.readAll());
        QVERIFY2(probe.exitStatus() == QProcess::CrashExit, qPrintable(out));
        QVERIFY2(out.contains(message), qPrintable(out));
        QVERIFY2(!out.contains(QLatin1String("built")), qPrintable(out));
    }
};

QTEST_MAIN(TestNames)
#include "tst_names.moc"
