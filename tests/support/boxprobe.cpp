// Run by tst_harness: each test here must fail, with the box (or the query)
// named, and none may wait for a click.
#include "support/TestSupport.h"

#include <QLineEdit>
#include <QtTest>

class BoxProbe : public QObject
{
    Q_OBJECT
private slots:
    void unscriptedBox() { Messages::show(QStringLiteral("NADIE ESPERA ESTA CAJA"), QStringLiteral("SONDA"), Messages::Buttons::YesNo); }
    void wrongBox()
    {
        BoxScript boxes;
        boxes.expect(QStringLiteral("OTRA"), QStringLiteral("SONDA"), Messages::Buttons::Ok, Messages::Answer::Ok);
        Messages::show(QStringLiteral("CAJA EQUIVOCADA"), QStringLiteral("SONDA"), Messages::Buttons::Ok);
    }
    void expectedBoxNeverShown()
    {
        BoxScript boxes;
        boxes.expect(QStringLiteral("CAJA QUE NO LLEGA"), QStringLiteral("SONDA"), Messages::Buttons::Ok, Messages::Answer::Ok);
    }
    // A control that is not there fails the test that asks for it.
    void missingControl()
    {
        QWidget page;
        page.setObjectName(QStringLiteral("frmSonda"));
        control<QLineEdit>(&page, QStringLiteral("Text99"));
    }
    // A misspelt table is a failed query, never "no rows".
    void misspeltTable()
    {
        TestProgramDir dir;
        queryRows(dir.databasePath(), QStringLiteral("SELECT * FROM SOL_GENERALL"));
    }
};

QTEST_MAIN(BoxProbe)
#include "boxprobe.moc"
