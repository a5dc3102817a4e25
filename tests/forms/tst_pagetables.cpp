// What every page does the same way, one row per page: a single record saved
// twice stays one row and comes back on reopening; a store the database
// refuses is reported and leaves the table and the typed text as they were.
#include "gui/app/Navigation.h"
#include "gui/app/Page.h"
#include "gui/widgets/DataGrid.h"
#include "gui/forms/common/PickList.h"
#include "gui/widgets/ProvinceSelector.h"
#include "support/TestSupport.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QtTest>

namespace {

// (box, value) pairs, entered in order.
using Fills = QList<QStringList>;

// Valid company data, so Form1's checks let "&Grabar" through.
const Fills company = {{"Text1", "ACME SA"},   {"Text2", "30712345678"}, {"Text3", "01/03/1998"},
                       {"Text4", "CALLE REAL"}, {"Text8", "LOCALIDAD R"}, {"Text9", "1000"},
                       {"Text11", "CALLE LEGAL"}, {"Text15", "LOCALIDAD L"}, {"Text16", "2000"}};
// Same order as the fields "CALLE", "LOCALIDAD", "CODPOS", "NOMENCLA" in the frmOpe1 row of
// singleRecord_data. Swapping two pairs here without swapping the fields there would compare a
// value with the wrong column.
const Fills plant = {{"Text4", "RUTA 8 KM 50"}, {"Text8", "PILAR"}, {"Text9", "1629"}, {"Text7", "NOMENC"}};

// Transporter pages: a valid vehicle, container and washing site.
const Fills vehicle = {{"Text1", "AB123CD"},  {"Text2", "SCANIA"},    {"Combo1", "TRACTOR"},   {"Text4", "R440"},
                       {"Text5", "2015"},     {"Text6", "DC13"},      {"Text7", "M-998877"},   {"Text8", "EURO5"},
                       {"Text9", "RANDON"},   {"Text10", "C-5544"},   {"Text11", "SR-3E"},     {"Combo2", "CAJA ABIERTA"},
                       {"Text13", "VDO"},     {"Text14", "T-77"},     {"Text15", "15/03/2025"}, {"Text16", "RUTA-0042"},
                       {"Combo3", "CLASE 2 - GASES"}, {"Text18", "POL-123"}, {"Text19", "31/12/2025"},
                       {"Text20", "REC-9"},   {"Text21", "LA SEGURIDAD SA"}, {"Combo4", "INTERNACIONAL"}};
// "TANQUE" and "NO" are both the second entry of their lists, not the ones pageLoad_data finds
// chosen at Load ("CISTERNA" and "SI"). After a refused store the boxes must still show these
// values, so a page that fell back to its defaults would be noticed.
const Fills container = {{"Combo1", "TANQUE"}, {"Combo2", "NO"}, {"Text1", "30"}, {"Text2", "TQ-7"}, {"Text3", "DOBLE PARED"}};
const Fills washingSite = {{"Text4", "LAVADERO NORTE"}, {"Text5", "30711222339"}, {"Text6", "RUTA 3"},
                           {"Text7", "1234"},           {"Text8", "AZUL"},        {"Combo4", "SANTA CRUZ"}};

// Enters the pairs strictly in list order through the support function enter(), so a box named
// twice ends up with the later value. An empty list leaves the page as Load made it, which is how
// the pick list rows use it.
void fill(QWidget *page, const Fills &fills)
{
    for (const QStringList &f : fills)
        enter(page, f.at(0), f.at(1));
}

// Generator pages.
const Fills genPlant = {{"Text4", "RUTA 8 KM 50"}, {"Text5", "1234"}, {"Text6", "PB"}, {"Text8", "PILAR"},
                        {"Text9", "B1629"}, {"Text7", "CIRC 1"}, {"Text11", "HAB-42"},
                        {"Text2", "LINEA 1\nLINEA 2\n\n  SANGRIA"}, {"Text3", "CALDERA\nCOMPRESOR"}};
// Runs parallel to genPlant: the nth field holds the value of the nth box. The third pair, "Text6"
// with "PB", belongs to "PISO", and the two multi-line boxes "Text2" and "Text3" come last as
// "MEMORIA" and "EQUIPRIN". Both lists have nine entries and must change together.
const QStringList genPlantFields = {"CALLE", "NUMERO", "PISO", "LOCALIDAD", "CODPOS", "NOMENCLA", "HABILITA",
                                    "MEMORIA", "EQUIPRIN"};
// Past the 78 of the other measures: "Recuperación y Reciclaje" has no limit.
const QString longMeasure = QString(120, QLatin1Char('R'));
// Has to stay below longMeasure: objects at namespace scope are initialised in the order of their
// definitions within one source file, so above it this list would copy a string that is not
// constructed yet.
const Fills genMeasures = {{"Text1", "SUSTITUCION"}, {"Text2", "CAMBIO"}, {"Text3", longMeasure},
                           {"Text4", "SEPARACION"}, {"Text5", "OTROS"}};

// Each step: {box, value, message}; the box gets the value once its message was shown.
using Steps = QList<QStringList>;

// Turns the plain string triples of a data row into the CheckStep values that checksInOrder takes,
// keeping their order. Each inner list needs three entries, because at(2) is read without a test
// for the length.
QList<CheckStep> checkSteps(const Steps &steps)
{
    QList<CheckStep> out;
    for (const QStringList &s : steps)
        out.append({s.at(0), s.at(1), s.at(2)});
    return out;
}

// A control's property as pageLoad reads it (see there).
QVariant shownProperty(QWidget *page, QWidget *w, const QString &property)
{
    // The limit is the box's own, not Qt's maximum length.
    if (property == QLatin1String("limit"))
        return limitOf(page, w->objectName());
    // Qt keeps the link on the label's side only: a QLabel knows its buddy, while the box knows
    // nothing of the label. So every label of the page is searched, and the first one whose buddy
    // is this control supplies the text.
    if (property == QLatin1String("label")) {
        for (QLabel *l : page->findChildren<QLabel *>())
            if (l->buddy() == w)
                return l->text();
        // A readable text instead of an invalid QVariant: pageLoad then gets past its isValid()
        // check and fails in the comparison, showing for example "Text1.label = (no label)" next
        // to the label it wanted.
        return QString(QStringLiteral("(no label)"));
    }
    // Stays empty when the control is not of a type that the asked property fits, such as "items"
    // on a line edit. The result is then an empty string, which still counts as a valid value and
    // is compared like any other.
    QStringList joined;
    // Entries are joined without trimming, so blanks inside them count: the entries "LIQUIDOS "
    // and "GASEOSOS" come out as "LIQUIDOS |GASEOSOS". An order other than the expected one fails
    // as well.
    if (property == QLatin1String("items")) {
        if (auto *c = qobject_cast<QComboBox *>(w))
            for (int i = 0; i < c->count(); ++i)
                joined << c->itemText(i);
        if (auto *t = qobject_cast<QTabBar *>(w))
            for (int i = 0; i < t->count(); ++i)
                joined << t->tabText(i);
        return joined.join(QLatin1Char('|'));
    }
    // Asks the model rather than the view, so hidden or scrolled-off columns are included. The
    // headings come in model order from left to right.
    if (property == QLatin1String("columns")) {
        if (auto *g = qobject_cast<QAbstractItemView *>(w))
            for (int c = 0; c < g->model()->columnCount(); ++c)
                joined << g->model()->headerData(c, Qt::Horizontal).toString();
        return joined.join(QLatin1Char('|'));
    }
    // Everything else goes through Qt's property system. QObject::property() returns an invalid
    // QVariant for a name the control does not have, which pageLoad turns into a failure. The
    // other values are later read with toString(), so a bool becomes "true" or "false" and an
    // index of -1 becomes "-1".
    return w->property(qPrintable(property));
}

// What the stored text is shown as in a multi-line box: each CR LF a line break.
QString shown(QString stored)
{
    // The parameter is a copy, so it can be changed in place without touching the caller's string.
    // "EMPRESA X\r\nHORNO" becomes "EMPRESA X\nHORNO"; a text with bare line feeds or none comes
    // back as it was.
    return stored.replace(QLatin1String("\r\n"), QLatin1String("\n"));
}

} // namespace

// The slots work in pairs: QtTest runs each test once per row added by the slot of the same name
// ending in _data, and QFETCH reads the columns by name. Each run creates its own TestProgramDir
// and looks at the database through its path, so the rows do not build on each other and may be
// reordered or run alone.
class TestPageTables : public QObject
{
    Q_OBJECT
private slots:
    // QtTest calls this after each data row, also after one that failed. A failing QVERIFY or
    // QCOMPARE returns from the test at once and leaves its page open, and that window would
    // otherwise still be there when the next row runs.
    void cleanup() { closeAllWindows(); }

