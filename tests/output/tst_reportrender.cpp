// The delivered templates rendered from filled databases: every stored value
// on paper, hostile text printed literally, the page frame on every page, and
// the same pages from the PDF writer, the preview and the printer.
#include "core/db/Database.h"
#include "core/Failure.h"
#include "core/db/Schema.h"
#include "gui/output/ReportComponent.h"
#include "core/declaration/Declaration.h"
#include "core/report/ReportDocument.h"
#include "core/report/ReportParts.h"
#include "support/PrintedText.h"
#include "support/TestSupport.h"

#include "gui/output/ReportPreview.h"
#include <QAction>
#include <QPrinter>
#include <QPageSize>
#include <QPainter>
#include <QProgressDialog>
#include <QTimer>
#include <QProcess>
#include <QCryptographicHash>
#include <unistd.h>
#include <QRegularExpression>
#include <QtTest>
#include "gui/app/Messages.h"
#include "gui/app/QtChildren.h"
#include "core/declaration/Completeness.h"
#include "core/declaration/Fingerprint.h"
#include <QLineEdit>
#include <QPrintDialog>
#include <QStandardPaths>
#include <functional>

namespace {

const QStringList applicantTables = {"SOL_GENERAL", "ADMINIST", "DIRECTOR", "REPLEGAL", "REPTECNI"};
const QStringList singleRecord = {"SOL_GENERAL", "GEN_UBIC", "GEN_MEDI", "GEN_LIXI", "GEN_FACT", "OPE_UBIC", "TRA_MTEC"};

QStringList kindTables(const QString &prefix)
{
    QStringList names;
    for (const Schema::Table &t : Schema::tables())
        if (t.name.startsWith(prefix))
            names << t.name;
    return names;
}

QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(120000) || p.exitCode() != 0)
        qWarning("%s failed: %s", qPrintable(program), p.readAllStandardError().constData());
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString pdfText(const QString &pdf, int page = 0)
{
    QStringList args = {"-raw", "-enc", "UTF-8"};
    if (page > 0)
        args << "-f" << QString::number(page) << "-l" << QString::number(page);
    return run("pdftotext", args << pdf << "-");
}

int pdfPages(const QString &pdf)
{
    const auto m = QRegularExpression("Pages:\\s+(\\d+)").match(run("pdfinfo", {pdf}));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

QString squeezed(QString s)
{
    s.remove(QRegularExpression("\\s+"));
    return s;
}

// A short single-word value for row `row` of field `field` of table `table`:
// two letters for the table, one for the field, then the row. Short enough to
// fit the narrowest column on one line, so each is one word of the PDF text.
QString mark(int table, int field, int row)
{
    return QString("%1%2%3%4").arg(QChar('A' + table / 26)).arg(QChar('A' + table % 26)).arg(QChar('A' + field)).arg(row);
}

QString markOf(const QString &table, const QString &field, int row)
{
    const QList<Schema::Table> &all = Schema::tables();
    for (int i = 0; i < all.size(); ++i)
        if (all.at(i).name == table)
            return mark(i, int(all.at(i).fields.indexOf(field)), row);
    return {};
}

// Fills the applicant's tables and every table of the kind: `rows` rows in
// each list, one in each single-record table, every value distinct. Returns
// the values that must be printed.
using ValueOf = std::function<QString(const QString &table, const QString &field, int row)>;

QStringList fill(const QString &db, int code, const QString &prefix, int rows, const ValueOf &valueOf = markOf,
                 const QHash<QString, int> &rowsOf = {})
{
    QStringList printed;
    sqlite3 *conn = Database::connection(db);
    for (const QString &name : applicantTables + kindTables(prefix)) {
        const Schema::Table *t = Schema::table(name);
        const int count = singleRecord.contains(name) ? 1 : rowsOf.value(name, rows);
        QStringList marks;
        for (int i = 0; i < t->fields.size(); ++i)
            marks << "?";
        const QString sql = QString("INSERT INTO %1 (%2) VALUES (%3)").arg(name, t->fields.join(','), marks.join(','));
        Database::exec(conn, "BEGIN", QString());
        for (int r = 1; r <= count; ++r) {
            QVariantList values;
            for (const QString &f : t->fields) {
                if (f == "SOLICITUD") {
                    values << 10;
                } else if (name == "SOL_GENERAL" && f == "CODIGO") {
                    values << code;
                } else if (name == "GEN_FACT") {
                    values << 0;
                } else if (name == "REPLEGAL" && f == "CARGO") {
                    values << QVariant();
                } else {
                    const QString v = valueOf(name, f, r);
                    values << v;
                    printed << v;
                }
            }
            try {
                Database::Statement q(conn, sql, QString());
                for (int i = 0; i < values.size(); ++i)
                    q.bind(i + 1, values[i]);
                q.done();
            } catch (const Failure &e) {
                qWarning("%s", qPrintable(e.cause()));
            }
        }
        Database::exec(conn, "COMMIT", QString());
    }
    return printed;
}

// What fill() leaves out of a complete declaration: a real start date and
// valid CUITs.
bool completed(const QString &db)
{
    if (!execOn(db, "UPDATE SOL_GENERAL SET FINICIO = '01/03/1998', CUIT = '30712345671'"))
        return false;
    for (const char *officers : {"ADMINIST", "DIRECTOR", "REPLEGAL", "REPTECNI"})
        if (!execOn(db, QStringLiteral("UPDATE %1 SET CUIT2 = '20123456786'").arg(QLatin1String(officers))))
            return false;
    return true;
}

// The text without the time of printing, which differs between two prints.
QString unstamped(QString text)
{
    static const QRegularExpression stamp("IMPRESO\\s+EL\\s+\\d\\d/\\d\\d/\\d{4}\\s+\\d\\d:\\d\\d:\\d\\d");
    return text.remove(stamp);
}

QSet<QString> words(const QString &text)
{
    const QStringList w = text.split(QRegularExpression("\\s+"), Qt::SkipEmptyParts);
    return QSet<QString>(w.begin(), w.end());
}

} // namespace

class tst_ReportRender : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void everyValueOnEveryPage_data();
    void everyValueOnEveryPage();
    void hostileTextIsPrintedLiterally();
    void valuesReadAsStored();
    void valuesPrintAsStored_data();
    void valuesPrintAsStored();
    void emptyListsSayNoData();
    void previewPrinterAndPdfGiveTheSamePages();
    void previewPaintsOnlyThePagesInSight();
    void printerFailureIsReported();
    void longPrintShowsProgressAndCancels_data();
    void longPrintShowsProgressAndCancels();
    void noProgressOverADialog_data();
    void noProgressOverADialog();
    void pdfNeverReplacesAnInput_data();
    void pdfNeverReplacesAnInput();
    // A declaration that reads like a form.
    void longValuesStayInTheirCells_data();
    void longValuesStayInTheirCells();
    void emptyDeclarationIsTheWholeForm_data() { longValuesStayInTheirCells_data(); }
    void emptyDeclarationIsTheWholeForm();
    void sectionsKeepTheirPlaceEmptyOrFull();
    void textReadsAsTyped();
    void rowTallerThanAPageIsCutBetweenLines();
    void pdfIsProposedInTheDocumentsFolder();
    void longAddressesBreakAtTheirPunctuation();
    void gridStaysVisibleAtLowResolution();
    void samePagesWithAnyFonts();
    void samePagesInPieces();
    // What ties the paper to the file, and what a draft lacks.
    void footerCarriesTheFingerprint();
    void missingItemsOnlyWhenSomethingIsMissing();
    void lastPageHasTheRegistryBoxAndThePrintingTime_data();
    void lastPageHasTheRegistryBoxAndThePrintingTime();
};

void tst_ReportRender::cleanup()
{
    ReportComponent::previewHook.reset();
    ReportComponent::printDialogHook.reset();
}

void tst_ReportRender::everyValueOnEveryPage_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("repeatedHeader");  // the column header of the first list table of the kind
    QTest::addColumn<QString>("repeatedTable");
    const struct {
        const char *file;
        int code;
        const char *prefix;
        const char *kind;
        const char *header;
        const char *table;
    } kinds[] = {
        {"GENERADOR.RPT", 1, "GEN_", "GENERADOR", "FECHA DE INGRESO", "GEN_PERS"},
        {"OPERADOR.RPT", 2, "OPE_", "OPERADOR", "CUIT / CUIL", "ADMINIST"},
        {"TRANSPORTISTA.RPT", 3, "TRA_", "TRANSPORTISTA", "IDENTIFICACIÓN", "TRA_CONT"},
    };
    for (const auto &k : kinds) {
        for (int rows : {2, 150}) {
            QTest::addRow("%s %d", k.kind, rows) << k.file << k.code << k.prefix << k.kind << rows << k.header << k.table;
        }
    }
}

