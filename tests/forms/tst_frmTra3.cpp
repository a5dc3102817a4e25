#include "gui/app/Navigation.h"
#include "gui/app/Page.h"
#include "gui/widgets/DataGrid.h"
#include "support/TestSupport.h"

#include <QGroupBox>
#include <QPushButton>
#include <QtTest>

namespace {

QWidget *openPage()
{
    return Navigation::show(QStringLiteral("frmTra3"));
}

DataGrid *grid(QWidget *page, const char *name)
{
    return control<DataGrid>(page, QLatin1String(name));
}

QList<QVariantList> catalogue(const QString &db, const char *table)
{
    return queryRows(db, QStringLiteral("SELECT CODIGO, DESCRIP FROM %1 ORDER BY rowid").arg(QLatin1String(table)));
}

QList<QVariantList> chosen(const QString &db, const char *table)
{
    return queryRows(db, QStringLiteral("SELECT typeof(SOLICITUD), SOLICITUD, CODIGO, DESCRIP FROM %1 ORDER BY rowid")
                             .arg(QLatin1String(table)));
}

QVariantList written(const QVariantList &entry)
{
    return QVariantList{"integer", 10} + entry;
}

} // namespace

class TestFrmTra3 : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { closeAllWindows(); }

    // Right after Load each "&Agregar" takes its catalogue's first row, and
    // again when pressed twice; a chosen row is taken as chosen. Every row
    // starts with the integer SOLICITUD 10. One frame's adds leave the other's
    // list alone; a later visit shows them all.
    void adds()
    {
        TestProgramDir dir;
        BoxScript boxes;
        const auto peli = catalogue(dir.databasePath(), "TAB_PELI");
        const auto emba = catalogue(dir.databasePath(), "TAB_EMBA");
        QWidget *page = openPage();
        click(page, "Command1");
        click(page, "Command1");
        QCOMPARE(chosen(dir.databasePath(), "TRA_PELI"), (QList<QVariantList>{written(peli[0]), written(peli[0])}));
        QVERIFY(chosen(dir.databasePath(), "TRA_EMBA").isEmpty());
        chooseRow(page, "DataGrid4", 3);
        click(page, "Command4");
        QCOMPARE(chosen(dir.databasePath(), "TRA_EMBA"), QList<QVariantList>{written(emba[3])});
        QCOMPARE(chosen(dir.databasePath(), "TRA_PELI").size(), 2);
        QCOMPARE(grid(page, "DataGrid1")->model()->rowCount(), 2);
        QCOMPARE(grid(page, "DataGrid3")->model()->index(0, 0).data().toString(), emba[3][0].toString());

        closeAllWindows();
        page = openPage();
        QCOMPARE(grid(page, "DataGrid1")->model()->rowCount(), 2);
        QCOMPARE(grid(page, "DataGrid3")->model()->rowCount(), 1);
        // The catalogues start on their first row again.
        click(page, "Command4");
        QCOMPARE(chosen(dir.databasePath(), "TRA_EMBA").value(1), written(emba[0]));
        VERIFY_BOXES(boxes);
    }
};

QTEST_MAIN(TestFrmTra3)
#include "tst_frmTra3.moc"
