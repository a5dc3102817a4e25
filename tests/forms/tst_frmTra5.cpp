#include "gui/app/Navigation.h"
#include "gui/app/Page.h"
#include "gui/widgets/DataGrid.h"
#include "support/TestSupport.h"

#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

namespace {

QWidget *openPage()
{
    return Navigation::show(QStringLiteral("frmTra5"));
}

QList<QVariantList> memos(const QString &db)
{
    return queryRows(db, QStringLiteral("SELECT MEMORIA FROM TRA_MTEC ORDER BY rowid"));
}

} // namespace

class TestFrmTra5 : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { closeAllWindows(); }

    // The first "Grabar" adds the one row, every later one rewrites it, with
    // line breaks as CR LF and no limit; reopened, the box shows it.
    void memo()
    {
        TestProgramDir dir;
        BoxScript boxes;
        QWidget *page = openPage();
        click(page, "Command1");
        QCOMPARE(memos(dir.databasePath()), QList<QVariantList>{{""}});
        const QString text = QStringLiteral("FLOTA PROPIA\n\n") + QString(40000, QLatin1Char('x'));
        paste(page, "Text1", text);
        click(page, "Command1");
        QCOMPARE(memos(dir.databasePath()), QList<QVariantList>{{QString(text).replace("\n", "\r\n")}});
        QCOMPARE(textOf(page, "Text1"), text);  // the box keeps its text
        closeAllWindows();
        page = openPage();
        QCOMPARE(textOf(page, "Text1"), text);
        VERIFY_BOXES(boxes);
    }

    // A stored memo that is null leaves the box empty; a save fills it.
    void nullMemo()
    {
        TestProgramDir dir;
        QVERIFY(execOn(dir.databasePath(), "INSERT INTO TRA_MTEC (MEMORIA) VALUES (NULL)"));
        BoxScript boxes;
        QWidget *page = openPage();
        QCOMPARE(textOf(page, "Text1"), QString());
        type(page, "Text1", QStringLiteral("RUTA 3"));
        click(page, "Command1");
        QCOMPARE(memos(dir.databasePath()), QList<QVariantList>{{"RUTA 3"}});
        VERIFY_BOXES(boxes);
    }

    void documents()
    {
        TestProgramDir dir;
        BoxScript boxes;
        const auto docs = queryRows(dir.databasePath(), "SELECT CODIGO, DESCRIP FROM TAB_TRA_DOCU ORDER BY rowid");
        QWidget *page = openPage();
        click(page, "Command4");
        chooseRow(page, "DataGrid4", 5);
        click(page, "Command4");
        QCOMPARE(queryRows(dir.databasePath(), "SELECT * FROM TRA_DOCU ORDER BY rowid"),
                 (QList<QVariantList>{docs[0], docs[5]}));
        QCOMPARE(control<DataGrid>(page, "DataGrid3")->model()->rowCount(), 2);
        VERIFY_BOXES(boxes);
    }
};

QTEST_MAIN(TestFrmTra5)
#include "tst_frmTra5.moc"
