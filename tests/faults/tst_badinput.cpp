// Bad input through the pages: 1 MB pasted into boxes with and without a
// limit, control characters and invalid UTF-8, SQL metacharacters and HTML,
// characters of more than one UTF-16 unit at a limit, a CUIT with dashes, and
// program and data folders whose names hold any character.
// A paste that does not fit a box's limit is not taken (the box says so);
// whatever a box holds is stored exactly (nothing executed, nothing lost, no
// character split), shown again exactly when the page is opened anew, and
// printed literally.
#include "gui/app/Application.h"
#include "gui/app/Navigation.h"
#include "gui/app/Page.h"
#include "core/db/Database.h"
#include "core/db/Location.h"
#include "core/db/StartupCheck.h"
#include "core/db/StoredText.h"
#include "core/declaration/Fingerprint.h"
#include "install/ReadOnlyTree.h"
#include "gui/output/ReportComponent.h"
#include "gui/forms/common/Fields.h"
#include "support/PrintedText.h"
#include "support/TestSupport.h"
#include "gui/widgets/BoxLimit.h"
#include "gui/widgets/DataGrid.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QLineEdit>
#include <QPlainTextEdit>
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
    FileDialogs::nextAnswer = FileDialogs::Answer{pdf};
    component.printReport();
    if (!none.failures().isEmpty()) {
        qWarning("%s", qPrintable(none.failures()));
        return {};
    }
    return printedWords(pdf);
}

QLineEdit *lineOf(QWidget *w)
{
    if (auto *c = qobject_cast<QComboBox *>(w))
        return c->lineEdit();
    return qobject_cast<QLineEdit *>(w);
}

// Pastes as the user does and returns what the box then holds, as stored.
// `limit` is the box's (-1: none). A text that fits is taken whole (on one
// line); one that
// does not is not taken at all (the box keeps what it had and its hint says
// so), and the user then pastes the part that fits, which is taken whole.
QString pasteAsUser(QWidget *page, const QString &boxName, const QString &text, int limit)
{
    QWidget *w = page->findChild<QWidget *>(boxName);
    QLineEdit *line = lineOf(w);
    if (!w) {
        QTest::qFail(qPrintable(QStringLiteral("no box ") + boxName), __FILE__, __LINE__);
        return {};
    }
    if (limit < 0 || !line) {
        paste(page, boxName, text);
        return Fields::text(w);
    }
    const auto fail = [&](const QString &why) {
        QTest::qFail(qPrintable(boxName + QStringLiteral(": ") + why), __FILE__, __LINE__);
        return QString();
    };
    if (limitOf(page, boxName) != limit)
        return fail(QStringLiteral("its limit is %1, not %2").arg(limitOf(page, boxName)).arg(limit));
    page->activateWindow();
    if (!QTest::qWaitForWindowActive(page))
        return fail(QStringLiteral("the page did not become active"));
    paste(page, boxName, text);
    // A one-line box takes no line break; the limit counts what is left.
    const QString taken = BoxLimit::oneLine(text);
    if (BoxLimit::length(taken) <= limit)
        return line->text() == taken ? line->text() : fail(QStringLiteral("a text that fits was changed"));
    if (!line->text().isEmpty())
        return fail(QStringLiteral("a paste longer than the limit was taken (%1 characters kept)").arg(line->text().size()));
    const QLabel *hint = BoxLimit::hintOf(line);
    if (!hint || !hint->isVisible() || !hint->text().startsWith(QStringLiteral("No se pegó nada")))
        return fail(QStringLiteral("a refused paste was not said"));
    const QString fits = BoxLimit::leading(taken, limit);
    paste(page, boxName, fits);
    return line->text() == fits ? fits : fail(QStringLiteral("the part that fits was not taken whole"));
}

struct Totals {
    int cases = 0;
    int folderNames = 0;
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
    void charactersAtTheLimit_data();
    void charactersAtTheLimit();
    void cuitWithDashes_data();
    void cuitWithDashes();
    void operatorPage_data() { applicantPage_data(); }
    void operatorPage();
    // Transporter pages.
    void vehicles_data() { applicantPage_data(); }
    void vehicles();
    void containersAndWashingSites_data() { applicantPage_data(); }
    void containersAndWashingSites();
    void wastesAndMemo_data() { applicantPage_data(); }
    void wastesAndMemo();
    void generatorPages_data();
    void generatorPages();
    void oddFolderNames_data();
    void oddFolderNames();
    void cleanup();
};