void tst_ReportRender::everyValueOnEveryPage()
{
    QFETCH(QString, file);
    QFETCH(int, code);
    QFETCH(QString, prefix);
    QFETCH(QString, kind);
    QFETCH(int, rows);
    QFETCH(QString, repeatedHeader);
    QFETCH(QString, repeatedTable);
    TestProgramDir dir;
    const QStringList printed = fill(dir.databasePath(), code, prefix, rows);

    const auto doc = Declaration::print(dir.path() + "/" + file, dir.databasePath());
    const QString pdf = dir.path() + "/out.pdf";
    doc->writePdf(pdf);
    const int pages = pdfPages(pdf);
    QCOMPARE(pages, doc->pageCount());
    if (rows > 100)
        QVERIFY(pages > 10);

    const QString all = pdfText(pdf);
    if (!qEnvironmentVariableIsEmpty("KEEP_PDF"))
        QFile::copy(pdf, QDir(qEnvironmentVariable("KEEP_PDF")).filePath(QString("%1-%2.pdf").arg(file).arg(rows)));
    const QSet<QString> printedWords = words(all);
    for (const QString &v : printed)
        QVERIFY2(printedWords.contains(v), qPrintable(v + " not printed"));
    QVERIFY(squeezed(all).contains(squeezed("INSCRIPCIÓN COMO " + kind)));
    QVERIFY(all.contains("FIRMA") && all.contains("ACLARACIÓN"));

    const QString company = markOf("SOL_GENERAL", "NOMBRE", 1);
    const QString listMark = markOf(repeatedTable, Schema::table(repeatedTable)->fields.last(), 1).chopped(1);
    int pagesWithList = 0;
    for (int p = 1; p <= pages; ++p) {
        const QString text = pdfText(pdf, p);
        const QString where = QString("page %1").arg(p);
        QVERIFY2(text.contains(QString("Página %1 de %2").arg(p).arg(pages)), qPrintable(where));
        QVERIFY2(squeezed(text).contains(squeezed("DECLARACIÓN JURADA - " + kind)), qPrintable(where));
        QVERIFY2(words(text).contains(company), qPrintable(where));
        // A list that runs over several pages shows its column headers on each.
        const QSet<QString> w = words(text);
        if (std::any_of(w.begin(), w.end(), [&](const QString &x) { return x.startsWith(listMark); })) {
            ++pagesWithList;
            QVERIFY2(squeezed(text).contains(squeezed(repeatedHeader)), qPrintable(where));
            // Where the list goes on from the page before, the page says so.
            if (pagesWithList > 1)
                QVERIFY2(text.contains("(continuación)"), qPrintable(where));
        }
    }
    QVERIFY(pagesWithList >= (rows > 100 ? 2 : 1));
}

void tst_ReportRender::hostileTextIsPrintedLiterally()
{
    TestProgramDir dir;
    const QString db = dir.databasePath();
    QVERIFY(execOn(db, "INSERT INTO SOL_GENERAL (CODIGO, NOMBRE, EMAIL) VALUES (2, ?, ?)",
                   {"ACME <b>&</b>", "<script>alert(1)</script>"}));
    QVERIFY(execOn(db, "INSERT INTO ADMINIST (NOMBRE, CARGO) VALUES (?, ?)", {"O'HARA \"EL\" &amp;", "{{SOL_GENERAL.CUIT}}"}));
    QVERIFY(execOn(db, "INSERT INTO OPE_UBIC (CALLE, HABILITA) VALUES (?, ?)", {"<i>CALLE</i>", "LINEA UNO\nLINEA DOS\r\nLINEA TRES"}));

    const auto doc = Declaration::print(dir.path() + "/OPERADOR.RPT", db);
    const QString pdf = dir.path() + "/out.pdf";
    doc->writePdf(pdf);
    const QString text = pdfText(pdf);
    const QString all = squeezed(text);
    for (const char *v : {"ACME <b>&</b>", "<script>alert(1)</script>", "O'HARA \"EL\" &amp;", "{{SOL_GENERAL.CUIT}}", "<i>CALLE</i>"})
        QVERIFY2(all.contains(squeezed(v)), qPrintable(v));
    // The lines of a multi-line text stay lines of their own.
    const QStringList lines = text.split('\n');
    for (const char *l : {"LINEA UNO", "LINEA DOS", "LINEA TRES"}) {
        const auto found = std::find_if(lines.begin(), lines.end(), [l](const QString &s) { return s.contains(l); });
        QVERIFY2(found != lines.end(), l);
        QCOMPARE(found->count("LINEA"), 1);
    }
}

// A value prints as it is stored, and cannot change how its neighbours read:
// a right-to-left override at the end of the name would otherwise print the
// CUIT after it reversed; runs of blanks are kept.
void tst_ReportRender::valuesReadAsStored()
{
    TestProgramDir dir;
    const QString db = dir.databasePath();
    const QString name = QStringLiteral("ACME SA ") + QChar(0x202E);
    QVERIFY(execOn(db, "INSERT INTO SOL_GENERAL (CODIGO, NOMBRE, CUIT, RCALLE) VALUES (2, ?, '20-12345678-9', 'AV.   DE   MAYO')",
                   {name}));
    const auto doc = Declaration::print(dir.path() + "/OPERADOR.RPT", db);
    const QString pdf = dir.path() + "/out.pdf";
    doc->writePdf(pdf);
    const QStringList lines = printedLines(printedWords(pdf));
    const auto printed = [&](const QString &wanted) {
        return std::any_of(lines.begin(), lines.end(), [&](const QString &l) { return l.contains(wanted); });
    };
    QVERIFY2(printed("ACME SA [U+202E] - CUIT 20-12345678-9"), qPrintable(lines.mid(0, 3).join('\n')));
    QVERIFY2(printed(" AV.   DE   MAYO"), qPrintable(lines.filter("MAYO").join('\n')));
}

void tst_ReportRender::valuesPrintAsStored_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("printed");
    const auto u = [](const char *utf8) { return QString::fromUtf8(utf8); };
    QTest::newRow("zero width space and joiner") << u("ACME\u200BSA\u200DX") << "ACME[U+200B]SA[U+200D]X";
    QTest::newRow("word joiner and byte order mark inside")
        << u("20\u206012345678") + QChar(0xFEFF) + "6" << "20[U+2060]12345678[U+FEFF]6";
    QTest::newRow("byte order mark first") << QChar(0xFEFF) + QString("RUTA 8") << "[U+FEFF]RUTA 8";
    QTest::newRow("soft hyphen") << u("SOLVEN\u00ADTES") << "SOLVEN[U+00AD]TES";
    QTest::newRow("bidi override") << u("A \u202E 1500") << "A [U+202E] 1500";
    QTest::newRow("Hebrew letter before digits") << u("\u05D0 6 12345678 20") << u("\u05D0 6 12345678 20");
    QTest::newRow("Hebrew letter after digits") << u("20 12345678 6 \u05D0") << u("20 12345678 6 \u05D0");
    QTest::newRow("Arabic letter and an amount") << u("\u0628 1,5 t") << u("\u0628 1,5 t");
    QTest::newRow("Arabic-Indic digits") << u("\u0661 \u0662 3") << u("\u0661 \u0662 3");
}

