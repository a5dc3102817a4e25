#pragma once
#include "gui/app/Messages.h"
#include "gui/app/Module1.h"
#include "support/CostlyFile.h"
#include "support/Skips.h"

#include <QList>
#include <QMap>
#include <functional>
#include <QThread>
#include <atomic>
#include <memory>
#include <pthread.h>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>
#include <QWidget>

class QAbstractItemView;
#include <QtTest>

// Scripted message boxes: each box the program shows must be the next one
// expected, with exactly that text, title and buttons; it gets the scripted
// answer. Any other box fails the running test at once, with its text, and is
// answered No/Cancel/OK, so a test never waits on a box nobody will close.
// Without a script every box is such a failure.
class BoxScript
{
public:
    BoxScript();
    ~BoxScript();
    // `defaultAnswer`, when given, is the button the box must have as its
    // default (the one Enter presses).
    BoxScript &expect(const QString &text, const QString &title, Messages::Buttons buttons, Messages::Answer answer,
                      std::optional<Messages::Answer> defaultAnswer = std::nullopt);
    // A box whose text the test itself checks afterwards (in shown()), where
    // more than one text is right.
    BoxScript &expectAnyText(const QString &title, Messages::Buttons buttons, Messages::Answer answer);
    // The box expected last must also say exactly `detail` under its text
    // (the empty text: nothing). Without it a box's detail is not checked.
    BoxScript &withDetail(const QString &detail);
    // Runs `meanwhile` while the box expected last is shown, before it is
    // answered (what the user does while a box waits: a medium pulled out).
    BoxScript &whileShown(std::function<void()> meanwhile);
    // The boxes shown so far (all of them, expected or not).
    const QList<Messages::Box> &shown() const { return m_shown; }
    QString failures() const;
    int pending() const { return int(m_expected.size()); }
    // What went wrong, if anything; a script whose expected boxes were never
    // all shown and never checked fails the test when it ends.
    QString problems();

private:
    struct Expected {
        Messages::Box box;
        Messages::Answer answer;
        bool anyText = false;
        bool checkDetail = false;
        std::function<void()> meanwhile = {};
    };
    QList<Expected> m_expected;
    QList<Messages::Box> m_shown;
    QStringList m_failures;
    bool m_checked = false;
};

// Every expected box was shown, and no other.
#define VERIFY_BOXES(script)                                                                   \
    do {                                                                                       \
        const QString boxProblems_ = (script).problems();                                      \
        QVERIFY2(boxProblems_.isEmpty(), qPrintable(boxProblems_));                            \
    } while (0)

// A program directory of its own: a fresh copy of the delivered database and
// the report templates in a temporary folder, set as the program directory;
// and a run of its own: fresh application-wide values (Module1::Session)
// while it lives. When it goes, every window, connection, lock and check of
// the run goes with it, and every seam a test installed (Seams::resetAll).
class TestProgramDir
{
public:
    TestProgramDir();
    ~TestProgramDir();
    QString path() const { return m_dir.path(); }
    QString databasePath() const;
    bool isValid() const { return m_dir.isValid(); }

private:
    QTemporaryDir m_dir;
    Module1::FreshSession m_session;
};

// Fills the database with the small declaration of each kind of
// tests/tools/sample.sql (the pictures of the pages and the walks that read
// them); false when a statement fails.
bool loadSample(const QString &databasePath);
// The sample made a declaration of `kind` alone, as one whose kind never
// changed: its kind stored, the other kinds' rows gone.
bool loadSampleOf(const QString &databasePath, const QString &kind);

// Copies the delivered empty database to `path`.
bool copyDeliveredDatabase(const QString &path);
QString deliveredDatabasePath();

// Reads rows with a connection of its own (never the program's), so a test
// sees what is really in the file. A query that fails (a missing file, a
// misspelt table) fails the running test.
QList<QVariantList> queryRows(const QString &databasePath, const QString &sql, const QVariantList &binds = {});
// Runs a statement on the file with a connection of its own; false (with a
// warning) when it fails.
bool execOn(const QString &databasePath, const QString &sql, const QVariantList &binds = {});

// Types text key by key like QTest::keyClicks, also for characters outside
// ASCII (which keyClicks refuses), so maximum lengths and key handlers apply.
// In a multi-line box a line break is typed as Enter.
void typeText(QWidget *widget, const QString &text);

// Driving a page as the user does, by the designer names of its controls.
// Each fails the running test when the control is missing.
//
// Replaces the text of a box (single- or multi-line, or an editable list) by
// typing it: focus, select all, Delete, then key by key.
void type(QWidget *page, const QString &box, const QString &text);
// Replaces the text of a box by pasting it (clipboard, then Ctrl+V).
void paste(QWidget *page, const QString &box, const QString &text);
// Clicks a button, then lets closed pages go.
void click(QWidget *page, const QString &button);
// Chooses an entry of a list with the keyboard, as the user does: the
// page sees a choice (the list's activated signal), not a text set by code.
void pick(QWidget *page, const QString &list, const QString &entry);
// Gives a box a value as the user would: types into a box or an editable
// list, chooses the entry of a pick-only list ("" chooses nothing).
void enter(QWidget *page, const QString &box, const QString &value);
// Clicks a row of a grid.
void chooseRow(QWidget *page, const QString &grid, int row);

