// Bad input through the pages: 1 MB pasted into boxes with and without a
// limit, control characters and invalid UTF-8, SQL metacharacters and HTML.
// Whatever a box holds is stored exactly (nothing executed, nothing lost),
// shown again exactly when the page is opened anew, and printed literally.
#include "app/Navigation.h"
#include "app/Page.h"
#include "db/Database.h"
#include "output/ReportComponent.h"
#include "support/TestSupport.h"

#include "forms/common/Fields.h"
#include "widgets/DataGrid.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QtTest>

namespace {

QString bigText()
{
    QString s;
    s.reserve(1 << 20);
    const QString unit = QStringLiteral("ÁÉÍ 123 ñ; '\"<>& ");
    while (s.size() < (1 << 20))
        s += unit;
    s.truncate(1 << 20);
    return s;
}

QString withoutBlanks(const QString &s)
{
    QString out;
    for (const QChar c : s)
        if (!c.isSpace())
            out += c;
    return out;
}

// The printed text of a template filled from the program's database.
QString printed(const QString &programDir, const QString &templateName)
{
    const QString pdf = programDir + QStringLiteral("/salida.pdf");
    QFile::remove(pdf);
    BoxScript none;
    ReportComponent component;
    component.setDestination(ReportComponent::PdfFile);
    component.setReportFileName(programDir + QLatin1Char('/') + templateName);
    FileDialogs::setNextAnswer(pdf);
    component.printReport();
    if (!none.failures().isEmpty()) {
        qWarning("%s", qPrintable(none.failures()));
        return {};
    }
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

struct Totals {
    int cases = 0;
    int failures = 0;
} totals;

} // namespace

class TestBadInput : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void applicantPage_data();
    void applicantPage();
    void operatorPage_data() { applicantPage_data(); }
    void operatorPage();
    // Transporter pages.
    void vehicles_data() { applicantPage_data(); }
    void vehicles();
    void containersAndWashingSites_data() { applicantPage_data(); }
    void containersAndWashingSites();
    void wastesAndMemo_data() { applicantPage_data(); }
    void wastesAndMemo();
    void cleanup();
};

void TestBadInput::initTestCase()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext (poppler-utils) is needed to read the printed text");
}

void TestBadInput::cleanup()
{
    ++totals.cases;
    if (QTest::currentTestFailed())
        ++totals.failures;
    closeAllWindows();
}

void TestBadInput::cleanupTestCase()
{
    qInfo("bad input: %d cases, %d failures", totals.cases, totals.failures);
}

void TestBadInput::applicantPage_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("printable");  // short and visible: must print literally
    QTest::newRow("1 MB") << bigText() << false;
    QString control;
    for (ushort c = 1; c < 32; ++c)
        control += QChar(c) + QStringLiteral("x");
    control += QChar(0x7f) + QStringLiteral("\r\n\t") + QChar(0) + QStringLiteral("fin");
    QTest::newRow("control characters") << control << false;
    QTest::newRow("invalid UTF-8") << QString::fromUtf8("A\xff\xfe" "B\xc3\x28" "C\xed\xa0\x80" "D\xf4\x90\x80\x80" "E") << false;
    QTest::newRow("SQL quote") << QStringLiteral("O'BRIEN'); DROP TABLE SOL_GENERAL; --") << true;
    QTest::newRow("SQL double quote and wildcards") << QStringLiteral("\" OR \"1\"=\"1 %_\\ ;") << true;
    QTest::newRow("HTML") << QStringLiteral("<b>NEGRITA</b> &amp; <script>alert(1)</script><br>") << true;
    QTest::newRow("template tags") << QStringLiteral("{{SOL_GENERAL.CUIT}} {{#ADMINIST}} {{/ADMINIST}}") << true;
}

