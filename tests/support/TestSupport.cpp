/*
 * Lets a test drive the program as a user would and look at what it left behind. Database and
 * reports are copied into a program directory, widgets get simulated keys and clicks, message
 * boxes are answered from a script, and results are read back over SQLite connections of their
 * own. Failures go through failTest, which marks the test as failed but returns, so the helpers
 * then leave by themselves with a neutral value. The message handler, the end-of-program hook and
 * the program directory are shared by the whole process: constructors set them and destructors put
 * them back, so these objects must live as long as the steps they serve.
 */
#include "support/TestSupport.h"
#include "gui/app/Application.h"
#include "gui/app/Navigation.h"
#include "core/app/Kinds.h"
#include "core/db/Database.h"
#include "core/db/Schema.h"
#include "core/db/Location.h"
#include "core/db/StartupCheck.h"
#include "core/Seam.h"
#include "gui/widgets/BoxLimit.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QRegularExpression>
#include <QUuid>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QString buttonsName(Messages::Buttons b)
{
    switch (b) {
    case Messages::Buttons::Ok:
        return QStringLiteral("OK");
    case Messages::Buttons::OkCancel:
        return QStringLiteral("OK/Cancel");
    case Messages::Buttons::YesNo:
        return QStringLiteral("Yes/No");
    }
    return {};
}
QString describe(const Messages::Box &b, bool withDetail = false)
{
    QString text = b.text;
    // A bare carriage return would send a terminal back over the text already printed, so it is
    // made visible.
    text.replace(QLatin1Char('\r'), QLatin1String("<CR>"));
    QString buttons = buttonsName(b.buttons);
    if (b.defaultAnswer)
        buttons += QStringLiteral(", default %1").arg(int(*b.defaultAnswer));
    const QString detail = withDetail ? QStringLiteral(" detail \"%1\"").arg(b.detail) : QString();
    // One arg() call fills all four places in a single pass, so a "%1" inside a box's own text is
    // left alone.
    return QStringLiteral("[%1] \"%2\" (%3)%4").arg(b.title, text, buttons, detail);
}

// The answer that declines, for a box the test did not foresee. A box with OK alone has no other
// answer; for Yes/No the switch is left and No is returned at the end.
Messages::Answer refusal(Messages::Buttons buttons)
{
    switch (buttons) {
    case Messages::Buttons::Ok:
        return Messages::Answer::Ok;
    case Messages::Buttons::OkCancel:
        return Messages::Answer::Cancel;
    case Messages::Buttons::YesNo:
        break;
    }
    return Messages::Answer::No;
}

// Outside a script no box is expected: a real one would wait for a click.
Messages::Answer unscripted(const Messages::Box &box)
{
    failTest(QStringLiteral("unexpected box %1").arg(describe(box)));
    return refusal(box.buttons);
}

// Once the application object is made (after every seam is), and again
// whenever the seams are emptied.
void installUnscripted()
{
    Messages::handler = unscripted;
}
Q_COREAPP_STARTUP_FUNCTION(installUnscripted)

const bool printServiceAway = [] {
    // No test prints on the machine's printers: the print service is one that
    // is not there, unless a test starts its own.
    qputenv("CUPS_SERVER", QByteArrayLiteral("/nonexistent/solicitudes-tests/no-print-service.sock"));
    // The value has no use of its own: initialising this constant is what runs the block, before
    // main() and so before a test can print.
    return true;
}();

} // namespace

// Unlike QFAIL this does not return from the calling function, which must do so itself where it
// cannot go on. The place reported is this line, so `message` has to say what was being done.
void failTest(const QString &message)
{
    QTest::qFail(qPrintable(message), __FILE__, __LINE__);
}