void TestBadInput::initTestCase()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        SKIP_HERE(QStringLiteral("pdftotext (poppler-utils) is needed to read the printed text"));
}

void TestBadInput::cleanup()
{
    ++totals.cases;
    if (QTest::currentTestFunction() == QLatin1String("oddFolderNames"))
        ++totals.folderNames;
    if (QTest::currentTestFailed())
        ++totals.failures;
    closeAllWindows();
}

void TestBadInput::cleanupTestCase()
{
    qInfo("bad input: %d cases (%d of them folder names in the program and the data folder), %d failures", totals.cases,
          totals.folderNames, totals.failures);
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
        int limit;
    };
    // With a limit (Text1 50, Text19 30) and without one of the page's own (Text9, Text16).
    const Filled bad[] = {{"Text1", "NOMBRE", 50}, {"Text9", "RCODPOS", -1}, {"Text16", "LCODPOS", -1}, {"Text19", "EMAIL", 30}};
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
        held.insert(QLatin1String(f.field), pasteAsUser(page, QLatin1String(f.box), text, f.limit));
    }
    QTest::mouseClick(control<QPushButton>(page, "Command1"), Qt::LeftButton);

    // An officer with the same text in the name (limit 30).
    const QString officer = pasteAsUser(page, QStringLiteral("Text20"), text, 30);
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

// A character of more than one UTF-16 unit (an emoji, a letter with its
// accent apart) is one character: at the limit it is taken or refused whole,
// never split, and what the box holds is stored as it is.
void TestBadInput::charactersAtTheLimit_data()
{
    QTest::addColumn<QString>("typed");   // typed first, key by key
    QTest::addColumn<QString>("entered"); // then pasted, or typed as one key (an input method)
    QTest::addColumn<bool>("asKey");
    QTest::addColumn<QString>("held");
    const QString a49(49, QLatin1Char('A')), a50(50, QLatin1Char('A'));
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");  // one character, two units
    const QString family = QString::fromUtf8("\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7");
    const QString accent = QStringLiteral("E") + QChar(0x0301);
    QTest::newRow("emoji pasted as the 50th") << "" << a49 + emoji << false << a49 + emoji;
    QTest::newRow("emoji pasted as the 51st") << "" << a50 + emoji << false << "";
    QTest::newRow("emoji typed as the 50th") << a49 << emoji << true << a49 + emoji;
    QTest::newRow("emoji typed as the 51st") << a50 << emoji << true << a50;
    QTest::newRow("family of seven units as the 50th") << "" << a49 + family << false << a49 + family;
    QTest::newRow("accent apart as the 50th") << "" << a49 + accent << false << a49 + accent;
}

void TestBadInput::charactersAtTheLimit()
{
    QFETCH(QString, typed);
    QFETCH(QString, entered);
    QFETCH(bool, asKey);
    QFETCH(QString, held);
    TestProgramDir dir;
    BoxScript boxes;
    Page *page = Navigation::show(QStringLiteral("Form1"));
    QVERIFY(page);
    enterAll(page, {{"Text2", "30712345671"}, {"Text3", "01/03/1998"}, {"Text4", "CALLE"}, {"Text8", "LOCALIDAD"},
                    {"Text9", "1000"}, {"Text11", "CALLE"}, {"Text15", "LOCALIDAD"}, {"Text16", "2000"}});
    auto *name = control<QLineEdit>(page, "Text1");
    type(page, QStringLiteral("Text1"), typed);
    if (asKey)
        QTest::sendKeyEvent(QTest::Click, name, Qt::Key_unknown, entered, Qt::NoModifier);
    else
        paste(page, QStringLiteral("Text1"), entered);
    QCOMPARE(name->text(), held);
    // No half character: every high surrogate has its low one.
    for (qsizetype i = 0; i < held.size(); ++i)
        if (held.at(i).isHighSurrogate())
            QVERIFY(i + 1 < held.size() && held.at(++i).isLowSurrogate());
    if (held.isEmpty())
        type(page, QStringLiteral("Text1"), QStringLiteral("ACME"));
    click(page, QStringLiteral("Command1"));
    VERIFY_BOXES(boxes);
    QCOMPARE(queryRows(dir.databasePath(), "SELECT NOMBRE FROM SOL_GENERAL").value(0).value(0).toString(),
             held.isEmpty() ? QStringLiteral("ACME") : held);
}