void TestBadInput::applicantPage()
{
    QFETCH(QString, text);
    QFETCH(bool, printable);
    TestProgramDir dir;
    BoxScript boxes;
    Page *page = Navigation::show(QStringLiteral("Form1"));
    QVERIFY(page);
    struct Filled {
        const char *box;
        const char *field;
    };
    // With a limit (Text1 50, Text19 30) and without one of the page's own (Text9, Text16).
    const Filled bad[] = {{"Text1", "NOMBRE"}, {"Text9", "RCODPOS"}, {"Text16", "LCODPOS"}, {"Text19", "EMAIL"}};
    const QPair<const char *, const char *> valid[] = {{"Text2", "30712345678"}, {"Text3", "01/03/1998"},
                                                       {"Text4", "CALLE"}, {"Text8", "LOCALIDAD"},
                                                       {"Text11", "CALLE"}, {"Text15", "LOCALIDAD"}};
    for (const auto &[name, value] : valid) {
        auto *box = control<QLineEdit>(page, QLatin1String(name));
        QVERIFY(box);
        box->clear();
        typeText(box, QLatin1String(value));
    }
    QHash<QString, QString> held;
    for (const Filled &f : bad) {
        auto *box = control<QLineEdit>(page, QLatin1String(f.box));
        QVERIFY(box);
        paste(page, QLatin1String(f.box), text);
        // The box keeps as much of the paste as its limit allows; a box
        // without a limit keeps it whole.
        QCOMPARE(box->text().size(), std::min<qsizetype>(text.size(), box->maxLength()));
        held.insert(QLatin1String(f.field), box->text());
    }
    QTest::mouseClick(control<QPushButton>(page, "Command1"), Qt::LeftButton);

    // An officer with the same text in the name (limit 30).
    auto *name = control<QLineEdit>(page, "Text20");
    paste(page, QStringLiteral("Text20"), text);
    const QString officer = name->text();
    typeText(control<QLineEdit>(page, "Text21"), QStringLiteral("12345678"));
    typeText(control<QLineEdit>(page, "Text22"), QStringLiteral("20123456789"));
    typeText(control<QLineEdit>(page, "Text23"), QStringLiteral("PRESIDENTE"));
    QTest::mouseClick(control<QPushButton>(page, "Command2"), Qt::LeftButton);
    VERIFY_BOXES(boxes);

    const auto rows = queryRows(dir.databasePath(), "SELECT NOMBRE, RCODPOS, LCODPOS, EMAIL FROM SOL_GENERAL");
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].value(0).toString(), held.value("NOMBRE"));
    QCOMPARE(rows[0].value(1).toString(), held.value("RCODPOS"));
    QCOMPARE(rows[0].value(2).toString(), held.value("LCODPOS"));
    QCOMPARE(rows[0].value(3).toString(), held.value("EMAIL"));
    const auto officers = queryRows(dir.databasePath(), "SELECT NOMBRE FROM ADMINIST");
    QCOMPARE(officers.size(), 1);
    QCOMPARE(officers[0].value(0).toString(), officer);
    QCOMPARE(queryRows(dir.databasePath(), "PRAGMA integrity_check").value(0).value(0).toString(), QStringLiteral("ok"));

    // Opened anew, the page shows exactly what was stored.
    page->close();
    processDeletes();
    page = Navigation::show(QStringLiteral("Form1"));
    for (const Filled &f : bad)
        QCOMPARE(control<QLineEdit>(page, QLatin1String(f.box))->text(), held.value(QLatin1String(f.field)));

    if (printable) {
        Database::closeAll();
        const QString out = withoutBlanks(printed(dir.path(), QStringLiteral("GENERADOR.RPT")));
        QVERIFY2(!out.isEmpty(), "nothing printed");
        for (const QString &v : held)
            QVERIFY2(out.contains(withoutBlanks(v)), qPrintable(QStringLiteral("not printed literally: ") + v));
        QVERIFY2(out.contains(withoutBlanks(officer)), qPrintable(officer));
    }
}

