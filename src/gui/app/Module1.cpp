/*
 * Keeps one run-long Session and a list of pointers to temporary ones laid over it; session()
 * hands out the newest, so callers need not know which is in force.
 */
#include "gui/app/Module1.h"
#include "core/db/Location.h"

#include <QFileInfo>
#include <QList>

namespace Module1 {

namespace {

// The run's own session, and the tests' fresh ones over it, newest last.
Session &runSession()
{
    static Session run;
    return run;
}

QList<Session *> &freshSessions()
{
    static QList<Session *> sessions;
    return sessions;
}

} // namespace

Session &session()
{
    return freshSessions().isEmpty() ? runSession() : *freshSessions().last();
}

FreshSession::FreshSession()
{
    freshSessions().append(&m_session);
}

FreshSession::~FreshSession()
{
    // Removed by address, not popped: with A then B listed, destroying A first leaves B in force.
    freshSessions().removeOne(&m_session);
}

QString BuildConnectionString()
{
    return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + Location::dataDirectory() + QLatin1Char('\\')
        + QFileInfo(Location::databasePath()).fileName() + QStringLiteral(";Persist Security Info=False");
}

} // namespace Module1