// A CUIT pasted with its dashes (or blanks, or dots) into an 11-place box is
// taken as its eleven digits, and the box says so; anything else that does
// not fit is not taken. A one-line box never takes a line break: a text
// pasted with one (a spreadsheet cell's line end) loses those at its ends,
// each run inside becomes a blank, and the limit counts what is left.
void TestBadInput::cuitWithDashes_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("held");
    QTest::addColumn<QString>("said");  // how the hint under the box begins ("": none is looked for)
    const QString taken = QStringLiteral("Se tomaron los 11 dígitos"), refused = QStringLiteral("No se pegó nada");
    QTest::newRow("company, dashes") << "Form1" << "Text2" << "30-71234567-1" << "30712345671" << taken;
    QTest::newRow("company, blanks around") << "Form1" << "Text2" << " 30 71234567 1 " << "30712345671" << taken;
    QTest::newRow("company, dots") << "Form1" << "Text2" << "30.71234567.1" << "30712345671" << taken;
    QTest::newRow("company, a word before") << "Form1" << "Text2" << "CUIT 30-71234567-1" << "" << refused;
    QTest::newRow("company, digits misplaced") << "Form1" << "Text2" << "30-7123456-71" << "" << refused;
    QTest::newRow("officer") << "Form1" << "Text22" << "20-12345678-6" << "20123456786" << taken;
    QTest::newRow("washing site") << "frmTra2" << "Text5" << "30-71122233-9" << "30711222339" << taken;
    QTest::newRow("not a CUIT box") << "frmTra2" << "Text2" << "30-71234567-1" << "" << refused;
    QTest::newRow("a cell's line end") << "Form1" << "Text20" << "PÉREZ, JUAN CARLOS\n" << "PÉREZ, JUAN CARLOS" << "";
    QTest::newRow("Windows line ends around") << "Form1" << "Text4" << "\r\nAV. DE MAYO\r\n" << "AV. DE MAYO" << "";
    QTest::newRow("lines inside") << "Form1" << "Text4" << "AV. DE MAYO\r\n\r\n1370" << "AV. DE MAYO 1370" << "";
    QTest::newRow("at the limit with its line end") << "Form1" << "Text8" << QString(20, QLatin1Char('L')) + "\n"
                                                    << QString(20, QLatin1Char('L')) << "Máximo 20 caracteres (completo)";
    QTest::newRow("no limit") << "Form1" << "Text9" << "1629\n" << "1629" << "";
    QTest::newRow("other line breaks") << "frmTra1" << "Text1" << QStringLiteral("AB\u2028123\u2029") << "AB 123" << "";
    QTest::newRow("list typed into") << "frmTra1" << "Combo1" << "CAMION\n" << "CAMION" << "";
    QTest::newRow("CUIT with its line end") << "Form1" << "Text2" << "30712345671\r\n" << "30712345671"
                                            << "Máximo 11 caracteres (completo)";
}

