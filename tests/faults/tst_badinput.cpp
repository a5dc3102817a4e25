// Bad input through the pages: 1 MB pasted into boxes with and without a
// limit, control characters and invalid UTF-8, SQL metacharacters and HTML.
// Whatever a box holds is stored exactly (nothing executed, nothing lost),
// shown again exactly when the page is opened anew, and printed literally.
#include "app/Navigation.h"
#include "app/Page.h"
#include "db/Database.h"
#include "output/ReportComponent.h"
#include "support/PrintedText.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QClipboard>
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

void paste(QLineEdit *box, const QString &text)
{
    QApplication::clipboard()->setText(text);
    box->setFocus();
    box->selectAll();
    box->paste();
}

// The printed words of a template filled from the program's database
// (printedExactly compares a value with them, blanks included).
QList<PrintedWord> printed(const QString &programDir, const QString &templateName)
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
    return printedWords(pdf);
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
    QTest::newRow("runs of blanks") << QStringLiteral("AV.   DE    MAYO  1") << true;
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
        paste(box, text);
        // The box keeps as much of the paste as its limit allows.
        QCOMPARE(box->text().size(), std::min<qsizetype>(text.size(), box->maxLength()));
        held.insert(QLatin1String(f.field), box->text());
    }
    QTest::mouseClick(control<QPushButton>(page, "Command1"), Qt::LeftButton);

    // An officer with the same text in the name (limit 30).
    auto *name = control<QLineEdit>(page, "Text20");
    paste(name, text);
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
        const QList<PrintedWord> out = printed(dir.path(), QStringLiteral("GENERADOR.RPT"));
        QVERIFY2(!out.isEmpty(), "nothing printed");
        for (const QString &v : held)
            QVERIFY2(printedExactly(out, v), qPrintable(QStringLiteral("not printed literally: ") + v));
        QVERIFY2(printedExactly(out, officer), qPrintable(officer));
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
        paste(box, text);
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
        const QList<PrintedWord> out = printed(dir.path(), QStringLiteral("OPERADOR.RPT"));
        QVERIFY2(!out.isEmpty(), "nothing printed");
        for (const QString &v : held)
            QVERIFY2(printedExactly(out, v), qPrintable(QStringLiteral("not printed literally: ") + v));
    }
}

QTEST_MAIN(TestBadInput)
#include "tst_badinput.moc"