    void singleRecord_data()
    {
        // QtTest stores a string literal streamed into a row as a QString, so the columns filled
        // with literals are declared as QString. The other columns need a value of exactly the
        // declared type, hence the explicit Fills{...} and QStringList{...} in the rows.
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("button");
        QTest::addColumn<Fills>("fills");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("fields");  // of the fills, in their order
        QTest::newRow("Form1 company") << "Form1" << "Command1" << company << "SOL_GENERAL"
                                       << QStringList{"NOMBRE", "CUIT", "FINICIO", "RCALLE", "RLOCALIDAD",
                                                      "RCODPOS", "LCALLE", "LLOCALIDAD", "LCODPOS"};
        // Only four boxes are filled and only their four columns are read back. The remaining
        // boxes of the plant stay empty and are not looked at here.
        QTest::newRow("frmOpe1 plant") << "frmOpe1" << "Command3" << plant << "OPE_UBIC"
                                       << QStringList{"CALLE", "LOCALIDAD", "CODPOS", "NOMENCLA"};
        // The line break is there on purpose: the box must show it as a single line feed, while
        // the table must hold CR LF. singleRecord checks both sides.
        QTest::newRow("frmGen6 leachate") << "frmGen6" << "Command1" << Fills{{"Text5", "LIXIVIADO\nTCLP"}}
                                          << "GEN_LIXI" << QStringList{"LIXIVIADO"};
        // Transporter pages.
        QTest::newRow("frmTra5 memo") << "frmTra5" << "Command1" << Fills{{"Text1", "FLOTA PROPIA\n\nRUTA 3"}}
                                      << "TRA_MTEC" << QStringList{"MEMORIA"};
        // Generator pages.
        QTest::newRow("frmGen1 plant") << "frmGen1" << "Command3" << genPlant << "GEN_UBIC" << genPlantFields;
        // The third value is longMeasure, so this row also shows that 120 characters reach
        // "RECUPERA" and come back into the box uncut, though pageLoad_data expects a limit of 78
        // on the other four boxes.
        QTest::newRow("frmGen4 measures") << "frmGen4" << "Command3" << genMeasures << "GEN_MEDI"
                                          << QStringList{"SUSTITUC", "CAMBIOTEC", "RECUPERA", "SEPARACI", "OTROS"};
    }
    // Stores the same data twice through the page's own button, reads the table behind the page's
    // back and then opens the page again. The first half checks what is written, the second half
    // what is read, so an error that cancels itself out between the two would still show in the
    // table.
    void singleRecord()
    {
        QFETCH(QString, page);
        QFETCH(QString, button);
        QFETCH(Fills, fills);
        QFETCH(QString, table);
        QFETCH(QStringList, fields);
        // Must come before Navigation::show(), since the page is expected to work on the database
        // in this directory: the rows it stores are looked up under dir.databasePath().
        TestProgramDir dir;
        BoxScript boxes;
        QWidget *p = Navigation::show(page);
        QVERIFY(p);
        fill(p, fills);
        click(p, button);
        // The second click is the point of the test. If the page inserted again instead of
        // replacing its record, the table would hold two rows, and the comparison below with a
        // list of exactly one row would fail.
        click(p, button);
        // Builds the expected row from the typed values, with each line feed as CR LF. "FLOTA
        // PROPIA\n\nRUTA 3" is therefore expected as "FLOTA PROPIA\r\n\r\nRUTA 3". The fills are
        // written with bare line feeds; a CR LF in them would be doubled here to CR CR LF.
        QVariantList stored;
        for (const QStringList &f : fills) {
            QString v = f.at(1);
            stored << v.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
        }
        QCOMPARE(rowsOf(dir.databasePath(), table, fields), QList<QVariantList>{stored});
        p->close();
        // The closed page has to be really gone before the next show(), so that the values
        // compared afterwards come from the database and not from the old boxes. From here on the
        // old pointer must not be used, which is why p is assigned again.
        processDeletes();
        p = Navigation::show(page);
        for (const QStringList &f : fills)
            QCOMPARE(textOf(p, f.at(0)), f.at(1));
        VERIFY_BOXES(boxes);
    }

