#include "support/TestSupport.h"
#include "app/Application.h"
#include "db/Database.h"
#include "db/Location.h"
#include "db/StartupCheck.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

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
QString describe(const Messages::Box &b)
{
    QString text = b.text;
    text.replace(QLatin1Char('\r'), QLatin1String("<CR>"));
    return QStringLiteral("[%1] \"%2\" (%3)").arg(b.title, text, buttonsName(b.buttons));
}
} // namespace

BoxScript::BoxScript()
{
    Messages::setHandler([this](const Messages::Box &box) {
        m_shown << box;
        if (m_expected.isEmpty()) {
            m_failures << QStringLiteral("unexpected box %1").arg(describe(box));
        } else {
            const Expected e = m_expected.takeFirst();
            if (e.box.text == box.text && e.box.title == box.title && e.box.buttons == box.buttons)
                return e.answer;
            m_failures << QStringLiteral("expected box %1, got %2").arg(describe(e.box), describe(box));
        }
        switch (box.buttons) {
        case Messages::Buttons::Ok:
            return Messages::Answer::Ok;
        case Messages::Buttons::OkCancel:
            return Messages::Answer::Cancel;
        case Messages::Buttons::YesNo:
            break;
        }
        return Messages::Answer::No;
    });
}

BoxScript::~BoxScript()
{
    Messages::setHandler({});
}

BoxScript &BoxScript::expect(const QString &text, const QString &title, Messages::Buttons buttons,
                             Messages::Answer answer)
{
    m_expected.append({Messages::Box{text, title, buttons, {}}, answer});
    return *this;
}

QString BoxScript::failures() const
{
    return m_failures.join(QLatin1Char('\n'));
}

QString deliveredDatabasePath()
{
    return QStringLiteral(SOLICITUDES_BIN_DIR) + QStringLiteral("/Solicitudes.mdb");
}

bool copyDeliveredDatabase(const QString &path)
{
    QFile::remove(path);
    if (!QFile::copy(deliveredDatabasePath(), path))
        return false;
    return QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
}

TestProgramDir::TestProgramDir()
{
    copyDeliveredDatabase(databasePath());
    const QDir bin(QStringLiteral(SOLICITUDES_BIN_DIR));
    for (const QString &rpt : bin.entryList({QStringLiteral("*.RPT")}, QDir::Files))
        QFile::copy(bin.filePath(rpt), QDir(path()).filePath(rpt));
    Location::setProgramDirectory(path());
}

TestProgramDir::~TestProgramDir()
{
    closeAllWindows();
    Database::closeAll();
    StartupCheck::releaseLocks();
    Location::setProgramDirectory(QString());
}

QString TestProgramDir::databasePath() const
{
    return QDir(path()).filePath(QStringLiteral("Solicitudes.mdb"));
}

static QList<QVariantList> runOn(const QString &databasePath, const QString &sql, const QVariantList &binds, bool *ok)
{
    QList<QVariantList> rows;
    const QString name = QStringLiteral("test-") + QUuid::createUuid().toString();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(databasePath);
        *ok = db.open();
        if (*ok) {
            QSqlQuery q(db);
            q.prepare(sql);
            for (const QVariant &b : binds)
                q.addBindValue(b);
            *ok = q.exec();
            if (!*ok)
                qWarning("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
            while (q.next()) {
                QVariantList row;
                for (int i = 0; i < q.record().count(); ++i)
                    row << q.value(i);
                rows << row;
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return rows;
}

QList<QVariantList> queryRows(const QString &databasePath, const QString &sql, const QVariantList &binds)
{
    bool ok = false;
    return runOn(databasePath, sql, binds, &ok);
}

bool execOn(const QString &databasePath, const QString &sql, const QVariantList &binds)
{
    bool ok = false;
    runOn(databasePath, sql, binds, &ok);
    return ok;
}

void typeText(QWidget *widget, const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() < 128)
            QTest::keyClick(widget, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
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
    names.sort();
    return names;
}

void processDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

void closeAllWindows()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->isWindow() && w->isVisible())
            w->close();
    }
    processDeletes();
}

EndProgramSpy::EndProgramSpy() : m_count(std::make_shared<int>(0))
{
    auto c = m_count;
    setEndProgramHandler([c] { ++*c; });
}

EndProgramSpy::~EndProgramSpy()
{
    setEndProgramHandler({});
}
