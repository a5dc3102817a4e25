#include "gui/app/Navigation.h"
#include "gui/app/Page.h"
#include "gui/widgets/DataGrid.h"
#include "support/TestSupport.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {

QWidget *openPage()
{
    return Navigation::show(QStringLiteral("frmTra4"));
}

DataGrid *grid(QWidget *page, const char *name)
{
    return control<DataGrid>(page, QLatin1String(name));
}

QList<QVariantList> catalogue(const QString &db, const char *table)
{
    return queryRows(db, QStringLiteral("SELECT CODIGO, DESCRIP FROM %1 ORDER BY rowid").arg(QLatin1String(table)));
}

QList<QVariantList> wastes(const QString &db)
{
    return queryRows(db, QStringLiteral("SELECT CONSTITUYE, DESCRIP FROM TRA_RESI ORDER BY rowid"));
}

} // namespace

class TestFrmTra4 : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { closeAllWindows(); }

    // Categories and constituents in the one list, each code under
    // CONSTITUYE: catalogue rows, an untouched "Otra" (Y18' with its
    // apostrophe, Y48), a typed one; a text typed while "Otra" is unticked
    // is ignored; after an "Otra" row the controls are back as at Load.
    void wastesOfBothKinds()
    {
        TestProgramDir dir;
        BoxScript boxes;
        const auto cate = catalogue(dir.databasePath(), "TAB_CATE");
        const auto cons = catalogue(dir.databasePath(), "TAB_CONS");
        QWidget *page = openPage();
        auto *check1 = control<QCheckBox>(page, "Check1");
        auto *text1 = control<QLineEdit>(page, "Text1");
        click(page, "Command1");                     // first category
        click(page, "Check1");
        click(page, "Command1");                     // "Otra" untouched
        QVERIFY(!check1->isChecked());
        QVERIFY(!text1->isEnabled());
        QCOMPARE(text1->text(), QStringLiteral("Descripción"));
        click(page, "Check2");
        type(page, "Text2", QStringLiteral("ACEITE DE TRANSFORMADOR 'PCB'"));
        click(page, "Command4");
        click(page, "Check1");
        type(page, "Text1", QStringLiteral("NO VA"));
        click(page, "Check1");                       // unticked again: the text is ignored
        chooseRow(page, "DataGrid2", 2);
        click(page, "Command1");
        chooseRow(page, "DataGrid4", 4);
        click(page, "Command4");
        QCOMPARE(wastes(dir.databasePath()),
                 (QList<QVariantList>{cate[0], {"Y18'", "Descripción"}, {"Y48", "ACEITE DE TRANSFORMADOR 'PCB'"}, cate[2],
                                      cons[4]}));
        QCOMPARE(text1->text(), QStringLiteral("NO VA"));
        DataGrid *list = grid(page, "DataGrid1");
        QCOMPARE(list->model()->rowCount(), 5);
        QCOMPARE(list->model()->index(1, 0).data().toString(), QStringLiteral("Y18'"));
        QCOMPARE(list->model()->index(4, 0).data().toString(), cons[4][0].toString());

        closeAllWindows();
        page = openPage();
        QCOMPARE(grid(page, "DataGrid1")->model()->rowCount(), 5);
        VERIFY_BOXES(boxes);
    }
};

QTEST_MAIN(TestFrmTra4)
#include "tst_frmTra4.moc"
