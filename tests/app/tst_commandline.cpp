// The command line: the window on a declaration file named there, and the
// commands that need no display (--pdf, --faltantes, --huella, --help,
// --version), which read each file as it is and change nothing.
#include "gui/app/Application.h"
#include "core/app/CommandLine.h"
#include "core/app/Programs.h"
#include "gui/app/Module1.h"
#include "gui/app/Navigation.h"
#include "gui/app/Page.h"
#include "core/db/Database.h"
#include "core/db/InstanceLock.h"
#include "core/db/Location.h"
#include "core/db/StartupCheck.h"
#include "core/declaration/Completeness.h"
#include "core/declaration/Fingerprint.h"
#include "support/PrintedText.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>
#include <cstdlib>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <future>
#include <unistd.h>

using CommandLine::Action;
// QTest keeps the values of a data row as QVariant, so the enum needs a metatype before
// addColumn<Action> and QFETCH can use it. The macro has to stand outside the unnamed namespace
// below.
Q_DECLARE_METATYPE(CommandLine::Action)

namespace {

// A file that cannot be opened gives a marker text instead of an empty array, so it is not taken
// for an empty file when its bytes are compared.
QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
}

// A declaration of `kind` at `path`: the small sample declaration of that
// kind alone, then `change` (what makes it incomplete: statements separated
// by "; ").
void makeDeclaration(const QString &path, const QString &kind, const QString &change = QString())
{
    // A QVERIFY that fails here returns from this helper and not from the test that called it: the
    // test is marked as failed but goes on with the file as it stands.
    QVERIFY(copyDeliveredDatabase(path));
    QVERIFY(loadSampleOf(path, kind));
    // The separator is a semicolon followed by a blank, so no single statement in `change` may
    // hold that pair. "DELETE FROM REPLEGAL; UPDATE TRA_MTEC ..." gives two statements, and an
    // empty `change` gives none, which leaves the sample complete.
    for (const QString &statement : change.split("; ", Qt::SkipEmptyParts))
        QVERIFY(execOn(path, statement));
    // The test's own connections are closed so that the file is at rest before another process
    // reads it or its bytes are compared.
    Database::closeAll();
}

// The stored CUIT's letters and digits, as the proposed PDF's name has them.
QString cuitOf(const QString &path)
{
    // A file without a row gives an empty string, since value(0) falls back to a default. A
    // zero-width space stored before 30712345671 is dropped along with any dashes, so the result
    // is still 30712345671.
    return queryRows(path, "SELECT CUIT FROM SOL_GENERAL").value(0).value(0).toString().remove(QRegularExpression("[^A-Za-z0-9]"));
}

// Each page of a PDF as its printed lines.
QList<QStringList> pagesOf(const QString &pdf)
{
    // Gathers words into `page` until the page number changes, then turns them into lines. A page
    // that holds no words gets no entry among the others, so an index in the result need not be
    // the page's number in the PDF.
    QList<QStringList> pages;
    QList<PrintedWord> page;
    const QList<PrintedWord> words = printedWords(pdf);
    // The loop runs one step past the last word so that the last page is stored by the same branch
    // as the others. With words on pages 1, 1, 2, page 1 is stored at i = 2 and page 2 at i = 3.
    for (qsizetype i = 0; i <= words.size(); ++i) {
        // The end is tested first, which keeps words[i] from being read past the list. The test of
        // page.isEmpty() keeps first() from being called on an empty list at the first word.
        if (i == words.size() || (!page.isEmpty() && words[i].page != page.first().page)) {
            pages << printedLines(page);
            page.clear();
        }
        if (i < words.size())
            page << words[i];
    }
    return pages;
}

// Whether any page has a line holding `text`.
bool printed(const QList<QStringList> &pages, const QString &text)
{
    // Lines are joined with a line break, so a text that wraps onto a second line is not found:
    // ask for a piece that fits on one line.
    for (const QStringList &page : pages)
        if (page.join('\n').contains(text))
            return true;
    return false;
}

// The same pages, line for line; a line may differ only in its digits (the
// time of printing).
void samePages(const QList<QStringList> &a, const QList<QStringList> &b)
{
    // Two empty lists would compare as equal, so a PDF from which nothing was read has to fail
    // here.
    QVERIFY(!a.isEmpty());
    QCOMPARE(a.size(), b.size());
    // Each digit is replaced by one mark: "12:05" and "12:47" both become "##:##" and pass. A
    // changed letter, or a number with more digits than its counterpart, still fails.
    static const QRegularExpression digits(QStringLiteral("\\d"));
    for (qsizetype p = 0; p < a.size(); ++p) {
        QCOMPARE(a[p].size(), b[p].size());
        // Lines are masked only when they differ, so a failure reports the pair of lines with
        // their digits hidden and the rest of the text in view.
        for (qsizetype l = 0; l < a[p].size(); ++l)
            if (a[p][l] != b[p][l])
                QCOMPARE(QString(a[p][l]).replace(digits, "#"), QString(b[p][l]).replace(digits, "#"));
    }
}

// The print dialog's "Archivo PDF" of the declaration the program was started on.
void printFromDialog(const QString &programDir, const QString &declaration, const QString &report, const QString &pdf)
{
    // No box is expected in this script, and it is set up before the start so that it covers the
    // starting of the program as well as the printing.
    BoxScript boxes;
    QCOMPARE(startApplication(programDir, declaration), 0);
    Page *dialog = Navigation::showPrintDialog(report);
    QVERIFY(dialog);
    control<QRadioButton>(dialog, "Option3")->click();
    // The answer has to be in place before the click on Command1, because the click asks for the
    // PDF's name and goes on at once with what is found here.
    FileDialogs::nextAnswer = FileDialogs::Answer{pdf};
    QTest::mouseClick(control<QPushButton>(dialog, "Command1"), Qt::LeftButton);
    VERIFY_BOXES(boxes);
    // The windows go first, then the connections they may be using, then the locks. The same order
    // is used in cleanup(), and it leaves this process ready for another startApplication.
    closeAllWindows();
    Database::closeAll();
    StartupCheck::releaseLocks();
}

// The libraries mapped by the process of `solicitudes ARGUMENTS` (in every
// program it handed them to), as the system's loader names them: those
// linked, and those opened later (plugins). Empty when it did not end well.
QStringList librariesLoaded(const QStringList &arguments)
{
    // Runs the program with the loader's tracing switched on and reads the library names out of
    // its error output. The variables are inherited by a program that `solicitudes` hands over to,
    // so its libraries are in the same output.
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A desktop platform is named while both display variables are taken away, so a command that
    // tried to open the desktop would fail and give an empty list. A command that ends well here
    // has shown that it needs no display.
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    // With this value the GNU loader writes a line to standard error for each object it deals
    // with, including those opened by dlopen.
    env.insert("LD_DEBUG", "files");
    p.setProcessEnvironment(env);
    p.start(SOLICITUDES_BIN_DIR "/solicitudes", arguments);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    QStringList names;
    // The loader writes lines such as "file=libQt6Core.so.6 [0];  needed by ...". The name is what
    // stands between "file=" and the blank before the bracket; for a plugin it is a full path,
    // which fileName() cuts down to "libqoffscreen.so".
    static const QRegularExpression file(QStringLiteral("\\bfile=(\\S+) \\["));
    for (auto it = file.globalMatch(QString::fromLocal8Bit(p.readAllStandardError())); it.hasNext();)
        names << QFileInfo(it.next().captured(1)).fileName();
    // The loader names the same object in several steps, such as finding it and running its
    // initialisation, so repeats are expected.
    names.removeDuplicates();
    return names;
}

// These three texts name the operation that failed. On standard error they follow the file's path
// and a colon, and the cause comes on the next line.
const QString PdfFailed = QStringLiteral("NO SE PUDO ESCRIBIR EL PDF DE LA DECLARACION");
const QString CheckFailed = QStringLiteral("NO SE PUDO REVISAR LA DECLARACION");
const QString FingerprintFailed = QStringLiteral("NO SE PUDO CALCULAR LA HUELLA DE LA DECLARACION");

} // namespace

// Most tests run the built program as a child process through runSolicitudes and check its output,
// error text and exit status; those about the window start it inside this process with
// startApplication. Declarations are made in temporary folders, and a snapshot of the folder taken
// before a run is compared with one taken after it. A slot ending in _data supplies the rows of
// the slot with the same name.
class TestCommandLine : public QObject
{
    Q_OBJECT
private slots:
    // QTest calls this after each test function and after each data row, also when a check has
    // returned early. It takes down what startApplication leaves in the process, so a failed row
    // does not hand open windows, connections or locks to the next one.
    void cleanup()
    {
        closeAllWindows();
        Database::closeAll();
        StartupCheck::releaseLocks();
        // The program's folder is state shared by the whole process, so a folder set by one test
        // is cleared before it has been deleted and another test runs.
        Location::setProgramDirectory(QString());
    }

    void parse_data();
    void parse();
    void helpAndVersionWithoutDisplay();
    void eachKindCompleteOrNot_data();
    void eachKindCompleteOrNot();
    void severalFilesAtOnce();
    void otherKindsRowsSaidNotLacking();
    void badFilesChangeNothing_data();
    void badFilesChangeNothing();
    void namesAreFileNames();
    void pdfNeverReplacesAnInput_data();
    void pdfNeverReplacesAnInput();
    void windowWorksOnTheFileGiven();
    void eachCommandLoadsWhatItNeeds_data();
    void eachCommandLoadsWhatItNeeds();
    void aProgramMissingIsSaid();
    void costlyFileStopsAtItsBound_data();
    void costlyFileStopsAtItsBound();
    void tooLargeRefusedWithItsLimit();
};