// Every value prints as stored: what shows nothing or reorders is shown as
// [U+XXXX], and the words of a value with a right-to-left letter stand on
// the paper, left to right, in their stored order (the glyphs' places in the
// PDF, not the order pdftotext reads them in). The report's only font has no
// bidirectional isolates; the value's override is what Qt lays out.
void tst_ReportRender::valuesPrintAsStored()
{
    QFETCH(QString, stored);
    QFETCH(QString, printed);
    TestProgramDir dir;
    const QString db = dir.databasePath();
    // Its bytes as they are (a text bound as UTF-16 loses a byte order mark first).
    QVERIFY(execOn(db, "INSERT INTO SOL_GENERAL (CODIGO, NOMBRE, RCALLE) VALUES (2, 'ACME', CAST(? AS TEXT))", {stored.toUtf8()}));
    const auto doc = Declaration::print(dir.path() + "/OPERADOR.RPT", db);
    const QString pdf = dir.path() + "/out.pdf";
    doc->writePdf(pdf);
    const QStringList lines = printedLines(printedWords(pdf));
    const QString wanted = "CALLE " + printed;
    QVERIFY2(std::any_of(lines.begin(), lines.end(), [&](const QString &l) { return l.simplified() == wanted; }),
             qPrintable(wanted + " | " + lines.filter("CALLE").join(" | ")));
}

void tst_ReportRender::emptyListsSayNoData()
{
    TestProgramDir dir;
    const auto doc = Declaration::print(dir.path() + "/TRANSPORTISTA.RPT", dir.databasePath());
    // The four officer lists and the eight transporter tables say so; the
    // company record prints its labels with the values blank.
    QCOMPARE(doc->bodyText().count("SIN DATOS"), 4 + 8);
}

void tst_ReportRender::previewPrinterAndPdfGiveTheSamePages()
{
    TestProgramDir dir;
    fill(dir.databasePath(), 3, "TRA_", 60);
    const QString path = dir.path() + "/TRANSPORTISTA.RPT";
    const auto doc = Declaration::print(path, dir.databasePath());
    const QString pdf = dir.path() + "/writer.pdf";
    doc->writePdf(pdf);
    const int pages = pdfPages(pdf);
    QVERIFY(pages > 3);

    ReportComponent component;
    component.setReportFileName(path);
    int previewPages = -1;
    const QString fromPreview = dir.path() + "/preview.pdf";
    ReportComponent::previewHook = [&](ReportPreview &preview) {
        previewPages = preview.pageCount();
        // The preview's print button, its print dialog left on a file.
        ReportComponent::printDialogHook = [&](QPrinter &printer) {
            printer.setOutputFileName(fromPreview);
            return true;
        };
        const QList<QAction *> actions = preview.findChildren<QAction *>();
        const auto print = std::find_if(actions.begin(), actions.end(), [](QAction *a) { return a->text() == "Imprimir..."; });
        QVERIFY(print != actions.end());
        (*print)->trigger();
    };
    BoxScript boxes;
    component.setDestination(ReportComponent::Window);
    component.printReport();
    QCOMPARE(previewPages, pages);
    QCOMPARE(pdfPages(fromPreview), pages);
    QCOMPARE(squeezed(unstamped(pdfText(fromPreview))), squeezed(unstamped(pdfText(pdf))));

    const QString printed = dir.path() + "/printer.pdf";
    ReportComponent::printDialogHook = [&](QPrinter &printer) {
        printer.setOutputFileName(printed);
        return true;
    };
    component.setDestination(ReportComponent::Printer);
    component.printReport();
    QCOMPARE(pdfPages(printed), pages);
    QVERIFY(pdfText(printed, pages).contains(QString("Página %1 de %1").arg(pages)));
    QCOMPARE(squeezed(unstamped(pdfText(printed))), squeezed(unstamped(pdfText(pdf))));

    // A cancelled print dialog prints nothing and says nothing.
    QFile::remove(printed);
    ReportComponent::printDialogHook = [](QPrinter &) { return false; };
    component.printReport();
    QVERIFY(!QFile::exists(printed));
    VERIFY_BOXES(boxes);
}

// The preview of a long declaration paints the pages as they come into
// sight: going from the first page to the last shows the last one and paints
// a few, not every page.
void tst_ReportRender::previewPaintsOnlyThePagesInSight()
{
    TestProgramDir dir;
    fill(dir.databasePath(), 3, "TRA_", 150);
    ReportComponent component;
    component.setReportFileName(dir.path() + "/TRANSPORTISTA.RPT");
    component.setDestination(ReportComponent::Window);
    int pages = 0, painted = 0, at = 0, dark = 0;
    ReportComponent::previewHook = [&](ReportPreview &preview) {
        preview.resize(800, 600);
        preview.show();
        QVERIFY(QTest::qWaitForWindowExposed(&preview));
        pages = preview.pageCount();
        preview.setCurrentPage(pages);
        const QImage shown = preview.grab().toImage();
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                dark += qGray(shown.pixel(x, y)) < 60;
        at = preview.currentPage();
        painted = preview.pagesPainted();
    };
    BoxScript boxes;
    component.printReport();
    QVERIFY(pages > 100);
    QCOMPARE(at, pages);
    QVERIFY2(painted > 0 && painted < 8, qPrintable(QString::number(painted)));
    QVERIFY2(dark > 500, qPrintable(QString::number(dark)));  // its text and rules
    VERIFY_BOXES(boxes);
}

void tst_ReportRender::printerFailureIsReported()
{
    TestProgramDir dir;
    ReportComponent component;
    component.setReportFileName(dir.path() + "/OPERADOR.RPT");
    component.setDestination(ReportComponent::Printer);
    // Without a print service (the tests' own is not there) nothing but a
    // file can be chosen; a dialog left without one prints nothing, and says so.
    ReportComponent::printDialogHook = [](QPrinter &printer) {
        printer.setOutputFileName(QString());
        return true;
    };
    BoxScript boxes;
    boxes.expect("NO SE PUDO IMPRIMIR EL INFORME\rNO SE ELIGIO IMPRESORA NI ARCHIVO PDF", "IMPRESION", Messages::Buttons::Ok,
                 Messages::Answer::Ok);
    component.printReport();
    VERIFY_BOXES(boxes);

    // A PDF file that cannot be written.
    component.setDestination(ReportComponent::PdfFile);
    FileDialogs::nextAnswer = FileDialogs::Answer{"/nonexistent-folder/x.pdf"};
    BoxScript pdfBoxes;
    pdfBoxes.expect("NO SE PUDO IMPRIMIR EL INFORME\rNO SE PUEDE ESCRIBIR EL ARCHIVO /nonexistent-folder/x.pdf (NO SUCH FILE OR DIRECTORY)",
                    "IMPRESION", Messages::Buttons::Ok, Messages::Answer::Ok);
    component.printReport();
    VERIFY_BOXES(pdfBoxes);
}

void tst_ReportRender::longPrintShowsProgressAndCancels_data()
{
    QTest::addColumn<int>("destination");
    QTest::newRow("pdf file") << int(ReportComponent::PdfFile);
    QTest::newRow("system print dialog, to a file") << int(ReportComponent::Printer);
}

// A print that takes more than a moment shows its progress with Cancel;
// cancelled while the pages are made, it leaves no PDF file (nor a part of
// one) and says nothing.
void tst_ReportRender::longPrintShowsProgressAndCancels()
{
    QFETCH(int, destination);
    TestProgramDir dir;
    fill(dir.databasePath(), 3, "TRA_", 800);
    ReportComponent component;
    component.setReportFileName(dir.path() + "/TRANSPORTISTA.RPT");
    component.setDestination(destination);
    const QString pdf = dir.path() + "/largo.pdf";
    FileDialogs::nextAnswer = FileDialogs::Answer{pdf};
    ReportComponent::printDialogHook = [&](QPrinter &printer) {
        printer.setOutputFileName(pdf);
        return true;
    };
    QString seen;
    QTimer watch;
    connect(&watch, &QTimer::timeout, this, [&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *progress = qobject_cast<QProgressDialog *>(w);
            if (progress && progress->isVisible() && seen.isEmpty() && progress->labelText() == "IMPRIMIENDO EL INFORME...") {
                seen = progress->windowTitle();
                progress->cancel();
            }
        }
    });
    watch.start(20);
    BoxScript boxes;
    component.printReport();
    QCOMPARE(seen, QStringLiteral("IMPRESION"));
    QVERIFY(!QFileInfo::exists(pdf));
    QCOMPARE(QDir(dir.path()).entryList({"largo*"}, QDir::Files | QDir::Hidden), QStringList());
    VERIFY_BOXES(boxes);
}

void tst_ReportRender::noProgressOverADialog_data()
{
    QTest::addColumn<int>("destination");
    QTest::newRow("pdf file") << int(ReportComponent::PdfFile);
    QTest::newRow("system print dialog, to a file") << int(ReportComponent::Printer);
    QTest::newRow("preview") << int(ReportComponent::Window);
}

