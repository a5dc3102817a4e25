// The delivered templates rendered from filled databases: every stored value
// on paper, hostile text printed literally, the page frame on every page, and
// the same pages from the PDF writer, the preview and the printer.
#include "db/Database.h"
#include "db/Schema.h"
#include "output/ReportComponent.h"
#include "report/ReportDocument.h"
#include "support/PrintedText.h"
#include "support/TestSupport.h"

#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProgressDialog>
#include <QTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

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
QStringList fill(const QString &db, int code, const QString &prefix, int rows)
{
    QStringList printed;
    QSqlDatabase conn = Database::connection(db);
    for (const QString &name : applicantTables + kindTables(prefix)) {
        const Schema::Table *t = Schema::table(name);
        const int count = singleRecord.contains(name) ? 1 : rows;
        QStringList marks;
        for (int i = 0; i < t->fields.size(); ++i)
            marks << "?";
        const QString sql = QString("INSERT INTO %1 (%2) VALUES (%3)").arg(name, t->fields.join(','), marks.join(','));
        conn.transaction();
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
                    const QString v = markOf(name, f, r);
                    values << v;
                    printed << v;
                }
            }
            QSqlQuery q(conn);
            q.prepare(sql);
            for (const QVariant &v : values)
                q.addBindValue(v);
            if (!q.exec())
                qWarning("%s", qPrintable(q.lastError().text()));
        }
        conn.commit();
    }
    return printed;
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
    void emptyListsSayNoData();
    void previewPrinterAndPdfGiveTheSamePages();
    void printerFailureIsReported();
    void longPrintShowsProgressAndCancels();
};