// `files` and `pdfs` run in parallel: an entry of `pdfs` belongs to the file at the same index,
// and is empty when no PDF was named for it. Outside --pdf the list stays empty. A row with a
// mistake expects all three lists to be empty.
void TestCommandLine::parse_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<Action>("action");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("pdfs");
    QTest::addColumn<QStringList>("toolkit");
    QTest::addColumn<QString>("mistake");
    const QStringList none;
    // QTest checks the type of each value against its column, which is why lists are written as
    // QStringList{...}. A plain literal is accepted for the QString column at the end.
    QTest::newRow("nothing") << none << Action::Window << none << none << none << "";
    QTest::newRow("a file") << QStringList{"a.mdb"} << Action::Window << QStringList{"a.mdb"} << none << none << "";
    // After "--" an argument is a file even when it is spelled like an option, so the action stays
    // Window instead of becoming Pdf.
    QTest::newRow("a file after --") << QStringList{"--", "--pdf"} << Action::Window << QStringList{"--pdf"} << none << none << "";
    // -style takes the argument after it as its value and -reverse takes none, so "fusion" is not
    // counted as a file and a.mdb is the single declaration. The toolkit's options keep their
    // order although the file stood between them.
    QTest::newRow("the toolkit's options")
        << QStringList{"-style", "fusion", "a.mdb", "-reverse"} << Action::Window << QStringList{"a.mdb"} << none
        << QStringList{"-style", "fusion", "-reverse"} << "";
    QTest::newRow("two files for the window") << QStringList{"a.mdb", "b.mdb"} << Action::Mistake << none << none << none
                                              << "EL PROGRAMA ABRE UNA SOLA DECLARACION A LA VEZ";
    // The file and the command given beside --help are dropped: the request carries no files, and
    // the same arguments without --help would be a request for a PDF.
    QTest::newRow("help wins") << QStringList{"--pdf", "a.mdb", "--help"} << Action::Help << none << none << none << "";
    QTest::newRow("-h") << QStringList{"-h"} << Action::Help << none << none << none << "";
    QTest::newRow("version") << QStringList{"--version"} << Action::Version << none << none << none << "";
    // A name ending in .pdf, in either case, belongs to the file just before it. a.pdf goes to
    // a.mdb, b.mdb is followed by c.mdb and gets an empty entry, and C.PDF goes to c.mdb, which
    // keeps both lists at three entries.
    QTest::newRow("each file with its PDF or none")
        << QStringList{"--pdf", "a.mdb", "a.pdf", "b.mdb", "c.mdb", "C.PDF"} << Action::Pdf
        << QStringList{"a.mdb", "b.mdb", "c.mdb"} << QStringList{"a.pdf", "", "C.PDF"} << none << "";
    // An option may stand anywhere: the files on both sides of it are gathered in their order.
    QTest::newRow("an option among the files") << QStringList{"a.mdb", "--faltantes", "b.mdb"} << Action::Missing
                                               << QStringList{"a.mdb", "b.mdb"} << none << none << "";
    QTest::newRow("a lone dash is a file") << QStringList{"--huella", "-"} << Action::Fingerprint << QStringList{"-"} << none
                                           << none << "";
    // --completa is a modifier of --huella and may come before it, so it can be judged only once
    // all the arguments are known.
    QTest::newRow("the whole fingerprint") << QStringList{"--completa", "--huella", "a.mdb"} << Action::Fingerprint
                                           << QStringList{"a.mdb"} << none << none << "";
    QTest::newRow("whole with another command") << QStringList{"--faltantes", "--completa", "a.mdb"} << Action::Mistake << none
                                                << none << none << "LA OPCION --completa SOLO SE USA CON --huella";
    QTest::newRow("whole alone") << QStringList{"--completa", "a.mdb"} << Action::Mistake << none << none << none
                                 << "LA OPCION --completa SOLO SE USA CON --huella";
    // The first PDF has no declaration before it to belong to, and the message names that PDF
    // instead of the file that comes later.
    QTest::newRow("a PDF before its file") << QStringList{"--pdf", "a.pdf", "a.mdb"} << Action::Mistake << none << none << none
                                           << "EL PDF a.pdf NO SIGUE A UN ARCHIVO DE DECLARACION";
    // A file takes one PDF at most. a.pdf is paired with a.mdb, so b.pdf finds no file waiting for
    // it and is the one named in the message.
    QTest::newRow("two PDFs for one file") << QStringList{"--pdf", "a.mdb", "a.pdf", "b.pdf"} << Action::Mistake << none
                                           << none << none << "EL PDF b.pdf NO SIGUE A UN ARCHIVO DE DECLARACION";
    QTest::newRow("no file") << QStringList{"--huella"} << Action::Mistake << none << none << none
                             << "FALTA EL ARCHIVO DE LA DECLARACION";
    QTest::newRow("two commands") << QStringList{"--pdf", "--faltantes", "a.mdb"} << Action::Mistake << none << none << none
                                  << "LAS OPCIONES --pdf Y --faltantes NO SE USAN JUNTAS";
    QTest::newRow("an unknown option") << QStringList{"--ayuda"} << Action::Mistake << none << none << none
                                       << "OPCION DESCONOCIDA: --ayuda";
    // The window's options are accepted for the window alone. The message names both the option
    // and the command, so the user sees which of the two to leave out.
    QTest::newRow("a window's option with a command")
        << QStringList{"--faltantes", "-style", "fusion", "a.mdb"} << Action::Mistake << none << none << none
        << "LA OPCION -style ES DE LA VENTANA Y NO SE USA CON --faltantes";
    // The list ends where the value of -style should be. The file that came earlier does not make
    // up for it, and the request is a mistake without files.
    QTest::newRow("an option without its value") << QStringList{"a.mdb", "-style"} << Action::Mistake << none << none << none
                                                 << "FALTA EL VALOR DE LA OPCION -style";
}

void TestCommandLine::parse()
{
    QFETCH(QStringList, arguments);
    QFETCH(Action, action);
    QFETCH(QStringList, files);
    QFETCH(QStringList, pdfs);
    QFETCH(QStringList, toolkit);
    QFETCH(QString, mistake);
    const CommandLine::Request r = CommandLine::parse(arguments);
    QCOMPARE(r.action, action);
    QCOMPARE(r.mistake, mistake);
    // `whole` has no column of its own because it follows from the others. The rows that give
    // --completa without --huella expect a mistake, and there it has to be false although the
    // argument is present.
    QCOMPARE(r.whole, action == Action::Fingerprint && arguments.contains("--completa"));
    QCOMPARE(r.files, files);
    QCOMPARE(r.pdfs, pdfs);
    QCOMPARE(r.toolkit, toolkit);
}

// Without any display: the help, the version and a mistake are printed, and
// the program ends; the window says that it needs a desktop session and ends
// with 1, whether no platform is named or the one named cannot be opened.
void TestCommandLine::helpAndVersionWithoutDisplay()
{
    // Each run is checked for its error text before its exit status, so a failure shows first what
    // the program had to say.
    ProgramRun r = runSolicitudes({"--help"});
    QCOMPARE(r.err, QString());
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out, CommandLine::help());
    const QString manual = QString::fromUtf8(bytesOf(SOLICITUDES_SOURCE_DIR "/packaging/solicitudes.1"));
    for (const char *option : {"--pdf", "--faltantes", "--huella", "--help", "--version"}) {
        // Called for each option so that help and manual page cannot drift apart when an option is
        // added to the one and forgotten in the other.
        QVERIFY2(r.out.contains(QLatin1String(option)), option);
        // The manual page documents each one.
        const QString entry = QString::fromLatin1(option).replace("-", "\\\\-");
        // A manual page writes a dash as a backslash and a dash. The literal in the replacement
        // becomes two backslashes and a dash in the pattern, which match one backslash and the
        // dash. The closing set demands a blank or a line end, so a longer option that begins the
        // same way does not count as this entry.
        QVERIFY2(manual.contains(QRegularExpression("\n\\.TP\n\\.BI? " + entry + "[ \n]")), option);
    }
    // --completa is not in the loop because it has no meaning alone; it is looked for in its pair
    // with --huella, in the help and in the manual page.
    QVERIFY(r.out.contains("--huella --completa"));
    QVERIFY(manual.contains("\\-\\-huella \\-\\-completa"));

    r = runSolicitudes({"--version"});
    QCOMPARE(r.err, QString());
    QCOMPARE(r.exitCode, 0);
    // Accepts two or three numbers, as in "solicitudes 1.2" or "solicitudes 1.2.3", and nothing
    // before or after them but the line end.
    QVERIFY2(QRegularExpression("^solicitudes \\d+\\.\\d+(\\.\\d+)?\\n$").match(r.out).hasMatch(), qPrintable(r.out));

    // A mistake ends with 2 and goes to standard error together with the usage, leaving standard
    // output empty so that a script reading it gets no stray text.
    r = runSolicitudes({"a.mdb", "b.mdb"});
    QCOMPARE(r.exitCode, 2);
    QCOMPARE(r.out, QString());
    QCOMPARE(r.err, "solicitudes: EL PROGRAMA ABRE UNA SOLA DECLARACION A LA VEZ\n" + CommandLine::usage());

    const QString noDesktop = QStringLiteral("solicitudes: la ventana necesita una sesión de escritorio (X11 o Wayland) "
                                             "y no se pudo abrir ninguna; --pdf, --faltantes y --huella funcionan sin ella.\n");
    // The callback takes QT_QPA_PLATFORM out of the environment, which is the case where no
    // platform is named. The program's sentence is then the whole error text, so it is compared
    // exactly and not just by its end.
    r = runSolicitudes({}, QString(), [] { ::unsetenv("QT_QPA_PLATFORM"); });
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.out, QString());
    QCOMPARE(r.err, noDesktop);
    // The toolkit's own notes say which display it tried; the last line is ours.
    r = runSolicitudes({});
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.endsWith(noDesktop), qPrintable(r.err));
    // Qt's own message for a platform it cannot open advises reinstalling the application, which
    // would mislead someone who merely has no desktop session.
    QVERIFY2(!r.err.contains(QLatin1String("Reinstalling")), qPrintable(r.err));
}

