// What every page does the same way, one row per page: a single record saved
// twice stays one row and comes back on reopening; a store the database
// refuses is reported and leaves the table and the typed text as they were.
#include "app/Navigation.h"
#include "app/Page.h"
#include "support/TestSupport.h"

#include <QtTest>

namespace {

// (box, value) pairs, entered in order.
using Fills = QList<QStringList>;

// Valid company data, so Form1's checks let "&Grabar" through.
const Fills company = {{"Text1", "ACME SA"},   {"Text2", "30712345678"}, {"Text3", "01/03/1998"},
                       {"Text4", "CALLE REAL"}, {"Text8", "LOCALIDAD R"}, {"Text9", "1000"},
                       {"Text11", "CALLE LEGAL"}, {"Text15", "LOCALIDAD L"}, {"Text16", "2000"}};
const Fills plant = {{"Text4", "RUTA 8 KM 50"}, {"Text8", "PILAR"}, {"Text9", "1629"}, {"Text7", "NOMENC"}};

void fill(QWidget *page, const Fills &fills)
{
    for (const QStringList &f : fills)
        enter(page, f.at(0), f.at(1));
}

} // namespace

class TestPageTables : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { closeAllWindows(); }

    void singleRecord_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("button");
        QTest::addColumn<Fills>("fills");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("fields");  // of the fills, in their order
        QTest::newRow("Form1 company") << "Form1" << "Command1" << company << "SOL_GENERAL"
                                       << QStringList{"NOMBRE", "CUIT", "FINICIO", "RCALLE", "RLOCALIDAD",
                                                      "RCODPOS", "LCALLE", "LLOCALIDAD", "LCODPOS"};
        QTest::newRow("frmOpe1 plant") << "frmOpe1" << "Command3" << plant << "OPE_UBIC"
                                       << QStringList{"CALLE", "LOCALIDAD", "CODPOS", "NOMENCLA"};
        QTest::newRow("frmGen6 leachate") << "frmGen6" << "Command1" << Fills{{"Text5", "LIXIVIADO\nTCLP"}}
                                          << "GEN_LIXI" << QStringList{"LIXIVIADO"};
    }
    void singleRecord()
    {
        QFETCH(QString, page);
        QFETCH(QString, button);
        QFETCH(Fills, fills);
        QFETCH(QString, table);
        QFETCH(QStringList, fields);
        TestProgramDir dir;
        BoxScript boxes;
        QWidget *p = Navigation::show(page);
        QVERIFY(p);
        fill(p, fills);
        click(p, button);
        click(p, button);
        QVariantList stored;
        for (const QStringList &f : fills) {
            QString v = f.at(1);
            stored << v.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
        }
        QCOMPARE(rowsOf(dir.databasePath(), table, fields), QList<QVariantList>{stored});
        p->close();
        processDeletes();
        p = Navigation::show(page);
        for (const QStringList &f : fills)
            QCOMPARE(textOf(p, f.at(0)), f.at(1));
        VERIFY_BOXES(boxes);
    }

    void refusedStore_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("button");
        QTest::addColumn<Fills>("fills");
        QTest::addColumn<QString>("table");
        QTest::newRow("Form1 company") << "Form1" << "Command1" << company << "SOL_GENERAL";
        QTest::newRow("Form1 officer") << "Form1" << "Command2"
                                       << Fills{{"Text20", "PEREZ"}, {"Text21", "123"}, {"Text22", "20123"}, {"Text23", "PRESIDENTE"}}
                                       << "ADMINIST";
        QTest::newRow("frmOpe1 plant") << "frmOpe1" << "Command3" << plant << "OPE_UBIC";
        QTest::newRow("frmGen6 leachate") << "frmGen6" << "Command1" << Fills{{"Text5", "TCLP"}} << "GEN_LIXI";
        QTest::newRow("frmGen6 raw material") << "frmGen6" << "Command2"
                                              << Fills{{"Text1", "SODA"}, {"Text2", "3"}, {"Text3", "Y1"}} << "GEN_PRIM";
        QTest::newRow("frmGen6 person") << "frmGen6" << "Command4"
                                        << Fills{{"Text4", "PEREZ"}, {"Text6", "CHOFER"}, {"Text7", "01/01/2001"}}
                                        << "GEN_PERS";
    }
    void refusedStore()
    {
        QFETCH(QString, page);
        QFETCH(QString, button);
        QFETCH(Fills, fills);
        QFETCH(QString, table);
        TestProgramDir dir;
        QVERIFY(execOn(dir.databasePath(),
                       QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON %1 BEGIN SELECT RAISE(ABORT, 'no'); END").arg(table)));
        BoxScript boxes;
        QWidget *p = Navigation::show(page);
        QVERIFY(p);
        fill(p, fills);
        boxes.expect(QStringLiteral("NO SE PUDO GRABAR EN LA TABLA %1\rLA BASE DE DATOS NO ACEPTA EL VALOR").arg(table),
                     QStringLiteral("BASE DE DATOS"), Messages::Buttons::Ok, Messages::Answer::Ok);
        click(p, button);
        VERIFY_BOXES(boxes);
        QCOMPARE(queryRows(dir.databasePath(), QStringLiteral("SELECT COUNT(*) FROM ") + table).value(0).value(0).toInt(), 0);
        for (const QStringList &f : fills)
            QCOMPARE(textOf(p, f.at(0)), f.at(1));
    }
};

QTEST_MAIN(TestPageTables)
#include "tst_pagetables.moc"
