// Helper process for the database tests, killed from outside at random moments.
//
//   crashchild append <database> <tag>
//       Appends rows to GEN_RESI and, every third row, rewrites the single row
//       of SOL_GENERAL, through the program's own record sets. Each store is
//       reported on stdout ("row <key>" / "single <key>") only after Update has
//       returned, so every reported store must survive the kill.
//   crashchild lock <database>
//       Runs the start-up check (which takes the single-instance lock), prints
//       "locked" and waits to be killed: another running copy of the program.
//   crashchild stream <database> <export folder> <stores> <export every> [normal]
//       The power-cut drill's workload, run under its recording shim: the
//       start-up check, then appends to GEN_RESI, every third one followed by a
//       single-record save of SOL_GENERAL, and every <export every> stores an
//       export, with the program's own settings (or synchronous=NORMAL). Each
//       store and export is noted in the shim's log once it has returned.
//   crashchild firststart <program folder> <name>
//       A copy of the program starting: Location::setUp (the first start's
//       copy into the user's data folder, $XDG_DATA_HOME), the start-up check,
//       then one company record named <name> stored; prints "stored".
//   crashchild churn <database>
//       Another program writing the file as fast as it can: each transaction
//       adds one row to GEN_RESI and one to GEN_PROC; prints "writing".
//   crashchild hold <database>
//       Another program holding the file's exclusive lock (a write under way):
//       prints "held" and waits to be killed.
//   crashchild quit <database>
//       The start-up check, then the end of the program at once, while the
//       check of every page still runs (held a moment before it reads);
//       prints "checking" first.
//   crashchild leave <database> journal|wal [table]
//       Another program writing the file with SQLite alone, killed mid-way:
//       "journal" rewrites the table (GEN_RESI unless named) in one transaction
//       large enough to spill pages into the file, and dies before the commit
//       (a hot -journal stays); "wal" empties the table in WAL mode, never
//       checkpointed, and dies (the -wal and -shm stay).
#include "core/db/Database.h"
#include "core/db/IntegrityCheck.h"
#include "core/Failure.h"
#include "core/db/Location.h"
#include "core/db/RecordSet.h"
#include "core/db/Records.h"
#include "core/db/Schema.h"
#include "core/db/StartupCheck.h"
#include "core/export/SafeCopy.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <dlfcn.h>
#include <csignal>
#include <cstdio>
#include <sqlite3.h>

// The text stored with a key: its length varies so that rows spill onto
// overflow pages now and then.
static QString payloadFor(const QString &key, int i)
{
    return key.repeated(1 + (i * 37) % 300);
}