// Each option on a complete and an incomplete declaration of each kind: the
// checklist in the closing pages' words, the fingerprint, and a PDF beside
// the file, under the name the print dialog proposes, with the same pages as
// the print dialog's; nothing else in the folder changes.
void TestCommandLine::eachKindCompleteOrNot_data()
{
    // `change` holds the statements that spoil the sample, and an empty one marks the row as
    // complete. `lacking` is what --faltantes prints after the file and its kind. It may also tell
    // of stored values that are not printed, and such a row still expects exit status 1.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("lacking");
    QTest::newRow("generator, complete") << "GENERADOR" << "" << "La declaración está completa.";
    QTest::newRow("generator, incomplete") << "GENERADOR" << "DELETE FROM GEN_DOCU"
                                           << "Faltan: documentación (página 7 del generador).";
    QTest::newRow("operator, complete") << "OPERADOR" << "" << "La declaración está completa.";
    QTest::newRow("operator, incomplete") << "OPERADOR" << "DELETE FROM OPE_UBIC"
                                          << "Faltan: planta o unidad procesadora (página del operador).";
    QTest::newRow("transporter, complete") << "TRANSPORTISTA" << "" << "La declaración está completa.";
    // Two statements, two sentences' worth of faults in one line. The second shows that a text of
    // blanks counts as lacking, just as a missing row does.
    QTest::newRow("transporter, incomplete")
        << "TRANSPORTISTA" << "DELETE FROM REPLEGAL; UPDATE TRA_MTEC SET MEMORIA = '  '"
        << "Faltan: representante legal (página de la empresa); memoria técnica (página 5 del transportista).";
    // What the file holds and the paper does not show is said first: the
    // paper shows the first company and plant, not the second.
    QTest::newRow("operator, second rows")
        << "OPERADOR"
        << "INSERT INTO SOL_GENERAL (CODIGO, NOMBRE, CUIT) VALUES (2, 'OTRA EMPRESA SRL', '30698765433'); "
           "INSERT INTO OPE_UBIC (CALLE, LOCALIDAD, CODPOS) VALUES ('OTRA PLANTA', 'ESCOBAR', '1625')"
        << "EL ARCHIVO TIENE 2 FILAS EN SOL_GENERAL; SE IMPRIME LA PRIMERA. "
           "EL ARCHIVO TIENE 2 FILAS EN OPE_UBIC; SE IMPRIME LA PRIMERA.";
    // The row is there but its value is not one the program stores. The checklist counts such rows
    // and names table and field as GEN_FACT.FACTURA, and the value itself is left off the paper.
    QTest::newRow("generator, a billing record not the program's")
        << "GENERADOR" << "INSERT INTO GEN_FACT (FACTURA) VALUES ('1500 t')"
        << "EL ARCHIVO TIENE 1 FILA CON UN VALOR DE GEN_FACT.FACTURA QUE EL PROGRAMA NO GRABA; NO SE IMPRIME.";
    // Changing the row with rowid 1 alone makes the count in the message exactly one, whatever
    // number of vehicles the sample has.
    QTest::newRow("transporter, a constant not the program's")
        << "TRANSPORTISTA" << "UPDATE TRA_VEHI SET SOLICITUD = 1500 WHERE rowid = 1"
        << "EL ARCHIVO TIENE 1 FILA CON UN VALOR DE TRA_VEHI.SOLICITUD QUE EL PROGRAMA NO GRABA; NO SE IMPRIME.";
    // A stored value is shown as stored, its hidden characters visible.
    QTest::newRow("generator, a hidden character in the CUIT")
        << "GENERADOR" << "UPDATE SOL_GENERAL SET CUIT = char(8203) || CUIT"
        << "Faltan: CUIT válida de la empresa: la CUIT grabada («[U+200B]30712345671») no es un número de 11 dígitos "
           "(página de la empresa).";
}

void TestCommandLine::eachKindCompleteOrNot()
{
    QFETCH(QString, kind);
    QFETCH(QString, change);
    QFETCH(QString, lacking);
    // Completeness is taken from the row's statements and not from its text, so the expected exit
    // status does not depend on the wording.
    const bool complete = change.isEmpty();
    TestProgramDir program;
    QTemporaryDir received;
    const QString file = received.filePath("SOLICITUDES.MDB");
    makeDeclaration(file, kind, change);
    // Computed by the library inside this process, as the value that the child's output and the
    // printed pages are compared with below.
    const QString fingerprint = Fingerprint::of(file);
    // For the generator's sample this is DDJJ_GENERADOR_30712345671.pdf. The CUIT goes in without
    // other characters, so the row with a hidden character in it expects the same name.
    const QString pdf = received.filePath("DDJJ_" + kind + "_" + cuitOf(file) + ".pdf");
    // Taken after the fingerprint is computed and before the first run, so that a difference found
    // later comes from the commands.
    const QMap<QString, QByteArray> before = folderContents(received.path());

    ProgramRun r = runSolicitudes({"--faltantes", file});
    QCOMPARE(r.err, QString());
    QCOMPARE(r.out, file + " (" + kind + "): " + lacking + "\n");
    // Status 1 tells a script that the checklist has something to say about this declaration,
    // while standard error stays empty because the reading itself went well.
    QCOMPARE(r.exitCode, complete ? 0 : 1);

    r = runSolicitudes({"--huella", file});
    QCOMPARE(r.err, QString());
    // Fingerprint, two blanks and the file's name, the layout sha256sum uses for its lines.
    QCOMPARE(r.out, fingerprint + "  " + file + "\n");
    QCOMPARE(r.exitCode, 0);
    // The whole SHA-256, whose first 32 digits are the fingerprint shown.
    r = runSolicitudes({"--huella", "--completa", file});
    QCOMPARE(r.err, QString());
    QCOMPARE(r.out, Fingerprint::whole(Fingerprint::digest(file)) + "  " + file + "\n");
    // The fingerprint is shown in groups parted by dashes. With the dashes removed it has to be
    // the beginning of the whole digest.
    QVERIFY(r.out.startsWith(QString(fingerprint).remove('-')));
    QCOMPARE(r.exitCode, 0);
    // Checked before --pdf runs, because that command is meant to add a file to the folder. Up to
    // here names and contents have to be the same as at the start.
    QCOMPARE(folderContents(received.path()), before);

    r = runSolicitudes({"--pdf", file});
    QCOMPARE(r.err, QString());
    QCOMPARE(r.out, pdf + "\n");
    // --pdf gives 0 for an incomplete declaration too: it reports whether the PDF was written, and
    // the pages themselves say what is lacking.
    QCOMPARE(r.exitCode, 0);
    QMap<QString, QByteArray> after = folderContents(received.path());
    // remove() returns how many entries it took out, so 1 proves that the PDF is there under the
    // proposed name. What is left in the map must then equal the earlier snapshot, which rules out
    // any other new or changed file.
    QVERIFY(after.remove(QFileInfo(pdf).fileName()) == 1);
    QCOMPARE(after, before);

    const QList<QStringList> pages = pagesOf(pdf);
    // The lines are joined with blanks because the label and the fingerprint may be printed on
    // different lines.
    for (const QStringList &page : pages)
        QVERIFY(page.join(' ').contains("Huella de la declaración: " + fingerprint));
    // Either heading is enough, since a row can describe things that are not printed while nothing
    // is lacking. A complete declaration must show neither of them.
    QCOMPARE(printed(pages, "DECLARACIÓN INCOMPLETA") || printed(pages, "LO QUE EL ARCHIVO TIENE Y NO SE IMPRIME"), !complete);
    // In the order it was written (a cell's lines together), without blanks.
    QProcess raw;
    // With -raw the text comes in the order it was drawn, so a sentence wrapped inside a table
    // cell stays in one piece. The final dash sends it to standard output.
    raw.start("pdftotext", {"-raw", "-enc", "UTF-8", pdf, "-"});
    QVERIFY(raw.waitForFinished(60000));
    const QString all = QString::fromUtf8(raw.readAllStandardOutput()).remove(QRegularExpression("\\s"));
    // Blanks and line breaks are removed from both sides, so an item is found however the page has
    // wrapped it.
    for (const Completeness::Item &item : Completeness::missing(file, kind))
        QVERIFY2(all.contains(QString(item.what).remove(QRegularExpression("\\s"))), qPrintable(item.what));
    // Completeness::missing read the file in this process, so the connections are closed again
    // before the program is started on it.
    Database::closeAll();
    // The names of the second company and the second plant, written without blanks as in `all`.
    // Rows that insert neither of them pass this check as a matter of course.
    QVERIFY(!all.contains("OTRAEMPRESA") && !all.contains("OTRAPLANTA"));
    // mid() keeps the last page alone, so the registry's section has to be on that page and not
    // merely somewhere in the PDF.
    QVERIFY(printed(pages.mid(pages.size() - 1), "PARA USO DEL REGISTRO"));

    // The print dialog of the program started on that file.
    QTemporaryDir printed;
    // From here on `printed` is the folder declared just above and hides the function of that
    // name, so the function cannot be called in the rest of this block.
    printFromDialog(program.path(), file, kind + ".RPT", printed.filePath("dialogo.pdf"));
    // Both PDFs come from the same file but at different moments, which is why they are compared
    // with samePages and not byte by byte.
    samePages(pages, pagesOf(printed.filePath("dialogo.pdf")));
}

