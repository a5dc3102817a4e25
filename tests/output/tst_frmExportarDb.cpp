// The export dialog driven through its real widgets: the diskette prompt, the
// copy with its busy state, the question after it and the way back.
#include "support/TmpfsMount.h"
#include "support/TestSupport.h"

#include "gui/app/Application.h"
#include "gui/app/Module1.h"
#include "gui/app/Navigation.h"
#include "gui/app/Page.h"
#include "core/db/Database.h"
#include "core/db/IntegrityCheck.h"
#include "core/db/Location.h"
#include "core/db/RecordSet.h"
#include "core/db/Records.h"
#include "core/db/StartupCheck.h"
#include "core/declaration/Completeness.h"
#include "core/declaration/Fingerprint.h"
#include "core/export/ExportTarget.h"
#include "core/export/SafeCopy.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QtTest>

#include <memory>

using Messages::Answer;
using Messages::Buttons;

namespace {

// These texts are matched against the boxes the dialog shows, title and line breaks ("\r")
// included, so rewording a message in the program means changing it here as well.
const QString Title = QStringLiteral("EXPORTAR BASE DE DATOS");
const QString Prompt = QStringLiteral("COLOQUE UN DISCO VACIO EN LA UNIDAD CORRESPONDIENTE");
const QString Done = QStringLiteral("LA BASE DE DATOS FUE EXPORTADA EN FORMA EXITOSA\r"
                                    "CON ESTO TERMINA LA CARGA DE DATOS DE LA D.D.J.J.\r"
                                    "¿DESEA SALIR DEL SISTEMA?");
const QString Failed = QStringLiteral("ERROR AL INTENTAR COPIAR ARCHIVO");

// Names of working files a copy may leave in `folder`: its temporary file, found by the prefix
// SafeCopy uses, and a database journal. Hidden and system files are asked for explicitly because
// QDir leaves them out otherwise. The finished SOLICITUDES.MDB is not among them, so an empty list
// is expected after a success and after a failure.
QStringList leftovers(const QString &folder)
{
    return QDir(folder).entryList({SafeCopy::temporaryPrefix("SOLICITUDES.MDB") + "*", "SOLICITUDES.MDB-journal"},
                                  QDir::Files | QDir::Hidden | QDir::System);
}

// 18 bytes repeated 200 times make 3600 bytes: small enough for the 64k medium of failedCopy, and
// no database, so a query on the file succeeds only once an export has replaced it.
const QByteArray Earlier = QByteArray("an earlier export\n").repeated(200);

// No line of `text`, laid out as a word-wrapping label lays it out at any
// width, begins inside the fingerprint it shows.
void unbreakable(const QString &text, const QString &fingerprint)
{
    // The fingerprint is searched for in its unbroken form, the form in which the program displays
    // it. If the text holds the plain form, `from` is -1 and the check fails at once.
    const QString shown = Fingerprint::unbroken(fingerprint);
    const int from = int(text.indexOf(shown)), to = from + int(shown.size());
    QVERIFY2(from >= 0, qPrintable(text));
    // First the rules alone: between the second character of the fingerprint and its last, Unicode
    // line breaking must allow no break. A break just before the first character is fine, which is
    // why the loop starts at from + 1.
    QTextBoundaryFinder lines(QTextBoundaryFinder::Line, text);
    for (int at = from + 1; at < to; ++at) {
        lines.setPosition(at);
        QVERIFY2(!lines.isAtBoundary(), qPrintable(QString("a line may begin at %1 of %2").arg(at - from).arg(shown)));
    }
    // Then the real layout, in case the text engine breaks where the rules do not: from the width
    // that holds the whole text on one line down to just above 20 pixels, in steps of 7.
    const QFontMetrics metrics(QApplication::font());
    for (int width = metrics.horizontalAdvance(text); width > 20; width -= 7) {
        QTextLayout layout(text, QApplication::font());
        QTextOption option;
        // WordWrap breaks at word boundaries and lets a long word overflow. A mode that may wrap
        // anywhere would split the fingerprint at narrow widths whatever characters it has.
        option.setWrapMode(QTextOption::WordWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            // A line may begin at the fingerprint's first character or earlier, or after its end.
            // A failure returns from this helper and not from the calling test, which goes on with
            // the failure recorded.
            QVERIFY2(line.textStart() <= from || line.textStart() >= to,
                     qPrintable(QString("at %1 px a line begins with %2").arg(width).arg(text.mid(line.textStart(), 12))));
        }
        layout.endLayout();
    }
}

} // namespace