// However long the user takes in a dialog (the file dialog, the system print
// dialog, the preview), no progress box comes up over it, and the print then
// has every page.
void tst_ReportRender::noProgressOverADialog()
{
    QFETCH(int, destination);
    TestProgramDir dir;
    fill(dir.databasePath(), 3, "TRA_", 12);
    const QString path = dir.path() + "/TRANSPORTISTA.RPT";
    const int pages = Declaration::print(path, dir.databasePath())->pageCount();
    QVERIFY(pages > 2);
    ReportComponent component;
    component.setReportFileName(path);
    component.setDestination(destination);
    // The program's own work on so small a declaration is over in a moment:
    // no box is due at any time, not even a hidden one (it would come up by
    // its own timer).
    QStringList boxes;
    QTimer watch;
    connect(&watch, &QTimer::timeout, this, [&] {
        for (QWidget *w : QApplication::allWidgets())
            if (auto *box = qobject_cast<QProgressDialog *>(w))
                boxes << box->labelText() + (box->isVisible() ? " (shown)" : " (hidden)");
    });
    watch.start(20);
    const int userTakes = 3 * 500;  // well over the progress box's delay
    const QString pdf = dir.path() + "/declaracion.pdf";
    FileDialogs::nextAnswer = FileDialogs::Answer{pdf, userTakes};
    ReportComponent::printDialogHook = [&](QPrinter &printer) {
        QTest::qWait(userTakes);
        printer.setOutputFileName(pdf);
        return true;
    };
    int previewed = 0;
    ReportComponent::previewHook = [&](ReportPreview &preview) {
        preview.show();
        // The user reads the pages, one after the other.
        for (int p = 1; p <= preview.pageCount(); ++p) {
            preview.setCurrentPage(p);
            QTest::qWait(userTakes / preview.pageCount());
        }
        previewed = preview.pageCount();
    };
    BoxScript none;
    component.printReport();
    QVERIFY2(boxes.isEmpty(), qPrintable("progress over the dialog: " + boxes.join(", ")));
    if (destination == ReportComponent::Window)
        QCOMPARE(previewed, pages);
    else
        QCOMPARE(pdfPages(pdf), pages);
    VERIFY_BOXES(none);
}

void tst_ReportRender::pdfNeverReplacesAnInput_data()
{
    QTest::addColumn<int>("destination");
    QTest::addColumn<QString>("target");   // %1: the program directory
    QTest::addColumn<QString>("link");     // made a symbolic link to this first, when given
    QTest::addColumn<QString>("refusal");  // %1: the target as chosen
    const QString declaration = "EL PDF NO PUEDE REEMPLAZAR A LA DECLARACION (%1): ELIJA OTRO NOMBRE";
    const QString side = "EL PDF NO PUEDE REEMPLAZAR A UN ARCHIVO DE LA DECLARACION (%1): ELIJA OTRO NOMBRE";
    const QString tpl = "EL PDF NO PUEDE REEMPLAZAR A UNA PLANTILLA DEL INFORME (%1): ELIJA OTRO NOMBRE";
    const QString link = "EL ARCHIVO %1 ES UN ENLACE A OTRO ARCHIVO: ELIJA OTRO NOMBRE PARA EL PDF";
    const int pdf = ReportComponent::PdfFile, printer = ReportComponent::Printer;
    QTest::newRow("the declaration") << pdf << "%1/Solicitudes.mdb" << "" << declaration;
    QTest::newRow("through ..") << pdf << "%1/sub/../Solicitudes.mdb" << "" << declaration;
    QTest::newRow("in other case") << pdf << "%1/SOLICITUDES.MDB" << "" << declaration;
    QTest::newRow("its journal") << pdf << "%1/Solicitudes.mdb-journal" << "" << side;
    QTest::newRow("its -wal") << pdf << "%1/Solicitudes.mdb-wal" << "" << side;
    QTest::newRow("a template") << pdf << "%1/TRANSPORTISTA.RPT" << "" << tpl;
    QTest::newRow("a second hard link") << pdf << "%1/sub/copia.pdf" << "hard" << declaration;
    QTest::newRow("a link to the declaration") << pdf << "%1/sub/enlace.pdf" << "%1/Solicitudes.mdb" << link;
    QTest::newRow("a link to another file") << pdf << "%1/sub/otro.pdf" << "%1/sub/notas.txt" << link;
    QTest::newRow("print dialog file: the program") << printer << "@program" << "" << "EL PDF NO PUEDE REEMPLAZAR AL PROGRAMA (%1): ELIJA OTRO NOMBRE";
    QTest::newRow("print dialog file: the declaration") << printer << "%1/Solicitudes.mdb" << "" << declaration;
    QTest::newRow("print dialog file: a template") << printer << "%1/OPERADOR.RPT" << "" << tpl;
}

// A PDF aimed at an input of the program (the declaration, its side files, a
// template, the program) or at a link is refused with a message, and nothing
// is written anywhere.
void tst_ReportRender::pdfNeverReplacesAnInput()
{
    QFETCH(int, destination);
    QFETCH(QString, target);
    QFETCH(QString, link);
    QFETCH(QString, refusal);
    TestProgramDir dir;
    QVERIFY(QDir(dir.path()).mkdir("sub"));
    QFile notes(dir.path() + "/sub/notas.txt");
    QVERIFY(notes.open(QIODevice::WriteOnly) && notes.write("notas\n") == 6);
    notes.close();
    const QString chosen = target == "@program" ? QCoreApplication::applicationFilePath() : target.arg(dir.path());
    if (link == "hard")
        QVERIFY(::link(QFile::encodeName(dir.databasePath()).constData(), QFile::encodeName(chosen).constData()) == 0);
    else if (!link.isEmpty())
        QVERIFY(QFile::link(link.arg(dir.path()), chosen));
    const auto contents = [&] {
        QStringList all;
        for (const QString &f : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden) + QStringList{"sub/notas.txt"}) {
            QFile file(dir.path() + "/" + f);
            file.open(QIODevice::ReadOnly);
            all << f + " " + QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex();
        }
        return all;
    };
    const QStringList before = contents();
    const QStringList names = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System) + QDir(dir.path() + "/sub").entryList(QDir::AllEntries | QDir::Hidden | QDir::System);

    ReportComponent component;
    component.setReportFileName(dir.path() + "/OPERADOR.RPT");
    component.setDestination(destination);
    FileDialogs::nextAnswer = FileDialogs::Answer{chosen};
    ReportComponent::printDialogHook = [&](QPrinter &printer) {
        printer.setOutputFileName(chosen);
        return true;
    };
    BoxScript boxes;
    boxes.expect("NO SE PUDO IMPRIMIR EL INFORME\r" + refusal.arg(chosen), "IMPRESION", Messages::Buttons::Ok, Messages::Answer::Ok);
    component.printReport();
    VERIFY_BOXES(boxes);
    QCOMPARE(contents(), before);
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System) + QDir(dir.path() + "/sub").entryList(QDir::AllEntries | QDir::Hidden | QDir::System), names);
    if (!link.isEmpty() && link != "hard")
        QVERIFY(QFileInfo(chosen).isSymLink());
}

namespace {

const struct KindCase {
    const char *file;
    int code;
    const char *prefix;
    const char *kind;
} Kinds3[] = {
    {"GENERADOR.RPT", 1, "GEN_", "GENERADOR"},
    {"OPERADOR.RPT", 2, "OPE_", "OPERADOR"},
    {"TRANSPORTISTA.RPT", 3, "TRA_", "TRANSPORTISTA"},
};

// The words a template prints by itself (labels, headings, fixed text), each
// with the number of times it is written there: for a declaration with rows
// in every table (`full`) or without any. A label broken inside a word prints
// fewer of that word than this.
QHash<QString, int> templateWords(const QString &path, bool full)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    QString t = QString::fromUtf8(f.readAll());
    const auto dot = QRegularExpression::DotMatchesEverythingOption;
    t.remove(QRegularExpression("\\{\\{!.*?!\\}\\}", dot));
    t.remove(QRegularExpression("<style>.*?</style>", dot));
    t.remove(QRegularExpression(full ? "\\{\\{\\^(\\w+)\\}\\}.*?\\{\\{/\\1\\}\\}" : "\\{\\{[#?](\\w+)\\}\\}.*?\\{\\{/\\1\\}\\}", dot));
    t.replace(QRegularExpression("\\{\\{[^}]*\\}\\}"), " ");
    t.replace(QRegularExpression("<[^>]*>"), " ");
    QHash<QString, int> words;
    for (const QString &w : t.split(QRegularExpression("\\s+"), Qt::SkipEmptyParts))
        ++words[w];
    return words;
}