// One line or one PDF each; a file that cannot be read stops none of the
// others, and the exit status is the worst: 2 unread, 1 incomplete.
void TestCommandLine::severalFilesAtOnce()
{
    QTemporaryDir folder;
    const QString complete = folder.filePath("completa.mdb");
    const QString incomplete = folder.filePath("incompleta.mdb");
    const QString missing = folder.filePath("no-existe.mdb");
    makeDeclaration(complete, "OPERADOR");
    makeDeclaration(incomplete, "GENERADOR", "DELETE FROM GEN_DOCU");
    const QString lines = complete + " (OPERADOR): La declaración está completa.\n" + incomplete
        + " (GENERADOR): Faltan: documentación (página 7 del generador).\n";

    // The worse of the two results decides: 0 for the complete file and 1 for the incomplete one
    // give 1.
    ProgramRun r = runSolicitudes({"--faltantes", complete, incomplete});
    QCOMPARE(r.err, QString());
    QCOMPARE(r.out, lines);
    QCOMPARE(r.exitCode, 1);
    // The file that does not exist stands between the other two, so the third line on standard
    // output proves that reading went on after the failure. The failure itself goes to standard
    // error only, and 2 outweighs the 1 of the incomplete file.
    r = runSolicitudes({"--faltantes", complete, missing, incomplete});
    QCOMPARE(r.out, lines);
    QCOMPARE(r.err, missing + ": " + CheckFailed + "\nNO EXISTE EL ARCHIVO\n");
    QCOMPARE(r.exitCode, 2);
    // The same file given twice is simply checked twice when a command only reads. With --pdf, two
    // declarations that lead to one PDF name are refused.
    r = runSolicitudes({"--faltantes", complete, complete});
    QCOMPARE(r.exitCode, 0);

    const QString named = folder.filePath("la de la empresa.pdf");
    const QString proposed = folder.filePath("DDJJ_GENERADOR_" + cuitOf(incomplete) + ".pdf");
    // `named` belongs to `complete`, the file before it. `missing` and `incomplete` have no PDF
    // after them, so the last one is written under its proposed name beside the declaration.
    r = runSolicitudes({"--pdf", complete, named, missing, incomplete});
    QCOMPARE(r.out, named + "\n" + proposed + "\n");
    QCOMPARE(r.err, missing + ": " + PdfFailed + "\nNO EXISTE EL ARCHIVO\n");
    // An incomplete declaration gives 0 with --pdf, so the 2 comes from the missing file alone.
    QCOMPARE(r.exitCode, 2);
    // The fingerprint on the first page tells which declaration a PDF was made from, which shows
    // that the two were not swapped.
    QVERIFY(pagesOf(named).first().join(' ').contains(Fingerprint::of(complete)));
    QVERIFY(!printed(pagesOf(named), "DECLARACIÓN INCOMPLETA"));
    QVERIFY(pagesOf(proposed).first().join(' ').contains(Fingerprint::of(incomplete)));
    QVERIFY(printed(pagesOf(proposed), "DECLARACIÓN INCOMPLETA"));

    r = runSolicitudes({"--huella", complete, incomplete});
    QCOMPARE(r.out, Fingerprint::of(complete) + "  " + complete + "\n" + Fingerprint::of(incomplete) + "  " + incomplete + "\n");
    QCOMPARE(r.exitCode, 0);
}

// Rows of the kinds not declared (left by a change of kind) are in the
// fingerprint and not on the paper: said by the checklist and on the paper,
// one sentence per kind, and the declaration is no less complete for them.
void TestCommandLine::otherKindsRowsSaidNotLacking()
{
    QTemporaryDir folder;
    const QString file = folder.filePath("SOLICITUDES.MDB");
    // Adds two vehicles and one technical memorandum of the transporter, and one person of the
    // generator, to a complete declaration of the operator. That makes 3 rows of one other kind
    // and 1 of another.
    makeDeclaration(file, "OPERADOR",
                    "INSERT INTO TRA_VEHI (SOLICITUD, DOMINIO) VALUES (10, 'AB123CD'), (10, 'AC456EF'); "
                    "INSERT INTO TRA_MTEC (MEMORIA) VALUES ('Lavado en planta'); "
                    "INSERT INTO GEN_PERS (NOMBRE) VALUES ('PEREZ')");
    // One row gives "1 FILA" and three give "3 FILAS", so both forms of the sentence are covered.
    // The tables that hold the rows are listed in parentheses.
    const QString generator = "EL ARCHIVO TIENE ADEMAS 1 FILA DEL GENERADOR (GEN_PERS), OTRA ACTIVIDAD: "
                              "ENTRAN EN LA HUELLA Y NO SE IMPRIMEN";
    const QString transporter = "EL ARCHIVO TIENE ADEMAS 3 FILAS DEL TRANSPORTISTA (TRA_VEHI, TRA_MTEC), OTRA ACTIVIDAD: "
                                "ENTRAN EN LA HUELLA Y NO SE IMPRIMEN";

    // missing() leaves these rows out while checklist() returns them marked as hidden and without
    // a page name, as there is no page where the user could fill anything in.
    QVERIFY(Completeness::missing(file, "OPERADOR").isEmpty());
    QStringList listed;
    for (const Completeness::Item &i : Completeness::checklist(file, "OPERADOR")) {
        QVERIFY(i.hidden && i.pageName.isEmpty());
        listed << i.what;
    }
    // The order is part of the check, generator before transporter, and the printed line below
    // follows it.
    QCOMPARE(listed, QStringList({generator, transporter}));

    ProgramRun r = runSolicitudes({"--faltantes", file});
    QCOMPARE(r.err, QString());
    QCOMPARE(r.out, file + " (OPERADOR): La declaración está completa. " + generator + ". " + transporter + ".\n");
    // Status 0 here, unlike the rows in eachKindCompleteOrNot whose first or only message concerns
    // tables of the declared kind itself.
    QCOMPARE(r.exitCode, 0);

    const QString pdf = folder.filePath("declaracion.pdf");
    r = runSolicitudes({"--pdf", file, pdf});
    QCOMPARE(r.exitCode, 0);
    const QList<QStringList> pages = pagesOf(pdf);
    // The rows are told under the heading for what is not printed, with another activity given as
    // the reason, and the heading for an incomplete declaration must be absent.
    QVERIFY(printed(pages, "LO QUE EL ARCHIVO TIENE Y NO SE IMPRIME"));
    QVERIFY(printed(pages, "DEL TRANSPORTISTA (TRA_VEHI, TRA_MTEC)"));
    QVERIFY(printed(pages, "Son de una actividad que no es la declarada"));
    QVERIFY(!printed(pages, "El programa no hace esto"));
    QVERIFY(!printed(pages, "DECLARACIÓN INCOMPLETA"));
}