void TestBadInput::operatorPage()
{
    QFETCH(QString, text);
    QFETCH(bool, printable);
    TestProgramDir dir;
    QVERIFY(execOn(dir.databasePath(), "INSERT INTO SOL_GENERAL (CODIGO, NOMBRE) VALUES (2, 'OPERADORA')"));
    BoxScript boxes;
    Page *page = Navigation::show(QStringLiteral("frmOpe1"));
    QVERIFY(page);
    // With a limit (Text4 22, Text8 20) and without one of the page's own (Text9).
    const QPair<const char *, const char *> bad[] = {{"Text4", "CALLE"}, {"Text8", "LOCALIDAD"}, {"Text9", "CODPOS"}};
    QHash<QString, QString> held;
    for (const auto &[boxName, field] : bad) {
        auto *box = control<QLineEdit>(page, QLatin1String(boxName));
        QVERIFY(box);
        paste(page, QLatin1String(boxName), text);
        QCOMPARE(box->text().size(), std::min<qsizetype>(text.size(), box->maxLength()));
        held.insert(QLatin1String(field), box->text());
    }
    QTest::mouseClick(control<QPushButton>(page, "Command3"), Qt::LeftButton);
    VERIFY_BOXES(boxes);
    const auto rows = queryRows(dir.databasePath(), "SELECT CALLE, LOCALIDAD, CODPOS FROM OPE_UBIC");
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].value(0).toString(), held.value("CALLE"));
    QCOMPARE(rows[0].value(1).toString(), held.value("LOCALIDAD"));
    QCOMPARE(rows[0].value(2).toString(), held.value("CODPOS"));

    page->close();
    processDeletes();
    page = Navigation::show(QStringLiteral("frmOpe1"));
    for (const auto &[boxName, field] : bad)
        QCOMPARE(control<QLineEdit>(page, QLatin1String(boxName))->text(), held.value(QLatin1String(field)));

    if (printable) {
        Database::closeAll();
        const QString out = withoutBlanks(printed(dir.path(), QStringLiteral("OPERADOR.RPT")));
        QVERIFY2(!out.isEmpty(), "nothing printed");
        for (const QString &v : held)
            QVERIFY2(out.contains(withoutBlanks(v)), qPrintable(QStringLiteral("not printed literally: ") + v));
    }
}