QHash<QString, int> countWords(const QString &text)
{
    QHash<QString, int> words;
    for (const QString &w : text.split(QRegularExpression("\\s+"), Qt::SkipEmptyParts))
        ++words[w];
    return words;
}

// The template's words that the PDF prints fewer times than the template has them.
QStringList brokenWords(const QString &templatePath, bool full, const QString &pdf)
{
    const QHash<QString, int> printed = countWords(run("pdftotext", {"-enc", "UTF-8", pdf, "-"}));
    const QHash<QString, int> wanted = templateWords(templatePath, full);
    QStringList broken;
    for (auto it = wanted.begin(); it != wanted.end(); ++it)
        if (printed.value(it.key()) < it.value())
            broken << QString("%1 (%2 of %3)").arg(it.key()).arg(printed.value(it.key())).arg(it.value());
    return broken;
}

// A long value: its mark, a word too long for any cell, then ordinary words.
QString longValue(const QString &table, const QString &field, int row)
{
    return markOf(table, field, row) + " " + QString("x%1").arg(markOf(table, field, row)).repeated(4).toLower()
           + "abcdefgh uno dos tres cuatro cinco seis";
}

} // namespace

void tst_ReportRender::longValuesStayInTheirCells_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("kind");
    for (const KindCase &k : Kinds3)
        QTest::newRow(k.kind) << k.file << k.code << k.prefix << k.kind;
}

// A very long value in every field and a list that crosses pages: no label
// breaks inside a word, every value is printed whole inside its cell, the
// columns keep their widths, and no page ends with a heading.
void tst_ReportRender::longValuesStayInTheirCells()
{
    QFETCH(QString, file);
    QFETCH(int, code);
    QFETCH(QString, prefix);
    QFETCH(QString, kind);
    TestProgramDir dir;
    const QStringList values = fill(dir.databasePath(), code, prefix, 1, longValue, {{"ADMINIST", 30}});
    const QString path = dir.path() + "/" + file;
    const auto doc = Declaration::print(path, dir.databasePath());
    const QString pdf = dir.path() + "/largo.pdf";
    doc->writePdf(pdf);
    // KEEP_PDF=FOLDER keeps the declaration, to look at.
    if (!qEnvironmentVariableIsEmpty("KEEP_PDF"))
        QFile::copy(pdf, QDir(qEnvironmentVariable("KEEP_PDF")).filePath("largo-" + file + ".pdf"));
    QVERIFY(doc->pageCount() > 2);

    const QStringList broken = brokenWords(path, true, pdf);
    QVERIFY2(broken.isEmpty(), qPrintable("labels broken: " + broken.join(", ")));
    const QList<PrintedWord> words = printedWords(pdf);
    for (const QString &v : values)
        QVERIFY2(printedExactly(words, v), qPrintable("not printed whole: " + v));

    // A long value never widens its column: the officers' columns start where
    // they start with short values.
    TestProgramDir shortDir;
    fill(shortDir.databasePath(), code, prefix, 1);
    const QString shortPdf = shortDir.path() + "/corto.pdf";
    Declaration::print(shortDir.path() + "/" + file, shortDir.databasePath())->writePdf(shortPdf);
    const auto columns = [](const QList<PrintedWord> &w) {
        QList<double> x;
        for (qsizetype i = 0; i < w.size(); ++i)
            if (w[i].text == "NOMBRE" && i + 2 < w.size() && w[i + 1].text == "TIPO" && w[i + 2].text == "DOC.")
                return QList<double>{w[i].x0, w[i + 1].x0};
        return x;
    };
    QVERIFY(!columns(words).isEmpty());
    QCOMPARE(columns(words), columns(printedWords(shortPdf)));

    // No page ends with a heading: the lowest line of each page's body is
    // not a section's heading.
    QStringList headings;
    for (const QString &line : run("pdftotext", {"-raw", "-enc", "UTF-8", pdf, "-"}).split('\n'))
        if (QRegularExpression("^\\d+\\. [A-ZÁÉÍÓÚÑ /()]+$").match(line.trimmed()).hasMatch())
            headings << line.trimmed();
    QVERIFY(headings.size() > 5);
    const QStringList lines = printedLines(words);
    int page = 0;
    QString lastBodyLine;
    for (qsizetype i = 0; i < words.size(); ++i) {
        if (words[i].page != page) {
            QVERIFY2(!headings.contains(lastBodyLine.trimmed()), qPrintable(QString("page %1 ends with %2").arg(page).arg(lastBodyLine)));
            page = words[i].page;
        }
        // The footer is the page's last line; the line above it ends the body.
        if (words[i].startsLine && !words[i].text.startsWith("Huella")) {
            QString line;
            for (qsizetype k = i; k < words.size() && (k == i || !words[k].startsLine); ++k)
                line += (k > i ? " " : "") + words[k].text;
            lastBodyLine = line;
        }
    }
}

// An empty declaration prints the whole form: every label, every list with
// its columns and "SIN DATOS", and the list of what it lacks.
void tst_ReportRender::emptyDeclarationIsTheWholeForm()
{
    QFETCH(QString, file);
    QFETCH(QString, kind);
    TestProgramDir dir;
    const QString path = dir.path() + "/" + file;
    const auto doc = Declaration::print(path, dir.databasePath());
    const QString pdf = dir.path() + "/vacia.pdf";
    doc->writePdf(pdf);
    const QStringList broken = brokenWords(path, false, pdf);
    QVERIFY2(broken.isEmpty(), qPrintable("labels missing or broken: " + broken.join(", ")));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const int lists = int(QString::fromUtf8(f.readAll())
                              .remove(QRegularExpression("\\{\\{!.*?!\\}\\}", QRegularExpression::DotMatchesEverythingOption))
                              .count(QRegularExpression("\\{\\{\\^\\w+\\}\\}")));
    QCOMPARE(doc->bodyText().count("SIN DATOS"), lists);
    const QString all = pdfText(pdf);
    QVERIFY(all.contains(Declaration::MissingHeading));
    sqlite3 *db = Database::connection(dir.databasePath());
    for (const Completeness::Item &item : Completeness::missing(db, kind))
        QVERIFY2(squeezed(all).contains(squeezed(item.what)), qPrintable(item.what));
}

// The sections stand where they stand whether their lists are empty or hold
// a row: a list without rows keeps its columns and says "SIN DATOS" in the
// height of a row.
void tst_ReportRender::sectionsKeepTheirPlaceEmptyOrFull()
{
    TestProgramDir empty, full;
    fill(full.databasePath(), 2, "OPE_", 1);
    const auto places = [](const TestProgramDir &dir) {
        const QString pdf = dir.path() + "/out.pdf";
        Declaration::print(dir.path() + "/OPERADOR.RPT", dir.databasePath())->writePdf(pdf);
        QStringList at;
        for (const PrintedWord &w : printedWords(pdf))
            if (w.startsLine && QRegularExpression("^\\d+\\.$").match(w.text).hasMatch())
                at << QString("%1 page %2 y %3").arg(w.text).arg(w.page).arg(w.y0, 0, 'f', 1);
        return at;
    };
    const QStringList emptyPlaces = places(empty);
    QVERIFY(emptyPlaces.size() >= 8);
    QCOMPARE(places(full).join('\n'), emptyPlaces.join('\n'));
}

// Printed text reads back as typed: no ligature signs ("ﬂ" for "fl").
void tst_ReportRender::textReadsAsTyped()
{
    TestProgramDir dir;
    QVERIFY(execOn(dir.databasePath(), "INSERT INTO SOL_GENERAL (CODIGO, NOMBRE, EMAIL) VALUES (2, ?, ?)",
                   {"AFLUENTES fluidos finos", "flujo@fiscal.com.ar"}));
    const QString pdf = dir.path() + "/out.pdf";
    Declaration::print(dir.path() + "/OPERADOR.RPT", dir.databasePath())->writePdf(pdf);
    const QString text = pdfText(pdf);
    QVERIFY(text.contains("AFLUENTES fluidos finos"));
    QVERIFY(text.contains("flujo@fiscal.com.ar"));
    for (const QChar c : text)
        QVERIFY2(c.unicode() < 0xFB00 || c.unicode() > 0xFB06, qPrintable(QString("ligature U+%1").arg(c.unicode(), 4, 16)));
}