void TestBadInput::cuitWithDashes()
{
    QFETCH(QString, page);
    QFETCH(QString, box);
    QFETCH(QString, pasted);
    QFETCH(QString, held);
    QFETCH(QString, said);
    TestProgramDir dir;
    BoxScript boxes;
    QWidget *p = openActive(page);
    QVERIFY(p);
    paste(p, box, pasted);
    QLineEdit *line = lineOf(control<QWidget>(p, box));
    QVERIFY(line);
    QCOMPARE(line->text(), held);
    if (!said.isEmpty()) {
        const QLabel *hint = BoxLimit::hintOf(line);
        QVERIFY(hint && hint->isVisible());
        QVERIFY2(hint->text().startsWith(said), qPrintable(hint->text()));
    }
    VERIFY_BOXES(boxes);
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
    const std::tuple<const char *, const char *, int> bad[] = {{"Text4", "CALLE", 22}, {"Text8", "LOCALIDAD", 20},
                                                                {"Text9", "CODPOS", -1}};
    QHash<QString, QString> held;
    for (const auto &[boxName, field, limit] : bad)
        held.insert(QLatin1String(field), pasteAsUser(page, QLatin1String(boxName), text, limit));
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
    for (const auto &[boxName, field, limit] : bad)
        QCOMPARE(control<QLineEdit>(page, QLatin1String(boxName))->text(), held.value(QLatin1String(field)));

    if (printable) {
        Database::closeAll();
        const QList<PrintedWord> out = printed(dir.path(), QStringLiteral("OPERADOR.RPT"));
        QVERIFY2(!out.isEmpty(), "nothing printed");
        for (const QString &v : held)
            QVERIFY2(printedExactly(out, v), qPrintable(QStringLiteral("not printed literally: ") + v));
    }
}