// What the start-up check and the fingerprint refuse, every command refuses
// with a clear cause, at once, leaving the file's bytes and its folder as
// they were. <db>: the file's path; a cause ending in "..." is its beginning.
void TestCommandLine::badFilesChangeNothing_data()
{
    // `situation` is the key that badFilesChangeNothing uses to choose how the file is spoiled, so
    // a new row needs a branch there. A value that starts with "sql:" needs none: the rest of it
    // is run as a statement.
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("cause");  // every command's, as the window's start-up check words it
    QTest::newRow("damaged") << "damaged" << "LA BASE DE DATOS ESTA DAÑADA";
    // The full list of differing tables is long, so the cause ends in three dots and only the text
    // before them is compared.
    QTest::newRow("another program's database")
        << "other" << "LA ESTRUCTURA DE LA BASE DE DATOS NO ES LA DE ESTE PROGRAMA: TABLA SOL_GENERAL; TABLA ADMINIST; ...";
    QTest::newRow("an endless view under a table's name")
        << "view" << "LA ESTRUCTURA DE LA BASE DE DATOS NO ES LA DE ESTE PROGRAMA: LA TABLA GEN_PERS ES UNA VISTA; HAY UNA VISTA GEN_PERS";
    QTest::newRow("a text file") << "text" << "EL ARCHIVO NO ES UNA BASE DE DATOS";
    QTest::newRow("an Access file")
        << "access" << "ES UN ARCHIVO DE MICROSOFT ACCESS (JET) DE OTRA VERSION DEL PROGRAMA, QUE ESTE PROGRAMA NO PUEDE LEER";
    QTest::newRow("an empty file") << "empty" << "EL ARCHIVO ESTA VACIO";
    QTest::newRow("WAL mode")
        << "wal" << "EL ARCHIVO FUE GRABADO POR OTRO PROGRAMA EN UN MODO (WAL) QUE ESTE NO USA, Y NO SE PUEDE LEER SIN CREAR ARCHIVOS JUNTO A EL";
    QTest::newRow("a hot journal")
        << "journal" << "JUNTO AL ARCHIVO ESTA EL DIARIO DE UNA GRABACION QUE NO TERMINO (<db>-journal): EL ARCHIVO NO ESTA "
                        "COMPLETO HASTA QUE SE DESHAGA, Y NO SE LO CAMBIA PARA LEERLO";
    QTest::newRow("a FIFO") << "fifo" << "NO ES UN ARCHIVO COMUN SINO UNA TUBERIA (FIFO)";
    QTest::newRow("a FIFO as its journal") << "fifo journal"
                                           << "JUNTO AL ARCHIVO HAY ALGO QUE NO ES UN ARCHIVO COMUN: <db>-journal: UNA TUBERIA (FIFO)";
    QTest::newRow("a device") << "device" << "NO ES UN ARCHIVO COMUN SINO UN DISPOSITIVO";
    QTest::newRow("a folder") << "folder" << "NO ES UN ARCHIVO COMUN SINO UNA CARPETA";
    QTest::newRow("a table's name in other capitals")
        << "capitals" << "LA ESTRUCTURA DE LA BASE DE DATOS NO ES LA DE ESTE PROGRAMA: EL NOMBRE DE LA TABLA GEN_RESI ESTA ESCRITO gen_resi";
    // This is the one row where the other process must still be alive while the commands run.
    QTest::newRow("written meanwhile by another program") << "busy" << "LA BASE DE DATOS ESTA EN USO POR OTRO PROGRAMA";
    // What the program never makes is neither read, printed nor covered by
    // the fingerprint: such a file is refused, and what is there is named,
    // as stored.
    const QString notOurs = "LA ESTRUCTURA DE LA BASE DE DATOS NO ES LA DE ESTE PROGRAMA: ";
    // Each pair is a statement that adds one foreign thing to a good declaration and the line that
    // must name it. The causes do not end in dots, so the whole message is compared and nothing
    // else may be reported. The last pair has invisible characters in a table's name, which the
    // message shows as [U+202E][U+200B].
    const QList<std::pair<const char *, QString>> foreign = {
        {"CREATE TABLE CLIENTES (NOMBRE TEXT, SALDO REAL)", "HAY UNA TABLA CLIENTES QUE NO ES DEL PROGRAMA"},
        {"ALTER TABLE GEN_RESI ADD COLUMN PCB TEXT", "LA TABLA GEN_RESI TIENE UN CAMPO PCB QUE NO ES DEL PROGRAMA"},
        {"ALTER TABLE SOL_GENERAL ADD COLUMN OTRO TEXT GENERATED ALWAYS AS (NOMBRE || 'X') VIRTUAL",
         "LA TABLA SOL_GENERAL TIENE UN CAMPO OTRO QUE NO ES DEL PROGRAMA"},
        {"CREATE INDEX POR_CODIGO ON OPE_DOCU (CODIGO)", "HAY UN INDICE POR_CODIGO EN LA TABLA OPE_DOCU"},
        {"CREATE TRIGGER AVISO AFTER INSERT ON OPE_DOCU BEGIN SELECT 1; END", "HAY UN DISPARADOR AVISO EN LA TABLA OPE_DOCU"},
        {"CREATE VIEW RESUMEN AS SELECT NOMBRE FROM SOL_GENERAL", "HAY UNA VISTA RESUMEN"},
        {"CREATE TABLE \"OCULTA\u202E\u200B\" (X)", "HAY UNA TABLA OCULTA[U+202E][U+200B] QUE NO ES DEL PROGRAMA"},
    };
    // The first three words name the row, as in "foreign: CREATE TABLE CLIENTES", and are enough
    // to tell the statements apart. The text is read as UTF-8 so that the invisible characters
    // reach the database intact.
    for (const auto &[sql, line] : foreign)
        QTest::newRow(qPrintable("foreign: " + QString::fromUtf8(sql).section(' ', 0, 2))) << "sql:" + QString::fromUtf8(sql) << notOurs + line;
}

void TestCommandLine::badFilesChangeNothing()
{
    QFETCH(QString, situation);
    QFETCH(QString, cause);
    QTemporaryDir folder;
    // Not constant, because the row about a device points it away from the folder.
    QString db = folder.filePath("SOLICITUDES.MDB");
    makeDeclaration(db, "OPERADOR");
    // Stays null except in the two rows that make a FIFO; the checks further down ask for it
    // before using it.
    std::unique_ptr<Fifo> fifo;
    QProcess other;
    // Ends the helper process on every way out, including a check that fails and returns early. It
    // is declared after `other`, so it runs before the QProcess is destroyed.
    auto stop = qScopeGuard([&] {
        other.kill();
        other.waitForFinished();
    });
    // Replaces the whole file, so nothing of the good declaration is left behind shorter contents.
    // It compares the number of bytes written, which also holds for an empty array.
    const auto write = [&](const QByteArray &bytes) {
        QFile f(db);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size());
    };
    if (situation == "damaged") {
        // Garbage over the pages of the operator's documents; the header and the catalogue are intact.
        QVERIFY(execOn(db, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
                           "INSERT INTO OPE_DOCU (CODIGO, DESCRIP) SELECT 'D' || i, hex(randomblob(100)) FROM n"));
        // The 300 rows just added hold 200 characters each, about 60,000 in all, so the end of the
        // file is taken up by the operator's documents.
        const int pageSize = queryRows(db, "PRAGMA page_size").value(0).value(0).toInt();
        const int pages = queryRows(db, "PRAGMA page_count").value(0).value(0).toInt();
        // The file is about to be written behind SQLite's back, so no connection may still hold
        // its pages.
        Database::closeAll();
        QFile f(db);
        QVERIFY(f.open(QIODevice::ReadWrite));
        // Spoils four pages, at pages - 8, - 6, - 4 and - 2 counted from zero, and leaves those
        // between them intact. With pages of 4096 bytes, 4080 are overwritten from the eighth on,
        // so 8 bytes at either end of a page stay as they were.
        for (int p = pages - 8; p < pages - 1; p += 2)
            QVERIFY(f.seek(qint64(p) * pageSize + 8) && f.write(QByteArray(pageSize - 16, char(0xA5))) == pageSize - 16);
    } else if (situation == "other") {
        // The good declaration is removed first, so that SQLite makes a new database that holds no
        // table but the foreign one.
        QVERIFY(QFile::remove(db));
        {
            QSqlDatabase another = QSqlDatabase::addDatabase("QSQLITE", "another program");
            another.setDatabaseName(db);
            QVERIFY(another.open());
            QVERIFY(QSqlQuery(another).exec("CREATE TABLE CLIENTES (NOMBRE TEXT, SALDO REAL)"));
            another.close();
        }
        // The block above has ended, so no QSqlDatabase object refers to the connection any more;
        // Qt warns about a connection that is removed while in use.
        QSqlDatabase::removeDatabase("another program");
    } else if (situation == "view") {
        // The view has the table's name and fields but its recursion has no end. Reading its rows
        // would not finish, so the program has to tell it from a table by the catalogue.
        QVERIFY(execOn(db, "DROP TABLE GEN_PERS"));
        QVERIFY(execOn(db, "CREATE VIEW GEN_PERS AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) "
                           "SELECT i AS NOMBRE, i AS FUNCION, i AS FINGRESO FROM n"));
    } else if (situation == "text") {
        write("NOMBRE;CUIT\nACME;30712345671\n");
    } else if (situation == "access") {
        // A zeroed block with the mark of a Jet database at its start. The 15 characters of the
        // name replace 15 bytes, so the size stays 4096.
        QByteArray access(4096, '\0');
        access[1] = 1;
        access.replace(4, 15, "Standard Jet DB");
        write(access);
    } else if (situation == "empty") {
        write({});
    } else if (situation == "wal") {
        // The journal mode is stored in the file's header, so it is still there after this
        // connection is closed.
        QVERIFY(execOn(db, "PRAGMA journal_mode=WAL"));
    } else if (situation == "journal") {
        // The helper has to end by a crash, and the journal beside the file must not be empty:
        // both are checked, since an orderly end would remove the journal and the row would test
        // an ordinary file.
        other.start(QStringLiteral(CRASHCHILD_PATH), {"leave", db, "journal", "ADMINIST"});
        QVERIFY(other.waitForFinished(20000) && other.exitStatus() == QProcess::CrashExit);
        QVERIFY(QFileInfo(db + "-journal").size() > 0);
    } else if (situation == "fifo") {
        QVERIFY(QFile::remove(db));
        // Opening a FIFO to read it waits until someone writes to it. A command that tried would
        // hang, so it has to look at the kind of file first.
        fifo = std::make_unique<Fifo>(db);
    } else if (situation == "fifo journal") {
        fifo = std::make_unique<Fifo>(db + "-journal");
    } else if (situation == "device") {
        // The sample declaration stays in the folder, where the snapshots still check that it is
        // not touched.
        db = QStringLiteral("/dev/zero");
    } else if (situation == "folder") {
        QVERIFY(QFile::remove(db) && QDir().mkdir(db));
    } else if (situation == "capitals") {
        // SQLite compares table names without regard to case, so a direct change to small letters
        // would clash with the table itself. Going through another name avoids that.
        QVERIFY(execOn(db, "ALTER TABLE GEN_RESI RENAME TO GEN_RESI_"));
        QVERIFY(execOn(db, "ALTER TABLE GEN_RESI_ RENAME TO gen_resi"));
    } else if (situation.startsWith("sql:")) {
        // mid(4) drops the "sql:" in front of the statement.
        QVERIFY(execOn(db, situation.mid(4)));
    } else if (situation == "busy") {
        other.start(QStringLiteral(CRASHCHILD_PATH), {"hold", db});
        QVERIFY(other.waitForStarted() && other.waitForReadyRead(20000));
        // The helper's line means that it has hold of the database. Without waiting for it the
        // commands might run first and find the file free.
        QCOMPARE(other.readAllStandardOutput(), QByteArray("held\n"));
    }
    // All the preparation is done, so the connections are closed before the snapshot, and what the
    // snapshot shows is the file as the commands will find it.
    Database::closeAll();
    if (fifo)
        QVERIFY(fifo->made());
    const QMap<QString, QByteArray> before = folderContents(folder.path());

    // The operation's text and the exit status depend on the command, while the cause is the same
    // for all three.
    struct Expected {
        const char *option;
        QString operation;
        QString cause;
        int exitCode;
    };
    // For a file that cannot be read --huella ends with 1 and the other two with 2, because in
    // --faltantes the 1 is taken by an incomplete declaration.
    for (const Expected &e : {Expected{"--pdf", PdfFailed, cause, 2}, Expected{"--faltantes", CheckFailed, cause, 2},
                              Expected{"--huella", FingerprintFailed, cause, 1}}) {
        const ProgramRun r = runSolicitudes({QString::fromLatin1(e.option), db});
        // The cause is copied because replace() changes the string it works on and the next
        // commands need the placeholder again.
        QString expected = db + ": " + e.operation + "\n" + QString(e.cause).replace("<db>", db);
        if (expected.endsWith("...")) {
            // Cuts off the three dots and compares the beginning only; any other cause has to
            // match to the last character.
            expected.chop(3);
            QVERIFY2(r.err.startsWith(expected), qPrintable(e.option + (": " + r.err)));
        } else {
            QCOMPARE(r.err, expected + "\n");
        }
        QCOMPARE(r.out, QString());
        QCOMPARE(r.exitCode, e.exitCode);
        // Compared after each command, so a failure points to the one that changed the folder.
        QCOMPARE(folderContents(folder.path()), before);
    }
    // A command that opened the FIFO and gave up in time would still pass the checks above, so it
    // is asked directly.
    if (fifo)
        QVERIFY2(!fifo->opened(), "the FIFO was opened");
}

