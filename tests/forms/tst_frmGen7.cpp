// frmGen7's billing record: the user never sees it; the hidden box shows what
// is stored, and "&Grabar" always writes the integer 0 into the one record.
#include "gui/app/Navigation.h"
#include "gui/app/Page.h"
#include "support/TestSupport.h"

#include <QGroupBox>
#include <QtTest>

class TestFrmGen7 : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { closeAllWindows(); }

    void billingRecord()
    {
        TestProgramDir dir;
        QVERIFY(execOn(dir.databasePath(), "INSERT INTO GEN_FACT (FACTURA) VALUES (1500)"));
        BoxScript boxes;
        QWidget *page = Navigation::show(QStringLiteral("frmGen7"));
        QVERIFY(page);
        QVERIFY(!control<QGroupBox>(page, "Frame1")->isVisible());
        QCOMPARE(textOf(page, "Text4"), QStringLiteral("1500"));
        click(page, "Command1");
        click(page, "Command1");
        const QString sql = QStringLiteral("SELECT FACTURA, typeof(FACTURA) FROM GEN_FACT");
        QCOMPARE(queryRows(dir.databasePath(), sql), (QList<QVariantList>{{0, "integer"}}));
        page->close();
        processDeletes();
        page = Navigation::show(QStringLiteral("frmGen7"));
        QCOMPARE(textOf(page, "Text4"), QStringLiteral("0"));
        VERIFY_BOXES(boxes);
    }
};

QTEST_MAIN(TestFrmGen7)
#include "tst_frmGen7.moc"