// Transporter pages.
namespace {

struct Pasted {
    const char *box;
    const char *field;
    int limit = -1;  // the page's limit; -1: none
};

// Pastes `text` into each box as the user does (pasteAsUser) and returns what
// each box then holds, by field (as it is stored: a multi-line box with CR LF
// line breaks).
QHash<QString, QString> pasteInto(QWidget *page, const QList<Pasted> &boxes, const QString &text)
{
    QHash<QString, QString> held;
    for (const Pasted &p : boxes)
        held.insert(QLatin1String(p.field), pasteAsUser(page, QLatin1String(p.box), text, p.limit));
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
void refused(QWidget *page, const char *box, int limit, const QString &text, const QString &message,
             const QString &title, const char *button, const QString &db, const QString &table)
{
    const QString count = QStringLiteral("SELECT COUNT(*) FROM ") + table;
    const int before = queryRows(db, count).value(0).value(0).toInt();
    const QString good = textOf(page, QLatin1String(box));
    const QString pasted = pasteAsUser(page, QLatin1String(box), text, limit);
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
    const QList<PrintedWord> out = printed(programDir, QStringLiteral("TRANSPORTISTA.RPT"));
    QVERIFY2(!out.isEmpty(), "nothing printed");
    for (const auto &h : held)
        for (const QString &v : h)
            QVERIFY2(printedExactly(out, v), qPrintable(QStringLiteral("not printed literally: ") + v));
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
    refused(page, "Text5", -1, text, "DATOS DEL VEHICULO INVALIDOS", "VEHICULOS", "Command2", db, "TRA_VEHI");
    refused(page, "Text15", 10, text, "DATOS DE LA REV TECTICA, REGISTRO O CLASE DE CARGA INVALIDOS", "VEHICULOS",
            "Command2", db, "TRA_VEHI");
    refused(page, "Text19", 10, text,
            "DATOS DEL N° DE POLIZA, VENCIMIENTO, N° DE RECIBO O NOMBRE DE LA CIA DE SEGURO INVALIDOS", "VEHICULOS",
            "Command2", db, "TRA_VEHI");
    for (const Pasted &p : free)
        QCOMPARE(Fields::text(page->findChild<QWidget *>(QLatin1String(p.box))), held.value(QLatin1String(p.field)));
    click(page, "Command2");
    VERIFY_BOXES(boxes);
    QCOMPARE(lastRow(db, "TRA_VEHI", held.keys()), held);
    QCOMPARE(queryRows(db, "PRAGMA integrity_check").value(0).value(0).toString(), QStringLiteral("ok"));

    // Opened anew, the grid shows exactly what was stored, its hidden
    // characters shown.
    page->close();
    processDeletes();
    page = Navigation::show(QStringLiteral("frmTra1"));
    auto *grid = control<DataGrid>(page, "DataGrid1");
    QCOMPARE(grid->model()->rowCount(), 1);
    for (int c = 0; c < grid->model()->columnCount(); ++c) {
        const QString field = grid->model()->headerData(c, Qt::Horizontal).toString();
        if (held.contains(field))
            QCOMPARE(grid->model()->index(0, c).data().toString(), StoredText::shown(held.value(field)));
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
    refused(page, "Text1", 8, text, "CAPACIDAD INVALIDA", "CONTENEDORES", "Command2", db, "TRA_CONT");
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
    QCOMPARE(control<DataGrid>(page, "DataGrid1")->model()->index(0, 1).data().toString(),
             StoredText::shown(container.value("IDENTIFICA")));
    QCOMPARE(control<DataGrid>(page, "DataGrid2")->model()->index(0, 0).data().toString(), StoredText::shown(site.value("EMPRESA")));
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

// Generator pages: every box the user can type into, multi-line ones
// included, grouped by the button that stores it.
namespace {

using Pairs = QList<QPair<const char *, const char *>>;

constexpr int Whole = -1;  // no limit: a box takes any text whole

struct GenBox {
    const char *box;
    const char *field;
    int limit;
};

struct GenStore {
    const char *button;
    const char *otra;   // the "Otra" check box to tick first, or nullptr
    const char *table;
    bool single;        // a single-record table (shown again in its boxes), or a list (in its grid)
    QList<GenBox> boxes;  // the boxes that get the bad text
    Pairs valid;        // (box, text) the store's checks need
    const char *refusal = nullptr;  // a check the bad text cannot pass: its message
    const char *title = nullptr;
};

struct GenPage {
    const char *page;
    QList<GenStore> stores;
};

const QList<GenPage> &generatorDrill()
{
    static const QList<GenPage> pages = {
        {"frmGen1", {{"Command1", "Check1", "GEN_ACTI", false, {{"Text1", "DESCRIP", 60}}, {}},
                     {"Command3", nullptr, "GEN_UBIC", true,
                      {{"Text4", "CALLE", 22}, {"Text5", "NUMERO", 5}, {"Text6", "PISO", 4}, {"Text8", "LOCALIDAD", 20},
                       {"Text9", "CODPOS", Whole}, {"Text7", "NOMENCLA", 20}, {"Text11", "HABILITA", 20},
                       {"Text2", "MEMORIA", Whole}, {"Text3", "EQUIPRIN", Whole}},
                      {}}}},
        {"frmGen2", {{"Command4", "Check2", "GEN_CONS", false, {{"Text2", "DESCRIP", 60}}, {}}}},
        {"frmGen3", {{"Command3", nullptr, "GEN_RESI", false,
                      {{"Text1", "RESIDUO", 30}, {"Text2", "CANTIDAD", 6}, {"Text3", "HUMEDAD", 6},
                       {"Text4", "CONCENTRA", 10}, {"Text5", "ALMACENA", Whole}, {"Text6", "TRATAMIEN", Whole},
                       {"Text7", "TRANSPORTE", Whole}},
                      {}}}},
        {"frmGen4", {{"Command3", nullptr, "GEN_MEDI", true,
                      {{"Text1", "SUSTITUC", 78}, {"Text2", "CAMBIOTEC", 78}, {"Text3", "RECUPERA", Whole},
                       {"Text4", "SEPARACI", 78}, {"Text5", "OTROS", 78}},
                      {}},
                     {"Command1", nullptr, "GEN_PROC", false, {{"Text7", "SITIO", 30}, {"Text6", "PROCEDIMI", Whole}}, {}}}},
        {"frmGen5", {{"Command1", "Check1", "GEN_ELIM", false, {{"Text1", "DESCRIP", 80}}, {}},
                     {"Command4", "Check2", "GEN_RECU", false, {{"Text2", "DESCRIP", 80}}, {}}}},
        {"frmGen6", {{"Command1", nullptr, "GEN_LIXI", true, {{"Text5", "LIXIVIADO", Whole}}, {}},
                     {"Command2", nullptr, "GEN_PRIM", false,
                      {{"Text1", "COMPONE", 20}, {"Text2", "CANTIDAD", 10}, {"Combo2", "UNIDAD", Whole},
                       {"Text3", "CLASIFIC", 5}},
                      {}},
                     {"Command4", nullptr, "GEN_PERS", false, {{"Text4", "NOMBRE", 30}, {"Text6", "FUNCION", 20}},
                      {{"Text7", "01/02/2003"}}},
                     // The date of entry only takes a date: refused, the text kept.
                     {"Command4", nullptr, "GEN_PERS", false, {{"Text7", "FINGRESO", Whole}},
                      {{"Text4", "PEREZ"}, {"Text6", "CHOFER"}}, "NO INGRESO UNA FECHA DE INGRESO VALIDA",
                      "PERSONAL AFECTADO"}}},
        {"frmGen7", {{"Command2", nullptr, "GEN_PREC", false,
                      {{"Text1", "MATERIAL", 30}, {"Text2", "DIAGNOSTI", 20}, {"Text3", "OTROS", 20}}, {}}}},
    };
    return pages;
}

// What a box holds, as it is stored (a multi-line box's breaks as CR LF).
QString held(QWidget *box)
{
    if (auto *e = qobject_cast<QPlainTextEdit *>(box))
        return e->toPlainText().replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    if (auto *c = qobject_cast<QComboBox *>(box))
        return c->currentText();
    if (auto *e = qobject_cast<QLineEdit *>(box))
        return e->text();
    return {};
}

} // namespace

void TestBadInput::generatorPages_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("printable");
    QTest::addColumn<bool>("multiLineOnly");  // only for the multi-line boxes
    QString control;
    for (ushort c = 1; c < 32; ++c)
        control += QChar(c) + QStringLiteral("x");
    control += QChar(0x7f) + QStringLiteral("\r\n\t") + QChar(0) + QStringLiteral("fin");
    const QList<std::tuple<QString, QString, bool, bool>> texts = {
        {"1 MB", bigText(), false, false},
        {"control characters", control, false, false},
        {"invalid UTF-8", QString::fromUtf8("A\xff\xfe" "B\xc3\x28" "C\xed\xa0\x80" "D\xf4\x90\x80\x80" "E"), false, false},
        {"SQL quote", "O'BRIEN'); DROP TABLE GEN_RESI; --", true, false},
        {"SQL double quote and wildcards", "\" OR \"1\"=\"1 %_\\ ;", true, false},
        {"HTML", "<b>NEGRITA</b> &amp; <script>alert(1)</script><br>", true, false},
        {"template tags", "{{GEN_UBIC.CALLE}} {{#GEN_RESI}} {{/GEN_RESI}}", true, false},
        {"line breaks", "UNO\nDOS\r\nTRES\rCUATRO\n\n  CINCO <br/>", true, true},
    };
    for (const GenPage &p : generatorDrill())
        for (const auto &[name, text, printable, multiLineOnly] : texts)
            QTest::newRow(qPrintable(QLatin1String(p.page) + QLatin1Char(' ') + name))
                << QString::fromLatin1(p.page) << text << printable << multiLineOnly;
}

void TestBadInput::generatorPages()
{
    QFETCH(QString, page);
    QFETCH(QString, text);
    QFETCH(bool, printable);
    QFETCH(bool, multiLineOnly);
    TestProgramDir dir;
    QVERIFY(execOn(dir.databasePath(), "INSERT INTO SOL_GENERAL (CODIGO, NOMBRE) VALUES (1, 'GENERADORA')"));
    const GenPage *drill = nullptr;
    for (const GenPage &p : generatorDrill())
        if (page == QLatin1String(p.page))
            drill = &p;
    QVERIFY(drill);
    BoxScript boxes;
    Page *p = Navigation::show(page);
    QVERIFY(p);
    // (table.field) -> what the box held when it was stored; the refused ones apart.
    QHash<QString, QString> stored;
    QStringList printedValues;
    for (const GenStore &s : drill->stores) {
        if (s.otra)
            control<QCheckBox>(p, QLatin1String(s.otra))->click();
        QHash<QString, QString> values;
        for (const GenBox &b : s.boxes) {
            QWidget *box = control<QWidget>(p, QLatin1String(b.box));
            QVERIFY(box);
            const bool multiLine = qobject_cast<QPlainTextEdit *>(box) != nullptr;
            const QString input = multiLineOnly && !multiLine ? QStringLiteral("SIN SALTOS") : text;
            pasteAsUser(p, QLatin1String(b.box), input, b.limit);
            values.insert(QLatin1String(b.field), held(box));
        }
        for (const auto &[boxName, value] : s.valid)
            type(p, QLatin1String(boxName), QLatin1String(value));
        if (s.refusal)
            boxes.expect(QLatin1String(s.refusal), QLatin1String(s.title), Messages::Buttons::Ok, Messages::Answer::Ok);
        QTest::mouseClick(control<QPushButton>(p, QLatin1String(s.button)), Qt::LeftButton);
        VERIFY_BOXES(boxes);
        const QString table = QLatin1String(s.table);
        if (s.refusal) {
            QVERIFY(queryRows(dir.databasePath(), "SELECT COUNT(*) FROM " + table + " WHERE FINGRESO = ?",
                              {values.value("FINGRESO")}).value(0).value(0).toInt() == 0);
            for (const GenBox &b : s.boxes)
                QCOMPARE(held(control<QWidget>(p, QLatin1String(b.box))), values.value(QLatin1String(b.field)));
            continue;
        }
        // The last row of the table holds exactly what the boxes held.
        const QStringList fields = values.keys();
        const QList<QVariantList> rows = rowsOf(dir.databasePath(), table, fields);
        QVERIFY2(!rows.isEmpty(), qPrintable(table));
        for (int i = 0; i < fields.size(); ++i) {
            QVERIFY2(rows.last().value(i).toString() == values.value(fields[i]),
                     qPrintable(table + "." + fields[i] + " not stored exactly"));
            stored.insert(table + "." + fields[i], values.value(fields[i]));
            printedValues << values.value(fields[i]);
        }
    }
    QCOMPARE(queryRows(dir.databasePath(), "PRAGMA integrity_check").value(0).value(0).toString(), QStringLiteral("ok"));

    // Opened anew: single records in their boxes, list rows in their grids.
    p->close();
    processDeletes();
    p = Navigation::show(page);
    for (const GenStore &s : drill->stores) {
        if (s.refusal)
            continue;
        const QString table = QLatin1String(s.table);
        for (const GenBox &b : s.boxes) {
            const QString field = QLatin1String(b.field);
            const QString value = stored.value(table + "." + field);
            if (s.single) {
                QVERIFY2(held(control<QWidget>(p, QLatin1String(b.box))) == value,
                         qPrintable(QLatin1String(b.box) + " not shown exactly"));
                continue;
            }
            // A list's row: the grid column of that field, on the last row.
            bool inGrid = false;
            for (QAbstractItemView *g : p->findChildren<QAbstractItemView *>()) {
                const int last = g->model()->rowCount() - 1;
                for (int c = 0; last >= 0 && c < g->model()->columnCount(); ++c)
                    if (g->model()->headerData(c, Qt::Horizontal).toString() == field
                        && g->model()->index(last, c).data().toString() == StoredText::shown(value))
                        inGrid = true;
            }
            QVERIFY2(inGrid, qPrintable(table + "." + field + " not shown in its grid"));
        }
    }

    if (printable) {
        closeAllWindows();
        Database::closeAll();
        const QList<PrintedWord> out = printed(dir.path(), QStringLiteral("GENERADOR.RPT"));
        QVERIFY2(!out.isEmpty(), "nothing printed");
        // A multi-line value prints line by line.
        for (const QString &v : printedValues)
            for (const QString &line : QString(v).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split(QLatin1Char('\n')))
                if (!line.trimmed().isEmpty())
                    QVERIFY2(printedExactly(out, line), qPrintable(QStringLiteral("not printed literally: ") + line));
    }
}

// Folder names: any character a file name may hold, in the program folder
// and in the user's data folder. The declaration stores, prints (the
// template's path is built from the program folder) and exports from the one
// file the program found, whatever the name holds.
void TestBadInput::oddFolderNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("readOnly");  // installed: the declaration in the user's data folder
    const QStringList names = {" con  blancos ", "back\\slash", "punto;y;coma", "apostrofe'", "comillas\"dobles",
                               "igual=signo", "Declaración ñandú €", "-guion", "file:datos", "file:", "%41?mode=ro#x"};
    for (const QString &n : names) {
        QTest::newRow(qPrintable("program folder " + n)) << n << false;
        QTest::newRow(qPrintable("data folder " + n)) << n << true;
    }
}

void TestBadInput::oddFolderNames()
{
    QFETCH(QString, name);
    QFETCH(bool, readOnly);
    QTemporaryDir base;
    const QString program = base.filePath(name);
    QVERIFY(QDir().mkpath(program));
    QVERIFY(copyDeliveredDatabase(QDir(program).filePath("Solicitudes.mdb")));
    const QDir bin(QStringLiteral(SOLICITUDES_BIN_DIR));
    for (const QString &rpt : bin.entryList({QStringLiteral("*.RPT")}, QDir::Files))
        QVERIFY(QFile::copy(bin.filePath(rpt), QDir(program).filePath(rpt)));
    // Where a name read back from a text would lead instead.
    if (name.contains('\\')) {
        QVERIFY(QDir().mkpath(base.filePath(QString(name).replace('\\', '/'))));
        QVERIFY(copyDeliveredDatabase(base.filePath(QString(name).replace('\\', '/') + "/Solicitudes.mdb")));
    }
    const QString dataHome = base.filePath(name + "datos");
    qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome));
    std::unique_ptr<ReadOnlyTree> installed;
    if (readOnly) {
        installed = std::make_unique<ReadOnlyTree>(program);
        if (!installed->ok())
            SKIP_HERE(installed->error());
    }
    auto restore = qScopeGuard([&] {
        closeAllWindows();
        Database::closeAll();
        StartupCheck::releaseLocks();
        Location::setProgramDirectory(QString());
        qunsetenv("XDG_DATA_HOME");
    });
    const QString db = readOnly ? dataHome + "/Solicitudes/Solicitudes.mdb" : program + "/Solicitudes.mdb";