// A name is a file's name, whatever it looks like: never an SQLite URI.
void TestCommandLine::namesAreFileNames()
{
    // Both names are given relative to this folder. An absolute path would start with a slash and
    // could not be mistaken for a URI.
    QTemporaryDir cwd;
    // "file:copia.mdb" would be read by SQLite as the URI of copia.mdb, an empty declaration.
    makeDeclaration(cwd.filePath("file:copia.mdb"), "OPERADOR");
    QVERIFY(copyDeliveredDatabase(cwd.filePath("copia.mdb")));
    // A folder really called "file:" makes the second name an ordinary path: the file
    // "x.mdb?mode=memory" inside it. Read as a URI it would mean a database in memory.
    QVERIFY(QDir().mkdir(cwd.filePath("file:")));
    makeDeclaration(cwd.filePath("file:/x.mdb?mode=memory"), "GENERADOR", "DELETE FROM GEN_DOCU");

    const QStringList names = {"file:copia.mdb", "file:/x.mdb?mode=memory"};
    // The second argument is the child's working folder, and the names are printed back exactly as
    // they were given.
    ProgramRun r = runSolicitudes(QStringList{"--faltantes"} + names, cwd.path());
    QCOMPARE(r.err, QString());
    QCOMPARE(r.out, "file:copia.mdb (OPERADOR): La declaración está completa.\n"
                    "file:/x.mdb?mode=memory (GENERADOR): Faltan: documentación (página 7 del generador).\n");
    // The second file is incomplete, so the status is 1; a name that could not be opened would
    // give 2.
    QCOMPARE(r.exitCode, 1);

    r = runSolicitudes(QStringList{"--huella"} + names, cwd.path());
    QCOMPARE(r.err, QString());
    QCOMPARE(r.out, Fingerprint::of(cwd.filePath(names[0])) + "  " + names[0] + "\n" + Fingerprint::of(cwd.filePath(names[1]))
                        + "  " + names[1] + "\n");
    // copia.mdb is what the first name would lead to as a URI. Different fingerprints show that
    // the two can be told apart, so the check above proves which one was read.
    QVERIFY(Fingerprint::of(cwd.filePath(names[0])) != Fingerprint::of(cwd.filePath("copia.mdb")));

    // The declaration was named without a folder, so the proposed PDF is printed without one too,
    // and it is written to the working folder.
    const QString pdf = "DDJJ_OPERADOR_" + cuitOf(cwd.filePath("file:copia.mdb")) + ".pdf";
    r = runSolicitudes({"--pdf", "file:copia.mdb"}, cwd.path());
    QCOMPARE(r.err, QString());
    QCOMPARE(r.out, pdf + "\n");
    QVERIFY(pagesOf(cwd.filePath(pdf)).first().join(' ').contains(Fingerprint::of(cwd.filePath("file:copia.mdb"))));
}

// A PDF never takes the place of what the program reads: a link (the save
// would replace what it points at), a second name of the declaration (a hard
// link) and a second file's PDF of the same name are refused.
void TestCommandLine::pdfNeverReplacesAnInput_data()
{
    // `situation` chooses what pdfNeverReplacesAnInput places under the PDF's name before the run.
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("cause");  // <pdf>: the PDF's path
    QTest::newRow("a link to the declaration") << "link" << "EL ARCHIVO <pdf> ES UN ENLACE A OTRO ARCHIVO: ELIJA OTRO NOMBRE PARA EL PDF";
    QTest::newRow("a link to a template") << "template link"
                                          << "EL ARCHIVO <pdf> ES UN ENLACE A OTRO ARCHIVO: ELIJA OTRO NOMBRE PARA EL PDF";
    QTest::newRow("a hard link of the declaration")
        << "hard link" << "EL PDF NO PUEDE REEMPLAZAR A LA DECLARACION (<pdf>): ELIJA OTRO NOMBRE";
    // The first declaration's PDF is written and the second one is refused, so the message is
    // about the second file.
    QTest::newRow("two declarations, one proposed name")
        << "twice" << "EL PDF NO PUEDE REEMPLAZAR AL PDF DE OTRA DECLARACION DE ESTA ORDEN (<pdf>): ELIJA OTRO NOMBRE";
    // The system's reason follows in parentheses, so the text is compared up to the opening one.
    QTest::newRow("a folder that is not there") << "no folder" << "NO SE PUEDE ESCRIBIR EL ARCHIVO <pdf> (...";
    // Only a plain file is replaced, and each is said as an input of its kind is.
    QTest::newRow("a FIFO") << "fifo" << "EL ARCHIVO <pdf> NO ES UN ARCHIVO COMUN SINO UNA TUBERIA (FIFO): ELIJA OTRO NOMBRE PARA EL PDF";
    QTest::newRow("a device") << "device" << "EL ARCHIVO <pdf> NO ES UN ARCHIVO COMUN SINO UN DISPOSITIVO: ELIJA OTRO NOMBRE PARA EL PDF";
    QTest::newRow("a folder") << "folder" << "EL ARCHIVO <pdf> NO ES UN ARCHIVO COMUN SINO UNA CARPETA: ELIJA OTRO NOMBRE PARA EL PDF";
}