// Drives the export dialog by clicks and keys and judges it by the boxes shown, the files on the
// target and the windows left open. The boxes come up inside the click, so a test first queues the
// expected ones with their answers in a BoxScript, then clicks, then checks with VERIFY_BOXES that
// they came. Answers of the folder dialog, the probe for media and the spy on the program's end
// must likewise be in place before the step that uses them. init and cleanup give each test, and
// each data row, its own program folder and target folder.
class tst_frmExportarDb : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestProgramDir> program;
    // The target of the exports, kept apart from the program's folder so that a test can list its
    // whole content.
    std::unique_ptr<QTemporaryDir> scratch;
    // A small file system mounted inside `scratch`, for the tests that need a medium which can be
    // full, write-protected or pulled out. Being declared after `scratch`, it is also destroyed
    // before it.
    std::unique_ptr<TmpfsMount> medium;

    // Opens the dialog as if it came from the operator's closing page, frmOpe1, the page expected
    // back when the export is done. Returns null when no page came up, so callers check the result
    // first.
    QWidget *open()
    {
        Page *p = Navigation::showExportDialog("frmOpe1");
        if (p) {
            p->activateWindow();
            // Key presses and focus checks need an active window, and activation is up to the
            // window system. A window that stays inactive only gives a warning here, since many
            // tests can do without it.
            if (!QTest::qWaitForWindowActive(p))
                qWarning("frmExportarDb did not become active");
        }
        return p;
    }

    // Types the target the way a user does: select the box's text, type over it.
    void typeTarget(QWidget *dialog, const QString &text)
    {
        // The drive box must be editable, because a folder can be typed into it. A failed check
        // leaves this helper and not the test that called it.
        auto *box = control<QComboBox>(dialog, "Combo1");
        QVERIFY(box && box->lineEdit());
        box->lineEdit()->selectAll();
        QTest::keyClick(box->lineEdit(), Qt::Key_Delete);
        QTest::keyClicks(box->lineEdit(), text);
        // Makes sure that the keys arrived, so that a later failure is not blamed on the export
        // when the box held another text.
        QCOMPARE(box->currentText(), text);
    }

    // The state in which the dialog can be used again: both buttons enabled, no busy state and no
    // override pointer left on the application. It is checked on opening and after each outcome
    // that keeps the dialog open.
    void verifyReady(QWidget *dialog)
    {
        QVERIFY(control<QPushButton>(dialog, "Command1")->isEnabled());
        QVERIFY(control<QPushButton>(dialog, "Command2")->isEnabled());
        QVERIFY(!Busy::active());
        QVERIFY(!QApplication::overrideCursor());
    }