// The handler keeps a pointer to this object, which must therefore stay where it is while boxes
// can appear. One script is in force at a time: a later one takes the handler over, and its
// destructor installs the unscripted handler, not the earlier script.
BoxScript::BoxScript()
{
    Messages::handler = [this](const Messages::Box &box) {
        m_shown << box;
        QString failure;
        if (m_expected.isEmpty()) {
            failure = QStringLiteral("unexpected box %1").arg(describe(box));
        } else {
            // The expectation is used up even when it does not match, so one wrong box does not
            // shift the comparison of those after it.
            const Expected e = m_expected.takeFirst();
            // Title and buttons must agree in every case; text, default answer and detail count as
            // far as the expectation gives them.
            if ((e.anyText || e.box.text == box.text) && e.box.title == box.title && e.box.buttons == box.buttons
                && (!e.box.defaultAnswer || e.box.defaultAnswer == box.defaultAnswer)
                && (!e.checkDetail || e.box.detail == box.detail)) {
                // Runs while the program still waits for its answer. The expectation is already
                // off the list, so a box raised from here is compared with the next one.
                if (e.meanwhile)
                    e.meanwhile();
                return e.answer;
            }
            failure = QStringLiteral("expected box %1, got %2").arg(describe(e.box, e.checkDetail), describe(box, e.checkDetail));
        }
        m_failures << failure;
        failTest(failure);
        // The program gets an answer even now and goes on, rather than waiting for a click that
        // never comes.
        return refusal(box.buttons);
    };
}

// Reports boxes that never came, unless problems() has handed the matter to the caller or the test
// has already failed, when missing boxes are likely to follow from that failure.
BoxScript::~BoxScript()
{
    Messages::handler = unscripted;
    if (!m_checked && pending() > 0 && !QTest::currentTestFailed())
        failTest(QStringLiteral("%1 expected box(es) never shown, the first %2")
                    .arg(pending())
                    .arg(describe(m_expected.first().box)));
}

// Calling this passes the duty to report missing boxes to the caller, as the destructor then keeps
// quiet about them. Nothing is cleared: failures already returned come again in a later call.
QString BoxScript::problems()
{
    m_checked = true;
    QStringList p = m_failures;
    if (pending() > 0)
        p << QStringLiteral("%1 expected box(es) not shown, the first %2").arg(pending()).arg(describe(m_expected.first().box));
    return p.join(QLatin1Char('\n'));
}

// Boxes must appear in the order of these calls. Without a `defaultAnswer` the default of the box
// shown is not compared.
BoxScript &BoxScript::expect(const QString &text, const QString &title, Messages::Buttons buttons,
                             Messages::Answer answer, std::optional<Messages::Answer> defaultAnswer)
{
    m_expected.append({Messages::Box{text, title, buttons, {}, defaultAnswer}, answer});
    return *this;
}

// The text in brackets serves the failure messages and is not compared.
BoxScript &BoxScript::expectAnyText(const QString &title, Messages::Buttons buttons, Messages::Answer answer)
{
    m_expected.append({Messages::Box{QStringLiteral("(any text)"), title, buttons, {}, {}}, answer, true});
    return *this;
}

// Changes the expectation added last, so it has to follow expect() or expectAnyText(); on an empty
// script it does nothing.
BoxScript &BoxScript::withDetail(const QString &detail)
{
    if (!m_expected.isEmpty()) {
        m_expected.last().box.detail = detail;
        m_expected.last().checkDetail = true;
    }
    return *this;
}

// Like withDetail(), this belongs to the expectation added last.
BoxScript &BoxScript::whileShown(std::function<void()> meanwhile)
{
    if (!m_expected.isEmpty())
        m_expected.last().meanwhile = std::move(meanwhile);
    return *this;
}

QString BoxScript::failures() const
{
    return m_failures.join(QLatin1Char('\n'));
}

QString deliveredDatabasePath()
{
    return QStringLiteral(SOLICITUDES_EMPTY_DB);
}

bool copyDeliveredDatabase(const QString &path)
{
    // QFile::copy() does not overwrite, so an earlier copy has to go first.
    QFile::remove(path);
    if (!QFile::copy(deliveredDatabasePath(), path))
        return false;
    // The copy takes over the permissions of its source; a read-only original would give a
    // database the tests cannot write.
    return QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
}

// The files are put in place before the program is pointed at the directory.
TestProgramDir::TestProgramDir()
{
    copyDeliveredDatabase(databasePath());
    const QDir bin(QStringLiteral(SOLICITUDES_BIN_DIR));
    for (const QString &rpt : bin.entryList({QStringLiteral("*.RPT")}, QDir::Files))
        QFile::copy(bin.filePath(rpt), QDir(path()).filePath(rpt));
    Location::setProgramDirectory(path());
}

// The order matters: windows go first, as they may still use the database, then the connections,
// then the locks, and the seams once nothing is left that could call them. Emptying the seams also
// drops the message handler, which is why it is installed again.
TestProgramDir::~TestProgramDir()
{
    closeAllWindows();
    Database::closeAll();
    StartupCheck::releaseLocks();
    // No thread of the program runs now: what the test installed goes.
    Seams::resetAll();
    installUnscripted();
    Location::setProgramDirectory(QString());
}