// Transporter pages.
namespace {

struct Pasted {
    const char *box;
    const char *field;
    int limit = -1;  // the page's limit; -1: none
};

// Pastes `text` into each box and returns what each box then holds, by field
// (as it is stored: a multi-line box with CR LF line breaks). A box keeps as
// much as the page's limit allows, a box without one the whole text.
QHash<QString, QString> pasteInto(QWidget *page, const QList<Pasted> &boxes, const QString &text)
{
    QHash<QString, QString> held;
    for (const Pasted &p : boxes) {
        paste(page, QLatin1String(p.box), text);
        auto *w = page->findChild<QWidget *>(QLatin1String(p.box));
        QLineEdit *line = qobject_cast<QLineEdit *>(w);
        if (auto *c = qobject_cast<QComboBox *>(w))
            line = c->lineEdit();
        const qsizetype kept = p.limit < 0 ? text.size() : std::min<qsizetype>(text.size(), p.limit);
        if (line && line->text().size() != kept)
            QTest::qFail(qPrintable(QStringLiteral("%1 holds %2 of %3 characters, not %4")
                                        .arg(QLatin1String(p.box)).arg(line->text().size()).arg(text.size()).arg(kept)),
                         __FILE__, __LINE__);
        held.insert(QLatin1String(p.field), Fields::text(w));
    }
    return held;
}

// The stored row of `table` (its last), by field.
QHash<QString, QString> lastRow(const QString &db, const QString &table, const QStringList &fields)
{
    const auto rows = queryRows(db, QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid").arg(fields.join(','), table));
    QHash<QString, QString> row;
    for (int i = 0; i < fields.size() && !rows.isEmpty(); ++i)
        row.insert(fields.at(i), rows.last().value(i).toString());
    return row;
}

// A box that must hold a number or a date refuses the text with its message
// and keeps it; nothing is stored.
void refused(QWidget *page, const char *box, const QString &text, const QString &message, const QString &title,
             const char *button, const QString &db, const QString &table)
{
    const QString count = QStringLiteral("SELECT COUNT(*) FROM ") + table;
    const int before = queryRows(db, count).value(0).value(0).toInt();
    const QString good = textOf(page, QLatin1String(box));
    paste(page, QLatin1String(box), text);
    const QString pasted = textOf(page, QLatin1String(box));
    BoxScript boxes;
    boxes.expect(message, title, Messages::Buttons::Ok, Messages::Answer::Ok);
    click(page, QLatin1String(button));
    VERIFY_BOXES(boxes);
    QCOMPARE(textOf(page, QLatin1String(box)), pasted);
    QCOMPARE(queryRows(db, count).value(0).value(0).toInt(), before);
    type(page, QLatin1String(box), good);
}

void expectPrinted(const QString &programDir, const QList<QHash<QString, QString>> &held)
{
    Database::closeAll();
    const QString out = withoutBlanks(printed(programDir, QStringLiteral("TRANSPORTISTA.RPT")));
    QVERIFY2(!out.isEmpty(), "nothing printed");
    for (const auto &h : held)
        for (const QString &v : h)
            QVERIFY2(out.contains(withoutBlanks(v)), qPrintable(QStringLiteral("not printed literally: ") + v));
}

} // namespace

// Every box of frmTra1 that takes typing: the free ones store the text, the
// year and the two dates refuse it with their rule's message.
void TestBadInput::vehicles()
{
    QFETCH(QString, text);
    QFETCH(bool, printable);
    TestProgramDir dir;
    BoxScript boxes;
    Page *page = Navigation::show(QStringLiteral("frmTra1"));
    QVERIFY(page);
    const QList<Pasted> free = {{"Text1", "DOMINIO", 15},     {"Text2", "MARCA", 20},      {"Combo1", "TIPO"},
                                {"Text4", "MODELO", 20},      {"Text6", "MOT_MARCA", 20},  {"Text7", "MOT_NRO", 20},
                                {"Text8", "MOT_MODELO", 20},  {"Text9", "CAR_MARCA", 20},  {"Text10", "CAR_NRO", 20},
                                {"Text11", "CAR_MODELO", 20}, {"Text13", "TAC_MARCA", 20}, {"Text14", "TAC_NRO", 10},
                                {"Text16", "REGISTRO", 20},   {"Text18", "NRO_POL", 10},   {"Text20", "RECIBO", 8},
                                {"Text21", "COMPANIA", 30}};
    const QHash<QString, QString> held = pasteInto(page, free, text);
    type(page, "Text5", "2015");
    type(page, "Text15", "15/03/2025");
    type(page, "Text19", "31/12/2025");
    for (const char *list : {"Combo2", "Combo3"})
        pick(page, QLatin1String(list), control<QComboBox>(page, QLatin1String(list))->itemText(0));
    pick(page, "Combo4", "OTRO");
    const QString db = dir.databasePath();
    refused(page, "Text5", text, "DATOS DEL VEHICULO INVALIDOS", "VEHICULOS", "Command2", db, "TRA_VEHI");
    refused(page, "Text15", text, "DATOS DE LA REV TECTICA, REGISTRO O CLASE DE CARGA INVALIDOS", "VEHICULOS",
            "Command2", db, "TRA_VEHI");
    refused(page, "Text19", text,
            "DATOS DEL N° DE POLIZA, VENCIMIENTO, N° DE RECIBO O NOMBRE DE LA CIA DE SEGURO INVALIDOS", "VEHICULOS",
            "Command2", db, "TRA_VEHI");
    for (const Pasted &p : free)
        QCOMPARE(Fields::text(page->findChild<QWidget *>(QLatin1String(p.box))), held.value(QLatin1String(p.field)));
    click(page, "Command2");
    VERIFY_BOXES(boxes);
    QCOMPARE(lastRow(db, "TRA_VEHI", held.keys()), held);
    QCOMPARE(queryRows(db, "PRAGMA integrity_check").value(0).value(0).toString(), QStringLiteral("ok"));

    // Opened anew, the grid shows exactly what was stored.
    page->close();
    processDeletes();
    page = Navigation::show(QStringLiteral("frmTra1"));
    auto *grid = control<DataGrid>(page, "DataGrid1");
    QCOMPARE(grid->model()->rowCount(), 1);
    for (int c = 0; c < grid->model()->columnCount(); ++c) {
        const QString field = grid->model()->headerData(c, Qt::Horizontal).toString();
        if (held.contains(field))
            QCOMPARE(grid->model()->index(0, c).data().toString(), held.value(field));
    }
    if (printable)
        expectPrinted(dir.path(), {held});
}

void TestBadInput::containersAndWashingSites()
{
    QFETCH(QString, text);
    QFETCH(bool, printable);
    TestProgramDir dir;
    BoxScript boxes;
    Page *page = Navigation::show(QStringLiteral("frmTra2"));
    QVERIFY(page);
    const QString db = dir.databasePath();
    type(page, "Text1", "30");
    const QHash<QString, QString> container = pasteInto(page, {{"Text2", "IDENTIFICA", 10}, {"Text3", "OBSERVAC", 78}}, text);
    refused(page, "Text1", text, "CAPACIDAD INVALIDA", "CONTENEDORES", "Command2", db, "TRA_CONT");
    click(page, "Command2");
    const QList<Pasted> washing = {{"Text4", "EMPRESA", 30}, {"Text5", "CUIT2", 11}, {"Text6", "CALLE", 30},
                                   {"Text7", "NUMERO", 5},   {"Text8", "LOCALIDAD", 20}};
    const QHash<QString, QString> site = pasteInto(page, washing, text);
    pick(page, "Combo4", "SALTA");
    click(page, "Command4");
    VERIFY_BOXES(boxes);
    QCOMPARE(lastRow(db, "TRA_CONT", container.keys()), container);
    QCOMPARE(lastRow(db, "TRA_LAVA", site.keys()), site);

    page->close();
    processDeletes();
    page = Navigation::show(QStringLiteral("frmTra2"));
    QCOMPARE(control<DataGrid>(page, "DataGrid1")->model()->index(0, 1).data().toString(), container.value("IDENTIFICA"));
    QCOMPARE(control<DataGrid>(page, "DataGrid2")->model()->index(0, 0).data().toString(), site.value("EMPRESA"));
    if (printable)
        expectPrinted(dir.path(), {container, site});
}

// The "Otra" descriptions of frmTra4 (limit 60) and the memo of frmTra5,
// multi-line and without a limit.
void TestBadInput::wastesAndMemo()
{
    QFETCH(QString, text);
    QFETCH(bool, printable);
    TestProgramDir dir;
    BoxScript boxes;
    const QString db = dir.databasePath();
    Page *page = Navigation::show(QStringLiteral("frmTra4"));
    QVERIFY(page);
    QStringList wastes;
    for (const auto &[check, box, add] : {std::tuple{"Check1", "Text1", "Command1"}, std::tuple{"Check2", "Text2", "Command4"}}) {
        click(page, QLatin1String(check));
        wastes << pasteInto(page, {{box, "DESCRIP", 60}}, text).value("DESCRIP");
        click(page, QLatin1String(add));
    }
    QCOMPARE(queryRows(db, "SELECT DESCRIP FROM TRA_RESI ORDER BY rowid"),
             (QList<QVariantList>{{wastes[0]}, {wastes[1]}}));
    page->close();
    processDeletes();

    page = Navigation::show(QStringLiteral("frmTra5"));
    const QHash<QString, QString> memo = pasteInto(page, {{"Text1", "MEMORIA"}}, text);
    if (text.size() == (1 << 20))
        QCOMPARE(memo.value("MEMORIA").size(), text.size());
    click(page, "Command1");
    VERIFY_BOXES(boxes);
    QCOMPARE(lastRow(db, "TRA_MTEC", {"MEMORIA"}), memo);
    page->close();
    processDeletes();
    page = Navigation::show(QStringLiteral("frmTra5"));
    QCOMPARE(Fields::text(control<QWidget>(page, "Text1")), memo.value("MEMORIA"));
    if (printable)
        expectPrinted(dir.path(), {memo, {{"1", wastes[0]}, {"2", wastes[1]}}});
}

QTEST_MAIN(TestBadInput)
#include "tst_badinput.moc"
