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

// Transporter pages: a valid vehicle, container and washing site.
const Fills vehicle = {{"Text1", "AB123CD"},  {"Text2", "SCANIA"},    {"Combo1", "TRACTOR"},   {"Text4", "R440"},
                       {"Text5", "2015"},     {"Text6", "DC13"},      {"Text7", "M-998877"},   {"Text8", "EURO5"},
                       {"Text9", "RANDON"},   {"Text10", "C-5544"},   {"Text11", "SR-3E"},     {"Combo2", "CAJA ABIERTA"},
                       {"Text13", "VDO"},     {"Text14", "T-77"},     {"Text15", "15/03/2025"}, {"Text16", "RUTA-0042"},
                       {"Combo3", "CLASE 2 - GASES"}, {"Text18", "POL-123"}, {"Text19", "31/12/2025"},
                       {"Text20", "REC-9"},   {"Text21", "LA SEGURIDAD SA"}, {"Combo4", "INTERNACIONAL"}};
const Fills container = {{"Combo1", "TANQUE"}, {"Combo2", "NO"}, {"Text1", "30"}, {"Text2", "TQ-7"}, {"Text3", "DOBLE PARED"}};
const Fills washingSite = {{"Text4", "LAVADERO NORTE"}, {"Text5", "30711222339"}, {"Text6", "RUTA 3"},
                           {"Text7", "1234"},           {"Text8", "AZUL"},        {"Combo4", "SANTA CRUZ"}};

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
        // Transporter pages.
        QTest::newRow("frmTra5 memo") << "frmTra5" << "Command1" << Fills{{"Text1", "FLOTA PROPIA\n\nRUTA 3"}}
                                      << "TRA_MTEC" << QStringList{"MEMORIA"};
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
        // Transporter pages (the pick lists with their catalogue's first row).
        QTest::newRow("frmTra1 vehicle") << "frmTra1" << "Command2" << vehicle << "TRA_VEHI";
        QTest::newRow("frmTra2 container") << "frmTra2" << "Command2" << container << "TRA_CONT";
        QTest::newRow("frmTra2 washing site") << "frmTra2" << "Command4" << washingSite << "TRA_LAVA";
        QTest::newRow("frmTra3 hazard") << "frmTra3" << "Command1" << Fills{} << "TRA_PELI";
        QTest::newRow("frmTra3 packaging") << "frmTra3" << "Command4" << Fills{} << "TRA_EMBA";
        QTest::newRow("frmTra4 category") << "frmTra4" << "Command1" << Fills{} << "TRA_RESI";
        QTest::newRow("frmTra4 constituent") << "frmTra4" << "Command4" << Fills{} << "TRA_RESI";
        QTest::newRow("frmTra5 memo") << "frmTra5" << "Command1" << Fills{{"Text1", "FLOTA PROPIA"}} << "TRA_MTEC";
        QTest::newRow("frmTra5 document") << "frmTra5" << "Command4" << Fills{} << "TRA_DOCU";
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

    // A "&Grabar" on a page whose rows are all stored by their "&Agregar"
    // says so, and stores nothing.
    void nothingElseToStore_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("button");
        // Transporter pages.
        QTest::newRow("frmTra1") << "frmTra1" << "Command1";
        QTest::newRow("frmTra2") << "frmTra2" << "Command1";
        QTest::newRow("frmTra3") << "frmTra3" << "Command3";
        QTest::newRow("frmTra4") << "frmTra4" << "Command3";
    }
    void nothingElseToStore()
    {
        QFETCH(QString, page);
        QFETCH(QString, button);
        TestProgramDir dir;
        const QByteArray file = [&] {
            QFile f(dir.databasePath());
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        BoxScript boxes;
        QWidget *p = Navigation::show(page);
        QVERIFY(p);
        boxes.expect(QStringLiteral("LOS DATOS DE ESTA PAGINA SE GRABAN AL AGREGARLOS\rNO HAY OTROS DATOS PARA GRABAR"),
                     QStringLiteral("GRABAR"), Messages::Buttons::Ok, Messages::Answer::Ok);
        click(p, button);
        VERIFY_BOXES(boxes);
        QCOMPARE(openWindowNames(), QStringList{page});
        p->close();
        processDeletes();
        QFile f(dir.databasePath());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readAll() == file);
    }
};

QTEST_MAIN(TestPageTables)
#include "tst_pagetables.moc"