void tst_ReportRender::cleanup()
{
    ReportComponent::setPreviewHook({});
    ReportComponent::setPrintDialogHook({});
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
        {"TRANSPORTISTA.RPT", 3, "TRA_", "TRANSPORTISTA", "IDENTIFICACION", "TRA_CONT"},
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

    const auto doc = ReportDocument::fromTemplate(dir.path() + "/" + file, dir.databasePath());
    const QString pdf = dir.path() + "/out.pdf";
    doc->writePdf(pdf);
    const int pages = pdfPages(pdf);
    QCOMPARE(pages, doc->pageCount());
    if (rows > 100)
        QVERIFY(pages > 10);

    const QString all = pdfText(pdf);
    const QSet<QString> printedWords = words(all);
    for (const QString &v : printed)
        QVERIFY2(printedWords.contains(v), qPrintable(v + " not printed"));
    QVERIFY(squeezed(all).contains(squeezed("INSCRIPCION COMO " + kind)));
    QVERIFY(all.contains("FIRMA") && all.contains("ACLARACION"));

    const QString company = markOf("SOL_GENERAL", "NOMBRE", 1);
    const QString listMark = markOf(repeatedTable, Schema::table(repeatedTable)->fields.last(), 1).chopped(1);
    int pagesWithList = 0;
    for (int p = 1; p <= pages; ++p) {
        const QString text = pdfText(pdf, p);
        const QString where = QString("page %1").arg(p);
        QVERIFY2(text.contains(QString("Página %1 de %2").arg(p).arg(pages)), qPrintable(where));
        QVERIFY2(squeezed(text).contains(squeezed("DECLARACION JURADA - " + kind)), qPrintable(where));
        QVERIFY2(words(text).contains(company), qPrintable(where));
        // A list that runs over several pages shows its column headers on each.
        const QSet<QString> w = words(text);
        if (std::any_of(w.begin(), w.end(), [&](const QString &x) { return x.startsWith(listMark); })) {
            ++pagesWithList;
            QVERIFY2(squeezed(text).contains(squeezed(repeatedHeader)), qPrintable(where));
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

    const auto doc = ReportDocument::fromTemplate(dir.path() + "/OPERADOR.RPT", db);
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
    const auto doc = ReportDocument::fromTemplate(dir.path() + "/OPERADOR.RPT", db);
    const QString pdf = dir.path() + "/out.pdf";
    doc->writePdf(pdf);
    const QStringList lines = printedLines(printedWords(pdf));
    const auto printed = [&](const QString &wanted) {
        return std::any_of(lines.begin(), lines.end(), [&](const QString &l) { return l.contains(wanted); });
    };
    QVERIFY2(printed("ACME SA [U+202E] - CUIT 20-12345678-9"), qPrintable(lines.mid(0, 3).join('\n')));
    QVERIFY2(printed(" AV.   DE   MAYO"), qPrintable(lines.filter("MAYO").join('\n')));
}

void tst_ReportRender::emptyListsSayNoData()
{
    TestProgramDir dir;
    const auto doc = ReportDocument::fromTemplate(dir.path() + "/TRANSPORTISTA.RPT", dir.databasePath());
    // Company record, four officer lists and the eight transporter tables: all empty.
    QCOMPARE(doc->bodyText().count("SIN DATOS"), 1 + 4 + 8);
}

void tst_ReportRender::previewPrinterAndPdfGiveTheSamePages()
{
    TestProgramDir dir;
    fill(dir.databasePath(), 3, "TRA_", 60);
    const QString path = dir.path() + "/TRANSPORTISTA.RPT";
    const auto doc = ReportDocument::fromTemplate(path, dir.databasePath());
    const QString pdf = dir.path() + "/writer.pdf";
    doc->writePdf(pdf);
    const int pages = pdfPages(pdf);
    QVERIFY(pages > 3);

    ReportComponent component;
    component.setReportFileName(path);
    int previewPages = -1;
    ReportComponent::setPreviewHook([&](QPrintPreviewDialog &dialog) {
        auto *widget = dialog.findChild<QPrintPreviewWidget *>();
        QVERIFY(widget);
        widget->updatePreview();
        previewPages = widget->pageCount();
    });
    BoxScript boxes;
    component.setDestination(ReportComponent::Window);
    component.printReport();
    QCOMPARE(previewPages, pages);

    const QString printed = dir.path() + "/printer.pdf";
    ReportComponent::setPrintDialogHook([&](QPrinter &printer) {
        printer.setOutputFileName(printed);
        return true;
    });
    component.setDestination(ReportComponent::Printer);
    component.printReport();
    QCOMPARE(pdfPages(printed), pages);
    QVERIFY(pdfText(printed, pages).contains(QString("Página %1 de %1").arg(pages)));
    QCOMPARE(squeezed(pdfText(printed)), squeezed(pdfText(pdf)));

    // A cancelled print dialog prints nothing and says nothing.
    QFile::remove(printed);
    ReportComponent::setPrintDialogHook([](QPrinter &) { return false; });
    component.printReport();
    QVERIFY(!QFile::exists(printed));
    VERIFY_BOXES(boxes);
}

void tst_ReportRender::printerFailureIsReported()
{
    TestProgramDir dir;
    ReportComponent component;
    component.setReportFileName(dir.path() + "/OPERADOR.RPT");
    component.setDestination(ReportComponent::Printer);
    ReportComponent::setPrintDialogHook([](QPrinter &printer) {
        printer.setOutputFormat(QPrinter::NativeFormat);
        printer.setPrinterName("IMPRESORA-QUE-NO-EXISTE");
        return true;
    });
    BoxScript boxes;
    boxes.expectAnyText(QStringLiteral("IMPRESION"), Messages::Buttons::Ok, Messages::Answer::Ok);
    component.printReport();
    VERIFY_BOXES(boxes);
    // Which of the two causes depends on whether the system has a print service.
    const QString text = boxes.shown().first().text;
    QVERIFY2(text == "NO SE PUDO IMPRIMIR EL INFORME\rNO SE PUDO INICIAR LA IMPRESION"
                 || text == "NO SE PUDO IMPRIMIR EL INFORME\rLA IMPRESORA ELEGIDA NO ESTA DISPONIBLE",
             qPrintable(text));

    // A PDF file that cannot be written.
    component.setDestination(ReportComponent::PdfFile);
    FileDialogs::setNextAnswer("/nonexistent-folder/x.pdf");
    BoxScript pdfBoxes;
    pdfBoxes.expect("NO SE PUDO IMPRIMIR EL INFORME\rNO SE PUEDE ESCRIBIR EL ARCHIVO /nonexistent-folder/x.pdf (NO SUCH FILE OR DIRECTORY)",
                    "IMPRESION", Messages::Buttons::Ok, Messages::Answer::Ok);
    component.printReport();
    VERIFY_BOXES(pdfBoxes);
}

// A print that takes more than a moment shows its progress with Cancel;
// cancelled, it leaves no PDF file (nor a part of one) and says nothing.
void tst_ReportRender::longPrintShowsProgressAndCancels()
{
    TestProgramDir dir;
    fill(dir.databasePath(), 3, "TRA_", 300);
    ReportComponent component;
    component.setReportFileName(dir.path() + "/TRANSPORTISTA.RPT");
    component.setDestination(ReportComponent::PdfFile);
    const QString pdf = dir.path() + "/largo.pdf";
    FileDialogs::setNextAnswer(pdf);
    QString seen;
    QTimer watch;
    connect(&watch, &QTimer::timeout, this, [&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *progress = qobject_cast<QProgressDialog *>(w);
            if (progress && progress->isVisible() && seen.isEmpty()) {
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

QTEST_MAIN(tst_ReportRender)
#include "tst_reportrender.moc"