    void refusedStore_data()
    {
        // The fills must satisfy the page's own checks, because the only message scripted in
        // refusedStore is that of the database. A row with incomplete data would be stopped
        // earlier by another message and never reach the trigger.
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
        // Three buttons of frmGen6 store into three different tables, so each needs a row of its
        // own with the trigger on its own table.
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
        // Both buttons of frmTra4 write to the same table, TRA_RESI, unlike frmGen2, where
        // categories and constituents go to GEN_CATE and GEN_CONS. The two rows differ only in the
        // button.
        QTest::newRow("frmTra4 constituent") << "frmTra4" << "Command4" << Fills{} << "TRA_RESI";
        QTest::newRow("frmTra5 memo") << "frmTra5" << "Command1" << Fills{{"Text1", "FLOTA PROPIA"}} << "TRA_MTEC";
        QTest::newRow("frmTra5 document") << "frmTra5" << "Command4" << Fills{} << "TRA_DOCU";
        // Generator pages: every store button.
        QTest::newRow("frmGen1 activity") << "frmGen1" << "Command1" << Fills{} << "GEN_ACTI";
        QTest::newRow("frmGen1 plant") << "frmGen1" << "Command3" << genPlant << "GEN_UBIC";
        QTest::newRow("frmGen2 category") << "frmGen2" << "Command1" << Fills{} << "GEN_CATE";
        QTest::newRow("frmGen2 constituent") << "frmGen2" << "Command4" << Fills{} << "GEN_CONS";
        // The blank at the end of "LIQUIDOS " belongs to the list entry. It has to be written the
        // same way here, since the box is compared with this exact text after the refused store.
        QTest::newRow("frmGen3 waste") << "frmGen3" << "Command3"
                                       << Fills{{"Combo1", "LIQUIDOS "}, {"Text1", "BARROS"}, {"Text5", "EN\nTAMBORES"}}
                                       << "GEN_RESI";
        QTest::newRow("frmGen4 measures") << "frmGen4" << "Command3" << genMeasures << "GEN_MEDI";
        QTest::newRow("frmGen4 procedure") << "frmGen4" << "Command1"
                                           << Fills{{"Text7", "CHIMENEA"}, {"Text6", "ISOCINETICO\nEPA 5"}}
                                           << "GEN_PROC";
        QTest::newRow("frmGen5 elimination") << "frmGen5" << "Command1" << Fills{} << "GEN_ELIM";
        QTest::newRow("frmGen5 recovery") << "frmGen5" << "Command4" << Fills{} << "GEN_RECU";
        QTest::newRow("frmGen7 precaution") << "frmGen7" << "Command2" << Fills{{"Text1", "GUANTES"}} << "GEN_PREC";
        QTest::newRow("frmGen7 billing") << "frmGen7" << "Command1" << Fills{} << "GEN_FACT";
        QTest::newRow("frmGen7 document") << "frmGen7" << "Command4" << Fills{} << "GEN_DOCU";
    }
    // Makes the database itself refuse the row, then checks three things: the message names the
    // table, the table stays empty and the boxes keep what was typed. The last one matters because
    // the user must be able to try again without retyping.
    void refusedStore()
    {
        QFETCH(QString, page);
        QFETCH(QString, button);
        QFETCH(Fills, fills);
        QFETCH(QString, table);
        TestProgramDir dir;
        // A BEFORE INSERT trigger with RAISE(ABORT) makes SQLite fail each INSERT on this table
        // and undo the statement. It is part of the database file, so it also holds for the
        // connection the page uses. Reading still works, which lets the page load normally and
        // fail only when it stores.
        QVERIFY(execOn(dir.databasePath(),
                       QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON %1 BEGIN SELECT RAISE(ABORT, 'no'); END").arg(table)));
        BoxScript boxes;
        QWidget *p = Navigation::show(page);
        QVERIFY(p);
        fill(p, fills);
        // Scripted before the click, since the box opens while the click is being handled. The
        // text carries the table name, for example "NO SE PUDO GRABAR EN LA TABLA GEN_PREC", then
        // a carriage return and the second line; the trigger's own word 'no' is not part of it.
        boxes.expect(QStringLiteral("NO SE PUDO GRABAR EN LA TABLA %1\rLA BASE DE DATOS NO ACEPTA EL VALOR").arg(table),
                     QStringLiteral("BASE DE DATOS"), Messages::Buttons::Ok, Messages::Answer::Ok);
        click(p, button);
        VERIFY_BOXES(boxes);
        QCOMPARE(queryRows(dir.databasePath(), QStringLiteral("SELECT COUNT(*) FROM ") + table).value(0).value(0).toInt(), 0);
        // After a successful store some pages empty their boxes, as the rows of stores_data with a
        // grid show. Here the typed text must still stand, so the clearing may only happen once
        // the database has taken the row. Rows without fills have nothing to compare.
        for (const QStringList &f : fills)
            QCOMPARE(textOf(p, f.at(0)), f.at(1));
    }

    // A "&Grabar" on a page whose rows are all stored by their "&Agregar"
    // says so, and stores nothing.
    void nothingElseToStore_data()
    {
        QTest::addColumn<QString>("page");
        // The object name of the button that pageLoad_data lists as "&Grabar". It differs from
        // page to page: "Command3" on frmGen2 but "Command1" on frmTra1, where "Command3" is
        // "&Siguiente".
        QTest::addColumn<QString>("button");
        // Generator pages.
        QTest::newRow("frmGen2") << "frmGen2" << "Command3";
        QTest::newRow("frmGen5") << "frmGen5" << "Command3";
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
        // Takes the whole database file as it is before the page opens. Inside the lambda the
        // QFile is closed as soon as the bytes are read, so the test holds no handle on the file
        // while the page works. If it cannot be opened the result is empty and the comparison at
        // the end fails.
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
        // The page must still be the only open window: the button may neither move on to another
        // page nor close this one.
        QCOMPARE(openWindowNames(), QStringList{page});
        // The file is read again only after the page is closed and deleted, so a write made on
        // closing would count as a change too.
        p->close();
        processDeletes();
        QFile f(dir.databasePath());
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Compares the file byte for byte. This covers all tables at once, where a row count would
        // only cover the tables one thought to ask for.
        QVERIFY(f.readAll() == file);
    }

    // Every page as Load leaves it: its caption, and each control's property
    // as given ({control, property, value}: captions, labels, limits, initial
    // texts, lists, grid columns). Besides the properties of Qt: "limit", the
    // most characters a box takes; "label", the text of the label that names
    // the control; "items", a list's entries or a tab bar's tabs, and
    // "columns", a grid's headings, each joined by "|".
    void pageLoad_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("caption");
        // The triples are checked in the order given and the first mismatch ends the row. The
        // third part is always a string, so numbers and flags are written as toString() gives
        // them: "24", "-1", "false".
        QTest::addColumn<Fills>("expected");
        // The value expected from limitOf() for a box without a limit of its own: the largest int,
        // "2147483647" where int has 32 bits. It is kept as text because all expected values are
        // strings.
        const QString none = QString::number(std::numeric_limits<int>::max());
        // Lists filled from a lookup table show its descriptions in table order.
        const auto descriptions = [](const char *table) {
            // Runs while the rows are being built, when no test directory of pageLoad exists yet,
            // so it reads the delivered database instead of a run's own. Sorting by rowid gives
            // the table order that the lists are expected to show; without ORDER BY, SQL promises
            // no order.
            QStringList d;
            for (const QVariantList &r : queryRows(deliveredDatabasePath(),
                                                   QStringLiteral("SELECT DESCRIP FROM %1 ORDER BY rowid").arg(QLatin1String(table))))
                d << r.value(0).toString();
            return d.join(QLatin1Char('|'));
        };
        // Applicant page.
        QTest::newRow("Form1") << "Form1" << "BRUMELIO" << Fills{
            {"Text3", "text", "DD/MM/AAAA"}, {"Text1", "text", ""}, {"Text2", "text", ""}, {"Text4", "text", ""},
            {"Text8", "text", ""}, {"Text9", "text", ""}, {"Text10", "text", ""}, {"Text17", "text", ""},
            {"Text20", "text", ""}, {"Text21", "text", ""}, {"Text22", "text", ""}, {"Text23", "text", ""},
            {"Text10", "readOnly", "true"},
            {"Combo2", "currentIndex", "-1"}, {"Combo3", "currentText", ""}, {"Combo1", "currentText", "DNI"},
            {"TabStrip1", "currentIndex", "0"},
            {"TabStrip1", "items", "Administradores de la Sociedad|Directores de la Sociedad|Representante Legal|"
                                   "Representante Técnico"}};
        // Generator pages.
        QTest::newRow("frmGen1") << "frmGen1" << "REGISTRO DE GENERADORES - 1" << Fills{
            {"Frame1", "title", "Actividades"}, {"Frame2", "title", "Planta / Unidad Generadora"},
            {"Check1", "checked", "false"}, {"Text1", "text", "Descripción"}, {"Text1", "enabled", "false"},
            {"Text1", "limit", "60"},
            {"Text4", "limit", "22"}, {"Text5", "limit", "5"}, {"Text6", "limit", "4"},
            {"Text8", "limit", "20"}, {"Text9", "limit", none}, {"Text10", "limit", "3"},
            {"Text10", "readOnly", "true"}, {"Text7", "limit", "20"}, {"Text11", "limit", "20"},
            {"Text4", "text", ""}, {"Text9", "text", ""}, {"Text10", "text", ""}, {"Text2", "plainText", ""},
            {"Text3", "plainText", ""}, {"Text2", "tabChangesFocus", "true"},
            {"Combo4", "editable", "false"}, {"Combo4", "count", "24"}, {"Combo4", "currentIndex", "-1"},
            {"Label4", "text", "Calle"}, {"Label5", "text", "Número"}, {"Label6", "text", "Piso"},
            {"Label8", "text", "Localidad"}, {"Label9", "text", "C.P."}, {"Label10", "text", "Provincia"},
            {"Label3", "text", "Nomenclatura "}, {"Label7", "text", " Habilitación"},
            {"Label2", "text", "Memoria Técnica"}, {"Label1", "text", "Equipamiento Principal "},
            {"Command1", "text", "&Agregar"}, {"Command3", "text", "&Grabar"}, {"Command2", "text", "&Siguiente"},
            {"Command4", "text", "A&nterior"}};
        // Only the constituents frame has "Otra" controls, so there is a "Check2" and a "Text2"
        // but no first pair. The two "&Agregar" buttons belong to different lists: pickLists_data
        // uses "Command1" for the categories and "Command4" for the constituents.
        QTest::newRow("frmGen2") << "frmGen2" << "REGISTRO DE GENERADORES - 2" << Fills{
            {"Frame1", "title", "Categorías de Control"}, {"Frame2", "title", "Constituyentes"},
            {"Check2", "checked", "false"}, {"Text2", "text", "Descripción"}, {"Text2", "enabled", "false"},
            {"Text2", "limit", "60"},
            {"Command1", "text", "&Agregar"}, {"Command4", "text", "&Agregar"}, {"Command3", "text", "&Grabar"},
            {"Command2", "text", "&Siguiente"}, {"Command5", "text", "A&nterior"}};
        // This page has no "&Grabar": "Command3", which carries that caption on frmGen2 and
        // frmGen4, is "&Agregar" here. That is why frmGen3 does not appear in
        // nothingElseToStore_data.
        QTest::newRow("frmGen3") << "frmGen3" << "REGISTRO DE GENERADORES - 3" << Fills{
            {"Frame1", "title", "Identificación de Residuos"},
            {"Combo1", "editable", "false"}, {"Combo1", "count", "4"}, {"Combo1", "currentIndex", "-1"},
            {"Text1", "limit", "30"}, {"Text2", "limit", "6"}, {"Text3", "limit", "6"},
            {"Text4", "limit", "10"}, {"Text1", "text", ""}, {"Text4", "text", ""},
            {"Text5", "plainText", ""}, {"Text6", "plainText", ""}, {"Text7", "plainText", ""},
            {"Text7", "tabChangesFocus", "true"},
            {"Label1", "text", "Tipo de Residuo"}, {"Label2", "text", "Nombre"}, {"Label3", "text", "Cantidad"},
            {"Label9", "text", "ton o m3"}, {"Label4", "text", "% de Humedad"}, {"Label5", "text", "Concentración"},
            {"Label6", "text", "Almacenaje"}, {"Label7", "text", "Tratamiento en Planta"},
            {"Label8", "text", "Transporte y Tratamiento Externo"},
            {"Command3", "text", "&Agregar"}, {"Command2", "text", "&Siguiente"}, {"Command4", "text", "A&nterior"}};
        // "Text3" is the one measure without a limit, which is what longMeasure relies on.
        // "Combo1" starts with nothing chosen, whereas after a stored procedure it shows "SOLIDOS"
        // (see stores_data), so the state at Load and the state after a store are not the same.
        QTest::newRow("frmGen4") << "frmGen4" << "REGISTRO DE GENERADORES - 4" << Fills{
            {"Frame1", "title", "Medidas para minimizar la corriente de desechos"},
            {"Frame2", "title", "Procedimiento de extracción de muestras"},
            {"Text1", "limit", "78"}, {"Text2", "limit", "78"}, {"Text3", "limit", none},
            {"Text4", "limit", "78"}, {"Text5", "limit", "78"}, {"Text7", "limit", "30"},
            {"Text1", "text", ""}, {"Text3", "text", ""}, {"Text5", "text", ""}, {"Text7", "text", ""},
            {"Text6", "plainText", ""},
            {"Combo1", "editable", "false"}, {"Combo1", "count", "4"}, {"Combo1", "currentIndex", "-1"},
            {"Label1", "text", "Sustitución de Materias Primas"}, {"Label2", "text", "Cambio de Tecnología"},
            {"Label3", "text", "Recuperación y Reciclaje"},
            {"Label4", "text", "Sep de la Corriente de Residuos Pelirgosos"}, {"Label5", "text", "Otros"},
            {"Label6", "text", "Tipo de Residuo"}, {"Label7", "text", "Sitio de Extracción"},
            {"Label8", "text", "Procedimiento"},
            {"Command1", "text", "Agregar"}, {"Command3", "text", "&Grabar"}, {"Command2", "text", "&Siguiente"},
            {"Command4", "text", "A&nterior"}};
        // The limit of 80 for both descriptions must agree with the limit column of the frmGen5
        // rows in pickLists_data, which type five characters more than that and expect exactly 80
        // to be stored.
        QTest::newRow("frmGen5") << "frmGen5" << "REGISTRO DE GENERADORES - 5" << Fills{
            {"Frame1", "title", "Operaciones de Eliminación"}, {"Frame2", "title", "Operaciones de Recuperación"},
            {"Check1", "checked", "false"}, {"Text1", "text", "Descripción"}, {"Text1", "enabled", "false"},
            {"Text1", "limit", "80"}, {"Check2", "checked", "false"}, {"Text2", "text", "Descripción"},
            {"Text2", "enabled", "false"}, {"Text2", "limit", "80"},
            {"Command1", "text", "&Agregar"}, {"Command4", "text", "&Agregar"}, {"Command3", "text", "&Grabar"},
            {"Command2", "text", "&Siguiente"}, {"Command5", "text", "A&nterior"}};
        // "Frame1" is expected to be hidden. Its title can be checked all the same, because
        // findChild() also finds widgets that are not visible. The property "visible" is true only
        // when the control and all its parents are shown, so it says something only while the page
        // itself is open.
        QTest::newRow("frmGen7") << "frmGen7" << "REGISTRO DE GENERADORES - 7" << Fills{
            {"Frame2", "title", "Medidas precautorias"}, {"Frame3", "title", "Documentación"},
            {"Frame1", "title", "Facturación"}, {"Frame1", "visible", "false"},
            {"Label1", "text", "Facturación Año Calendario Anterior"}, {"Text4", "text", "0"},
            {"Text4", "limit", none},
            {"Text1", "limit", "30"}, {"Text2", "limit", "20"}, {"Text3", "limit", "20"},
            {"Text1", "text", ""}, {"Text2", "text", ""}, {"Text3", "text", ""},
            {"Label10", "text", "Material de Seguridad"}, {"Label11", "text", "Diagnóstico Precoz"},
            {"Label13", "text", "Otros"},
            {"Command2", "text", "&Agregar"}, {"Command4", "text", "&Agregar"}, {"Command1", "text", "&Grabar"},
            {"Command6", "text", "&Exportar Base"}, {"Command7", "text", "&Imprimir"}, {"Command5", "text", "&Salir"},
            {"Command3", "text", "A&nterior"}};
        // "Combo1" must hold "LIQUIDOS " with its closing blank, as the join keeps it. "Combo2" is
        // the one list here that can be typed into, and it already offers "TN" at Load, while
        // "Combo1" starts empty.
        QTest::newRow("frmGen6") << "frmGen6" << "REGISTRO DE GENERADORES - 6" << Fills{
            {"Frame1", "title", "Método de análisis: Analisis de Lixiviado"}, {"Frame2", "title", "Materia Primas"},
            {"Frame3", "title", "Personal afectado al manejo de residuos peligrosos"},
            {"Label13", "text", "· Clasificación"},
            {"Text1", "limit", "20"}, {"Text2", "limit", "10"}, {"Text3", "limit", "5"}, {"Text4", "limit", "30"},
            {"Text6", "limit", "20"}, {"Text7", "limit", none},
            {"Text1", "text", ""}, {"Text2", "text", ""}, {"Text3", "text", ""}, {"Text4", "text", ""},
            {"Text6", "text", ""}, {"Text7", "text", ""}, {"Text5", "plainText", ""},
            {"Combo1", "editable", "false"}, {"Combo1", "currentIndex", "-1"},
            {"Combo1", "items", "SOLIDOS|SEMISOLIDOS|LIQUIDOS |GASEOSOS"},
            {"Combo2", "editable", "true"}, {"Combo2", "currentText", "TN"},
            {"DataGrid1", "columns", "COMPONE|CANTIDAD|UNIDAD|CLASIFIC|ESFISICO"}};
        // Operator page.
        QTest::newRow("frmOpe1") << "frmOpe1" << "REGISTRO DE OPERADORES - 1" << Fills{
            {"Frame2", "title", "Planta / Unidad Procesadora"}, {"Frame3", "title", "Documentación"},
            {"Label3", "text", "Nomenclatura "}, {"Label7", "text", " Habilitación"},
            {"Command3", "text", "&Grabar"}, {"Command4", "text", "&Agregar"}, {"Command6", "text", "A&nterior"},
            {"Command2", "text", "&Exportar Base"}, {"Command1", "text", "&Imprimir"}, {"Command5", "text", "&Salir"},
            {"Text4", "limit", "22"}, {"Text5", "limit", "5"}, {"Text6", "limit", "4"}, {"Text8", "limit", "20"},
            {"Text9", "limit", none}, {"Text10", "limit", "3"}, {"Text7", "limit", "20"}, {"Text11", "limit", "20"},
            {"Text4", "text", ""}, {"Text5", "text", ""}, {"Text6", "text", ""}, {"Text8", "text", ""},
            {"Text9", "text", ""}, {"Text10", "text", ""}, {"Text7", "text", ""}, {"Text11", "text", ""},
            {"Text10", "readOnly", "true"},
            {"Combo4", "editable", "false"}, {"Combo4", "count", "24"}, {"Combo4", "currentIndex", "-1"}};
        // Transporter pages.
        QTest::newRow("frmTra1") << "frmTra1" << "REGISTRO DE TRANSPORTISTAS - 1" << Fills{
            {"Frame1", "title", "Vehículos"},
            {"Text1", "label", "Dominio"}, {"Text2", "label", "Marca"}, {"Combo1", "label", "Tipo"},
            {"Text4", "label", "Modelo"}, {"Text5", "label", "Año"}, {"Text6", "label", "Motor"},
            {"Text7", "label", "N°Motor"}, {"Text8", "label", "Modelo"}, {"Text9", "label", "Carrocería"},
            {"Text10", "label", "N°Carrocería"}, {"Text11", "label", "Modelo"}, {"Combo2", "label", "Caja"},
            {"Text13", "label", "Tacógrafo"}, {"Text14", "label", "N°Tacografo"},
            {"Text15", "label", "F. de Rev Técnica"}, {"Text16", "label", "R.U.T.A"},
            {"Combo3", "label", "Clase de carga"}, {"Text18", "label", "N°Póliza"},
            {"Text19", "label", "F. de Vencimiento"}, {"Text20", "label", "N° Recibo"},
            {"Text21", "label", "CIA Aseguradora"}, {"Combo4", "label", "Tipo de Tráfico"},
            {"Command2", "text", "&Agregar"}, {"Command4", "text", "A&nterior"}, {"Command1", "text", "&Grabar"},
            {"Command3", "text", "&Siguiente"},
            {"Text1", "limit", "15"}, {"Text2", "limit", "20"}, {"Text4", "limit", "20"}, {"Text5", "limit", none},
            {"Text6", "limit", "20"}, {"Text7", "limit", "20"}, {"Text8", "limit", "20"}, {"Text9", "limit", "20"},
            {"Text10", "limit", "20"}, {"Text11", "limit", "20"}, {"Text13", "limit", "20"},
            {"Text14", "limit", "10"}, {"Text15", "limit", "10"}, {"Text16", "limit", "20"},
            {"Text18", "limit", "10"}, {"Text19", "limit", "10"}, {"Text20", "limit", "8"}, {"Text21", "limit", "30"},
            {"Text1", "text", ""}, {"Text2", "text", ""}, {"Text4", "text", ""}, {"Text5", "text", ""},
            {"Text6", "text", ""}, {"Text7", "text", ""}, {"Text8", "text", ""}, {"Text9", "text", ""},
            {"Text10", "text", ""}, {"Text11", "text", ""}, {"Text13", "text", ""}, {"Text14", "text", ""},
            {"Text15", "text", "dd/mm/aaaa"}, {"Text16", "text", ""}, {"Text18", "text", ""},
            {"Text19", "text", "dd/mm/aaaa"}, {"Text20", "text", ""}, {"Text21", "text", ""},
            {"Combo1", "editable", "true"}, {"Combo1", "currentText", ""},
            {"Combo1", "items", "CAMION|TRACTOR|ACOPLADO|SEMIREMOLQUE|OTROS"},
            {"Combo2", "items", descriptions("TAB_TCAJ")}, {"Combo3", "items", descriptions("TAB_PROD")},
            {"Combo4", "items", "INTERJURISDICCIONAL|INTERNACIONAL|OTRO"},
            {"Combo2", "editable", "false"}, {"Combo3", "editable", "false"}, {"Combo4", "editable", "false"},
            {"Combo2", "currentIndex", "-1"}, {"Combo3", "currentIndex", "-1"}, {"Combo4", "currentIndex", "-1"},
            {"DataGrid1", "columns", "DOMINIO|MARCA|TIPO|MODELO|ANIO|MOT_MARCA|MOT_NRO|MOT_MODELO|CAR_MARCA|CAR_NRO|"
                                     "CAR_MODELO|CAR_T_CAJA|TAC_MARCA|TAC_NRO|VTOREVTEC|REGISTRO|CLASE_CARG|NRO_POL|"
                                     "VTO_POL|COMPANIA|RECIBO|TRAFICO"}};
        // "Combo1" and "Combo2" start on their first entry, so a container always has a type; the
        // province starts with none chosen and therefore needs a check of its own. The province
        // names are taken from ProvinceSelector itself, so a change there is followed here,
        // whereas frmGen1 and frmOpe1 only count 24 entries.
        QTest::newRow("frmTra2") << "frmTra2" << "REGISTRO DE TRANSPORTISTAS - 2" << Fills{
            {"Frame1", "title", "Contenedores"}, {"Frame2", "title", "Lugar de Lavado de los Vehículos"},
            {"Combo1", "label", "Tipo de Contenedor"}, {"Combo2", "label", "Fijo"},
            {"Text1", "label", "Capacidad (en M3)"}, {"Text2", "label", "Identificación"},
            {"Text3", "label", "Observaciones"}, {"Text4", "label", "Empresa"}, {"Text5", "label", " CUIT"},
            {"Text6", "label", "Calle"}, {"Text7", "label", "Número"}, {"Text8", "label", "Localidad"},
            {"Combo4", "label", "Provincia"},
            {"Command2", "text", "&Agregar"}, {"Command4", "text", "&Agregar"}, {"Command5", "text", "A&nterior"},
            {"Command1", "text", "&Grabar"}, {"Command3", "text", "&Siguiente"},
            {"Text1", "limit", "8"}, {"Text2", "limit", "10"}, {"Text3", "limit", "78"}, {"Text4", "limit", "30"},
            {"Text5", "limit", "11"}, {"Text6", "limit", "30"}, {"Text7", "limit", "5"}, {"Text8", "limit", "20"},
            {"Text9", "limit", "3"},
            {"Text1", "text", ""}, {"Text2", "text", ""}, {"Text3", "text", ""}, {"Text4", "text", ""},
            {"Text5", "text", ""}, {"Text6", "text", ""}, {"Text7", "text", ""}, {"Text8", "text", ""},
            {"Text9", "text", ""},
            {"Combo1", "items", "CISTERNA|TANQUE|ROLL OFF|OTROS"}, {"Combo1", "currentText", "CISTERNA"},
            {"Combo2", "items", "SI|NO"}, {"Combo2", "currentText", "SI"},
            {"Combo4", "items", ProvinceSelector::names().join(QLatin1Char('|'))}, {"Combo4", "currentIndex", "-1"},
            {"Combo1", "editable", "false"}, {"Combo2", "editable", "false"}, {"Combo4", "editable", "false"},
            {"Text9", "readOnly", "true"},
            {"DataGrid1", "columns", "TIPO|IDENTIFICA|CAPACIDAD|OBSERVAC|FIJO"},
            {"DataGrid2", "columns", "EMPRESA|CUIT EMP.|CALLE|NUMERO|LOCALIDAD|PROVINCIA"}};
        // Four grids with the same two headings: two lists, each with its catalogue and its chosen
        // rows. Which grid is which is not stated here; pageLoad reads that from each PickList's
        // config().
        QTest::newRow("frmTra3") << "frmTra3" << "REGISTRO DE TRANSPORTISTAS - 3" << Fills{
            {"Frame1", "title", "Características de Peligrosidad"}, {"Frame2", "title", "Descripción de Embalajes"},
            {"Command1", "text", "&Agregar"}, {"Command4", "text", "&Agregar"}, {"Command5", "text", "A&nterior"},
            {"Command3", "text", "&Grabar"}, {"Command2", "text", "&Siguiente"},
            {"DataGrid1", "columns", "CODIGO|DESCRIP"}, {"DataGrid2", "columns", "CODIGO|DESCRIP"},
            {"DataGrid3", "columns", "CODIGO|DESCRIP"}, {"DataGrid4", "columns", "CODIGO|DESCRIP"}};
        // Both frames have "Otra" here, so both pairs of check box and description are listed. The
        // description shows its prompt "Descripción" and is disabled as long as the check box is
        // not ticked.
        QTest::newRow("frmTra4") << "frmTra4" << "REGISTRO DE TRANSPORTISTAS - 4" << Fills{
            {"Frame1", "title", "Categorías de Control"}, {"Frame2", "title", "Constituyentes"},
            {"DataGrid1", "label", "RESIDUOS"},
            {"Command1", "text", "&Agregar"}, {"Command4", "text", "&Agregar"}, {"Command5", "text", "A&nterior"},
            {"Command3", "text", "&Grabar"}, {"Command2", "text", "&Siguiente"},
            {"Check1", "visible", "true"}, {"Check1", "text", "Otra"}, {"Check1", "checked", "false"},
            {"Text1", "visible", "true"}, {"Text1", "text", "Descripción"}, {"Text1", "limit", "60"},
            {"Text1", "enabled", "false"},
            {"Check2", "visible", "true"}, {"Check2", "text", "Otra"}, {"Check2", "checked", "false"},
            {"Text2", "visible", "true"}, {"Text2", "text", "Descripción"}, {"Text2", "limit", "60"},
            {"Text2", "enabled", "false"},
            {"DataGrid1", "columns", "CODIGO|DESCRIP"}};
        // Captions are compared letter by letter, including the spelling of the title and the
        // "Grabar" without an access key, so this row and the page have to be changed together.
        QTest::newRow("frmTra5") << "frmTra5" << "REGISTRO DE TRANSPORTSTAS - 5" << Fills{
            {"Frame1", "title", "Memoria Técnica"}, {"Frame2", "title", "Documentación"},
            {"Command1", "text", "Grabar"}, {"Command4", "text", "&Agregar"}, {"Command2", "text", "A&nterior"},
            {"Command3", "text", "&Exportar Base"}, {"Command5", "text", "&Imprimir"}, {"Command6", "text", "&Salir"},
            {"Text1", "plainText", ""}, {"Text1", "tabChangesFocus", "true"}};
        // The output dialogs.
        QTest::newRow("frmImpresion") << "frmImpresion" << "IMPRESION" << Fills{
            {"Frame1", "title", "Destino de la Impresión"}, {"Option1", "text", "Ventana"},
            {"Option2", "text", "Impresora"}, {"Option3", "text", "Archivo PDF"}, {"Option1", "checked", "true"},
            {"Option2", "checked", "false"}, {"Option3", "checked", "false"}, {"Command1", "text", "Imprimir"}};
        QTest::newRow("frmExportarDb") << "frmExportarDb" << "EXPORTAR BASE DE DATOS" << Fills{
            {"Label1", "text", "Unidad de diskette de 3 1/2:"}, {"Combo1", "editable", "true"},
            {"Combo1", "currentText", "A:"}, {"Command1", "text", "&Exportar"}, {"Command2", "text", "&Cancelar"},
            {"Command3", "text", "E&xaminar..."}};
    }
    // Opens the page once, without clicking anything, and checks the listed properties. Two rules
    // that need no data follow for every page: each label has a buddy, and each pick list starts
    // with a full catalogue above and an empty list below.
    void pageLoad()
    {
        QFETCH(QString, page);
        QFETCH(QString, caption);
        QFETCH(Fills, expected);
        TestProgramDir dir;
        BoxScript boxes;
        QWidget *p = Navigation::show(page);
        QVERIFY(p);
        QCOMPARE(p->objectName(), page);
        QCOMPARE(p->windowTitle(), caption);
        for (const QStringList &e : expected) {
            auto *w = p->findChild<QWidget *>(e.at(0));
            // Names the missing control in the failure; otherwise shownProperty would be called
            // with a null pointer.
            QVERIFY2(w, qPrintable(e.at(0)));
            const QVariant v = shownProperty(p, w, e.at(1));
            // An unknown property would read as an empty string and would pass wherever "" is
            // expected. Stopping at an invalid value keeps a misspelt property name from looking
            // like a success.
            QVERIFY2(v.isValid(), qPrintable(e.at(0) + "." + e.at(1)));
            // Both sides carry the control and property as a prefix, so a failure reads
            // "Text1.limit = 50" against "Text1.limit = 60" and tells which of the many triples it
            // was.
            QCOMPARE(e.at(0) + "." + e.at(1) + " = " + v.toString(), e.at(0) + "." + e.at(1) + " = " + e.at(2));
        }
        // Every label names its box, for the access keys and screen readers.
        for (QLabel *l : p->findChildren<QLabel *>())
            if (l->objectName().startsWith(QLatin1String("Label")))
                QVERIFY2(l->buddy(), qPrintable(page + " " + l->objectName() + " has no box"));
        // Each pick list shows its whole catalogue, and nothing chosen yet.
        for (const PickList *pick : p->findChildren<PickList *>()) {
            const PickList::Config &c = pick->config();
            // The upper grid is counted by scrolling through it, not by a plain rowCount() as for
            // the lower one. SELECT 1 returns one row per catalogue row, so the size of the result
            // is the number wanted; the cast gives both sides of QCOMPARE the same type.
            QCOMPARE(rowsWhenScrolled(control<DataGrid>(p, QLatin1String(c.upperGrid))),
                     int(queryRows(dir.databasePath(), QStringLiteral("SELECT 1 FROM %1").arg(QLatin1String(c.catalogue))).size()));
            // A new test database has no chosen rows yet, so the lower grid must be empty; a row
            // here would mean the page chose something on Load.
            QCOMPARE(control<DataGrid>(p, QLatin1String(c.lowerGrid))->model()->rowCount(), 0);
        }
        VERIFY_BOXES(boxes);
    }

    // Every check of every page, in order: each refuses with its message
    // (texts and order as they always were) and leaves the focus on the box
    // to correct (Form1's company record: where it was); a check of several
    // boxes on the first of them that fails.
    void everyCheckPointsAtItsBox_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("title");
        QTest::addColumn<Fills>("before");  // entered first
        // The order of the steps is the order of the page's checks. For the frmGen1 plant the
        // empty page first gives "FALTA CALLE DEL DOMICILIO"; with "Text4" filled, the next click
        // gives "FALTA LOCALIDAD DEL DOMICILIO", and so on down the list.
        QTest::addColumn<Steps>("steps");
        QTest::addColumn<QString>("table");
        // All four checks of the officer give this same text, so the message alone does not tell
        // them apart; the box that receives the focus does.
        const QString person = QStringLiteral("DATOS INSUFICIENTES O ERRONEOS");
        // "Text3" is not empty at Load but shows "DD/MM/AAAA", so its check has to refuse that
        // prompt as a wrong date. The blank that ends "FALTA CODIGO POSTAL REAL " is part of the
        // expected message.
        QTest::newRow("Form1 company")
            << "Form1" << "Command1" << "DATOS EMPRESA" << Fills{}
            << Steps{{"Text1", "ACME SA", "FALTA NOMBRE O RAZON SOCIAL"}, {"Text2", "30712345671", "FALTA CUIT"},
                     {"Text3", "01/03/1998", "FECHA DE INICIO ERRONEA"},
                     {"Text4", "CALLE REAL", "FALTA CALLE DEL DOMICILIO REAL"},
                     {"Text8", "LOCALIDAD R", "FALTA LOCALIDAD DEL DOMICILIO REAL"},
                     {"Text9", "1000", "FALTA CODIGO POSTAL REAL "},
                     {"Text11", "CALLE LEGAL", "FALTA CALLE DEL DOMICILIO LEGAL"},
                     {"Text15", "LOCALIDAD L", "FALTA LOCALIDAD DEL DOMICILIO LEGAL"},
                     {"Text16", "2000", "FALTA CODIGO POSTAL LEGAL"}}
            << "SOL_GENERAL";
        QTest::newRow("Form1 officer") << "Form1" << "Command2" << "DATOS PERSONAL" << Fills{}
                                       << Steps{{"Text20", "PEREZ", person}, {"Text21", "123", person},
                                                {"Text22", "20123456786", person}, {"Text23", "PRESIDENTE", person}}
                                       << "ADMINIST";
        // "Combo2" has nothing chosen at Load, and a choice such as "OPERADOR" is what the message
        // asks for. The table is named so that it can be seen to stay empty when the button
        // refuses.
        QTest::newRow("Form1 no kind") << "Form1" << "Command3" << "DATOS EMPRESA" << Fills{}
                                       << Steps{{"Combo2", "OPERADOR", "FALTA ACTIVIDAD: ELIJA GENERADOR, OPERADOR O TRANSPORTISTA"}}
                                       << "SOL_GENERAL";
        // Both plant pages use the same boxes, button and messages and differ only in the table. p
        // is a plain char pointer, so it is wrapped in QLatin1String for the test: comparing two
        // pointers would compare addresses, not text.
        for (const char *p : {"frmGen1", "frmOpe1"})
            QTest::newRow(qPrintable(QStringLiteral("%1 plant").arg(QLatin1String(p))))
                << p << "Command3" << "DATOS PLANTA" << Fills{}
                << Steps{{"Text4", "RUTA 8", "FALTA CALLE DEL DOMICILIO"}, {"Text8", "PILAR", "FALTA LOCALIDAD DEL DOMICILIO"},
                         {"Text9", "1629", "FALTA CODIGO POSTAL"}}
                << (QLatin1String(p) == QLatin1String("frmGen1") ? "GEN_UBIC" : "OPE_UBIC");
        // "zzz" is typed into the search box first so that no row is left to choose. The
        // correction is to empty that box again, so the expected focus is on the search box and
        // not on the grid.
        QTest::newRow("frmGen2 search hides every row")
            << "frmGen2" << "Command1" << "CATEGORIAS DE CONTROL" << Fills{{"DataGrid2Filter", "zzz"}}
            << Steps{{"DataGrid2Filter", "", "ELIJA UNA FILA DE LA LISTA"}} << "GEN_CATE";
        QTest::newRow("frmGen3 waste") << "frmGen3" << "Command3" << "RESIDUOS" << Fills{}
                                       << Steps{{"Text1", "BARROS", "DEBE INGRESAR NOMBRE DE RESIDUO"}} << "GEN_RESI";
        QTest::newRow("frmGen4 procedure") << "frmGen4" << "Command1" << "PROCEDIMIENTOS" << Fills{}
                                           << Steps{{"Text7", "CHIMENEA", "NO INGRESO EL SITIO DE EXTRACCIÓN"}} << "GEN_PROC";
        // Only the component and the quantity have a check. The third box, which refusedStore_data
        // fills with "Y1", may stay empty.
        QTest::newRow("frmGen6 raw material") << "frmGen6" << "Command2" << "MATERIAS PRIMAS" << Fills{}
                                              << Steps{{"Text1", "SODA", "NO INGRESO COMPONENTE QUIMICO"},
                                                       {"Text2", "3", "NO INGRESO UNA CANTIDAD VALIDA"}}
                                              << "GEN_PRIM";
        QTest::newRow("frmGen6 person") << "frmGen6" << "Command4" << "PERSONAL AFECTADO" << Fills{}
                                        << Steps{{"Text4", "PEREZ", "NO INGRESO NOMBRE DE PERSONAL"},
                                                 {"Text6", "CHOFER", "NO INGRESO UNA FUNCION"},
                                                 {"Text7", "01/01/2001", "NO INGRESO UNA FECHA DE INGRESO VALIDA"}}
                                        << "GEN_PERS";
        QTest::newRow("frmGen7 precaution") << "frmGen7" << "Command2" << "MEDIDAS PRECAUTORIAS" << Fills{}
                                            << Steps{{"Text1", "GUANTES", "NO HAY DATOS PARA AGREGAR"}} << "GEN_PREC";
        // Each box of a valid vehicle in turn: its check, on it.
        const QStringList vehicleChecks = {
            "DATOS DEL VEHICULO INVALIDOS", "DATOS DEL VEHICULO INVALIDOS", "DATOS DEL VEHICULO INVALIDOS",
            "DATOS DEL VEHICULO INVALIDOS", "DATOS DEL VEHICULO INVALIDOS", "DATOS DEL MOTOR INVALIDOS",
            "DATOS DEL MOTOR INVALIDOS", "DATOS DEL MOTOR INVALIDOS", "DATOS DE LA CARROCERIA INVALIDOS",
            "DATOS DE LA CARROCERIA INVALIDOS", "DATOS DE LA CARROCERIA INVALIDOS", "DATOS DE LA CAJA INVALIDOS",
            "DATOS DE LA CAJA INVALIDOS", "DATOS DE LA CAJA INVALIDOS",
            "DATOS DE LA REV TECTICA, REGISTRO O CLASE DE CARGA INVALIDOS",
            "DATOS DE LA REV TECTICA, REGISTRO O CLASE DE CARGA INVALIDOS",
            "DATOS DE LA REV TECTICA, REGISTRO O CLASE DE CARGA INVALIDOS",
            "DATOS DEL N° DE POLIZA, VENCIMIENTO, N° DE RECIBO O NOMBRE DE LA CIA DE SEGURO INVALIDOS",
            "DATOS DEL N° DE POLIZA, VENCIMIENTO, N° DE RECIBO O NOMBRE DE LA CIA DE SEGURO INVALIDOS",
            "DATOS DEL N° DE POLIZA, VENCIMIENTO, N° DE RECIBO O NOMBRE DE LA CIA DE SEGURO INVALIDOS",
            "DATOS DEL N° DE POLIZA, VENCIMIENTO, N° DE RECIBO O NOMBRE DE LA CIA DE SEGURO INVALIDOS",
            "DEBE ESPECIFICAR TIPO DE TRAFICO"};
        // Pairs vehicle with vehicleChecks by position: the first step is "Text1", "AB123CD",
        // "DATOS DEL VEHICULO INVALIDOS", the last is "Combo4", "INTERNACIONAL", "DEBE ESPECIFICAR
        // TIPO DE TRAFICO". Both lists have 22 entries (5, 3, 3, 3, 3, 4 and 1 by message). A box
        // added to one needs its entry in the other, as at(i) does not allow a shorter list.
        Steps vehicleSteps;
        for (qsizetype i = 0; i < vehicle.size(); ++i)
            vehicleSteps.append({vehicle.at(i).at(0), vehicle.at(i).at(1), vehicleChecks.at(i)});
        QTest::newRow("frmTra1 vehicle") << "frmTra1" << "Command2" << "VEHICULOS" << Fills{} << vehicleSteps << "TRA_VEHI";
        // The two lists of the container start with an entry chosen and the remarks in "Text3" are
        // optional, which leaves only the capacity and the identification to check.
        QTest::newRow("frmTra2 container") << "frmTra2" << "Command2" << "CONTENEDORES" << Fills{}
                                           << Steps{{"Text1", "30", "CAPACIDAD INVALIDA"},
                                                    {"Text2", "TQ-7", "DATOS DE IDENTIFICACION INVALIDOS"}}
                                           << "TRA_CONT";
        // The province is corrected in its list; the code box only shows it.
        QTest::newRow("frmTra2 washing site") << "frmTra2" << "Command4" << "LAVADEROS" << Fills{}
                                              << Steps{{"Text4", "LAVADERO NORTE", "NOMBRE DE EMPRESA INVALIDO"},
                                                       {"Text5", "30711222339", "CUIT INVALIDO"},
                                                       {"Text6", "RUTA 3", "CALLE INVALIDA"},
                                                       {"Text8", "AZUL", "LOCALIDAD INVALIDA"},
                                                       {"Combo4", "SANTA CRUZ", "PROVINCIA INVALIDA"}}
                                              << "TRA_LAVA";
    }
    void everyCheckPointsAtItsBox()
    {
        QFETCH(QString, page);
        QFETCH(QString, button);
        QFETCH(QString, title);
        QFETCH(Fills, before);
        QFETCH(Steps, steps);
        QFETCH(QString, table);
        TestProgramDir dir;
        QWidget *p = Navigation::show(page);
        QVERIFY(p);
        fill(p, before);
        // Form1's company record keeps the focus where it was (on "&Grabar").
        const bool focusStays = page == QLatin1String("Form1") && button == QLatin1String("Command1");
        // The values in before have to be in the boxes by now, because the first click already
        // depends on them. checksInOrder receives the database path and the table as well, so a
        // refusal can be checked for leaving no row. No BoxScript is set up here, as the messages
        // are passed on within the steps.
        checksInOrder(p, button, title, checkSteps(steps), dir.databasePath(), table, focusStays);
    }