static void say(const QString &line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

static int append(const QString &database, const QString &tag)
{
    Location::setProgramDirectory(QFileInfo(database).absolutePath());
    RecordSet list(QStringLiteral("GEN_RESI"));
    RecordSet single(QStringLiteral("SOL_GENERAL"));
    try {
        list.Refresh();
        single.Refresh();
        say(QStringLiteral("ready"));
        for (int i = 0; i < 1000000; ++i) {
            const QString key = QStringLiteral("%1-%2").arg(tag).arg(i, 6, 10, QLatin1Char('0'));
            Records::append(list, {{QStringLiteral("TIPO"), QStringLiteral("LIQUIDOS ")},
                                   {QStringLiteral("RESIDUO"), key},
                                   {QStringLiteral("ALMACENA"), payloadFor(key, i)}});
            say(QStringLiteral("row ") + key);
            if (i % 3 == 0) {
                Records::saveSingle(single, {{QStringLiteral("NOMBRE"), key},
                                             {QStringLiteral("CODIGO"), 1 + i % 3},
                                             {QStringLiteral("EMAIL"), payloadFor(key, i + 1)}});
                say(QStringLiteral("single ") + key);
            }
        }
    } catch (const Failure &e) {
        say(QStringLiteral("error ") + QString::fromUtf8(e.what()));
        return 2;
    }
    return 0;
}

static int holdLock(const QString &database)
{
    const StartupCheck::Result r = StartupCheck::check(database);
    if (!r.ok()) {
        say(QStringLiteral("failed ") + r.cause);
        return 2;
    }
    say(QStringLiteral("locked"));
    for (;;)
        QThread::sleep(1);
}

using Note = void (*)(const char *);

static int stream(const QStringList &args)
{
    const QString database = args[2], folder = args[3];
    const int stores = args[4].toInt(), exportEvery = args[5].toInt();
    const auto note = reinterpret_cast<Note>(dlsym(RTLD_DEFAULT, "powercut_note"));
    if (!note)
        return 64;
    const StartupCheck::Result r = StartupCheck::check(database);
    if (!r.ok()) {
        say(QStringLiteral("failed ") + r.cause);
        return 2;
    }
    Location::setProgramDirectory(QFileInfo(database).absolutePath());
    if (args.value(6) == QLatin1String("normal")) {
        Database::exec(Database::connection(database), QStringLiteral("PRAGMA synchronous=NORMAL"), QString());
    }
    RecordSet list(QStringLiteral("GEN_RESI"));
    RecordSet single(QStringLiteral("SOL_GENERAL"));
    try {
        list.Refresh();
        single.Refresh();
        for (int i = 0; i < stores; ++i) {
            const QString key = QStringLiteral("p-%1").arg(i, 6, 10, QLatin1Char('0'));
            Records::append(list, {{QStringLiteral("RESIDUO"), key}, {QStringLiteral("ALMACENA"), payloadFor(key, i)}});
            note(qPrintable(QStringLiteral("row ") + key));
            if (i % 3 == 0) {
                Records::saveSingle(single, {{QStringLiteral("NOMBRE"), key}, {QStringLiteral("EMAIL"), payloadFor(key, i + 1)}});
                note(qPrintable(QStringLiteral("single ") + key));
            }
            if ((i + 1) % exportEvery == 0) {
                const SafeCopy::Result copied = SafeCopy::copyDatabase(database, folder, QStringLiteral("SOLICITUDES.MDB"));
                if (!copied.ok()) {
                    say(QStringLiteral("error ") + copied.cause);
                    return 2;
                }
                note(qPrintable(QStringLiteral("export %1").arg(i + 1)));
            }
        }
    } catch (const Failure &e) {
        say(QStringLiteral("error ") + QString::fromUtf8(e.what()));
        return 2;
    }
    return 0;
}

static int leave(const QString &database, const QString &how, const QString &table)
{
    const Schema::Table *t = Schema::table(table);
    sqlite3 *db = nullptr;
    if (!t || sqlite3_open_v2(QFile::encodeName(database).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        return 2;
    const QString sql = how == QLatin1String("wal")
        ? QStringLiteral("PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0; DELETE FROM %1;").arg(t->name)
        : QStringLiteral("PRAGMA journal_mode=DELETE; PRAGMA cache_size=10; BEGIN; DELETE FROM %1;"
                         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400) "
                         "INSERT INTO %1 (%2) SELECT hex(randomblob(600)) FROM n;").arg(t->name, t->fields.first());
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
        return 2;
    std::raise(SIGKILL);
    return 3;
}

static int firstStart(const QString &programDir, const QString &name)
{
    if (const QString notMade = Location::setUp(programDir).cause; !notMade.isEmpty()) {
        say(QStringLiteral("failed ") + notMade);
        return 2;
    }
    const StartupCheck::Result r = StartupCheck::check(Location::databasePath());
    if (!r.ok()) {
        say(QStringLiteral("failed ") + r.cause);
        return 2;
    }
    try {
        RecordSet company(QStringLiteral("SOL_GENERAL"));
        company.Refresh();
        Records::append(company, {{QStringLiteral("NOMBRE"), name}});
    } catch (const Failure &e) {
        say(QStringLiteral("error ") + QString::fromUtf8(e.what()));
        return 2;
    }
    say(QStringLiteral("stored"));
    return 0;
}

static sqlite3 *openRaw(const QString &database)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(database).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        return nullptr;
    sqlite3_busy_timeout(db, 5000);
    return db;
}

static int churn(const QString &database)
{
    sqlite3 *db = openRaw(database);
    if (!db || sqlite3_exec(db, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr) != SQLITE_OK)
        return 2;
    say(QStringLiteral("writing"));
    for (int i = 0;; ++i) {
        const QByteArray sql = QStringLiteral("BEGIN IMMEDIATE; INSERT INTO GEN_RESI (RESIDUO) VALUES ('R%1'); "
                                              "INSERT INTO GEN_PROC (SITIO) VALUES ('S%1'); COMMIT;").arg(i).toUtf8();
        if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
}

static int hold(const QString &database)
{
    sqlite3 *db = openRaw(database);
    if (!db || sqlite3_exec(db, "BEGIN EXCLUSIVE; DELETE FROM GEN_RESI;", nullptr, nullptr, nullptr) != SQLITE_OK)
        return 2;
    say(QStringLiteral("held"));
    for (;;)
        QThread::sleep(1);
}

static int quit(const QString &database)
{
    StartupCheck::beforeIntegrity = [] { QThread::msleep(300); };
    const StartupCheck::Result r = StartupCheck::check(database);
    if (!r.ok()) {
        say(QStringLiteral("failed ") + r.cause);
        return 2;
    }
    StartupCheck::beginIntegrity(database);
    say(QStringLiteral("checking"));
    return 0;
}

int main(int argc, char **argv)
{
    // The lock records the application's name; a live owner is recognised by it.
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 4 && args[1] == QLatin1String("append"))
        return append(args[2], args[3]);
    if (args.size() >= 3 && args[1] == QLatin1String("lock"))
        return holdLock(args[2]);
    if (args.size() >= 6 && args[1] == QLatin1String("stream"))
        return stream(args);
    if (args.size() >= 4 && args[1] == QLatin1String("firststart"))
        return firstStart(args[2], args[3]);
    if (args.size() >= 3 && args[1] == QLatin1String("churn"))
        return churn(args[2]);
    if (args.size() >= 3 && args[1] == QLatin1String("hold"))
        return hold(args[2]);
    if (args.size() >= 3 && args[1] == QLatin1String("quit"))
        return quit(args[2]);
    if (args.size() >= 4 && args[1] == QLatin1String("leave"))
        return leave(args[2], args[3], args.value(4, QStringLiteral("GEN_RESI")));
    std::fputs("usage: crashchild append <database> <tag> | crashchild lock <database>\n", stderr);
    return 64;
}