// Only a row taller than a whole page is cut, and then between two lines:
// every line is printed once, whole, and the page after says the table goes on.
void tst_ReportRender::rowTallerThanAPageIsCutBetweenLines()
{
    TestProgramDir dir;
    QStringList lines;
    for (int i = 1; i <= 150; ++i)
        lines << QString("RENGLON %1 DEL ALMACENAJE").arg(i);
    QVERIFY(execOn(dir.databasePath(), "INSERT INTO SOL_GENERAL (CODIGO, NOMBRE) VALUES (1, 'GENERADORA')"));
    QVERIFY(execOn(dir.databasePath(), "INSERT INTO GEN_RESI (TIPO, RESIDUO, ALMACENA, TRATAMIEN) VALUES ('SOLIDOS', 'ESCORIA', ?, 'NINGUNO')",
                   {lines.join("\r\n")}));
    const auto doc = Declaration::print(dir.path() + "/GENERADOR.RPT", dir.databasePath());
    const QString pdf = dir.path() + "/alto.pdf";
    doc->writePdf(pdf);
    const QString text = pdfText(pdf);
    if (!qEnvironmentVariableIsEmpty("KEEP_PDF"))
        QFile::copy(pdf, QDir(qEnvironmentVariable("KEEP_PDF")).filePath("alto.pdf"));
    for (const QString &line : lines)
        QVERIFY2(text.count(QRegularExpression("\\b" + line + "\\b")) == 1, qPrintable(line));
    int continued = 0;
    for (int p = 2; p <= doc->pageCount(); ++p)
        if (pdfText(pdf, p).contains("10. IDENTIFICACIÓN DE RESIDUOS (continuación)"))
            ++continued;
    QVERIFY(continued >= 1);
    QVERIFY(printedExactly(printedWords(pdf), "NINGUNO"));

    // A paragraph goes on over pages the same way, each of its lines once.
    TestProgramDir memo;
    QVERIFY(execOn(memo.databasePath(), "INSERT INTO TRA_MTEC (MEMORIA) VALUES (?)", {lines.join("\r\n")}));
    const auto memoDoc = Declaration::print(memo.path() + "/TRANSPORTISTA.RPT", memo.databasePath());
    const QString memoPdf = memo.path() + "/memoria.pdf";
    memoDoc->writePdf(memoPdf);
    const QString memoText = pdfText(memoPdf);
    for (const QString &line : lines)
        QVERIFY2(memoText.count(QRegularExpression("\\b" + line + "\\b")) == 1, qPrintable(line));
}

// "Archivo PDF", and the system print dialog's own PDF choice, propose the
// user's documents folder and a name made of the kind and the CUIT.
void tst_ReportRender::pdfIsProposedInTheDocumentsFolder()
{
    TestProgramDir dir;
    QVERIFY(execOn(dir.databasePath(), "INSERT INTO SOL_GENERAL (CODIGO, NOMBRE, CUIT) VALUES (2, 'ACME', '30-71234567-8')"));
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    const QString expected = QDir(folder).filePath("DDJJ_OPERADOR_30712345678.pdf");

    ReportComponent component;
    component.setReportFileName(dir.path() + "/OPERADOR.RPT");
    component.setDestination(ReportComponent::PdfFile);
    BoxScript boxes;
    FileDialogs::nextAnswer = FileDialogs::Answer{QString()};  // cancelled: nothing written
    component.printReport();
    QCOMPARE(FileDialogs::lastSuggested(), expected);
    QVERIFY(!QFileInfo::exists(expected) || QFileInfo(expected).lastModified().secsTo(QDateTime::currentDateTime()) > 60);

    QString proposed = "no dialog";
    QTimer watch;
    connect(&watch, &QTimer::timeout, this, [&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *dialog = qobject_cast<QPrintDialog *>(w);
            if (dialog && dialog->isVisible()) {
                auto *box = dialog->findChild<QLineEdit *>(QtChildren::PrintDialogFile);
                proposed = box ? box->text() : QString("no file box");
                dialog->reject();
            }
        }
    });
    watch.start(50);
    component.setDestination(ReportComponent::Printer);
    component.printReport();
    QCOMPARE(proposed, QDir::toNativeSeparators(expected));
    VERIFY_BOXES(boxes);
}

// An e-mail address or a code too long for its cell breaks only after its own
// punctuation, never inside one of its words.
void tst_ReportRender::longAddressesBreakAtTheirPunctuation()
{
    TestProgramDir dir;
    const QString email = "juan.perez.gonzalez@empresa-constructora-del-sur.com.ar";
    const QString code = "RESOLUCION-SAYDS-2023-000456789/EXPTE.1234567";
    QVERIFY(execOn(dir.databasePath(), "INSERT INTO SOL_GENERAL (CODIGO, NOMBRE, EMAIL) VALUES (2, 'ACME', ?)", {email}));
    QVERIFY(execOn(dir.databasePath(), "INSERT INTO OPE_UBIC (CALLE, HABILITA) VALUES ('SAN MARTIN', ?)", {code}));
    const QString pdf = dir.path() + "/out.pdf";
    Declaration::print(dir.path() + "/OPERADOR.RPT", dir.databasePath())->writePdf(pdf);
    const QList<PrintedWord> words = printedWords(pdf);
    for (const QString &value : {email, code}) {
        QVERIFY2(printedExactly(words, value), qPrintable(value));
        // Its pieces, line by line: each ends where the value has a mark.
        QStringList pieces;
        QString printed;
        for (const PrintedWord &w : words) {
            if (printed.isEmpty() ? !value.startsWith(w.text) : printed + w.text != value.left(printed.size() + w.text.size()))
                continue;
            pieces << w.text;
            printed += w.text;
            if (printed == value)
                break;
        }
        QCOMPARE(printed, value);
        QVERIFY2(pieces.size() > 1, qPrintable(value + " fits its cell: the case shows nothing"));
        for (qsizetype i = 0; i + 1 < pieces.size(); ++i)
            QVERIFY2(QString(".@-_/").contains(pieces.at(i).back()), qPrintable(pieces.join(" | ")));
    }
}

namespace {

// The horizontal and the vertical rules of a page painted at `dpi`: rows (and
// columns) of dark pixels longer than any letter, each run of them once, at
// its place in inches.
struct Rules {
    QList<double> horizontal, vertical;
};

Rules rulesAt(const ReportDocument &doc, int page, double dpi)
{
    const QSizeF a4 = QPageSize(QPageSize::A4).size(QPageSize::Inch);
    QImage image(QSize(qRound(a4.width() * dpi), qRound(a4.height() * dpi)), QImage::Format_Grayscale8);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        doc.paint(painter, [] { return false; }, page, page);
    }
    const int letters = qRound(dpi * 0.17);  // longer than the tallest letter of a heading
    const auto dark = [&](int x, int y) { return qGray(image.pixel(x, y)) < 160; };
    const auto find = [&](int lines, int length, bool horizontal) {
        QList<double> rules;
        bool previous = false;
        for (int i = 0; i < lines; ++i) {
            int run = 0, longest = 0;
            for (int j = 0; j < length; ++j) {
                run = (horizontal ? dark(j, i) : dark(i, j)) ? run + 1 : 0;
                longest = std::max(longest, run);
            }
            const bool rule = longest >= (horizontal ? image.width() / 3 : letters);
            if (rule && !previous)
                rules << i / dpi;
            previous = rule;
        }
        return rules;
    };
    return {find(image.height(), image.width(), true), find(image.width(), image.height(), false)};
}

// The rules of `fine` that `coarse`, painted at `dpi`, does not show (none
// within two of its dots: neighbouring rules may run into one).
QList<double> lost(const QList<double> &fine, const QList<double> &coarse, double dpi)
{
    QList<double> missing;
    for (double at : fine)
        if (std::none_of(coarse.begin(), coarse.end(), [&](double c) { return std::abs(c - at) <= 2 / dpi; }))
            missing << at;
    return missing;
}

} // namespace