// Runs the script one statement at a time. A semicolon ends a statement where a line break follows
// it directly, so one in the middle of a line does no harm. Each statement has a connection of its
// own: a transaction cannot span two of them, and after a failure the earlier ones stay done.
bool loadSample(const QString &databasePath)
{
    QFile sql(QStringLiteral(SOLICITUDES_SOURCE_DIR "/tests/tools/sample.sql"));
    if (!sql.open(QIODevice::ReadOnly))
        return false;
    const QStringList statements = QString::fromUtf8(sql.readAll()).split(QStringLiteral(";\n"), Qt::SkipEmptyParts);
    for (const QString &st : statements) {
        QString statement;
        for (const QString &line : st.split(QLatin1Char('\n')))
            if (!line.trimmed().startsWith(QLatin1String("--")))
                statement += line + QLatin1Char('\n');
        // What is left after the last semicolon, or a piece holding nothing but comments, is
        // passed over.
        if (!statement.trimmed().isEmpty() && !execOn(databasePath, statement))
            return false;
    }
    return true;
}

// Loads the whole sample, gives every row of SOL_GENERAL the code of `kind`, and empties the
// tables whose names begin with another kind's prefix. Tables with no such prefix keep their rows.
// An unknown kind gives false before the file is touched.
bool loadSampleOf(const QString &databasePath, const QString &kind)
{
    const Kinds::Kind *k = Kinds::byName(kind);
    if (!k || !loadSample(databasePath) || !execOn(databasePath, QStringLiteral("UPDATE SOL_GENERAL SET CODIGO = ?"), {k->code}))
        return false;
    for (const Kinds::Kind &other : Kinds::all())
        for (const Schema::Table &t : Schema::tables())
            if (other.name != kind && t.name.startsWith(other.tablePrefix)
                && !execOn(databasePath, QStringLiteral("DELETE FROM ") + t.name))
                return false;
    return true;
}

QString TestProgramDir::databasePath() const
{
    return QDir(path()).filePath(QStringLiteral("Solicitudes.mdb"));
}

