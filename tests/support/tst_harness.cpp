// The test harness itself: a box no test expected fails that test at once,
// naming the box, instead of waiting in a dialog until the time-out; a query
// that fails, or a control that is not there, fails its test.
#include <QProcess>
#include <QtTest>

class TestHarness : public QObject
{
    Q_OBJECT
private slots:
    void unexpectedBoxesFailTheirTest()
    {
        QProcess probe;
        probe.setProcessChannelMode(QProcess::MergedChannels);
        probe.start(QStringLiteral(BOXPROBE_PATH), {});
        // A probe still running after a minute is waiting on a box.
        QVERIFY2(probe.waitForFinished(60000), "the probe waits on a box");
        const QString out = QString::fromUtf8(probe.readAll());
        QCOMPARE(probe.exitCode(), 5);  // Qt Test: the number of failed tests
        QVERIFY2(out.contains(QStringLiteral("FAIL!  : BoxProbe::unscriptedBox() unexpected box [SONDA] \"NADIE ESPERA ESTA CAJA\" (Yes/No)")), qPrintable(out));
        QVERIFY2(out.contains(QStringLiteral("FAIL!  : BoxProbe::wrongBox() expected box [SONDA] \"OTRA\" (OK), got [SONDA] \"CAJA EQUIVOCADA\" (OK)")), qPrintable(out));
        QVERIFY2(out.contains(QStringLiteral("FAIL!  : BoxProbe::expectedBoxNeverShown() 1 expected box(es) never shown")), qPrintable(out));
        QVERIFY2(out.contains(QStringLiteral("FAIL!  : BoxProbe::missingControl() no QLineEdit Text99 on frmSonda")), qPrintable(out));
        QVERIFY2(out.contains(QStringLiteral("FAIL!  : BoxProbe::misspeltTable() queryRows failed: SELECT * FROM SOL_GENERALL")), qPrintable(out));
    }
};

QTEST_MAIN(TestHarness)
#include "tst_harness.moc"