    BoxScript boxes;
    QCOMPARE(startApplication(program), 0);
    QCOMPARE(Location::databasePath(), db);
    Page *page = Navigation::show(QStringLiteral("Form1"));
    QVERIFY(page);
    const QString company = QStringLiteral("EMPRESA DE PRUEBA");
    enterAll(page, {{"Text1", company}, {"Text2", "30712345678"}, {"Text3", "01/03/1998"}, {"Text4", "CALLE"},
                    {"Text8", "LOCALIDAD"}, {"Text9", "1000"}, {"Text11", "CALLE"}, {"Text15", "LOCALIDAD"},
                    {"Text16", "2000"}});
    click(page, "Command1");
    VERIFY_BOXES(boxes);
    QCOMPARE(queryRows(db, "SELECT NOMBRE FROM SOL_GENERAL"), QList<QVariantList>{{company}});

    // The print dialog finds its template in the program folder.
    Page *print = Navigation::showPrintDialog(QStringLiteral("OPERADOR.RPT"));
    QVERIFY(print);
    control<QRadioButton>(print, "Option3")->setChecked(true);
    QTemporaryDir out;
    const QString pdf = out.filePath("declaracion.pdf");
    FileDialogs::nextAnswer = FileDialogs::Answer{pdf};
    click(print, "Command1");
    VERIFY_BOXES(boxes);
    QVERIFY2(printedExactly(printedWords(pdf), company), "the company is not in the printout");
    print->close();
    processDeletes();

    // The export copies that same file.
    Page *exporter = Navigation::show(QStringLiteral("frmExportarDb"));
    QVERIFY(exporter);
    type(exporter, "Combo1", out.path());
    boxes.expect(Texts::ExportPrompt, Texts::ExportTitle, Messages::Buttons::OkCancel, Messages::Answer::Ok)
        .expect(Texts::ExportDone, Texts::ExportTitle, Messages::Buttons::YesNo, Messages::Answer::No);
    click(exporter, "Command1");
    VERIFY_BOXES(boxes);
    const QString copy = out.filePath("SOLICITUDES.MDB");
    QCOMPARE(queryRows(copy, "SELECT NOMBRE FROM SOL_GENERAL"), QList<QVariantList>{{company}});
    QCOMPARE(boxes.shown().last().detail, "HUELLA DE LA COPIA EXPORTADA: " + Fingerprint::unbroken(Fingerprint::of(db)));
    if (name.contains('\\'))
        QVERIFY(queryRows(base.filePath(QString(name).replace('\\', '/') + "/Solicitudes.mdb"),
                          "SELECT NOMBRE FROM SOL_GENERAL").isEmpty());
}

SOLICITUDES_TEST_MAIN(TestBadInput)
#include "tst_badinput.moc"