    // A store button other than a pick list's: its checks in order, each
    // refusing with its message and storing nothing; then the row as stored
    // (fillers in place of empty boxes), what the boxes show afterwards, and
    // what the page shows when opened anew.
    void stores_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("title");
        QTest::addColumn<Steps>("steps");
        QTest::addColumn<Fills>("fills");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("fields");
        // The values as they lie in the table, in the order of fields: line breaks as CR LF and
        // fillers where a box was empty. The billing row expects the number 0 and not the text
        // "0".
        QTest::addColumn<QVariantList>("row");
        QTest::addColumn<Fills>("after");    // what the boxes show after the store
        QTest::addColumn<QString>("grid");   // a list's grid, or empty for a single record
        // Generator pages.
        QTest::newRow("frmGen1 plant")
            << "frmGen1" << "Command3" << "DATOS PLANTA"
            << Steps{{"Text4", "   ", "FALTA CALLE DEL DOMICILIO"}, {"Text8", "PILAR", "FALTA LOCALIDAD DEL DOMICILIO"},
                     {"Text9", "1629", "FALTA CODIGO POSTAL"}}
            << Fills{{"Text2", "DOS\nLINEAS"}} << "GEN_UBIC"
            << QStringList{"CALLE", "NUMERO", "PISO", "LOCALIDAD", "CODPOS", "PROVINCIA", "NOMENCLA", "HABILITA",
                           "MEMORIA", "EQUIPRIN"}
            << QVariantList{"   ", "", "", "PILAR", "1629", "", "", "", "DOS\r\nLINEAS", ""}
            << Fills{{"Text4", "   "}, {"Text2", "DOS\nLINEAS"}} << "";
        // The name is not among the fills because the step before has already left "BARROS DE
        // PINTURA" in "Text1". Line breaks are given once as LF and once as CR LF, and both must
        // be stored as a single CR LF. After the store the type stays chosen while all the text
        // boxes are emptied.
        QTest::newRow("frmGen3 waste")
            << "frmGen3" << "Command3" << "RESIDUOS" << Steps{{"Text1", "BARROS DE PINTURA", "DEBE INGRESAR NOMBRE DE RESIDUO"}}
            << Fills{{"Combo1", "LIQUIDOS "}, {"Text2", "12,5"}, {"Text3", "30 %"}, {"Text4", "0,5 ppm"},
                     {"Text5", "TAMBORES\nBAJO TECHO"}, {"Text7", "EMPRESA X\r\nHORNO"}}
            << "GEN_RESI"
            << QStringList{"TIPO", "RESIDUO", "CANTIDAD", "HUMEDAD", "CONCENTRA", "ALMACENA", "TRATAMIEN", "TRANSPORTE"}
            << QVariantList{"LIQUIDOS ", "BARROS DE PINTURA", "12,5", "30 %", "0,5 ppm", "TAMBORES\r\nBAJO TECHO", "",
                            "EMPRESA X\r\nHORNO"}
            << Fills{{"Combo1", "LIQUIDOS "}, {"Text1", ""}, {"Text2", ""}, {"Text3", ""}, {"Text4", ""},
                     {"Text5", ""}, {"Text6", ""}, {"Text7", ""}}
            << "DataGrid1";
        // The name check refuses only an empty box, so a single blank passes and is stored as it
        // is. The type is optional: with nothing chosen, "TIPO" gets an empty string.
        QTest::newRow("frmGen3 blank name, no type")
            << "frmGen3" << "Command3" << "RESIDUOS" << Steps{} << Fills{{"Text1", " "}} << "GEN_RESI"
            << QStringList{"TIPO", "RESIDUO", "ALMACENA"} << QVariantList{"", " ", ""}
            << Fills{{"Combo1", ""}, {"Text1", ""}} << "DataGrid1";
        // Empty measures are stored as one blank each, unlike the empty strings of GEN_UBIC and
        // the "-" of GEN_PREC. The boxes still show nothing afterwards, so the filler must not
        // find its way into the open page. The title is empty as there are no checks to run.
        QTest::newRow("frmGen4 measures, all empty")
            << "frmGen4" << "Command3" << "" << Steps{} << Fills{} << "GEN_MEDI"
            << QStringList{"SUSTITUC", "CAMBIOTEC", "RECUPERA", "SEPARACI", "OTROS"}
            << QVariantList{" ", " ", " ", " ", " "}
            << Fills{{"Text1", ""}, {"Text5", ""}} << "";
        // Stored with no type chosen, the row has an empty "TIPO", yet the store leaves the list
        // on "SOLIDOS". A second procedure entered right away would thus carry a type without the
        // user having chosen one.
        QTest::newRow("frmGen4 procedure")
            << "frmGen4" << "Command1" << "PROCEDIMIENTOS"
            << Steps{{"Text7", "CHIMENEA 2", "NO INGRESO EL SITIO DE EXTRACCIÓN"}} << Fills{} << "GEN_PROC"
            << QStringList{"TIPO", "SITIO", "PROCEDIMI"} << QVariantList{"", "CHIMENEA 2", ""}
            << Fills{{"Combo1", "SOLIDOS"}, {"Text7", ""}, {"Text6", ""}} << "DataGrid2";
        // Choosing "GASEOSOS" shows that the type is really stored, and that the list goes back to
        // "SOLIDOS" afterwards and does not keep the last choice, as the one on frmGen3 does.
        QTest::newRow("frmGen4 procedure, type chosen")
            << "frmGen4" << "Command1" << "PROCEDIMIENTOS" << Steps{}
            << Fills{{"Combo1", "GASEOSOS"}, {"Text7", "DUCTO"}, {"Text6", "TUBO\nDE VIDRIO"}} << "GEN_PROC"
            << QStringList{"TIPO", "SITIO", "PROCEDIMI"} << QVariantList{"GASEOSOS", "DUCTO", "TUBO\r\nDE VIDRIO"}
            << Fills{{"Combo1", "SOLIDOS"}, {"Text7", ""}, {"Text6", ""}} << "DataGrid2";
        // One filled box out of the three is enough to pass the check. The two empty ones are
        // stored as "-".
        QTest::newRow("frmGen7 precaution, only Otros")
            << "frmGen7" << "Command2" << "MEDIDAS PRECAUTORIAS"
            << Steps{} << Fills{{"Text3", "DUCHAS"}} << "GEN_PREC"
            << QStringList{"MATERIAL", "DIAGNOSTI", "OTROS"} << QVariantList{"-", "-", "DUCHAS"}
            << Fills{{"Text1", ""}, {"Text2", ""}, {"Text3", ""}} << "DataGrid1";
        // A box with a single blank counts as filled and is stored as that blank. Only the truly
        // empty "Text3" gets the "-".
        QTest::newRow("frmGen7 precaution, blanks count")
            << "frmGen7" << "Command2" << "MEDIDAS PRECAUTORIAS" << Steps{}
            << Fills{{"Text1", "GUANTES"}, {"Text2", " "}} << "GEN_PREC"
            << QStringList{"MATERIAL", "DIAGNOSTI", "OTROS"} << QVariantList{"GUANTES", " ", "-"}
            << Fills{{"Text1", ""}, {"Text2", ""}, {"Text3", ""}} << "DataGrid1";
        QTest::newRow("frmGen7 billing")
            << "frmGen7" << "Command1" << "" << Steps{} << Fills{} << "GEN_FACT" << QStringList{"FACTURA"}
            << QVariantList{0} << Fills{{"Text4", "0"}} << "";
    }
    // Runs the refusals first and the successful store on the same page afterwards, so it also
    // shows that a refused click does no lasting harm. Then it looks at the table, at the boxes
    // and at the page opened again.
    void stores()
    {
        QFETCH(QString, page);
        QFETCH(QString, button);
        QFETCH(QString, title);
        QFETCH(Steps, steps);
        QFETCH(Fills, fills);
        QFETCH(QString, table);
        QFETCH(QStringList, fields);
        QFETCH(QVariantList, row);
        QFETCH(Fills, after);
        QFETCH(QString, grid);
        TestProgramDir dir;
        QWidget *p = Navigation::show(page);
        QVERIFY(p);
        // Leaves the values of the steps in their boxes; the fills further down only add what no
        // check asks for. So the stored row is made of both, and the order of the two cannot be
        // changed.
        checksInOrder(p, button, title, checkSteps(steps), dir.databasePath(), table);
        // Created only after the checks and their messages are over. From here on no box is
        // expected, neither for the store nor for opening the page again.
        BoxScript boxes;
        fill(p, fills);
        click(p, button);
        VERIFY_BOXES(boxes);
        // Exactly one row: this also proves that none of the refused clicks before has stored
        // anything.
        QCOMPARE(rowsOf(dir.databasePath(), table, fields), QList<QVariantList>{row});
        for (const QStringList &a : after)
            QCOMPARE(a.at(0) + " = " + textOf(p, a.at(0)), a.at(0) + " = " + a.at(1));
        p->close();
        processDeletes();
        p = Navigation::show(page);
        // An empty grid name stands for a page with a single record, which must come back into the
        // boxes. Only the fills are compared there, with CR LF shown as a line feed. With a grid
        // the boxes start afresh and the stored row has to appear in the list.
        if (grid.isEmpty()) {
            for (const QStringList &f : fills)
                QCOMPARE(textOf(p, f.at(0)), shown(f.at(1)));
        } else {
            // The grid shows the row, each column its field as stored.
            auto *g = control<QAbstractItemView>(p, grid);
            QCOMPARE(g->model()->rowCount(), 1);
            for (int c = 0; c < g->model()->columnCount(); ++c) {
                // The headings of these grids are the field names themselves, so a heading such as
                // "RESIDUO" can be used directly as the column to read. Every column the grid
                // shows is checked this way, also those not listed in fields. A heading that is no
                // field of the table would make the query fail.
                const QString field = g->model()->headerData(c, Qt::Horizontal).toString();
                const QVariant stored = rowsOf(dir.databasePath(), table, {field}).value(0).value(0);
                QCOMPARE(g->model()->index(0, c).data().toString(), stored.toString());
            }
        }
        VERIFY_BOXES(boxes);
    }

    // Every pick list on its page: right after Load "&Agregar" takes the first
    // catalogue row, then a chosen row; where there is "Otra", a free text up
    // to its limit under the other code, after which the "Otra" controls are
    // as at Load. The rows are there when the page is opened anew.
    void pickLists_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("upper");
        QTest::addColumn<QString>("lower");
        QTest::addColumn<QString>("catalogue");
        QTest::addColumn<QString>("table");
        // The catalogues all name their code column "CODIGO", but the tables written to do not: it
        // is "ACTIVIDAD" in GEN_ACTI and "CONSTITUYE" in GEN_CONS. The description is "DESCRIP" in
        // both.
        QTest::addColumn<QString>("codeField");
        QTest::addColumn<QString>("check");  // empty: no "Otra" in the frame
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("otherCode");
        // The same limits as in pageLoad_data: 60 on frmGen1 and frmGen2, 80 on frmGen5. It is 0
        // where the frame has no "Otra" and is not used there.
        QTest::addColumn<int>("limit");
        // Generator pages.
        QTest::newRow("frmGen1 activities") << "frmGen1" << "Command1" << "DataGrid2" << "DataGrid1" << "TAB_ACTI"
                                            << "GEN_ACTI" << "ACTIVIDAD" << "Check1" << "Text1" << "999999" << 60;
        QTest::newRow("frmGen2 categories") << "frmGen2" << "Command1" << "DataGrid2" << "DataGrid1" << "TAB_CATE"
                                            << "GEN_CATE" << "CATEGORIA" << "" << "" << "" << 0;
        QTest::newRow("frmGen2 constituents") << "frmGen2" << "Command4" << "DataGrid4" << "DataGrid3" << "TAB_CONS"
                                              << "GEN_CONS" << "CONSTITUYE" << "Check2" << "Text2" << "Y48" << 60;
        QTest::newRow("frmGen5 elimination") << "frmGen5" << "Command1" << "DataGrid2" << "DataGrid1" << "TAB_ELIM"
                                             << "GEN_ELIM" << "CODIGO" << "Check1" << "Text1" << "D16" << 80;
        QTest::newRow("frmGen5 recovery") << "frmGen5" << "Command4" << "DataGrid4" << "DataGrid3" << "TAB_RECU"
                                          << "GEN_RECU" << "CODIGO" << "Check2" << "Text2" << "R14" << 80;
        QTest::newRow("frmGen7 documents") << "frmGen7" << "Command4" << "DataGrid4" << "DataGrid3" << "TAB_GEN_DOCU"
                                           << "GEN_DOCU" << "CODIGO" << "" << "" << "" << 0;
    }
    // Adds up to three rows in a known order and keeps the list of what is expected beside it, so
    // that codes, descriptions and order are compared in one go at the end.
    void pickLists()
    {
        QFETCH(QString, page);
        QFETCH(QString, button);
        QFETCH(QString, upper);
        QFETCH(QString, lower);
        QFETCH(QString, catalogue);
        QFETCH(QString, table);
        QFETCH(QString, codeField);
        QFETCH(QString, check);
        QFETCH(QString, description);
        QFETCH(QString, otherCode);
        QFETCH(int, limit);
        TestProgramDir dir;
        BoxScript boxes;
        QWidget *p = Navigation::show(page);
        QVERIFY(p);
        const QList<QVariantList> rows =
            queryRows(dir.databasePath(), QStringLiteral("SELECT CODIGO, DESCRIP FROM %1 ORDER BY rowid").arg(catalogue));
        // Row 2 is used below, so the catalogue needs at least three rows. Without this guard a
        // shorter one would lead to an index past the end of the list.
        QVERIFY(rows.size() > 2);
        QCOMPARE(gridRows(p, upper), rows.size());
        // Counting the rows may have moved the grid to its end. Going back to the top brings the
        // first row into view again before the button is pressed without a choice.
        control<QAbstractItemView>(p, upper)->scrollToTop();
        click(p, button);
        // Index 2 is the third catalogue row. Row 1 is left out, so a page that simply went on to
        // the next row and ignored the choice would store the wrong one and fail.
        chooseRow(p, upper, 2);
        click(p, button);
        QList<QVariantList> expected = {rows[0], rows[2]};

        // The frame of the list offers "Otra" exactly where the page has it.
        QWidget *frame = control<QAbstractItemView>(p, upper)->parentWidget();
        // The grid need not lie directly in its group box, so the parents are climbed until the
        // nearest QGroupBox. If there is none, the loop ends with a null pointer, which the check
        // below reports.
        while (frame && !qobject_cast<QGroupBox *>(frame))
            frame = frame->parentWidget();
        QVERIFY(frame);
        QCOMPARE(frame->findChildren<QCheckBox *>().size(), check.isEmpty() ? 0 : 1);
        if (!check.isEmpty()) {
            auto *box = control<QCheckBox>(p, check);
            auto *text = control<QLineEdit>(p, description);
            // Ticking the box is what enables the description; typing into it before that would go
            // to a disabled control.
            box->click();
            QVERIFY(text->isEnabled());
            // Types five characters more than allowed, 65 for a limit of 60. The expected row
            // holds only 60, so the surplus has to be cut by the box and not arrive in the
            // database.
            type(p, description, QString(limit + 5, QLatin1Char('x')));
            click(p, button);
            expected.append({otherCode, QString(limit, QLatin1Char('x'))});
            // After the store the "Otra" controls must be back as at Load: not ticked, disabled
            // and showing the prompt. If the tick stayed, the next "&Agregar" would store a free
            // text again instead of the row chosen in the list.
            QVERIFY(!box->isChecked());
            QVERIFY(!text->isEnabled());
            QCOMPARE(text->text(), QStringLiteral("Descripción"));
        }
        // Names of tables and columns cannot be bound as SQL parameters, so they are put into the
        // text. Sorting by rowid returns the rows in the order they were added, which is the order
        // of expected: first row, chosen row, then the "Otra" text.
        const QString written = QStringLiteral("SELECT %1, DESCRIP FROM %2 ORDER BY rowid").arg(codeField, table);
        QCOMPARE(queryRows(dir.databasePath(), written), expected);
        QCOMPARE(control<QAbstractItemView>(p, lower)->model()->rowCount(), expected.size());
        p->close();
        processDeletes();
        p = Navigation::show(page);
        // The lower grid of the new page can only be filled from the table, so the count shows
        // that the list is loaded again. The contents have already been compared in the database
        // above.
        QCOMPARE(control<QAbstractItemView>(p, lower)->model()->rowCount(), expected.size());
        VERIFY_BOXES(boxes);
    }
};

// Supplies main() with the application object that widgets need and runs the test slots. The class
// with Q_OBJECT is defined in a .cpp file, so its generated moc code has to be included below the
// class.
QTEST_MAIN(TestPageTables)
#include "tst_pagetables.moc"