// Runs `sql` on the file (never creating it); `error` gets what went wrong.
static QList<QVariantList> runOn(const QString &databasePath, const QString &sql, const QVariantList &binds, QString *error)
{
    QList<QVariantList> rows;
    if (!QFileInfo(databasePath).isFile()) {
        *error = QStringLiteral("%1: no such database file").arg(databasePath);
        return rows;
    }
    // A fresh name each time, because addDatabase() replaces a connection that already has the
    // name, which could be one the program is using.
    const QString name = QStringLiteral("test-") + QUuid::createUuid().toString();
    {
        // The inner block destroys the query and the connection object before removeDatabase(),
        // which otherwise warns that the connection is still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(QFileInfo(databasePath).absoluteFilePath());
        if (!db.open()) {
            *error = QStringLiteral("%1: %2").arg(databasePath, db.lastError().text());
        } else {
            QSqlQuery q(db);
            if (!q.prepare(sql)) {
                *error = QStringLiteral("%1: %2").arg(sql, q.lastError().text());
            } else {
                for (const QVariant &b : binds)
                    q.addBindValue(b);
                if (!q.exec())
                    *error = QStringLiteral("%1: %2").arg(sql, q.lastError().text());
                // After a failed exec() there is no row to step to, so the loop ends at once.
                while (q.next()) {
                    QVariantList row;
                    for (int i = 0; i < q.record().count(); ++i)
                        row << q.value(i);
                    rows << row;
                }
                // next() returns false both at the end and on an error halfway, as on a damaged
                // page; lastError() tells them apart. An error noted earlier is kept.
                if (error->isEmpty() && q.lastError().isValid())
                    *error = QStringLiteral("%1: %2").arg(sql, q.lastError().text());
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return rows;
}

QList<QVariantList> queryRows(const QString &databasePath, const QString &sql, const QVariantList &binds)
{
    // A query that fails is a failed test, never "no rows".
    QString error;
    const QList<QVariantList> rows = runOn(databasePath, sql, binds, &error);
    if (!error.isEmpty())
        failTest(QStringLiteral("queryRows failed: ") + error);
    // After an error these are the rows read up to then, possibly none; callers use value(0),
    // which gives a default on an empty list.
    return rows;
}

// Warns and returns false without failing the test, so that the caller may expect a refusal. Any
// rows are thrown away.
bool execOn(const QString &databasePath, const QString &sql, const QVariantList &binds)
{
    QString error;
    runOn(databasePath, sql, binds, &error);
    if (!error.isEmpty())
        qWarning("execOn failed: %s", qPrintable(error));
    return error.isEmpty();
}

// An empty result means an empty file or one that could not be opened.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // Written bytes may still sit in the buffer; flush() brings out an error such as a full disk.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size() && f.flush();
}

void typeText(QWidget *widget, const QString &text)
{
    const bool multiLine = qobject_cast<QPlainTextEdit *>(widget) != nullptr;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (multiLine && (c == QLatin1Char('\n') || c == QLatin1Char('\r'))) {
            // "\r\n" is one line break: "a\r\nb" is typed as a, Return, b.
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            QTest::keyClick(widget, Qt::Key_Return);
        } else if (c.unicode() < 128) {
            QTest::keyClick(widget, char(c.unicode()));
        } else {
            // A character outside ASCII has no key code here, so it travels as the text of an
            // unknown key.
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
}

namespace {

QWidget *required(QWidget *page, const QString &name)
{
    return control<QWidget>(page, name);
}

// Where keys go: an editable list types into its line edit.
QWidget *keyTarget(QWidget *w)
{
    // A null widget passes through as null, which limitOf() relies on.
    if (auto *c = qobject_cast<QComboBox *>(w); c && c->isEditable())
        return c->lineEdit();
    return w;
}

// Emptied with keys, as a user does it, so the widget reports an edit; setText() would not emit
// textEdited().
void clearByKeys(QWidget *target)
{
    target->setFocus();
    QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(target, Qt::Key_Delete);
}

} // namespace

// An empty `text` just empties the box.
void type(QWidget *page, const QString &box, const QString &text)
{
    QWidget *w = required(page, box);
    if (!w)
        return;
    QWidget *target = keyTarget(w);
    clearByKeys(target);
    typeText(target, text);
}

// The text arrives in one piece, so limits and filters meet it whole and not character by
// character as in type().
void paste(QWidget *page, const QString &box, const QString &text)
{
    QWidget *w = required(page, box);
    if (!w)
        return;
    QWidget *target = keyTarget(w);
    QApplication::clipboard()->setText(text);
    clearByKeys(target);
    QTest::keyClick(target, Qt::Key_V, Qt::ControlModifier);
}

void click(QWidget *page, const QString &button)
{
    auto *b = qobject_cast<QAbstractButton *>(required(page, button));
    if (!b)
        return;
    QTest::mouseClick(b, Qt::LeftButton);
    // Windows that the click closed are destroyed here, so pointers to them must not be used after
    // click().
    processDeletes();
}

void pick(QWidget *page, const QString &list, const QString &entry)
{
    auto *c = qobject_cast<QComboBox *>(required(page, list));
    if (!c)
        return;
    const int i = c->findText(entry);
    if (i < 0) {
        failTest(QStringLiteral("%1 has no entry \"%2\"").arg(list, entry));
        return;
    }
    // Stand beside the entry, then step onto it with an arrow key.
    c->setFocus();
    if (i > 0) {
        // The arrow key makes the list emit activated(), which setCurrentIndex() alone does not.
        // For entry 3 the list is put on 2 and Down is pressed.
        c->setCurrentIndex(i - 1);
        QTest::keyClick(c, Qt::Key_Down);
    } else {
        // The first entry has none before it: it is reached with Up from the second or, when it is
        // alone, with Down from no choice.
        c->setCurrentIndex(c->count() > 1 ? 1 : -1);
        QTest::keyClick(c, c->count() > 1 ? Qt::Key_Up : Qt::Key_Down);
    }
    // The key may land elsewhere, as the arrows pass over disabled entries.
    if (c->currentIndex() != i)
        failTest(QStringLiteral("%1: could not choose \"%2\"").arg(list, entry));
}

// A fixed list is chosen from and everything else is typed into. An empty value has no entry to
// step to, so the choice is taken away directly.
void enter(QWidget *page, const QString &box, const QString &value)
{
    auto *c = qobject_cast<QComboBox *>(required(page, box));
    if (c && !c->isEditable()) {
        if (value.isEmpty())
            c->setCurrentIndex(-1);
        else
            pick(page, box, value);
        return;
    }
    type(page, box, value);
}

// Proves that the page checks its boxes in the order of `steps`. Each round presses the button,
// expects one message, makes sure no row was stored and looks at the focus; then it gives the
// value asked for, so the next press reaches the next check. The last value is entered without
// another press, which leaves the page filled in and not yet stored.
void checksInOrder(QWidget *page, const QString &button, const QString &title, const QList<CheckStep> &steps,
                   const QString &databasePath, const QString &table, bool focusStays)
{
    const QString count = QStringLiteral("SELECT COUNT(*) FROM ") + table;
    const int before = queryRows(databasePath, count).value(0).value(0).toInt();
    for (const CheckStep &step : steps) {
        BoxScript boxes;
        boxes.expect(step.message, title, Messages::Buttons::Ok, Messages::Answer::Ok);
        click(page, button);
        const QString problems = boxes.problems();
        if (!problems.isEmpty()) {
            failTest(QStringLiteral("before %1 is given: %2").arg(step.box, problems));
            return;
        }
        if (queryRows(databasePath, count).value(0).value(0).toInt() != before) {
            failTest(QStringLiteral("%1 stored a row although \"%2\" was shown").arg(button, step.message));
            return;
        }
        // The refused store leaves the focus on the box to correct, or on
        // the button pressed.
        QWidget *box = required(page, focusStays ? button : step.box);
        // Asked of the window and not of the application, this answers even when the window is not
        // the active one.
        QWidget *focus = page->window()->focusWidget();
        if (!box || (focus != box && focus != keyTarget(box))) {
            failTest(QStringLiteral("after \"%1\" the focus is on %2, not on %3")
                        .arg(step.message, focus ? focus->objectName() : QStringLiteral("nothing"),
                             box ? box->objectName() : step.box));
            return;
        }
        enter(page, step.box, step.value);
    }
}

void enterAll(QWidget *page, const BoxValues &values)
{
    for (const auto &[box, value] : values)
        enter(page, box, value);
}

// -1 means there is no such grid, while 0 is an empty one. Counting scrolls the view.
int gridRows(QWidget *page, const QString &grid)
{
    auto *g = qobject_cast<QAbstractItemView *>(required(page, grid));
    return g ? rowsWhenScrolled(g) : -1;
}

int rowsWhenScrolled(QAbstractItemView *view)
{
    // The view fetches more each time it is scrolled to its last row; a view
    // that never does (not shown) gives up after a while, with the rows it has.
    QAbstractItemModel *model = view->model();
    for (int tries = 0; model->canFetchMore(QModelIndex()) && tries < 1000; ++tries) {
        view->scrollToBottom();
        QCoreApplication::processEvents();
    }
    // A model that loads in parts counts what it has fetched so far, hence the scrolling before.
    return model->rowCount();
}

// Meant for the _data function of a test: one row per page, named after it, so a failure says
// which page it was.
void everyPageRows()
{
    QTest::addColumn<QString>("page");
    for (const QString &name : Navigation::pageNames())
        QTest::newRow(qPrintable(name)) << name;
}

// A window that is open but does not become active is still returned, with a warning; null means
// it is not open. openActive() is stricter and gives null in both cases.
QWidget *activate(const QString &windowName)
{
    QWidget *w = openWindow(windowName);
    if (w) {
        w->activateWindow();
        if (!QTest::qWaitForWindowActive(w))
            qWarning("%s did not become active", qPrintable(windowName));
    }
    return w;
}

QWidget *openActive(const QString &page)
{
    QWidget *p = Navigation::show(page) ? activate(page) : nullptr;
    return p && p->isActiveWindow() ? p : nullptr;
}

QString squashed(QString text)
{
    // Normalising comes first because it turns no-break and other special blanks into plain ones,
    // which the expression then removes. It also splits ligatures: "ﬁ" becomes "fi".
    text = text.normalized(QString::NormalizationForm_KC);
    text.remove(QRegularExpression(QStringLiteral("\\s+")));
    return text;
}

// Overwrites a few pages near the end of the file behind SQLite's back. The file must have more
// than 20 pages, so the first page touched has index 9 or more and the file header and the start
// of the catalogue stay whole.
bool damagePages(const QString &databasePath, bool fill)
{
    if (fill && !execOn(databasePath, ResiduesForDamage))
        return false;
    const int pageSize = queryRows(databasePath, "PRAGMA page_size").value(0).value(0).toInt();
    const int pages = queryRows(databasePath, "PRAGMA page_count").value(0).value(0).toInt();
    if (pages <= 20)
        return false;
    QFile f(databasePath);
    if (!f.open(QIODevice::ReadWrite))
        return false;
    // With 40 pages these are the indexes 28, 31, 34 and 37. The first and last 8 bytes of each
    // page are kept.
    for (int p = pages - 12; p < pages - 2; p += 3)
        if (!f.seek(qint64(p) * pageSize + 8) || f.write(QByteArray(pageSize - 16, char(0xA5))) != pageSize - 16)
            return false;
    return true;
}

// A fixed order lets the rows of two files be compared directly; the table must have a rowid.
QList<QVariantList> allRows(const QString &databasePath, const QString &table)
{
    return queryRows(databasePath, QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(table));
}

// Hidden entries are included, so stray temporary files show up when two results are compared.
// Subfolders are not entered.
QMap<QString, QByteArray> folderContents(const QString &dir)
{
    QMap<QString, QByteArray> all;
    for (const QFileInfo &f : QDir(dir).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        QFile file(f.filePath());
        // isFile() is asked before open(), which would wait on a FIFO that has no writer.
        all.insert(f.fileName(), f.isFile() && file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(not a file)"));
    }
    return all;
}

ProgramRun runSolicitudes(const QStringList &arguments, const QString &cwd, const std::function<void()> &modify)
{
    QProcess p;
    p.setProgram(QStringLiteral(SOLICITUDES_BIN_DIR "/solicitudes"));
    p.setArguments(arguments);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The platform of a desktop, with no desktop to reach.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    p.setProcessEnvironment(env);
    if (!cwd.isEmpty())
        p.setWorkingDirectory(cwd);
    // This runs in the child between fork and exec, so it must keep to calls allowed in a signal
    // handler.
    if (modify)
        p.setChildProcessModifier(modify);
    p.start();
    ProgramRun r;
    // False also when the program could not be started, so both cases end with the same text.
    if (!p.waitForFinished(60000)) {
        p.kill();
        // Waits for the killed process, so that none is left running when the function returns.
        p.waitForFinished();
        r.err = QStringLiteral("(did not end)");
        return r;
    }
    // -2 marks a crash, for which there is no meaningful exit code.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

QString exportFrom(QWidget *closingPage, const QString &button, const QString &folder, BoxScript &boxes)
{
    click(closingPage, button);
    QWidget *exporter = activate(QStringLiteral("frmExportarDb"));
    if (!exporter) {
        failTest(QStringLiteral("the export dialog did not open"));
        return {};
    }
    type(exporter, QStringLiteral("Combo1"), folder);
    // Added before the click, because both boxes are answered while click() is still running.
    boxes.expect(Texts::ExportPrompt, Texts::ExportTitle, Messages::Buttons::OkCancel, Messages::Answer::Ok)
        .expect(Texts::ExportDone, Texts::ExportTitle, Messages::Buttons::YesNo, Messages::Answer::No);
    click(exporter, QStringLiteral("Command1"));
    if (const QString problems = boxes.problems(); !problems.isEmpty())
        failTest(problems);
    return QDir(folder).filePath(QStringLiteral("SOLICITUDES.MDB"));
}

QList<QVariantList> rowsOf(const QString &databasePath, const QString &table, const QStringList &fields)
{
    return queryRows(databasePath, QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid").arg(fields.join(QStringLiteral(", ")), table));
}

void chooseRow(QWidget *page, const QString &grid, int row)
{
    auto *g = qobject_cast<QAbstractItemView *>(required(page, grid));
    if (!g)
        return;
    const QModelIndex idx = g->model()->index(row, 0);
    if (!idx.isValid()) {
        failTest(QStringLiteral("%1 has no row %2").arg(grid).arg(row));
        return;
    }
    // The row must be in view for its rectangle to be clickable. That rectangle is in the
    // coordinates of the viewport, which therefore gets the click.
    g->scrollTo(idx);
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(idx).center());
}

// An empty text can also mean that the widget is missing or of another type.
QString textOf(QWidget *page, const QString &box)
{
    QWidget *w = required(page, box);
    if (auto *e = qobject_cast<QLineEdit *>(w))
        return e->text();
    if (auto *e = qobject_cast<QPlainTextEdit *>(w))
        return e->toPlainText();
    if (auto *c = qobject_cast<QComboBox *>(w))
        return c->currentText();
    return {};
}

int limitOf(QWidget *page, const QString &box)
{
    QWidget *w = required(page, box);
    auto *e = qobject_cast<QLineEdit *>(keyTarget(w));
    if (!e) {
        failTest(QStringLiteral("%1 takes no typing").arg(box));
        return -1;
    }
    const int limit = BoxLimit::limitOf(e);
    // A negative value means BoxLimit has set none, and the line edit's own maximum counts.
    return limit >= 0 ? limit : e->maxLength();
}

QWidget *openWindow(const QString &name)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == name && w->isVisible())
            return w;
    return nullptr;
}

QStringList openWindowNames()
{
    QStringList names;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && !w->objectName().isEmpty())
            names << w->objectName();
    // topLevelWidgets() promises no order, so the names are sorted to be comparable.
    names.sort();
    return names;
}

void processDeletes()
{
    // Sent explicitly, because processEvents() called outside an event loop leaves deleteLater()
    // requests waiting.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

void closeAllWindows()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        // Windows that delete themselves on closing do so through deleteLater(), so the pointers
        // in the list hold until processDeletes().
        if (w->isWindow() && w->isVisible())
            w->close();
    }
    processDeletes();
}

EndProgramSpy::EndProgramSpy() : m_count(std::make_shared<int>(0))
{
    auto c = m_count;
    // The callback shares the counter, not the spy, so it stays valid wherever it is copied.
    endProgramInstead = [c] { ++*c; };
}

EndProgramSpy::~EndProgramSpy()
{
    endProgramInstead.reset();
}

// The state goes from 0 (no reader yet) to 1 (a reader came) and to 2 (the writer must stop). The
// thread holds shared copies and does not touch this object. If the name is already taken, no
// thread is started.
Fifo::Fifo(const QString &path) : m_path(path), m_state(std::make_shared<std::atomic<int>>(0))
{
    const QByteArray name = QFile::encodeName(path);
    m_made = ::mkfifo(name.constData(), 0644) == 0;
    if (!m_made)
        return;
    auto state = m_state;
    auto thread = m_thread;
    // A writer for every reader that comes, until the test lets it go.
    m_writer.reset(QThread::create([name, state, thread] {
        *thread = ::pthread_self();
        while (*state != 2) {
            // Waits here until a reader opens the FIFO. Closing it again without writing gives
            // that reader an empty file.
            const int fd = ::open(name.constData(), O_WRONLY | O_CLOEXEC);
            int expected = 0;
            // Changes 0 to 1 and nothing else: a plain store could overwrite the 2 set by
            // opened(), and the loop would not end.
            state->compare_exchange_strong(expected, 1);
            if (fd < 0)
                return;
            ::close(fd);
        }
    }));
    m_writer->start();
}

// Ends the writer, so the first call alone can answer true; a test that needs the answer twice
// must keep it.
bool Fifo::opened()
{
    if (!m_made)
        return false;
    // A reader and the writer meet at once: whoever opened it has been seen.
    QThread::msleep(100);
    const bool seen = *m_state == 1;
    *m_state = 2;
    // A signal with no handler of note ends the writer's wait in open() when
    // the FIFO is no longer under its name (the program under test put a
    // file in its place), where no reader can reach it.
    static const bool interruptible = [] {
        struct sigaction quiet {};
        // An empty handler, since SIGUSR1 by default ends the process. Without SA_RESTART the
        // interrupted open() fails instead of starting again.
        quiet.sa_handler = [](int) {};
        ::sigemptyset(&quiet.sa_mask);
        return ::sigaction(SIGUSR1, &quiet, nullptr) == 0;
    }();
    while (!m_writer->wait(10)) {
        // Opening for reading lets a waiting writer go, and O_NONBLOCK keeps this side from
        // waiting in turn. It is repeated because the writer may not have reached its open() yet.
        const int fd = ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0)
            ::close(fd);
        if (interruptible && *m_thread)
            ::pthread_kill(*m_thread, SIGUSR1);
    }
    return seen;
}

Fifo::~Fifo()
{
    // The writer is stopped before the name is removed, as the name is how it is reached.
    opened();
    if (m_made)
        ::unlink(QFile::encodeName(m_path).constData());
}