// A preview at a low resolution shows every rule of the tables that a fine
// one shows.
void tst_ReportRender::gridStaysVisibleAtLowResolution()
{
    TestProgramDir dir;
    fill(dir.databasePath(), 2, "OPE_", 2);
    const auto doc = Declaration::print(dir.path() + "/OPERADOR.RPT", dir.databasePath());
    const Rules fine = rulesAt(*doc, 1, 300);
    QVERIFY2(fine.horizontal.size() > 20 && fine.vertical.size() > 6,
             qPrintable(QString("%1 %2").arg(fine.horizontal.size()).arg(fine.vertical.size())));
    for (double dpi : {70.0, 60.0}) {
        const Rules coarse = rulesAt(*doc, 1, dpi);
        const auto where = [dpi](const QList<double> &at) {
            QStringList s;
            for (double a : at)
                s << QString::number(a, 'f', 3);
            return QString("lost at %1 dpi: %2 in").arg(dpi).arg(s.join(' '));
        };
        QVERIFY2(lost(fine.horizontal, coarse.horizontal, dpi).isEmpty(), qPrintable(where(lost(fine.horizontal, coarse.horizontal, dpi))));
        QVERIFY2(lost(fine.vertical, coarse.vertical, dpi).isEmpty(), qPrintable(where(lost(fine.vertical, coarse.vertical, dpi))));
    }
}

namespace {

// A font configuration of the test's own: none of the machine's fonts, or
// all of them (and any folders named in SOLICITUDES_TEST_FONT_DIRS).
QString fontConfig(const QString &folder, bool machineFonts)
{
    QString dirs;
    if (machineFonts) {
        dirs = "<include ignore_missing=\"yes\">/etc/fonts/fonts.conf</include>\n";
        for (const QString &d : qEnvironmentVariable("SOLICITUDES_TEST_FONT_DIRS").split(':', Qt::SkipEmptyParts))
            dirs += "<dir>" + d.toHtmlEscaped() + "</dir>\n";
    }
    const QString path = QDir(folder).filePath(machineFonts ? "many.conf" : "none.conf");
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(QString("<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n%1"
                    "<cachedir>%2</cachedir>\n</fontconfig>\n")
                .arg(dirs, QDir(folder).filePath(machineFonts ? "cache-many" : "cache-none").toHtmlEscaped())
                .toUtf8());
    return path;
}

// The declaration printed in a process of its own under a font configuration.
QString printUnder(const QString &config, const QString &templatePath, const QString &db, const QString &pdf)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("FONTCONFIG_FILE", config);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p.setProcessEnvironment(env);
    p.start(RENDERDECLARATION_PATH, {templatePath, db, pdf});
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QString::fromUtf8(p.readAllStandardError()) + " (exit " + QString::number(p.exitCode()) + ")";
    return {};
}

} // namespace

// The same declaration gives the same pages, line by line and word by word,
// on a machine without any fonts and on one with many; only the fonts shipped
// with the program are in the PDF, and a row's number stands on its row's line.
void tst_ReportRender::samePagesWithAnyFonts()
{
    TestProgramDir dir;
    fill(dir.databasePath(), 1, "GEN_", 3);
    QVERIFY(execOn(dir.databasePath(), "UPDATE SOL_GENERAL SET NOMBRE = ?, EMAIL = ?",
                   {QString("ACME SA ") + QChar(0x202E), "juan.perez.gonzalez@empresa-constructora-del-sur.com.ar"}));
    QVERIFY(execOn(dir.databasePath(), "DELETE FROM GEN_CATE"));  // a list that says "SIN DATOS"
    const QString many = fontConfig(dir.path(), true);
    QProcess list;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("FONTCONFIG_FILE", many);
    list.setProcessEnvironment(env);
    list.start("fc-list", {":charset=2068", "file"});
    list.waitForFinished(60000);
    if (list.readAllStandardOutput().trimmed().isEmpty())
        qInfo("No font of this machine has the isolates around the values (fonts-noto-mono has): a weaker comparison");

    QList<QList<PrintedWord>> printed;
    for (const QString &config : {fontConfig(dir.path(), false), many}) {
        const QString pdf = config + ".pdf";
        const QString failed = printUnder(config, dir.path() + "/GENERADOR.RPT", dir.databasePath(), pdf);
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        const QString fonts = run("pdffonts", {pdf});
        const QStringList lines = fonts.split('\n', Qt::SkipEmptyParts).mid(2);
        QVERIFY(!lines.isEmpty());
        for (const QString &line : lines) {
            const QString name = line.section(' ', 0, 0).section('+', -1);
            QVERIFY2(QStringList({"DejaVuSans", "DejaVuSans-Bold", "DejaVuSans-Oblique", "DejaVuSans-BoldOblique"}).contains(name),
                     qPrintable(config + ": " + fonts));
        }
        QList<PrintedWord> words = printedWords(pdf);
        words.removeIf([](const PrintedWord &w) { return QRegularExpression("^\\d\\d(/\\d\\d/\\d{4}|:\\d\\d:\\d\\d)$").match(w.text).hasMatch(); });
        // Each row's number in the N° column is on the line of the row's text.
        for (qsizetype i = 0; i + 1 < words.size(); ++i) {
            if (words[i].text != "N°")
                continue;
            const double column = words[i].x0;
            for (const PrintedWord &n : words) {
                if (n.page != words[i].page || n.y0 <= words[i].y0 || std::abs(n.x0 - column) > 4
                    || !QRegularExpression("^\\d+$").match(n.text).hasMatch())
                    continue;
                const bool besideText = std::any_of(words.begin(), words.end(), [&](const PrintedWord &w) {
                    return w.page == n.page && w.x0 > n.x1 + 5 && std::abs(w.y0 - n.y0) < 0.2 && std::abs(w.y1 - n.y1) < 0.2;
                });
                QVERIFY2(besideText, qPrintable(QString("row %1 on page %2 at y %3").arg(n.text).arg(n.page).arg(n.y0)));
            }
        }
        printed << words;
    }
    QCOMPARE(printed[1].size(), printed[0].size());
    for (qsizetype i = 0; i < printed[0].size(); ++i) {
        const PrintedWord &a = printed[0][i], &b = printed[1][i];
        const QString where = QString("word %1 \"%2\" page %3 (%4, %5) against \"%6\" page %7 (%8, %9)")
                                  .arg(i).arg(a.text).arg(a.page).arg(a.x0).arg(a.y0).arg(b.text).arg(b.page).arg(b.x0).arg(b.y0);
        QVERIFY2(a.text == b.text && a.page == b.page && std::abs(a.x0 - b.x0) < 0.01 && std::abs(a.y0 - b.y0) < 0.01
                     && std::abs(a.x1 - b.x1) < 0.01,
                 qPrintable(where));
    }
}

// A long body is laid out in pieces; cut at every record it could be cut
// at, or not at all, it gives the same pages, word by word: rows, headings
// and small tables kept whole across the cuts, a list going on with its
// headings, addresses broken at their punctuation, a row taller than a page
// cut between its lines.
void tst_ReportRender::samePagesInPieces()
{
    TestProgramDir dir;
    fill(dir.databasePath(), 1, "GEN_", 30, [](const QString &table, const QString &field, int row) {
        if (field == "CUIT2" || field == "CODIGO")
            return QString("juan.perez%1@empresa-constructora-del-sur.com.ar").arg(row);
        return markOf(table, field, row);
    });
    QStringList lines;
    for (int i = 1; i <= 150; ++i)
        lines << QString("RENGLON %1 DEL ALMACENAJE").arg(i);
    QVERIFY(execOn(dir.databasePath(), "UPDATE GEN_RESI SET ALMACENA = ? WHERE rowid = 3", {lines.join("\n")}));
    const auto print = [&](qsizetype characters, int records, int *parts) {
        Report::PartWriter::setLimits(characters, records);
        const auto doc = Declaration::print(dir.path() + "/GENERADOR.RPT", dir.databasePath());
        Report::PartWriter::setLimits(Report::PartWriter::DefaultCharacters, Report::PartWriter::DefaultRecords);
        *parts = doc->partCount();
        const QString pdf = dir.path() + QString("/piezas-%1.pdf").arg(characters);
        doc->writePdf(pdf);
        QList<PrintedWord> words = printedWords(pdf);
        words.removeIf([](const PrintedWord &w) { return QRegularExpression("^\\d\\d(/\\d\\d/\\d{4}|:\\d\\d:\\d\\d)$").match(w.text).hasMatch(); });
        return words;
    };
    int whole = 0, cut = 0;
    const QList<PrintedWord> one = print(1 << 30, 1 << 30, &whole);
    const QList<PrintedWord> many = print(1, 1, &cut);
    QCOMPARE(whole, 1);
    QVERIFY2(cut > 100, qPrintable(QString::number(cut)));
    QCOMPARE(many.size(), one.size());
    for (qsizetype i = 0; i < one.size(); ++i) {
        const PrintedWord &a = one[i], &b = many[i];
        QVERIFY2(a.text == b.text && a.page == b.page && std::abs(a.x0 - b.x0) < 0.01 && std::abs(a.y0 - b.y0) < 0.01
                     && std::abs(a.x1 - b.x1) < 0.01,
                 qPrintable(QString("word %1 \"%2\" page %3 (%4, %5) against \"%6\" page %7 (%8, %9)")
                                .arg(i).arg(a.text).arg(a.page).arg(a.x0).arg(a.y0).arg(b.text).arg(b.page).arg(b.x0).arg(b.y0)));
    }
}