void TestCommandLine::pdfNeverReplacesAnInput()
{
    QFETCH(QString, situation);
    QFETCH(QString, cause);
    QTemporaryDir folder;
    const QString db = folder.filePath("SOLICITUDES.MDB");
    makeDeclaration(db, "OPERADOR");
    const QString tpl = folder.filePath("OPERADOR.RPT");
    QVERIFY(QFile::copy(SOLICITUDES_BIN_DIR "/OPERADOR.RPT", tpl));
    // Kept to show afterwards that neither the declaration nor the template was written through
    // the name given for the PDF.
    const QByteArray declaration = bytesOf(db), templateBytes = bytesOf(tpl);
    std::unique_ptr<Fifo> fifo;
    QStringList arguments = {"--pdf", db};
    QString pdf = folder.filePath("salida.pdf");
    if (situation == "link") {
        // QFile::link makes a symbolic link, which has a path of its own and can be recognised as
        // a link.
        QVERIFY(QFile::link(db, pdf));
    } else if (situation == "template link") {
        QVERIFY(QFile::link(tpl, pdf));
    } else if (situation == "hard link") {
        // Qt makes symbolic links only, hence the system call. A hard link is the same file under
        // a second name and not a link to look at, so the program has to compare the files
        // themselves and not their paths.
        QVERIFY(::link(QFile::encodeName(db).constData(), QFile::encodeName(pdf).constData()) == 0);
    } else if (situation == "twice") {
        // The copy is of the same kind, has the same CUIT and lies in the same folder, so both
        // declarations lead to one proposed name. No PDF is named in this row.
        QVERIFY(QFile::copy(db, folder.filePath("copia.mdb")));
        arguments << folder.filePath("copia.mdb");
        pdf = folder.filePath("DDJJ_OPERADOR_" + cuitOf(db) + ".pdf");
    } else if (situation == "no folder") {
        pdf = folder.filePath("no-existe/salida.pdf");
    } else if (situation == "fifo") {
        fifo = std::make_unique<Fifo>(pdf);
        QVERIFY(fifo->made());
    } else if (situation == "device") {
        // The null device under the PDF's name (making one needs root).
        if (::mknod(QFile::encodeName(pdf).constData(), S_IFCHR | 0666, makedev(1, 3)) != 0)
            SKIP_HERE(QStringLiteral("a device cannot be made here (mknod needs root)"));
    } else if (situation == "folder") {
        QVERIFY(QDir().mkdir(pdf));
    }
    // In the row with two declarations, a PDF here would be paired with the second one and the
    // proposed names would no longer clash.
    if (situation != "twice")
        arguments << pdf;
    // lstat looks at the name itself and does not follow a link. Where nothing stands under the
    // name it fails and leaves zeros, which does no harm because only the FIFO, the device and the
    // folder are compared later.
    struct stat before {};
    ::lstat(QFile::encodeName(pdf).constData(), &before);

    const ProgramRun r = runSolicitudes(arguments);
    // With two declarations the copy is the one refused, as the first has already taken the name.
    const QString failed = (situation == "twice" ? folder.filePath("copia.mdb") : db) + ": " + PdfFailed + "\n" + QString(cause).replace("<pdf>", pdf);
    if (failed.endsWith("..."))
        QVERIFY2(r.err.startsWith(failed.chopped(3)), qPrintable(r.err));
    else
        QCOMPARE(r.err, failed + "\n");
    QCOMPARE(r.exitCode, 2);
    // In the row with the hard link this is also the content under the PDF's name, so writing to
    // either name would show here.
    QCOMPARE(bytesOf(db), declaration);
    QCOMPARE(bytesOf(tpl), templateBytes);
    // What stood under the name is still there, as it was.
    struct stat after {};
    // A file put in place of the old one would have another inode even if its kind were the same,
    // so both kind and inode are compared.
    if (situation == "fifo" || situation == "device" || situation == "folder") {
        QVERIFY(::lstat(QFile::encodeName(pdf).constData(), &after) == 0);
        QCOMPARE(after.st_mode, before.st_mode);
        QCOMPARE(after.st_ino, before.st_ino);
    }
    if (fifo)
        QVERIFY2(!fifo->opened(), "the FIFO was opened");
}

// "solicitudes ARCHIVO": the start-up check, the lock, the pages, the print
// and the export work on that file (here named like an SQLite URI, from the
// working folder); it is named where the program names its file, and what the
// pages store goes there and nowhere else.
void TestCommandLine::windowWorksOnTheFileGiven()
{
    TestProgramDir program;
    // The program has a database of its own in its folder; its bytes are kept to show at the end
    // that working on another file left it alone.
    const QByteArray programsOwn = bytesOf(program.databasePath());
    QTemporaryDir elsewhere;
    QVERIFY(copyDeliveredDatabase(elsewhere.filePath("file:empresa.mdb")));
    // The temporary folder may be reached through a link, so the path is resolved before it is
    // compared with what the program reports.
    const QString file = QFileInfo(elsewhere.filePath("file:empresa.mdb")).canonicalFilePath();
    const QString cwd = QDir::currentPath();
    QVERIFY(QDir::setCurrent(elsewhere.path()));
    // The working folder belongs to the whole process, so it is put back on every way out. The
    // guard is declared after `elsewhere` and runs before that folder is deleted.
    auto back = qScopeGuard([&] { QDir::setCurrent(cwd); });

    BoxScript boxes;
    QCOMPARE(startApplication(program.path(), "file:empresa.mdb"), 0);
    // The relative name has been turned into the full path, so later changes of the working folder
    // would not lead the program to another file.
    QCOMPARE(Location::databasePath(), file);
    // The lock goes with the declaration that is open. A second lock on the program's own database
    // would keep others from a file this session does not use.
    QVERIFY(QFileInfo::exists(StartupCheck::lockPath(file)));
    QVERIFY(!QFileInfo::exists(StartupCheck::lockPath(program.databasePath())));

    QWidget *form1 = openWindow("Form1");
    QVERIFY(form1);
    type(form1, "Text20", "PEREZ, JUAN");
    type(form1, "Text21", "20123456");
    type(form1, "Text22", "20201234569");
    type(form1, "Text23", "PRESIDENTE");
    click(form1, "Command2");
    VERIFY_BOXES(boxes);
    // Exactly one row with exactly the typed name, read from the file given; the other fields are
    // typed so that the person can be stored.
    QCOMPARE(queryRows(file, "SELECT NOMBRE FROM ADMINIST"), (QList<QVariantList>{{"PEREZ, JUAN"}}));

    Page *print = Navigation::showPrintDialog("OPERADOR.RPT");
    QVERIFY(control<QPushButton>(print, "Command1")->toolTip().endsWith(file));
    Page *exporter = Navigation::show("frmExportarDb");
    // The text is looked for in all the labels, so the check does not depend on the name or the
    // place of the one that shows it.
    bool named = false;
    for (QLabel *l : exporter->findChildren<QLabel *>())
        named = named || l->text() == "Declaración: " + file;
    QVERIFY(named);

    // Everything is closed and unlocked before the bytes are compared and before the program is
    // started a second time in this process.
    closeAllWindows();
    Database::closeAll();
    StartupCheck::releaseLocks();
    QCOMPARE(bytesOf(program.databasePath()), programsOwn);
    // Hidden files are listed too, so a journal, a lock or a copy named after the program's
    // database would appear as a second entry.
    QCOMPARE(QDir(program.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).filter("Solicitudes"),
             QStringList{"Solicitudes.mdb"});

    // A FIFO named on the command line gets the start-up check's refusal, never opened.
    Fifo fifo(elsewhere.filePath("tuberia.mdb"));
    // If the FIFO could not be made, the refusal below would be about a file that does not exist
    // and would test something else.
    QVERIFY(fifo.made());
    BoxScript refused;
    refused.expect("LA BASE DE DATOS NO ES UN ARCHIVO:\r" + elsewhere.filePath("tuberia.mdb")
                       + "\rNO ES UN ARCHIVO COMUN SINO UNA TUBERIA (FIFO)",
                   "BASE DE DATOS",
                   Messages::Buttons::Ok, Messages::Answer::Ok);
    // startApplication returns 1 when the start is refused. The name is given relative to the
    // working folder and the box shows it as a full path.
    QCOMPARE(startApplication(program.path(), "tuberia.mdb"), 1);
    VERIFY_BOXES(refused);
    QVERIFY(!fifo.opened());
    QCOMPARE(bytesOf(program.databasePath()), programsOwn);
}

// Each command maps the libraries it needs and no more: what only reads, Qt
// Core and SQLite; the PDF, Qt Gui and its offscreen platform, never the
// window's Widgets or Print Support.
void TestCommandLine::eachCommandLoadsWhatItNeeds_data()
{
    // The placeholders are filled in by the test, because the temporary folder does not exist yet
    // when the rows are made.
    QTest::addColumn<QStringList>("arguments");  // <db>: a declaration; <pdf>: a PDF to write
    QTest::addColumn<QStringList>("loaded");
    QTest::addColumn<QStringList>("notLoaded");
    const QStringList reading = {"libQt6Core.so.6", "libsqlite3.so.0"};
    const QStringList window = {"libQt6Widgets.so.6", "libQt6PrintSupport.so.6"};
    // Includes the window's libraries, so the commands that only read are checked against the
    // graphics ones and the window's together.
    const QStringList gui = QStringList{"libQt6Gui.so.6", "libQt6OpenGL.so.6", "libGLX.so.0", "libEGL.so.1", "libX11.so.6",
                                        "libfontconfig.so.1", "libqoffscreen.so"}
                            + window;
    QTest::newRow("--faltantes") << QStringList{"--faltantes", "<db>"} << reading << gui;
    QTest::newRow("--huella") << QStringList{"--huella", "<db>"} << reading << gui;
    QTest::newRow("--huella --completa") << QStringList{"--huella", "--completa", "<db>"} << reading << gui;
    // The version needs no database, so SQLite is not asked for here.
    QTest::newRow("--version") << QStringList{"--version"} << QStringList{"libQt6Core.so.6"} << gui;
    // Drawing the pages needs Qt Gui, so only the window's libraries are forbidden. The offscreen
    // platform has to be loaded although librariesLoaded names another one in the environment.
    QTest::newRow("--pdf") << QStringList{"--pdf", "<db>", "<pdf>"}
                           << QStringList{"libQt6Core.so.6", "libsqlite3.so.0", "libQt6Gui.so.6", "libqoffscreen.so"} << window;
}