// (box, value) pairs, given in order with enter().
using BoxValues = QList<QPair<QString, QString>>;
void enterAll(QWidget *page, const BoxValues &values);
// The number of rows a grid shows when scrolled to its end (it fetches rows
// as they come into view).
int gridRows(QWidget *page, const QString &grid);
int rowsWhenScrolled(QAbstractItemView *view);
// The rows of a test that runs once for every page: one column "page", a row
// named after each page.
void everyPageRows();
// Brings a window forward and waits until it is active.
QWidget *activate(const QString &windowName);
// Opens a page through navigation and brings it forward; null unless it is
// then the active window.
QWidget *openActive(const QString &page);
// Text with its whitespace and ligatures taken out, for finding a value in a
// printout that breaks lines where it likes.
QString squashed(QString text);
// Every row of a table, every field, in stored order.
QList<QVariantList> allRows(const QString &databasePath, const QString &table);

// Writes garbage over some pages of GEN_RESI (which Form1 never reads),
// behind SQLite's back, as another program or a failing disk would; page 1
// (header and schema) stays intact. `fill` first adds the 500 rows whose
// pages are damaged (without it the table must hold them already). False
// when it could not.
inline const QString ResiduesForDamage =
    QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 500) "
                   "INSERT INTO GEN_RESI (RESIDUO) SELECT 'R' || i FROM n");
bool damagePages(const QString &databasePath, bool fill = true);

// A file's bytes (none when it cannot be read), and writes a file whole.
QByteArray readAll(const QString &path);
bool writeFile(const QString &path, const QByteArray &bytes);

// The names in a folder with the bytes of each: what a command that only
// reads may not change.
QMap<QString, QByteArray> folderContents(const QString &dir);

// The program itself, run with `arguments` as from a terminal without a
// desktop session (no display: a command that made a window would fail), from
// the folder `cwd`; `modify` runs in the child before the program (a memory
// limit).
struct ProgramRun {
    int exitCode = -1;  // -2: it crashed, -1: it did not end within a minute
    QString out, err;
};
ProgramRun runSolicitudes(const QStringList &arguments, const QString &cwd = QString(),
                          const std::function<void()> &modify = {});

// Texts of the program's own boxes that the walks through a sequence meet.
namespace Texts {
inline const QString ChangeOfForm =
    QStringLiteral("LOS DATOS SIN AGREGAR O GRABAR SE PERDERAN SI CAMBIA DE FORMULARIO\r¿DESEA CONTINUAR?");
inline const QString ExportTitle = QStringLiteral("EXPORTAR BASE DE DATOS");
inline const QString ExportPrompt = QStringLiteral("COLOQUE UN DISCO VACIO EN LA UNIDAD CORRESPONDIENTE");
inline const QString ExportDone = QStringLiteral(
    "LA BASE DE DATOS FUE EXPORTADA EN FORMA EXITOSA\rCON ESTO TERMINA LA CARGA DE DATOS DE LA D.D.J.J.\r¿DESEA SALIR DEL SISTEMA?");
} // namespace Texts

// From a closing page: "&Exportar Base" (`button`), the folder typed into the
// drive box, "&Exportar", OK to the diskette prompt and No to leaving the
// program (both boxes expected on `boxes`, which are then verified). Returns
// the copy's path.
QString exportFrom(QWidget *closingPage, const QString &button, const QString &folder, BoxScript &boxes);

// A store button's checks, one step each: pressed with the step's box still
// as it is, the button must show the step's message (OK only, `title`),
// store nothing in `table` and leave the focus on the step's box; then the
// box gets the step's value and the next step begins. The caller presses
// once more to store.
struct CheckStep {
    QString box;
    QString value;
    QString message;
};
// Each refusal leaves the focus on the box of its step, or with `focusStays`
// where the click put it (on the button).
void checksInOrder(QWidget *page, const QString &button, const QString &title, const QList<CheckStep> &steps,
                   const QString &databasePath, const QString &table, bool focusStays = false);
// Rows of a table in stored order, every field as stored.
QList<QVariantList> rowsOf(const QString &databasePath, const QString &table, const QStringList &fields);
// The text a box, or a list, shows.
QString textOf(QWidget *page, const QString &box);
// The most characters a box takes (std::numeric_limits<int>::max() without
// a limit).
int limitOf(QWidget *page, const QString &box);

// Fails the running test with `message` (it goes on to its end: a caller
// that cannot go on returns).
void failTest(const QString &message);

// A control of a window by its designer name, of type T; when there is none,
// fails the test (naming the control and the window) and returns nullptr.
template <class T>
T *control(QWidget *window, const QString &name)
{
    T *w = window ? window->findChild<T *>(name) : nullptr;
    if (!w)
        failTest(QStringLiteral("no %1 %2 on %3")
                     .arg(QLatin1String(T::staticMetaObject.className()), name,
                          window ? window->objectName() : QStringLiteral("(no window)")));
    return w;
}

// The visible top-level window of that object name, or nullptr.
QWidget *openWindow(const QString &name);
QStringList openWindowNames();
// Closes and deletes every window, and lets pending deletions happen.
void closeAllWindows();
// Lets deferred deletions (closed pages) run.
void processDeletes();

// A FIFO at `path` that nothing may open for reading. Opening a FIFO to read
// waits for a writer, so a program that does would hang: a thread stands by as
// that writer, and whoever opened it goes on. opened() tells whether anyone did.
class Fifo
{
public:
    explicit Fifo(const QString &path);
    ~Fifo();
    bool made() const { return m_made; }
    bool opened();

private:
    QString m_path;
    bool m_made = false;
    std::shared_ptr<std::atomic<int>> m_state;  // 0 waiting, 1 someone opened it, 2 released by the test
    std::shared_ptr<std::atomic<pthread_t>> m_thread = std::make_shared<std::atomic<pthread_t>>(0);  // the writer
    std::unique_ptr<QThread> m_writer;
};

// Counts endProgram() calls instead of leaving the event loop.
class EndProgramSpy
{
public:
    EndProgramSpy();
    ~EndProgramSpy();
    int count() const { return *m_count; }

private:
    std::shared_ptr<int> m_count;
};
