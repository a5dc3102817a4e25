// Run by tst_harness: each test here must fail, with the box named, and none
// may wait for a click.
#include "support/TestSupport.h"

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
};

QTEST_MAIN(BoxProbe)
#include "boxprobe.moc"
