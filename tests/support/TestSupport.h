#pragma once
#include "app/Messages.h"

#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>
#include <QWidget>
#include <QtTest>

// Scripted message boxes: each box the program shows must be the next one
// expected, with exactly that text, title and buttons; it gets the scripted
// answer. Anything else is recorded as a failure (and answered No/Cancel/OK).
class BoxScript
{
public:
    BoxScript();
    ~BoxScript();
    BoxScript &expect(const QString &text, const QString &title, Messages::Buttons buttons, Messages::Answer answer);
    // The boxes shown so far (all of them, expected or not).
    const QList<Messages::Box> &shown() const { return m_shown; }
    QString failures() const;
    int pending() const { return int(m_expected.size()); }

private:
    struct Expected {
        Messages::Box box;
        Messages::Answer answer;
    };
    QList<Expected> m_expected;
    QList<Messages::Box> m_shown;
    QStringList m_failures;
};

// Every expected box was shown, and no other.
#define VERIFY_BOXES(script)                                                                   \
    do {                                                                                       \
        QVERIFY2((script).failures().isEmpty(), qPrintable((script).failures()));              \
        QVERIFY2((script).pending() == 0, qPrintable(QString("%1 expected box(es) not shown")  \
                                                         .arg((script).pending())));           \
    } while (0)

// A program directory of its own: a fresh copy of the delivered database and
// the report templates in a temporary folder, set as the program directory.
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
};

// Copies the delivered empty database to `path`.
bool copyDeliveredDatabase(const QString &path);
QString deliveredDatabasePath();

// Reads rows with a connection of its own (never the program's), so a test
// sees what is really in the file.
QList<QVariantList> queryRows(const QString &databasePath, const QString &sql, const QVariantList &binds = {});
// Runs a statement on the file with a connection of its own.
bool execOn(const QString &databasePath, const QString &sql, const QVariantList &binds = {});

// Types text key by key like QTest::keyClicks, also for characters outside
// ASCII (which keyClicks refuses), so maximum lengths and key handlers apply.
void typeText(QWidget *widget, const QString &text);

// A control of a window by its designer name; fails the test when missing.
template <class T>
T *control(QWidget *window, const QString &name)
{
    T *w = window ? window->findChild<T *>(name) : nullptr;
    if (!w)
        qWarning("control %s not found", qPrintable(name));
    return w;
}

// The visible top-level window of that object name, or nullptr.
QWidget *openWindow(const QString &name);
QStringList openWindowNames();
// Closes and deletes every window, and lets pending deletions happen.
void closeAllWindows();
// Lets deferred deletions (closed pages) run.
void processDeletes();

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