void TestCommandLine::eachCommandLoadsWhatItNeeds()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, loaded);
    QFETCH(QStringList, notLoaded);
    QTemporaryDir folder;
    const QString db = folder.filePath("SOLICITUDES.MDB");
    makeDeclaration(db, "OPERADOR");
    // replaceInStrings changes the list in place and returns it, so both placeholders are filled
    // in one statement; a list without one of them stays as it is.
    arguments.replaceInStrings("<db>", db).replaceInStrings("<pdf>", folder.filePath("salida.pdf"));
    const QStringList libraries = librariesLoaded(arguments);
    // An empty list would satisfy the second loop without proving anything, so it has to be
    // refused first.
    QVERIFY2(!libraries.isEmpty(), "the program did not end well");
    for (const QString &name : loaded)
        QVERIFY2(libraries.contains(name), qPrintable(name + " not among " + libraries.join(' ')));
    for (const QString &name : notLoaded)
        QVERIFY2(!libraries.contains(name), qPrintable(name));
}

// A program of the install that is not there (a copied folder, a broken
// install) is said, naming it, with the command's own exit status; the
// commands that only read need nothing but `solicitudes` itself.
void TestCommandLine::aProgramMissingIsSaid()
{
    QTemporaryDir alone;
    // Only the launcher is copied, which leaves it without the programs it looks for in its own
    // folder.
    const QString launcher = alone.filePath("solicitudes");
    QVERIFY(QFile::copy(SOLICITUDES_BIN_DIR "/solicitudes", launcher));
    const QString db = alone.filePath("SOLICITUDES.MDB");
    makeDeclaration(db, "OPERADOR");
    // Starts the copy instead of the built program. The offscreen platform rules out a missing
    // display as the reason for a failure.
    const auto run = [&](const QStringList &arguments) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        p.setProcessEnvironment(env);
        p.start(launcher, arguments);
        p.waitForFinished(60000);
        return std::pair(p.exitCode(), QString::fromUtf8(p.readAllStandardError()));
    };
    // The message gives the full path where the program was looked for, which is the folder of the
    // launcher.
    const auto missing = [&](const char *program) {
        return "solicitudes: NO SE PUDO INICIAR EL PROGRAMA " + alone.filePath(QLatin1String(program)) + ": NO EXISTE EL ARCHIVO\n";
    };
    // 2 is what --pdf gives when a PDF cannot be made, and 1 is what the window gives when it
    // cannot start, so a script need not know about the missing program.
    QCOMPARE(run({"--pdf", db}), std::pair(2, missing(Programs::Pdf)));
    QCOMPARE(run({db}), std::pair(1, missing(Programs::Window)));
    QCOMPARE(run({"--faltantes", db}), std::pair(0, QString()));
    QCOMPARE(run({"--huella", db}), std::pair(0, QString()));
    // The folder holds the same two files as before: neither the failed starts nor the reading
    // left anything there.
    QCOMPARE(QDir(alone.path()).entryList(QDir::Files, QDir::Name), (QStringList{"SOLICITUDES.MDB", "solicitudes"}));
}

// A file made to cost more than any declaration (a table of its own whose
// computed fields SQLite's quick check computes on every row) makes the
// commands stop at the bound it reaches, named, with exit status 2, instead of
// running for hours; the file is left as it was. <MB>: the file's size.
void TestCommandLine::costlyFileStopsAtItsBound_data()
{
    // `kind` tells addCostlyTable which table to add. `bound` is the text expected, where <N>
    // stands for digits that are not compared and <MB> for the size worked out in the test.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("bound");
    // The common ending of the two limits that grow with the file's size, those on steps and on
    // time.
    const QString ends = " Y SE DETUVO: EL ARCHIVO TIENE ALGO QUE ESTE PROGRAMA NO CREO";
    QTest::newRow("texts of 1.5 GB made with SQLite's functions")
        << "functions" << "EL ARCHIVO CALCULA VALORES CON LA FUNCION printf DE SQLITE, QUE ESTE PROGRAMA NO EVALUA (NINGUNO DE SUS ARCHIVOS LA USA)";
    QTest::newRow("a statement that grows past the memory") << "code" << "NO HAY MEMORIA SUFICIENTE: LA BASE DE DATOS NO PUEDE USAR MAS DE 256 MB";
    QTest::newRow("hours of steps") << "steps"
                                    << "LA LECTURA DEL ARCHIVO LLEGO A SU LIMITE DE TRABAJO (<N> MILLONES DE PASOS DE SQLITE PARA UN ARCHIVO DE <MB> MB)" + ends;
    QTest::newRow("a value past 16 MB") << "length" << "EL VALOR ES DEMASIADO GRANDE PARA LA BASE DE DATOS: EL LIMITE ES DE 16 MB POR VALOR";
    QTest::newRow("minutes of work") << "time"
                                     << "LA LECTURA DEL ARCHIVO LLEGO A SU LIMITE DE TIEMPO (<N> SEGUNDOS PARA UN ARCHIVO DE <MB> MB)" + ends;
}

void TestCommandLine::costlyFileStopsAtItsBound()
{
    QFETCH(QString, kind);
    QFETCH(QString, bound);
    QTemporaryDir folder;
    const QString db = folder.filePath("hostil.mdb");
    makeDeclaration(db, "OPERADOR");
    QVERIFY(addCostlyTable(db, kind));
    const QMap<QString, QByteArray> before = folderContents(folder.path());
    // One decimal with a comma, as the message has it: 1572864 bytes divided by 1048576 gives 1.5,
    // written "1,5".
    const QString megabytes = QString::number(QFileInfo(db).size() / 1048576.0, 'f', 1).replace('.', ',');
    bound.replace("<MB>", megabytes);
    // The pieces around <N> are escaped one by one and then joined with a pattern for digits.
    // Escaping the whole text first would change the marker as well, and the parentheses in the
    // messages must not be read as groups.
    QStringList parts = bound.split("<N>");
    for (QString &p : parts)
        p = QRegularExpression::escape(p);
    bound = parts.join("\\d+");

    // Both at once: each takes as long as its bound lets it.
    auto pdf = std::async(std::launch::async, [&] { return runSolicitudes({"--pdf", db}); });
    const ProgramRun missing = runSolicitudes({"--faltantes", db});
    // get() waits for the second run to end, so the folder is at rest when it is compared below.
    // The future also waits when it is destroyed, so `db` outlives the thread that refers to it.
    const ProgramRun printed = pdf.get();
    for (const auto &[r, operation] : {std::pair{missing, CheckFailed}, std::pair{printed, PdfFailed}}) {
        // The pattern covers the error text from its first character to its last line end, so a
        // further message from SQLite or Qt would make it fail.
        const QRegularExpression expected("^" + QRegularExpression::escape(db + ": " + operation + "\nNO SE PUDO REVISAR LA BASE DE DATOS: ")
                                          + bound + "\n$");
        QVERIFY2(expected.match(r.err).hasMatch(), qPrintable(operation + ": " + r.err));
        QCOMPARE(r.out, QString());
        QCOMPARE(r.exitCode, 2);
    }
    QCOMPARE(folderContents(folder.path()), before);
}

// A file past the size a declaration may have is refused at once by every
// command and by the window, with its size and the limit, in one wording.
void TestCommandLine::tooLargeRefusedWithItsLimit()
{
    QTemporaryDir folder;
    const QString db = folder.filePath("enorme.mdb");
    makeDeclaration(db, "OPERADOR");
    // 1 MB past the limit, made without writing it (a sparse file).
    QVERIFY(::truncate(QFile::encodeName(db).constData(), Database::Limits::DeclarationBytes + (1 << 20)) == 0);
    // The file was made 1 << 20 bytes, that is 1 MB, longer than the limit: 1024 + 1 gives the
    // 1025 in the text. The same sentence is expected from the commands and in the window's box.
    const QString line = "EL ARCHIVO OCUPA 1025 MB Y PASA EL LIMITE DE 1024 MB DE UNA DECLARACION";
    for (const auto &[option, operation, exitCode] : {std::tuple{"--faltantes", CheckFailed, 2}, std::tuple{"--pdf", PdfFailed, 2},
                                                      std::tuple{"--huella", FingerprintFailed, 1}}) {
        const ProgramRun r = runSolicitudes({QString::fromLatin1(option), db});
        QCOMPARE(r.err, db + ": " + operation + "\n" + line + "\n");
        QCOMPARE(r.out, QString());
        QCOMPARE(r.exitCode, exitCode);
    }
    TestProgramDir program;
    BoxScript boxes;
    boxes.expect("LA BASE DE DATOS ES DEMASIADO GRANDE:\r" + db + "\r" + line, "BASE DE DATOS", Messages::Buttons::Ok,
                 Messages::Answer::Ok);
    // A refused start returns 1 and opens no window; the box is the only thing the user sees.
    QCOMPARE(startApplication(program.path(), db), 1);
    VERIFY_BOXES(boxes);
    QVERIFY(openWindowNames().isEmpty());
    // The size stands for the content here, since reading more than 1 GB just to compare it would
    // be slow.
    QCOMPARE(QFileInfo(db).size(), Database::Limits::DeclarationBytes + (1 << 20));
    // A refused file must not leave a lock beside it, which would look like a declaration in use.
    QVERIFY(!QFileInfo::exists(db + ".lock"));
}

SOLICITUDES_TEST_MAIN(TestCommandLine)
#include "tst_commandline.moc"
