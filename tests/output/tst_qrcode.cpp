// The QR code of the printed declaration, read back as the office reads it:
// the PDF's pages made pictures (pdftoppm) and decoded (zbarimg).
#include "core/db/Database.h"
#include "core/declaration/Declaration.h"
#include "core/declaration/Fingerprint.h"
#include "support/TestSupport.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The codes zbarimg reads on page `page` of `pdf`, made a picture at
// `dpi`; none when it reads none.
QStringList codesOn(const QString &pdf, int page, int dpi = 150)
{
    QTemporaryDir dir;
    const QString png = dir.filePath("page");
    QProcess render;
    render.start("pdftoppm", {"-png", "-r", QString::number(dpi), "-f", QString::number(page), "-l", QString::number(page),
                              "-singlefile", pdf, png});
    if (!render.waitForFinished(60000) || render.exitCode() != 0)
        return {"pdftoppm failed"};
    QProcess read;
    read.start("zbarimg", {"--quiet", "--raw", "-Sdisable", "-Sqrcode.enable", png + ".png"});
    if (!read.waitForFinished(60000))
        return {"zbarimg did not end"};
    // zbarimg ends with 4 when it finds no code.
    return QString::fromUtf8(read.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

int pagesOf(const QString &pdf)
{
    QProcess info;
    info.start("pdfinfo", {pdf});
    info.waitForFinished(60000);
    const auto m = QRegularExpression("Pages:\\s+(\\d+)").match(QString::fromUtf8(info.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

} // namespace

class tst_QrCode : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        for (const char *tool : {"pdftoppm", "pdfinfo", "zbarimg"})
            if (QStandardPaths::findExecutable(tool).isEmpty())
                SKIP_HERE(QString("%1 is needed to read the QR code back (poppler-utils, zbar-tools)").arg(tool));
    }
    void cleanup() { Database::closeAll(); }

    void payload_data()
    {
        QTest::addColumn<QString>("cuit");
        QTest::addColumn<QByteArray>("field");
        QTest::newRow("a CUIT") << "30712345671" << QByteArray("30712345671");
        QTest::newRow("with hyphens") << "30-71234567-1" << QByteArray("30-71234567-1");
        QTest::newRow("none") << "" << QByteArray();
        QTest::newRow("the separator") << "3071;2345671" << QByteArray("3071%3B2345671");
        QTest::newRow("blanks, dots, letters") << "30 712.ab" << QByteArray("30%20712%2Eab");
        QTest::newRow("beyond ASCII and hidden") << QString::fromUtf8("Ñ\u200B1") << QByteArray("%C3%91%E2%80%8B1");
        QTest::newRow("longer than 20") << QString("1234567890").repeated(3) << QByteArray("12345678901234567890...");
    }
    // "DDJJ;<kind>;<CUIT>;<64 digits>": the CUIT as stored, percent-encoded so
    // that no ";" stands in it, cut after 20 characters.
    void payload()
    {
        QFETCH(QString, cuit);
        QFETCH(QByteArray, field);
        const QByteArray digest = QByteArray::fromHex("00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff");
        QCOMPARE(Declaration::codePayload("OPERADOR", cuit, digest),
                 "DDJJ;OPERADOR;" + field + ";00112233445566778899AABBCCDDEEFF00112233445566778899AABBCCDDEEFF");
    }

    void lastPageCarriesTheWholeFingerprint_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("change");
        QTest::newRow("generator") << "GENERADOR" << 1 << "";
        QTest::newRow("operator") << "OPERADOR" << 2 << "";
        QTest::newRow("transporter") << "TRANSPORTISTA" << 3 << "";
        // A draft: its list of what it lacks comes before the code.
        QTest::newRow("operator, a draft") << "OPERADOR" << 2 << "DELETE FROM OPE_DOCU";
        QTest::newRow("a CUIT not a CUIT") << "OPERADOR" << 2 << "UPDATE SOL_GENERAL SET CUIT = '30;71 23' || char(8203)";
    }
    // The code on the declaration's last page, and on no other, reads as the
    // kind, the CUIT and the whole fingerprint that --huella --completa gives.
    void lastPageCarriesTheWholeFingerprint()
    {
        QFETCH(QString, kind);
        QFETCH(int, code);
        QFETCH(QString, change);
        TestProgramDir program;
        QTemporaryDir received;
        const QString file = received.filePath("SOLICITUDES.MDB");
        QVERIFY(copyDeliveredDatabase(file));
        QVERIFY(loadSample(file));
        QVERIFY(execOn(file, "UPDATE SOL_GENERAL SET CODIGO = ?", {code}));
        if (!change.isEmpty())
            QVERIFY(execOn(file, change));
        const QString cuit = queryRows(file, "SELECT CUIT FROM SOL_GENERAL").value(0).value(0).toString();
        Database::closeAll();

        const QString pdf = received.filePath("out.pdf");
        ProgramRun r = runSolicitudes({"--pdf", file, pdf});
        QCOMPARE(r.err, QString());
        r = runSolicitudes({"--huella", "--completa", file});
        QCOMPARE(r.exitCode, 0);
        const QString whole = r.out.section(' ', 0, 0);
        QCOMPARE(whole.size(), 64);
        const QByteArray expected = Declaration::codePayload(kind, cuit, QByteArray::fromHex(whole.toLatin1()));
        QVERIFY(expected.startsWith(("DDJJ;" + kind + ";").toUtf8()));

        const int pages = pagesOf(pdf);
        QVERIFY(pages >= 2);
        QCOMPARE(codesOn(pdf, pages), QStringList{QString::fromUtf8(expected)});
        for (int p = 1; p < pages; ++p)
            QCOMPARE(codesOn(pdf, p), QStringList());
    }

    // Made a picture at 120 dots per inch, less than the least an office
    // scanner gives (150), the code still reads.
    void readsAtLowResolution()
    {
        TestProgramDir program;
        QVERIFY(loadSample(program.databasePath()));
        QVERIFY(execOn(program.databasePath(), "UPDATE SOL_GENERAL SET CODIGO = 1"));
        const QString pdf = program.path() + "/out.pdf";
        Declaration::print(program.path() + "/GENERADOR.RPT", program.databasePath())->writePdf(pdf);
        const QStringList codes = codesOn(pdf, pagesOf(pdf), 120);
        QCOMPARE(codes.size(), 1);
        QVERIFY(codes.first().endsWith(Fingerprint::whole(Fingerprint::digest(program.databasePath()))));
    }
};

SOLICITUDES_TEST_MAIN(tst_QrCode)
#include "tst_qrcode.moc"