// Every page's footer carries the fingerprint of the database printed, all
// of it on the footer's one line, beside the page's number.
void tst_ReportRender::footerCarriesTheFingerprint()
{
    TestProgramDir dir;
    fill(dir.databasePath(), 3, "TRA_", 40);
    const auto doc = Declaration::print(dir.path() + "/TRANSPORTISTA.RPT", dir.databasePath());
    const QString pdf = dir.path() + "/out.pdf";
    doc->writePdf(pdf);
    const QString fingerprint = Fingerprint::of(dir.databasePath());
    QVERIFY(QRegularExpression("^[0-9A-F]{4}(-[0-9A-F]{4}){7}$").match(fingerprint).hasMatch());
    QVERIFY(doc->pageCount() > 3);
    const QStringList lines = printedLines(printedWords(pdf));
    for (int p = 1; p <= doc->pageCount(); ++p) {
        const QString footer = QString("Huella de la declaración: %1 Página %2 de %3").arg(fingerprint).arg(p).arg(doc->pageCount());
        QVERIFY2(std::any_of(lines.begin(), lines.end(), [&](const QString &l) { return l.simplified() == footer; }),
                 qPrintable(footer));
    }
    // Another declaration, another fingerprint on the paper.
    QVERIFY(execOn(dir.databasePath(), "UPDATE SOL_GENERAL SET NOMBRE = NOMBRE || 'X'"));
    const QString other = dir.path() + "/otra.pdf";
    Declaration::print(dir.path() + "/TRANSPORTISTA.RPT", dir.databasePath())->writePdf(other);
    QVERIFY(Fingerprint::of(dir.databasePath()) != fingerprint);
    QVERIFY(pdfText(other, 1).contains("Huella de la declaración: " + Fingerprint::of(dir.databasePath())));
}

// A draft says so at the top of every page, and what it lacks and where it
// is entered under the signature, before the registry's box; a complete
// declaration says neither.
void tst_ReportRender::missingItemsOnlyWhenSomethingIsMissing()
{
    // A long declaration that lacks one thing.
    TestProgramDir draft;
    fill(draft.databasePath(), 2, "OPE_", 40);
    QVERIFY(completed(draft.databasePath()));
    QVERIFY(execOn(draft.databasePath(), "DELETE FROM OPE_UBIC"));
    sqlite3 *db = Database::connection(draft.databasePath());
    const QList<Completeness::Item> missing = Completeness::missing(db, "OPERADOR");
    QCOMPARE(missing.size(), 1);
    const auto doc = Declaration::print(draft.path() + "/OPERADOR.RPT", draft.databasePath());
    const QString pdf = draft.path() + "/borrador.pdf";
    doc->writePdf(pdf);
    QVERIFY(doc->pageCount() > 3);
    const QString all = pdfText(pdf);
    // The list's heading, a line of its own (the mark on every page is another).
    const QString heading = '\n' + Declaration::MissingHeading + '\n';
    QCOMPARE(all.count(heading), 1);
    const qsizetype list = all.indexOf(heading);
    QVERIFY(all.indexOf("LUGAR Y FECHA") < list && list < all.indexOf("PARA USO DEL REGISTRO"));
    for (const Completeness::Item &item : missing) {
        QVERIFY2(squeezed(all.mid(list)).contains(squeezed(item.what)), qPrintable(item.what));
        QVERIFY2(squeezed(all.mid(list)).contains(squeezed(item.page)), qPrintable(item.page));
    }
    // The mark is the first line of every page, above the template's header.
    QStringList firstLines(doc->pageCount());
    const QList<PrintedWord> words = printedWords(pdf);
    for (qsizetype i = 0; i < words.size(); ++i)
        if (words[i].startsLine && firstLines[words[i].page - 1].isEmpty())
            for (qsizetype k = i; k < words.size() && (k == i || !words[k].startsLine); ++k)
                firstLines[words[i].page - 1] += (k > i ? " " : "") + words[k].text;
    for (int p = 1; p <= doc->pageCount(); ++p)
        QCOMPARE(firstLines[p - 1], Declaration::DraftMark);

    TestProgramDir complete;
    fill(complete.databasePath(), 2, "OPE_", 2);
    QVERIFY(completed(complete.databasePath()));
    sqlite3 *full = Database::connection(complete.databasePath());
    QCOMPARE(Completeness::summary(Completeness::missing(full, "OPERADOR")), Completeness::summary({}));
    const QString done = complete.path() + "/completa.pdf";
    Declaration::print(complete.path() + "/OPERADOR.RPT", complete.databasePath())->writePdf(done);
    QVERIFY(!pdfText(done).contains(Declaration::MissingHeading));
    QVERIFY(!pdfText(done).contains("BORRADOR"));
}

void tst_ReportRender::lastPageHasTheRegistryBoxAndThePrintingTime_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("prefix");
    for (const KindCase &k : Kinds3)
        QTest::newRow(k.kind) << k.file << k.code << k.prefix;
}

// Under the signature block of the last page, a box for the registry (the
// date it was received, its stamp and signature), and when it was printed, so
// that two printouts can be told apart. (A draft's list of what it lacks
// comes after them.)
void tst_ReportRender::lastPageHasTheRegistryBoxAndThePrintingTime()
{
    QFETCH(QString, file);
    QFETCH(int, code);
    QFETCH(QString, prefix);
    TestProgramDir dir;
    fill(dir.databasePath(), code, prefix, 2);
    QVERIFY(completed(dir.databasePath()));
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    const auto doc = Declaration::print(dir.path() + "/" + file, dir.databasePath());
    const QDateTime after = QDateTime::currentDateTime().addSecs(1);
    const QString pdf = dir.path() + "/out.pdf";
    doc->writePdf(pdf);
    const QList<PrintedWord> words = printedWords(pdf);
    const QStringList lines = printedLines(words);
    const auto lineOf = [&](const QString &text) {
        for (qsizetype i = 0; i < lines.size(); ++i)
            if (squeezed(lines[i]).contains(squeezed(text)))
                return int(i);
        return -1;
    };
    const auto pageOf = [&](int line) {
        int n = -1;
        for (const PrintedWord &w : words)
            if (w.startsLine && ++n == line)
                return w.page;
        return -1;
    };
    const int signature = lineOf("FIRMA ACLARACIÓN");
    const int box = lineOf("PARA USO DEL REGISTRO");
    const int fields = lineOf("FECHA DE RECEPCIÓN SELLO FIRMA Y ACLARACIÓN DEL");
    const int stamp = lineOf("IMPRESO EL");
    QVERIFY(signature >= 0 && signature < box && box < fields && fields < stamp);
    QCOMPARE(pageOf(box), doc->pageCount());
    QCOMPARE(pageOf(stamp), doc->pageCount());
    const QDateTime at = QDateTime::fromString(lines[stamp].simplified().section(' ', 2, 3), "dd/MM/yyyy HH:mm:ss");
    QVERIFY2(at.isValid() && before <= at && at <= after, qPrintable(lines[stamp]));
    QCOMPARE(pdfText(pdf).count("PARA USO DEL REGISTRO"), 1);
}

QTEST_MAIN(tst_ReportRender)
#include "tst_reportrender.moc"