private slots:
    // Runs before each test and each data row. The rows are stored before a dialog opens, so that
    // a copy can be recognised by its content: 'ACME S.A.' in SOL_GENERAL and one row in OPE_DOCU.
    void init()
    {
        program = std::make_unique<TestProgramDir>();
        scratch = std::make_unique<QTemporaryDir>();
        QVERIFY(program->isValid() && scratch->isValid());
        QVERIFY(execOn(program->databasePath(), "INSERT INTO SOL_GENERAL (CODIGO, NOMBRE) VALUES (2, 'ACME S.A.')"));
        QVERIFY(execOn(program->databasePath(), "INSERT INTO OPE_DOCU (CODIGO, DESCRIP) VALUES ('01', 'PLANO')"));
    }

    // Runs after each test, failed ones included. The windows go first because they use the
    // database, then the locks and connections that hold files open, and the folders last, once
    // nothing uses them.
    void cleanup()
    {
        closeAllWindows();
        StartupCheck::releaseLocks();
        Database::closeAll();
        // A check that fails in the middle of an export can leave the busy state on, perhaps
        // several levels deep. It is unwound completely so that the next test does not start busy.
        while (Busy::active())
            Busy::end();
        medium.reset();  // unmounts, also after a failed check
        scratch.reset();
        program.reset();
    }

    void layoutAndFocus()
    {
        QWidget *d = open();
        QVERIFY(d);
        // Its captions and the drive at Load: tst_pagetables. The list offers
        // the two diskette drives first (then whatever medium is mounted).
        auto *box = control<QComboBox>(d, "Combo1");
        // At least two and not exactly two: this test uses the machine's own probe, and a medium
        // mounted there adds entries after B:.
        QVERIFY(box->count() >= 2);
        QCOMPARE(box->itemText(0), QStringLiteral("A:"));
        QCOMPARE(box->itemText(1), QStringLiteral("B:"));
        auto *exportar = control<QPushButton>(d, "Command1");
        auto *cancelar = control<QPushButton>(d, "Command2");
        verifyReady(d);

        // Focus on "&Exportar", then Tab: the drive box, "&Cancelar".
        QCOMPARE(QApplication::focusWidget(), exportar);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // An editable box may hand the focus to its line edit, so either of the two widgets counts
        // as the box.
        QVERIFY(QApplication::focusWidget() == box || QApplication::focusWidget() == box->lineEdit());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), cancelar);
    }

    void exportThenStay_data()
    {
        QTest::addColumn<bool>("backslashes");
        QTest::newRow("folder typed with /") << false;
        QTest::newRow("folder typed with \\") << true;
    }

    // The whole way through a successful export: the prompt accepted, the copy made, and No to
    // leaving the program. Both spellings of the folder must put the file in the same place.
    void exportThenStay()
    {
        QFETCH(bool, backslashes);
        QWidget *d = open();
        QVERIFY(d);
        const QString folder = scratch->path();
        QString typed = folder;
        // Turns a path such as /tmp/x into \tmp\x, the form a user of drive letters would type.
        if (backslashes)
            typed.replace('/', '\\');
        typeTarget(d, typed);

        // While copying: both buttons disabled, busy pointer.
        bool busyWhileCopying = false;
        // Becomes null when the dialog is deleted. The callback below can thus test it before use,
        // and the end of the test can prove that the dialog was really unloaded.
        QPointer<QWidget> dialog(d);
        // Called in the middle of the copy, which is the moment to look at the buttons: the click
        // returns when the export is over and the busy state has ended. The result is kept in a
        // flag and checked after the click.
        SafeCopy::afterSnapshot = [&](const QString &) {
            busyWhileCopying = dialog && Busy::active() && !control<QPushButton>(dialog, "Command1")->isEnabled()
                && !control<QPushButton>(dialog, "Command2")->isEnabled();
        };

        BoxScript boxes;
        // Done is a question, and No means staying in the program. Were the copy to fail, the box
        // would carry another text and the script would not match.
        boxes.expect(Prompt, Title, Buttons::OkCancel, Answer::Ok).expect(Done, Title, Buttons::YesNo, Answer::No);
        QTest::mouseClick(control<QPushButton>(d, "Command1"), Qt::LeftButton);
        VERIFY_BOXES(boxes);
        QVERIFY(busyWhileCopying);
        QVERIFY(!Busy::active());

        const QString copy = QDir(folder).filePath("SOLICITUDES.MDB");
        // Reading a row back through a query shows that the copy is a usable database with the
        // program's data, which a look at the file's existence or size would not.
        QCOMPARE(queryRows(copy, "SELECT NOMBRE FROM SOL_GENERAL").value(0).value(0).toString(), QStringLiteral("ACME S.A."));
        QCOMPARE(queryRows(copy, "SELECT count(*) FROM OPE_DOCU").value(0).value(0).toInt(), 1);
        QCOMPARE(leftovers(folder), QStringList());

        // No: back to the operator's closing page, the dialog unloaded.
        processDeletes();
        // The dialog is deleted through the event loop, so the pointer is tested after the pending
        // deletions have run.
        QVERIFY(!dialog);
        QCOMPARE(openWindowNames(), QStringList{"frmOpe1"});
    }

    // The same export answered with Yes, onto a target that already holds a file of that name. The
    // old file causes no box of its own between the prompt and the success message.
    void exportThenLeave()
    {
        QWidget *d = open();
        QVERIFY(d);
        // An earlier export on the same medium is replaced.
        const QString copy = QDir(scratch->path()).filePath("SOLICITUDES.MDB");
        QVERIFY(writeFile(copy, Earlier));
        typeTarget(d, scratch->path());

        // Set up before the click, because the program's end is asked for while the click is still
        // being handled. Exactly one request is expected.
        EndProgramSpy end;
        BoxScript boxes;
        boxes.expect(Prompt, Title, Buttons::OkCancel, Answer::Ok).expect(Done, Title, Buttons::YesNo, Answer::Yes);
        QTest::mouseClick(control<QPushButton>(d, "Command1"), Qt::LeftButton);
        VERIFY_BOXES(boxes);
        QCOMPARE(end.count(), 1);
        // The earlier file was plain text, so a row that can be read from it proves the
        // replacement.
        QCOMPARE(queryRows(copy, "SELECT NOMBRE FROM SOL_GENERAL").value(0).value(0).toString(), QStringLiteral("ACME S.A."));
        processDeletes();
        QCOMPARE(openWindowNames(), QStringList());
    }

    // Cancel at the prompt comes before anything touches the medium: the target folder must stay
    // empty, hidden files included, and the dialog stays open and usable.
    void cancelAtThePrompt()
    {
        QWidget *d = open();
        QVERIFY(d);
        typeTarget(d, scratch->path());
        BoxScript boxes;
        boxes.expect(Prompt, Title, Buttons::OkCancel, Answer::Cancel);
        QTest::mouseClick(control<QPushButton>(d, "Command1"), Qt::LeftButton);
        VERIFY_BOXES(boxes);
        QCOMPARE(QDir(scratch->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
        verifyReady(d);
        QCOMPARE(openWindowNames(), QStringList{"frmExportarDb"});
    }

    // "&Exportar Base" hands the dialog the closing page named by
    // ApplicantKind, which "&Cancelar" reopens.
    void cancelReturnsToTheClosingPage_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QStringList>("open");
        // The button that leads to the export has a different name on each closing page, so the
        // row carries it along with the page.
        QTest::newRow("OPERADOR") << "OPERADOR" << "frmOpe1" << "Command2" << QStringList{"frmOpe1"};
        QTest::newRow("GENERADOR") << "GENERADOR" << "frmGen7" << "Command6" << QStringList{"frmGen7"};
        QTest::newRow("TRANSPORTISTA") << "TRANSPORTISTA" << "frmTra5" << "Command3" << QStringList{"frmTra5"};
        // Without a kind there is no page to go back to: the dialog closes and no window is left,
        // although the export was started from frmOpe1.
        QTest::newRow("no kind") << "" << "frmOpe1" << "Command2" << QStringList{};
        // The lower-case text is not taken for OPERADOR and ends like the row without a kind.
        QTest::newRow("kind compared exactly") << "operador" << "frmOpe1" << "Command2" << QStringList{};
    }

    void cancelReturnsToTheClosingPage()
    {
        QFETCH(QString, kind);
        QFETCH(QString, from);
        QFETCH(QString, button);
        QFETCH(QStringList, open);
        // Set before the page's button is clicked, since the dialog is given its way back at that
        // moment. This test goes through the page itself and not through open(), whose name the
        // column's variable hides here.
        Module1::session().ApplicantKind = kind;
        click(Navigation::show(from), button);
        QWidget *d = openWindow("frmExportarDb");
        QVERIFY(d);
        QCOMPARE(openWindowNames(), QStringList{"frmExportarDb"});
        // An empty script: cancelling must close the dialog without a single box.
        BoxScript boxes;
        QTest::mouseClick(control<QPushButton>(d, "Command2"), Qt::LeftButton);
        VERIFY_BOXES(boxes);
        processDeletes();
        QCOMPARE(openWindowNames(), open);
    }

    // "Examinar..." puts the folder chosen in the standard dialog into the
    // box, and the export goes there; a cancelled dialog changes nothing.
    void browseForTheFolder()
    {
        QWidget *d = open();
        QVERIFY(d);
        auto *box = control<QComboBox>(d, "Combo1");
        // An empty path stands for a dialog the user cancelled. The answer is set before the click
        // because the folder dialog is asked during it.
        FileDialogs::nextAnswer = FileDialogs::Answer{QString()};
        QTest::mouseClick(control<QPushButton>(d, "Command3"), Qt::LeftButton);
        QCOMPARE(box->currentText(), QStringLiteral("A:"));

        // From here on the second answer counts: the chosen folder replaces A: in the box, and the
        // export below must use it without anything being typed.
        FileDialogs::nextAnswer = FileDialogs::Answer{scratch->path()};
        QTest::mouseClick(control<QPushButton>(d, "Command3"), Qt::LeftButton);
        QCOMPARE(box->currentText(), scratch->path());
        BoxScript boxes;
        boxes.expect(Prompt, Title, Buttons::OkCancel, Answer::Ok).expect(Done, Title, Buttons::YesNo, Answer::No);
        QTest::mouseClick(control<QPushButton>(d, "Command1"), Qt::LeftButton);
        VERIFY_BOXES(boxes);
        QCOMPARE(queryRows(QDir(scratch->path()).filePath("SOLICITUDES.MDB"), "SELECT NOMBRE FROM SOL_GENERAL")
                     .value(0).value(0).toString(),
                 QStringLiteral("ACME S.A."));
    }

    // The dialog shows what the declaration lacks, as the closing page does;
    // the success box's detail is the fingerprint of the copy, read from the
    // copy, and the closing page shows it afterwards.
    void completenessAndFingerprint()
    {
        QWidget *d = open();
        QVERIFY(d);
        // Worked out independently of the dialog, from the same database and for the same kind of
        // applicant, so the test does not depend on how many items a new declaration lacks.
        const QList<Completeness::Item> missing = Completeness::missing(Location::databasePath(), "OPERADOR");
        // With a single item, a list that showed just its first line would pass unnoticed.
        QVERIFY(missing.size() > 1);
        QCOMPARE(control<QLabel>(d, "CompletenessText")->text(), QStringLiteral("Faltan (%1):").arg(missing.size()));
        auto *lines = control<QListWidget>(d, "CompletenessList");
        QCOMPARE(lines->count(), missing.size());
        for (int i = 0; i < lines->count(); ++i)
            QCOMPARE(lines->item(i)->text(), QStringLiteral("%1 (%2)").arg(missing.at(i).what, missing.at(i).page));

        typeTarget(d, scratch->path());
        BoxScript boxes;
        boxes.expect(Prompt, Title, Buttons::OkCancel, Answer::Ok).expect(Done, Title, Buttons::YesNo, Answer::No);
        QTest::mouseClick(control<QPushButton>(d, "Command1"), Qt::LeftButton);
        VERIFY_BOXES(boxes);
        const QString copy = QDir(scratch->path()).filePath("SOLICITUDES.MDB");
        // Computed here from the finished file, so the box, the remembered export and the closing
        // page are each compared with what lies on the medium.
        const QString fingerprint = Fingerprint::of(copy);
        // The last box shown is the success message; the prompt came before it.
        const QString detail = boxes.shown().last().detail;
        QCOMPARE(detail, QStringLiteral("HUELLA DE LA COPIA EXPORTADA: ") + Fingerprint::unbroken(fingerprint));
        unbreakable(detail, fingerprint);
        QCOMPARE(Module1::LastExport().path, copy);
        QCOMPARE(Module1::LastExport().fingerprint, fingerprint);

        processDeletes();
        QCOMPARE(openWindowNames(), QStringList{"frmOpe1"});
        QWidget *closing = Navigation::find("frmOpe1");
        // Read from the closing page that opened after the export, which has to know the
        // fingerprint although the dialog that made the copy is gone.
        const QString panel = control<QLabel>(closing, "CompletenessExport")->text();
        QVERIFY(panel.contains(Fingerprint::unbroken(fingerprint)));
        unbreakable(panel, fingerprint);
    }

    // After "A:" and "B:" the list offers the removable media mounted now,
    // by their label (with the folder where two share one); choosing one
    // exports to its folder, whose whole path shows under the box.
    void mountedMediaInTheList()
    {
        // Three plain folders inside the target folder play the media, so the test needs no right
        // to mount anything.
        QStringList folders;
        for (const char *sub : {"a", "b", "c"}) {
            folders << QDir(scratch->path()).filePath(QLatin1String(sub));
            QVERIFY(QDir().mkpath(folders.last()));
        }
        // Begins with the real probe and replaces the callbacks that matter here; what is not
        // replaced keeps its normal answer.
        ExportTarget::Probe probe = ExportTarget::systemProbe();
        probe.removableMedia = [&] {
            return QList<ExportTarget::Medium>{{"MI_USB", folders[0]}, {"USB", folders[1]}, {"USB", folders[2]}};
        };
        // The folders stand for the media mounted there.
        probe.isMountPoint = [&](const QString &folder) { return folders.contains(folder); };
        // Must be in place before the dialog opens, because the list is filled from the probe
        // then.
        ExportTarget::probeInstead = probe;
        QWidget *d = open();
        QVERIFY(d);
        auto *box = control<QComboBox>(d, "Combo1");
        QStringList items;
        for (int i = 0; i < box->count(); ++i)
            items << box->itemText(i);
        // MI_USB is unique and stands alone, while the two USB entries get their folder in
        // brackets, since the user could not tell them apart by the label. The first of them is
        // shown as USB (<folder b>).
        QCOMPARE(items, (QStringList{"A:", "B:", "MI_USB", "USB (" + folders[1] + ")", "USB (" + folders[2] + ")"}));
        QCOMPARE(box->currentText(), QStringLiteral("A:"));

        pick(d, "Combo1", "MI_USB");
        auto *target = control<QLabel>(d, "TargetPath");
        QVERIFY(target->isVisible());
        QCOMPARE(target->accessibleName(), QStringLiteral("Se copiará en: ") + QDir(folders[0]).filePath("SOLICITUDES.MDB"));
        // The visible text may be broken into lines to fit. Without its line breaks it must equal
        // the accessible name, so no character of the path is lost or added.
        QCOMPARE(target->text().remove(QLatin1Char('\n')), target->accessibleName());
        BoxScript boxes;
        boxes.expect(Prompt, Title, Buttons::OkCancel, Answer::Ok).expect(Done, Title, Buttons::YesNo, Answer::No);
        QTest::mouseClick(control<QPushButton>(d, "Command1"), Qt::LeftButton);
        VERIFY_BOXES(boxes);
        QCOMPARE(queryRows(QDir(folders[0]).filePath("SOLICITUDES.MDB"), "SELECT NOMBRE FROM SOL_GENERAL").value(0).value(0),
                 QVariant("ACME S.A."));
    }

    // "Examinar..." starts where the media are, or where the box points; a
    // long path chosen there shows whole.
    void browseStartsAtTheMedia()
    {
        // A folder named like a medium, and the only one the probe reports, so it is the expected
        // starting point.
        const QString stick = QDir(scratch->path()).filePath("PENDRIVE");
        QVERIFY(QDir().mkpath(stick));
        ExportTarget::Probe probe = ExportTarget::systemProbe();
        probe.removableMedia = [&] { return QList<ExportTarget::Medium>{{"PENDRIVE", stick}}; };
        ExportTarget::probeInstead = probe;
        QWidget *d = open();
        QVERIFY(d);
        // The first visit is cancelled: the interest is in the folder the dialog was told to start
        // in, and the box must keep A: for now.
        FileDialogs::nextAnswer = FileDialogs::Answer{QString()};
        QTest::mouseClick(control<QPushButton>(d, "Command3"), Qt::LeftButton);
        QCOMPARE(FileDialogs::lastSuggested(), stick);

        // Six long folder names, one inside the other, make a path that cannot fit on one line
        // under the box.
        QString deep = stick;
        for (int i = 0; i < 6; ++i)
            deep += QStringLiteral("/declaraciones_juradas_de_residuos_%1").arg(i);
        QVERIFY(QDir().mkpath(deep));
        FileDialogs::nextAnswer = FileDialogs::Answer{deep};
        QTest::mouseClick(control<QPushButton>(d, "Command3"), Qt::LeftButton);
        auto *box = control<QComboBox>(d, "Combo1");
        QCOMPARE(box->currentText(), deep);
        processDeletes();
        auto *target = control<QLabel>(d, "TargetPath");
        // Broken into lines after a "/", with no sign that is not in the path
        // (a reader reads the name: the path on one line).
        QCOMPARE(target->accessibleName(), QStringLiteral("Se copiará en: ") + deep + "/SOLICITUDES.MDB");
        QVERIFY(target->text().count(QLatin1Char('\n')) > 0);
        QCOMPARE(target->text().remove(QLatin1Char('\n')), target->accessibleName());
        // Each line must fit the label's width. The exception is a line with at most one "/",
        // which holds a single name and offers no further place to break.
        for (const QString &line : target->text().split(QLatin1Char('\n')))
            QVERIFY2(target->fontMetrics().horizontalAdvance(line) <= target->width() || line.count(QLatin1Char('/')) <= 1,
                     qPrintable(line));
        // Within the dialog, and tall enough for all its lines.
        QVERIFY(d->rect().contains(QRect(target->mapTo(d, QPoint(0, 0)), target->size())));
        // A label lower than the height it needs for its width would cut off the last lines, where
        // the file's name stands.
        QVERIFY(target->height() >= target->heightForWidth(target->width()));
        FileDialogs::nextAnswer = FileDialogs::Answer{QString()};
        QTest::mouseClick(control<QPushButton>(d, "Command3"), Qt::LeftButton);
        // The box now holds a folder that exists, so browsing starts there and no longer at the
        // medium.
        QCOMPARE(FileDialogs::lastSuggested(), deep);
    }

    // A declaration already at the target: the prompt (text, title and
    // buttons as always) says whose it is, and Cancel keeps it.
    void thePromptNamesTheDeclarationThere_data()
    {
        QTest::addColumn<QString>("there");  // "declaration", "junk" or "" (nothing)
        QTest::newRow("a declaration") << "declaration";
        QTest::newRow("a file that is no declaration") << "junk";
        QTest::newRow("nothing") << "";
    }
    void thePromptNamesTheDeclarationThere()
    {
        QFETCH(QString, there);
        const QString file = QDir(scratch->path()).filePath("SOLICITUDES.MDB");
        QString detail;
        if (there == "declaration") {
            // Starts from the database as it is delivered and adds one applicant, which gives the
            // prompt a name, a CUIT and a fingerprint to show.
            QVERIFY(copyDeliveredDatabase(file));
            QVERIFY(execOn(file, "INSERT INTO SOL_GENERAL (CODIGO, NOMBRE, CUIT) VALUES (1, 'OTRA EMPRESA SRL', '30698765433')"));
            // Built from the file as it stands before the dialog opens; the prompt has to read the
            // same values from the target without changing it.
            detail = QStringLiteral("EN EL DESTINO YA HAY UNA DECLARACION (%1): OTRA EMPRESA SRL, CUIT 30698765433, HUELLA %2. "
                                    "ACEPTAR LA REEMPLAZA; CANCELAR LA DEJA COMO ESTÁ.")
                         .arg(file, Fingerprint::unbroken(Fingerprint::of(file)));
        } else if (there == "junk") {
            QVERIFY(writeFile(file, Earlier));
            // Just the beginning is fixed. After the bracket comes the reason why the file could
            // not be read, which this test leaves open.
            detail = QStringLiteral("EN EL DESTINO YA HAY UN ARCHIVO %1 QUE NO SE PUDO LEER COMO DECLARACION (").arg(file);
        }
        // Taken before the dialog opens, so that even the look at the file made for the prompt is
        // covered by the comparison at the end.
        const QByteArray before = readAll(file);
        QWidget *d = open();
        QVERIFY(d);
        typeTarget(d, scratch->path());
        BoxScript boxes;
        boxes.expect(Prompt, Title, Buttons::OkCancel, Answer::Cancel);
        QTest::mouseClick(control<QPushButton>(d, "Command1"), Qt::LeftButton);
        VERIFY_BOXES(boxes);
        // The unreadable file is compared by its beginning and the other two rows in full. With
        // nothing at the target, the expected detail is empty.
        if (there == "junk")
            QVERIFY2(boxes.shown().last().detail.startsWith(detail), qPrintable(boxes.shown().last().detail));
        else
            QCOMPARE(boxes.shown().last().detail, detail);
        if (there == "declaration")
            unbreakable(detail, Fingerprint::of(file));
        // Byte for byte the same after Cancel: neither the inspection nor the cancelled export has
        // written to it.
        QCOMPARE(readAll(file), before);
        verifyReady(d);
    }

    // A page of the declaration damaged after the start-up check had passed
    // (another program, a failing disk), behind pages the program has read:
    // the export refuses it as the start refuses a damaged file, nothing is
    // written on the medium, and nothing more is stored into it.
    void damagedDeclarationIsNotExported()
    {
        const QString db = program->databasePath();
        QVERIFY(execOn(db, ResiduesForDamage));
        // The file has to pass both checks while it is sound; otherwise the refusal further down
        // could come from the start-up and not from the export.
        QVERIFY(StartupCheck::check(db).ok());
        QVERIFY(StartupCheck::integrity(db).ok());
        // Every page in the program's memory, as after a long session.
        QVERIFY(StartupCheck::checkPages(Database::connection(db), db).ok());
        // Done after the pages were read into memory, so the program's own connection can go on
        // working with good pages while the file on disk is already damaged.
        QVERIFY(damagePages(db, false));
        // Stores that read none of the damaged pages are taken, as before.
        RecordSet officers("ADMINIST");
        // guarded returns true when the action ran without an error. This store shows that the
        // damage alone does not stop the program; it is the export that discovers it.
        QVERIFY(Messages::guarded([&] {
            officers.Refresh();
            Records::append(officers, {{"NOMBRE", "ANTES"}});
        }));

        QWidget *d = open();
        QVERIFY(d);
        typeTarget(d, scratch->path());
        EndProgramSpy ended;
        BoxScript boxes;
        // The prompt still comes first. Then, in place of the success question, comes the message
        // a damaged database gets, with its title and the path of the file.
        boxes.expect(Prompt, Title, Buttons::OkCancel, Answer::Ok)
            .expect("LA BASE DE DATOS ESTA DAÑADA:\r" + QDir::toNativeSeparators(db), "BASE DE DATOS", Buttons::Ok, Answer::Ok);
        QTest::mouseClick(control<QPushButton>(d, "Command1"), Qt::LeftButton);
        VERIFY_BOXES(boxes);
        QCOMPARE(ended.count(), 1);
        // No file of any kind may be on the target, a temporary one or a journal included.
        QCOMPARE(QDir(scratch->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
                 QStringList());
        // The same store that worked before the export is now refused, so guarded returns false.
        QVERIFY(!Messages::guarded([&] { Records::append(officers, {{"NOMBRE", "DESPUES"}}); }));
        // Read from the file: the row stored before the export is there, and the one tried
        // afterwards is not.
        QCOMPARE(queryRows(db, "SELECT NOMBRE FROM ADMINIST"), (QList<QVariantList>{{"ANTES"}}));
    }

    // A medium chosen from the list and pulled out before the copy, its mount
    // folder left behind as a plain folder of the disk underneath: refused
    // with the medium's name, nothing written there; put back, the copy goes
    // onto it.
    void mediumPulledOutBeforeTheCopy()
    {
        const QString folder = QDir(scratch->path()).filePath("PENDRIVE");
        medium = std::make_unique<TmpfsMount>(folder, "size=4m");
        // Mounting needs rights that not every machine grants; without them the test is skipped
        // and not failed.
        SKIP_UNLESS_MOUNTED(*medium);
        ExportTarget::Probe probe = ExportTarget::systemProbe();
        probe.removableMedia = [&] { return QList<ExportTarget::Medium>{{"PENDRIVE", folder}}; };
        ExportTarget::probeInstead = probe;
        QWidget *d = open();
        QVERIFY(d);
        pick(d, "Combo1", "PENDRIVE");
        // Captures by reference and so unmounts whatever `medium` holds when it runs, which in the
        // second round is a newer mount than the one at this line.
        const auto pullOut = [&] { medium->unmount(); };
        const auto everything = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System;
        // Two moments at which the medium can vanish. A single check made before the prompt would
        // catch the first and miss the second.
        for (const char *when : {"after the listing", "while the prompt waits"}) {
            BoxScript boxes;
            boxes.expect(Prompt, Title, Buttons::OkCancel, Answer::Ok);
            if (when == QLatin1String("after the listing")) {
                pullOut();
            } else {
                // The first round left the folder unmounted, so the medium is put back before it
                // is pulled out again.
                medium = std::make_unique<TmpfsMount>(folder, "size=4m");
                // Belongs to the box queued just before, the prompt, so it must stand before the
                // failure box is added.
                boxes.whileShown(pullOut);
            }
            boxes.expect(Failed, Title, Buttons::Ok, Answer::Ok);
            QTest::mouseClick(control<QPushButton>(d, "Command1"), Qt::LeftButton);
            VERIFY_BOXES(boxes);
            QCOMPARE(boxes.shown().last().detail,
                     "EL DISCO PENDRIVE YA NO ESTA EN " + folder
                         + ": SE RETIRO O SE DESMONTO. COLOQUELO DE NUEVO Y VUELVA A EXPORTAR, O ELIJA OTRO DESTINO");
            // The mount folder outlives the medium as an ordinary folder. Asking whether the
            // folder exists is therefore not enough to notice the loss, and a copy made then would
            // land on the disk underneath.
            QVERIFY(QFileInfo(folder).isDir());
            QCOMPARE(QDir(folder).entryList(everything), QStringList());
            verifyReady(d);
        }
        // The box still holds the medium picked at the start. Once it is mounted again the export
        // works without choosing it anew.
        medium = std::make_unique<TmpfsMount>(folder, "size=4m");
        BoxScript boxes;
        boxes.expect(Prompt, Title, Buttons::OkCancel, Answer::Ok).expect(Done, Title, Buttons::YesNo, Answer::No);
        QTest::mouseClick(control<QPushButton>(d, "Command1"), Qt::LeftButton);
        VERIFY_BOXES(boxes);
        QCOMPARE(queryRows(QDir(folder).filePath("SOLICITUDES.MDB"), "SELECT NOMBRE FROM SOL_GENERAL").value(0).value(0),
                 QVariant("ACME S.A."));
    }

    // The declaration itself at the target (a second hard link under the
    // target's name): refused at once, before any question about a
    // declaration there that the export would replace.
    void theDeclarationItselfIsRefusedFirst()
    {
        const QString file = QDir(scratch->path()).filePath("SOLICITUDES.MDB");
        // Two names for one file, so comparing paths would not reveal it. A hard link cannot cross
        // file systems, which means that both temporary folders have to be on the same one.
        QVERIFY(::link(QFile::encodeName(program->databasePath()).constData(), QFile::encodeName(file).constData()) == 0);
        const QByteArray before = readAll(program->databasePath());
        QWidget *d = open();
        QVERIFY(d);
        typeTarget(d, scratch->path());
        BoxScript boxes;
        // The prompt is missing from this script on purpose: the refusal comes first, and a prompt
        // appearing before it would fail the test.
        boxes.expect(Failed, Title, Buttons::Ok, Answer::Ok);
        QTest::mouseClick(control<QPushButton>(d, "Command1"), Qt::LeftButton);
        VERIFY_BOXES(boxes);
        QCOMPARE(boxes.shown().last().detail, "EL DESTINO ES LA MISMA BASE DE DATOS QUE USA EL PROGRAMA: " + file);
        // Writing to the target would have written into the program's own database, so its bytes
        // are compared as well.
        QCOMPARE(readAll(program->databasePath()), before);
        QCOMPARE(QDir(scratch->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
                 QStringList{"SOLICITUDES.MDB"});
        verifyReady(d);
    }

    void failedCopy_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("cause");  // the box's detail, exactly; <folder> is the case's folder
        // The cause is what folderFor gives for A: without a diskette, shown unchanged as the
        // detail of the failure box.
        QTest::newRow("no diskette in A:")
            << "A:" << "NO HAY UN DISKETTE MONTADO EN LA UNIDAD A: (/media/floppy0, /media/floppy, /mnt/floppy0, /mnt/floppy)";
        QTest::newRow("folder does not exist") << "missing" << "LA CARPETA DE DESTINO NO EXISTE: <folder>";
        QTest::newRow("write-protected medium")
            << "readonly" << "EL DISCO DE DESTINO ES DE SOLO LECTURA O ESTA PROTEGIDO CONTRA ESCRITURA: <folder>";
        QTest::newRow("medium full") << "full" << "NO HAY ESPACIO LIBRE SUFICIENTE EN EL DISCO DE DESTINO: <folder>/SOLICITUDES.MDB";
    }

    void failedCopy()
    {
        QFETCH(QString, situation);
        QFETCH(QString, cause);

        // The folder is created just for the situations that mount a medium. For "missing" the
        // path is typed and nothing exists there.
        QString folder = QDir(scratch->path()).filePath("medium");
        QString typed = folder;
        bool earlier = false;
        if (situation == "A:") {
            typed = "A:";
            // The expected cause needs a machine without a diskette, so the test asks the real
            // probe and skips the row if one is mounted.
            if (ExportTarget::folderFor("A:", ExportTarget::systemProbe()).ok())
                SKIP_HERE(QStringLiteral("a diskette is mounted in A: on this machine"));
        } else if (situation == "readonly" || situation == "full") {
            // 64k has room for the 3600 bytes of the earlier export but not for the database, so
            // the copy runs out of space. The write-protected medium gets 1m, so that space is not
            // what stops it.
            medium = std::make_unique<TmpfsMount>(folder, situation == "full" ? "size=64k" : "size=1m");
            SKIP_UNLESS_MOUNTED(*medium);
            // Must be written before the medium is made read-only, because afterwards the test
            // could not put it there either.
            QVERIFY(writeFile(QDir(folder).filePath("SOLICITUDES.MDB"), Earlier));
            earlier = true;
            if (situation == "readonly")
                QVERIFY2(medium->remountReadOnly(), qPrintable(medium->error()));
        }

        QWidget *d = open();
        QVERIFY(d);
        // A: is what the box holds when the dialog opens, so that row exports without typing.
        if (typed != "A:")
            typeTarget(d, typed);
        BoxScript boxes;
        // The prompt is accepted in each situation and the failure comes after it, with one short
        // message whose detail tells the causes apart.
        boxes.expect(Prompt, Title, Buttons::OkCancel, Answer::Ok).expect(Failed, Title, Buttons::Ok, Answer::Ok);
        QTest::mouseClick(control<QPushButton>(d, "Command1"), Qt::LeftButton);
        VERIFY_BOXES(boxes);
        QCOMPARE(boxes.shown().last().detail, QString(cause).replace("<folder>", folder));

        verifyReady(d);
        QCOMPARE(openWindowNames(), QStringList{"frmExportarDb"});
        // A failed copy must leave the earlier export untouched. On the full medium this means
        // that the new file may not be written over the old one before it is complete.
        if (earlier)
            QCOMPARE(readAll(QDir(folder).filePath("SOLICITUDES.MDB")), Earlier);
        // For a folder that does not exist, and for the A: row, there is nothing to list.
        if (QFileInfo(folder).isDir())
            QCOMPARE(leftovers(folder), QStringList());

        // The buttons work again: a second "&Exportar" asks for the diskette again.
        BoxScript again;
        // Answered with Cancel, because it is enough to see that the button starts a new export
        // after a failure.
        again.expect(Prompt, Title, Buttons::OkCancel, Answer::Cancel);
        QTest::mouseClick(control<QPushButton>(d, "Command1"), Qt::LeftButton);
        VERIFY_BOXES(again);
        verifyReady(d);
    }
};

SOLICITUDES_TEST_MAIN(tst_frmExportarDb)
#include "tst_frmExportarDb.moc"
