// The start-up check of the database file: every bad file gets its message,
// naming the file and what is wrong, and the file is left exactly as it was.
#include "gui/app/Application.h"
#include "core/db/Database.h"
#include "core/db/InstanceLock.h"
#include "core/db/IntegrityCheck.h"
#include "core/db/ReadBudget.h"
#include "core/db/Location.h"
#include "core/db/StartupCheck.h"
#include "core/db/Schema.h"
#include "gui/app/Navigation.h"
#include "gui/app/Page.h"
#include "core/db/RecordSet.h"
#include "core/db/Records.h"
#include "support/TestSupport.h"
#include "support/FatMount.h"
#include "support/TmpfsMount.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QtTest>

#include <atomic>
#include <csignal>
#include <sqlite3.h>
#include <thread>
#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

using StartupCheck::Problem;
Q_DECLARE_METATYPE(StartupCheck::Problem)

namespace {

enum class Fixture {
    Good, Missing, Directory, Empty, Text, Jet, Ace, ShortHeader, WalHeader, LaterWriteFormat, Truncated, DamagedPages, DamagedSchema,
    TableMissing, FieldMissing, ReadOnlyFile, ReadOnlyFolder, InUse, StaleLock,
    LockFromAnotherMachine, LockEmpty, LockGarbled, LockFolder, LockLink,
    StrayWal, StrayShm, HotJournal, JournalOfAnOlderCopy,
    TriggerIgnore, RowidField, IntegerType, NumericType, ViewInPlace, IntegerKey, RemadeAlike,
    TableOtherCapitals, FieldOtherCapitals, FifoJournal, FifoWal, DiskFullAtLock, ForeignTable, ForeignField, ForeignIndex
};

QByteArray hashOf(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return "<unreadable>";
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex();
}

bool run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(program, args);
    return p.waitForFinished(20000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

bool overwrite(const QString &path, qint64 offset, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::ReadWrite) && f.seek(offset) && f.write(bytes) == bytes.size();
}

// An Access file: 4 bytes, then the format name at bytes 4..18.
QByteArray accessHeader(const char *name)
{
    QByteArray b(4096, '\0');
    b[1] = 1;
    b.replace(4, 15, name);
    return b;
}

bool isRoot()
{
    return ::geteuid() == 0;
}

// Makes the table anew as the schema has it, with some fields declared
// otherwise (`defs`: field -> its whole definition) and `extra` appended.
bool remakeTable(const QString &db, const QString &table, const QMap<QString, QString> &defs, const QString &extra = {})
{
    const Schema::Table *t = Schema::table(table);
    QStringList columns;
    for (int i = 0; i < t->fields.size(); ++i)
        columns << defs.value(t->fields[i], t->fields[i] + ' ' + t->types[i]);
    if (!extra.isEmpty())
        columns << extra;
    return execOn(db, "DROP TABLE " + table) && execOn(db, "CREATE TABLE " + table + " (" + columns.join(", ") + ")");
}

int residueCount(const QString &db)
{
    return queryRows(db, "SELECT count(*) FROM GEN_RESI").value(0).value(0).toInt();
}

// Another program writing the file with SQLite, killed mid-way (crashchild leave).
bool leaveKilledWriter(const QString &db, const char *how)
{
    QProcess p;
    p.start(QStringLiteral(CRASHCHILD_PATH), {"leave", db, how});
    return p.waitForFinished(20000) && p.exitStatus() == QProcess::CrashExit;
}

// Another copy of the program holding the file's lock (crashchild lock),
// once it says so.
bool holdLock(QProcess &holder, const QString &db)
{
    holder.start(QStringLiteral(CRASHCHILD_PATH), {"lock", db});
    if (!holder.waitForStarted(10000))
        return false;
    QByteArray out;
    while (!out.contains('\n') && holder.waitForReadyRead(10000))
        out += holder.readAllStandardOutput();
    return out == "locked\n";
}

// Holds the check of every page before it reads, until released (or ten
// seconds have passed), and calls `meanwhile` in its thread once released.
class HeldCheck
{
public:
    explicit HeldCheck(std::function<void()> meanwhile = {})
    {
        auto released = m_released;
        StartupCheck::beforeIntegrity = [released, meanwhile] {
            for (int i = 0; i < 1000 && !*released; ++i)
                QThread::msleep(10);
            if (meanwhile)
                meanwhile();
        };
    }
    ~HeldCheck()
    {
        release();
        StartupCheck::beforeIntegrity.reset();
        if (m_releaser.joinable())
            m_releaser.join();
    }
    void release() { *m_released = true; }
    // Released from another thread a moment from now, while this one waits.
    void releaseSoon()
    {
        m_releaser = std::thread([released = m_released] {
            QThread::msleep(200);
            *released = true;
        });
    }

private:
    std::shared_ptr<std::atomic<bool>> m_released = std::make_shared<std::atomic<bool>>(false);
    std::thread m_releaser;
};

} // namespace

Q_DECLARE_METATYPE(Fixture)

class TestStartup : public QObject
{
    Q_OBJECT
private slots:
    void check_data();
    void check();
    void startApplicationShowsWhy();
    void startApplicationShowsForm1();
    void damagedRefusedBeforeAnyStore_data();
    void damagedRefusedBeforeAnyStore();
    void storeWaitsForTheCheck();
    void storeWaitsWithTheWindowGoingOn_data();
    void storeWaitsWithTheWindowGoingOn();
    void checkReachingItsBound_data();
    void checkReachingItsBound();
    void costlyFileRefusedAtTheStart_data();
    void costlyFileRefusedAtTheStart();
    void quitWhileChecking();
    void oneLockPerFile_data();
    void oneLockPerFile();

private:
    QString m_mount;
};

void TestStartup::check_data()
{
    QTest::addColumn<Fixture>("fixture");
    QTest::addColumn<Problem>("problem");
    QTest::addColumn<QString>("what");    // first line of the message
    QTest::addColumn<QString>("detail");  // the lines after the file's path, exactly

    QTest::newRow("good") << Fixture::Good << Problem::None << "" << "";
    QTest::newRow("missing") << Fixture::Missing << Problem::Missing << "NO SE ENCUENTRA LA BASE DE DATOS" << "";
    QTest::newRow("a folder") << Fixture::Directory << Problem::NotAFile << "LA BASE DE DATOS NO ES UN ARCHIVO"
                              << "NO ES UN ARCHIVO COMUN SINO UNA CARPETA";
    QTest::newRow("empty") << Fixture::Empty << Problem::Empty << "EL ARCHIVO DE LA BASE DE DATOS ESTA VACIO" << "";
    QTest::newRow("text") << Fixture::Text << Problem::NotADatabase << "EL ARCHIVO NO ES UNA BASE DE DATOS" << "";
    const QString access = "LA BASE DE DATOS ES UN ARCHIVO DE MICROSOFT ACCESS (JET) DE OTRA VERSION DEL PROGRAMA, QUE ESTE "
                           "PROGRAMA NO PUEDE LEER";
    QTest::newRow("jet") << Fixture::Jet << Problem::OtherFormat << access << "";
    QTest::newRow("ace") << Fixture::Ace << Problem::OtherFormat << access << "";
    QTest::newRow("short header") << Fixture::ShortHeader << Problem::Damaged << "LA BASE DE DATOS ESTA DAÑADA" << "";
    QTest::newRow("WAL file") << Fixture::WalHeader << Problem::OtherFormat
                              << "LA BASE DE DATOS FUE GRABADA POR OTRO PROGRAMA EN UN MODO (WAL) QUE ESTE NO USA" << "";
    QTest::newRow("written in a later format") << Fixture::LaterWriteFormat << Problem::ReadOnly
                                               << "LA BASE DE DATOS ES DE SOLO LECTURA"
                                               << "FUE GRABADA EN UN FORMATO POSTERIOR AL QUE ESTE PROGRAMA PUEDE GRABAR";
    QTest::newRow("truncated") << Fixture::Truncated << Problem::Damaged << "NO SE PUEDE ABRIR LA BASE DE DATOS"
                               << "EL ARCHIVO DE LA BASE DE DATOS ESTA DAÑADO";
    QTest::newRow("damaged pages") << Fixture::DamagedPages << Problem::Damaged << "LA BASE DE DATOS ESTA DAÑADA" << "";
    QTest::newRow("damaged schema") << Fixture::DamagedSchema << Problem::Damaged << "NO SE PUEDE ABRIR LA BASE DE DATOS"
                                    << "EL ARCHIVO DE LA BASE DE DATOS ESTA DAÑADO";
    QTest::newRow("table missing") << Fixture::TableMissing << Problem::SchemaMismatch
                                   << "FALTAN TABLAS O CAMPOS EN LA BASE DE DATOS" << "TABLA GEN_UBIC";
    QTest::newRow("field missing") << Fixture::FieldMissing << Problem::SchemaMismatch
                                   << "FALTAN TABLAS O CAMPOS EN LA BASE DE DATOS" << "CAMPO CLASE_CARG DE LA TABLA TRA_VEHI";
    QTest::newRow("read-only file") << Fixture::ReadOnlyFile << Problem::ReadOnly << "LA BASE DE DATOS ES DE SOLO LECTURA" << "";
    QTest::newRow("read-only folder") << Fixture::ReadOnlyFolder << Problem::ReadOnly
                                      << "LA CARPETA DE LA BASE DE DATOS ES DE SOLO LECTURA" << "";
    QTest::newRow("open in another copy") << Fixture::InUse << Problem::InUse
                                          << "LA BASE DE DATOS YA ESTA ABIERTA EN OTRA COPIA DEL PROGRAMA" << "";
    QTest::newRow("lock left by a killed copy") << Fixture::StaleLock << Problem::None << "" << "";
    // Nobody holds these locks: stale, taken over, and the program starts.
    QTest::newRow("lock written on another machine") << Fixture::LockFromAnotherMachine << Problem::None << "" << "";
    QTest::newRow("empty lock") << Fixture::LockEmpty << Problem::None << "" << "";
    QTest::newRow("garbled lock") << Fixture::LockGarbled << Problem::None << "" << "";
    QTest::newRow("folder as lock") << Fixture::LockFolder << Problem::LockNotAFile
                                    << "EN LUGAR DEL ARCHIVO DE BLOQUEO DE LA BASE DE DATOS HAY UNA CARPETA; QUITELA PARA ABRIR EL PROGRAMA"
                                    << "<lock>";
    QTest::newRow("link as lock") << Fixture::LockLink << Problem::LockNotAFile
                                  << "EL ARCHIVO DE BLOQUEO DE LA BASE DE DATOS ES UN ENLACE A OTRO LUGAR; QUITELO PARA ABRIR EL PROGRAMA"
                                  << "<lock>";

    const QString stray = "JUNTO A LA BASE DE DATOS HAY UN ARCHIVO QUE ESTE PROGRAMA NO USA Y QUE CAMBIARIA SUS DATOS; MUEVALO A OTRA CARPETA";
    QTest::newRow("-wal of an older copy") << Fixture::StrayWal << Problem::StrayFile << stray << "<db>-wal";
    QTest::newRow("-shm alone") << Fixture::StrayShm << Problem::StrayFile << stray << "<db>-shm";
    QTest::newRow("hot journal: rolled back") << Fixture::HotJournal << Problem::None << "" << "";
    QTest::newRow("journal of an older copy") << Fixture::JournalOfAnOlderCopy << Problem::StrayFile
                                              << "JUNTO A LA BASE DE DATOS HAY UN DIARIO DE TRANSACCIONES QUE NO ES DE ESTE ARCHIVO; MUEVALO A OTRA CARPETA"
                                              << "<db>-journal";

    const QString differs = "LA ESTRUCTURA DE LA BASE DE DATOS NO ES LA DE ESTE PROGRAMA";
    QTest::newRow("trigger that drops appends") << Fixture::TriggerIgnore << Problem::SchemaMismatch << differs
                                                << "HAY UN DISPARADOR NO_AGREGAR EN LA TABLA ADMINIST";
    // Nothing the program never makes: it would be neither read, printed nor
    // covered by the fingerprint.
    QTest::newRow("a table not the program's") << Fixture::ForeignTable << Problem::SchemaMismatch << differs
                                                << "HAY UNA TABLA NOTAS QUE NO ES DEL PROGRAMA";
    QTest::newRow("a field not the program's") << Fixture::ForeignField << Problem::SchemaMismatch << differs
                                                << "LA TABLA GEN_RESI TIENE UN CAMPO PCB QUE NO ES DEL PROGRAMA";
    QTest::newRow("an index not the program's") << Fixture::ForeignIndex << Problem::SchemaMismatch << differs
                                                 << "HAY UN INDICE POR_NOMBRE EN LA TABLA ADMINIST";
    QTest::newRow("field named rowid") << Fixture::RowidField << Problem::SchemaMismatch << differs
                                       << "LA TABLA GEN_RESI TIENE UN CAMPO LLAMADO ROWID";
    QTest::newRow("INTEGER text field") << Fixture::IntegerType << Problem::SchemaMismatch << differs
                                        << "EL CAMPO RCODPOS DE LA TABLA SOL_GENERAL ES DE TIPO INTEGER Y NO TEXT";
    QTest::newRow("NUMERIC text field") << Fixture::NumericType << Problem::SchemaMismatch << differs
                                        << "EL CAMPO NRODOC DE LA TABLA ADMINIST ES DE TIPO NUMERIC Y NO TEXT";
    QTest::newRow("view in place of a table") << Fixture::ViewInPlace << Problem::SchemaMismatch << differs
                                              << "LA TABLA SOL_GENERAL ES UNA VISTA\rHAY UNA VISTA SOL_GENERAL";
    QTest::newRow("kind code as the rowid") << Fixture::IntegerKey << Problem::SchemaMismatch << differs
                                            << "EL CAMPO CODIGO DE LA TABLA SOL_GENERAL ES UNA CLAVE";
    // Written otherwise than the program writes it, with the same fields: looked at field by field, and good.
    QTest::newRow("table made again alike") << Fixture::RemadeAlike << Problem::None << "" << "";
    // Names are the program's exactly, as the record sets, the report, the
    // fingerprint and the export look them up.
    QTest::newRow("a table's name in other capitals") << Fixture::TableOtherCapitals << Problem::SchemaMismatch << differs
                                                      << "EL NOMBRE DE LA TABLA SOL_GENERAL ESTA ESCRITO sol_general";
    QTest::newRow("a field's name in other capitals") << Fixture::FieldOtherCapitals << Problem::SchemaMismatch << differs
                                                      << "EL NOMBRE DEL CAMPO NOMBRE DE LA TABLA ADMINIST ESTA ESCRITO nombre";
    // Refused by its name, never opened (opening a FIFO waits for ever).
    QTest::newRow("FIFO as the journal") << Fixture::FifoJournal << Problem::StrayFile
                                         << "JUNTO A LA BASE DE DATOS HAY ALGO QUE NO ES UN ARCHIVO COMUN CON EL NOMBRE DE UNO DE "
                                            "SUS ARCHIVOS; QUITELO PARA ABRIR EL PROGRAMA"
                                         << "<db>-journal: UNA TUBERIA (FIFO)";
    QTest::newRow("FIFO as the -wal") << Fixture::FifoWal << Problem::StrayFile << stray << "<db>-wal";
    QTest::newRow("disk full: nothing can be written beside it") << Fixture::DiskFullAtLock << Problem::DiskFull
                                                           << "NO SE PUEDE ESCRIBIR EN LA CARPETA DE LA BASE DE DATOS"
                                                           << "NO HAY ESPACIO LIBRE EN EL DISCO";
}

void TestStartup::check()
{
    QFETCH(Fixture, fixture);
    QFETCH(Problem, problem);
    QFETCH(QString, what);
    QFETCH(QString, detail);

    TestProgramDir program;
    QString db = program.databasePath();
    QTemporaryDir mountPoint;
    std::unique_ptr<TmpfsMount> medium;
    bool immutable = false;
    QProcess holder;
    std::unique_ptr<Fifo> fifo;
    int residues = -1;  // GEN_RESI rows once the check is done (opening the file applies what lies beside it)
    // Where the file's lock goes, while it is there to be looked at.
    const QString lock = StartupCheck::lockPath(db);
    auto cleanup = qScopeGuard([&] {
        if (holder.state() != QProcess::NotRunning) {
            holder.kill();
            holder.waitForFinished(5000);
            // A killed copy leaves its lock for the next one to take over; this one is the test's to tidy.
            QFile::remove(lock);
        }
        StartupCheck::releaseLocks();
        Database::closeAll();
        if (immutable)
            run("chattr", {"-i", program.path()});
        if (fixture == Fixture::LockFolder)
            QDir().rmdir(lock);
        if (fixture == Fixture::LockLink)
            QFile::remove(lock);
    });
    auto fiveResidues = [&] {
        return execOn(db, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5) "
                          "INSERT INTO GEN_RESI (RESIDUO) SELECT 'R' || i FROM n");
    };

    switch (fixture) {
    case Fixture::Good:
        break;
    case Fixture::Missing:
        QVERIFY(QFile::remove(db));
        break;
    case Fixture::Directory:
        QVERIFY(QFile::remove(db));
        QVERIFY(QDir().mkdir(db));
        break;
    case Fixture::Empty:
        QVERIFY(writeFile(db, {}));
        break;
    case Fixture::Text:
        QVERIFY(writeFile(db, "NOMBRE;CUIT\r\nEMPRESA;20123456789\r\n"));
        break;
    case Fixture::Jet:
        QVERIFY(writeFile(db, accessHeader("Standard Jet DB")));
        break;
    case Fixture::Ace:
        QVERIFY(writeFile(db, accessHeader("Standard ACE DB")));
        break;
    case Fixture::ShortHeader: {
        QFile f(db);
        QVERIFY(f.resize(60));
        break;
    }
    case Fixture::LaterWriteFormat:
        // Byte 18, the format a writer must know: above 2, SQLite reads the
        // file and writes nothing into it.
        QVERIFY(overwrite(db, 18, QByteArray("\x03", 1)));
        break;
    case Fixture::WalHeader: {
        // What SQLite writes when a file goes to WAL mode: versions 2 and 2.
        QFile f(db);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.seek(18));
        QVERIFY(f.write(QByteArray("\x02\x02", 2)) == 2);
        break;
    }
    case Fixture::Truncated: {
        QFile f(db);
        QVERIFY(f.resize(f.size() / 2));
        break;
    }
    case Fixture::DamagedPages:
        QVERIFY(damagePages(db));
        break;
    case Fixture::DamagedSchema:
        QVERIFY(overwrite(db, 100, QByteArray(3000, char(0x5A))));
        break;
    case Fixture::TableMissing:
        QVERIFY(execOn(db, "DROP TABLE GEN_UBIC"));
        break;
    case Fixture::FieldMissing:
        QVERIFY(execOn(db, "ALTER TABLE TRA_VEHI DROP COLUMN CLASE_CARG"));
        break;
    case Fixture::ReadOnlyFile:
        if (!isRoot())
            QVERIFY(QFile::setPermissions(db, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        else {
            medium = std::make_unique<TmpfsMount>(mountPoint.path(), "size=4m");
            SKIP_UNLESS_MOUNTED(*medium);
            db = QDir(mountPoint.path()).filePath("Solicitudes.mdb");
            QVERIFY(copyDeliveredDatabase(db));
            QVERIFY(medium->remount(true));
        }
        break;
    case Fixture::ReadOnlyFolder:
        if (!isRoot()) {
            QVERIFY(QFile::setPermissions(program.path(), QFile::ReadOwner | QFile::ExeOwner));
        } else {
            // Root writes through permission bits: an immutable folder keeps
            // the file writable but lets no journal be created beside it.
            if (!run("chattr", {"+i", program.path()}))
                SKIP_HERE(QStringLiteral("chattr +i is not available here"));
            immutable = true;
        }
        break;
    case Fixture::InUse:
    case Fixture::StaleLock: {
        QVERIFY(holdLock(holder, db));
        if (fixture == Fixture::StaleLock) {
            ::kill(pid_t(holder.processId()), SIGKILL);
            QVERIFY(holder.waitForFinished(5000));
            QVERIFY(QFile::exists(StartupCheck::lockPath(db)));
        }
        break;
    }
    case Fixture::LockFromAnotherMachine:
        QVERIFY(writeFile(lock, "4242\nsolicitudes\notra-maquina\n"));
        break;
    case Fixture::LockEmpty:
        QVERIFY(writeFile(lock, {}));
        break;
    case Fixture::LockGarbled:
        QVERIFY(writeFile(lock, QByteArray("\x01\xff garbage\n\n\n\x7f", 15)));
        break;
    case Fixture::LockFolder:
        QVERIFY(QDir().mkdir(lock));
        break;
    case Fixture::LockLink:
        QVERIFY(QFile::link("/nonexistent/elsewhere.lock", lock));
        break;
    case Fixture::StrayWal: {
        // An older copy of the folder, its file emptied in WAL mode by another program.
        QVERIFY(fiveResidues());
        const QString older = QDir(program.path()).filePath("older.mdb");
        QVERIFY(QFile::copy(db, older));
        QVERIFY(leaveKilledWriter(older, "wal"));
        QVERIFY(QFile::rename(older + "-wal", db + "-wal"));
        QVERIFY(QFile::remove(older + "-shm"));
        break;
    }
    case Fixture::StrayShm:
        QVERIFY(writeFile(db + "-shm", QByteArray(32768, '\0')));
        break;
    case Fixture::HotJournal:
        QVERIFY(fiveResidues());
        QVERIFY(leaveKilledWriter(db, "journal"));
        QVERIFY(QFileInfo(db + "-journal").size() > 0);
        residues = 5;
        break;
    case Fixture::JournalOfAnOlderCopy: {
        QVERIFY(fiveResidues());
        const QString older = QDir(program.path()).filePath("older.mdb");
        QVERIFY(QFile::copy(db, older));
        QVERIFY(execOn(db, "INSERT INTO GEN_RESI (RESIDUO) VALUES ('R6')"));
        QVERIFY(execOn(db, "INSERT INTO GEN_RESI (RESIDUO) VALUES ('R7')"));
        QVERIFY(leaveKilledWriter(older, "journal"));
        QVERIFY(QFile::rename(older + "-journal", db + "-journal"));
        break;
    }
    case Fixture::TriggerIgnore:
        QVERIFY(execOn(db, "CREATE TRIGGER NO_AGREGAR BEFORE INSERT ON ADMINIST BEGIN SELECT RAISE(IGNORE); END"));
        break;
    case Fixture::RowidField:
        QVERIFY(remakeTable(db, "GEN_RESI", {}, "rowid INTEGER"));
        break;
    case Fixture::RemadeAlike:
        QVERIFY(remakeTable(db, "ADMINIST", {{"NOMBRE", "NOMBRE text"}}));
        break;
    case Fixture::ForeignTable:
        QVERIFY(execOn(db, "CREATE TABLE NOTAS (TEXTO TEXT)"));
        break;
    case Fixture::ForeignField:
        QVERIFY(execOn(db, "ALTER TABLE GEN_RESI ADD COLUMN PCB TEXT"));
        break;
    case Fixture::ForeignIndex:
        QVERIFY(execOn(db, "CREATE INDEX POR_NOMBRE ON ADMINIST (NOMBRE)"));
        break;
    case Fixture::TableOtherCapitals:
        QVERIFY(execOn(db, "ALTER TABLE SOL_GENERAL RENAME TO SOL_GENERAL_"));
        QVERIFY(execOn(db, "ALTER TABLE SOL_GENERAL_ RENAME TO sol_general"));
        break;
    case Fixture::FieldOtherCapitals:
        QVERIFY(remakeTable(db, "ADMINIST", {{"NOMBRE", "nombre TEXT"}}));
        break;
    case Fixture::FifoJournal:
    case Fixture::FifoWal:
        fifo = std::make_unique<Fifo>(db + (fixture == Fixture::FifoJournal ? "-journal" : "-wal"));
        QVERIFY(fifo->made());
        break;
    case Fixture::DiskFullAtLock: {
        medium = std::make_unique<TmpfsMount>(mountPoint.path(), "size=1m");
        SKIP_UNLESS_MOUNTED(*medium);
        db = QDir(mountPoint.path()).filePath("Solicitudes.mdb");
        QVERIFY(copyDeliveredDatabase(db));
        QVERIFY(TmpfsMount::fill(QDir(mountPoint.path()).filePath("relleno")));
        break;
    }
    case Fixture::IntegerType:
        QVERIFY(remakeTable(db, "SOL_GENERAL", {{"RCODPOS", "RCODPOS INTEGER"}}));
        break;
    case Fixture::NumericType:
        QVERIFY(remakeTable(db, "ADMINIST", {{"NRODOC", "NRODOC NUMERIC"}}));
        break;
    case Fixture::ViewInPlace: {
        const Schema::Table *t = Schema::table("SOL_GENERAL");
        QVERIFY(execOn(db, "DROP TABLE SOL_GENERAL"));
        QVERIFY(execOn(db, "CREATE VIEW SOL_GENERAL AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) SELECT "
                               + QStringList(t->fields).replaceInStrings(QRegularExpression("^(.*)$"), "i AS \\1").join(", ")
                               + " FROM n"));
        break;
    }
    case Fixture::IntegerKey:
        QVERIFY(remakeTable(db, "SOL_GENERAL", {{"CODIGO", "CODIGO INTEGER PRIMARY KEY"}}));
        break;
    }

    const QByteArray before = hashOf(db);
    const bool existed = QFileInfo::exists(db);
    const bool journal = QFileInfo::exists(db + "-journal");
    // With the verdict of the check of every page, which runs apart: the
    // start itself does not wait for it.
    StartupCheck::Result r = StartupCheck::check(db);
    if (fixture == Fixture::DamagedPages)
        QVERIFY2(r.ok(), qPrintable(r.cause));
    if (r.ok())
        r = StartupCheck::integrity(db);
    QCOMPARE(r.value.problem, problem);
    if (problem == Problem::None) {
        QVERIFY2(r.cause.isEmpty(), qPrintable(r.cause));
        QVERIFY(r.ok());
    } else {
        const QStringList lines = r.cause.split('\r');
        QCOMPARE(lines.value(0), what + ":");
        QCOMPARE(lines.value(1), QDir::toNativeSeparators(QFileInfo(db).absoluteFilePath()));
        QCOMPARE(lines.mid(2).join('\r'), QString(detail)
                                               .replace("<db>", QDir::toNativeSeparators(QFileInfo(db).absoluteFilePath()))
                                               .replace("<lock>", lock));
        QVERIFY(!r.cause.contains('\n'));
        QCOMPARE(lines.value(0), lines.value(0).toUpper());
    }
    StartupCheck::releaseLocks();
    Database::closeAll();
    QCOMPARE(QFileInfo::exists(db), existed);
    if (fixture == Fixture::HotJournal) {
        // Rolled back, as SQLite does: the rows from before the cut-off write.
        QVERIFY(!QFile::exists(db + "-journal"));
        QCOMPARE(queryRows(db, "PRAGMA integrity_check").value(0).value(0).toString(), QStringLiteral("ok"));
    } else {
        QCOMPARE(hashOf(db), before);
        // Someone else's journal stays where it was; none is made.
        QCOMPARE(QFileInfo::exists(db + "-journal"), journal);
    }
    if (residues >= 0)
        QCOMPARE(residueCount(db), residues);
    if (fifo)
        QVERIFY2(!fifo->opened(), "the FIFO beside the database was opened");
    if (problem != Problem::InUse && problem != Problem::LockNotAFile && !lock.isEmpty())
        QVERIFY(!QFileInfo::exists(lock) && !QFileInfo(lock).isSymLink());  // nothing left behind
    // Nothing is written beside the file but what SQLite writes while it stores.
    if (QFileInfo(db).isFile())
        QCOMPARE(QDir(QFileInfo(db).absolutePath()).entryList({QFileInfo(db).fileName() + ".lock", ".solicitudes-*"},
                                                               QDir::AllEntries | QDir::Hidden | QDir::System),
                 QStringList());
}

void TestStartup::startApplicationShowsWhy()
{
    TestProgramDir program;
    QVERIFY(execOn(program.databasePath(), "DROP TABLE TAB_PROD"));
    const QByteArray before = hashOf(program.databasePath());
    BoxScript boxes;
    boxes.expect("FALTAN TABLAS O CAMPOS EN LA BASE DE DATOS:\r"
                     + QDir::toNativeSeparators(program.databasePath()) + "\rTABLA TAB_PROD",
                 "BASE DE DATOS", Messages::Buttons::Ok, Messages::Answer::Ok);
    QCOMPARE(startApplication(program.path()), 1);
    VERIFY_BOXES(boxes);
    QVERIFY(openWindowNames().isEmpty());
    Database::closeAll();
    QCOMPARE(hashOf(program.databasePath()), before);

    // The second copy of the program: the first one holds the file.
    QVERIFY(copyDeliveredDatabase(program.databasePath()));
    QProcess first;
    auto stopFirst = qScopeGuard([&] {
        first.kill();
        first.waitForFinished(5000);
        QFile::remove(StartupCheck::lockPath(program.databasePath()));
    });
    first.start(QStringLiteral(CRASHCHILD_PATH), {"lock", program.databasePath()});
    QVERIFY(first.waitForStarted(10000) && first.waitForReadyRead(10000));
    BoxScript second;
    second.expect("LA BASE DE DATOS YA ESTA ABIERTA EN OTRA COPIA DEL PROGRAMA:\r"
                      + QDir::toNativeSeparators(program.databasePath()),
                  "BASE DE DATOS", Messages::Buttons::Ok, Messages::Answer::Ok);
    QCOMPARE(startApplication(program.path()), 1);
    VERIFY_BOXES(second);
}

void TestStartup::startApplicationShowsForm1()
{
    TestProgramDir program;
    BoxScript boxes;
    QCOMPARE(startApplication(program.path()), 0);
    VERIFY_BOXES(boxes);
    QCOMPARE(openWindowNames(), QStringList{"Form1"});
    QCOMPARE(Location::programDirectory(), QDir(program.path()).absolutePath());
}

// A file whose pages are damaged where the start does not read opens Form1;
// the first store, removal, print or export waits for the check of every
// page and refuses the file with the start-up's message, once, ending the
// program; nothing has been written. Without any of them the message comes
// by itself once the check, begun when Form1 is shown, is done.
void TestStartup::damagedRefusedBeforeAnyStore_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("a store") << "store";
    QTest::newRow("a removal") << "removal";
    QTest::newRow("the print") << "print";
    QTest::newRow("the export") << "export";
    QTest::newRow("nothing: the verdict is told once in") << "nothing";
}

void TestStartup::damagedRefusedBeforeAnyStore()
{
    QFETCH(QString, action);
    TestProgramDir program;
    const QString db = program.databasePath();
    QVERIFY(execOn(db, "INSERT INTO ADMINIST (NOMBRE) VALUES ('PEREZ')"));
    QVERIFY(damagePages(db));
    const QByteArray before = hashOf(db);
    BoxScript boxes;
    if (action == "removal")
        boxes.expect("¿Eliminar la fila 1 (PEREZ)?", "ELIMINAR FILA", Messages::Buttons::YesNo, Messages::Answer::Yes,
                     Messages::Answer::No);
    boxes.expect("LA BASE DE DATOS ESTA DAÑADA:\r" + QDir::toNativeSeparators(db), "BASE DE DATOS", Messages::Buttons::Ok,
                 Messages::Answer::Ok);
    EndProgramSpy ended;
    HeldCheck held;
    QCOMPARE(startApplication(program.path()), 0);
    QVERIFY(StartupCheck::integrityPending(db));
    held.releaseSoon();
    if (action == "store") {
        RecordSet officers("ADMINIST");
        QVERIFY(!Messages::guarded([&] {
            officers.Refresh();
            Records::append(officers, {{"NOMBRE", "GOMEZ"}});
        }));
    } else if (action == "removal") {
        QWidget *form1 = openWindow("Form1");
        QVERIFY(form1);
        chooseRow(form1, "DataGrid1", 0);
        QTest::keyClick(control<QWidget>(form1, "DataGrid1"), Qt::Key_Delete);
    } else if (action == "nothing") {
        // Begun once Form1 is painted, told when the event loop runs.
        QTRY_COMPARE(ended.count(), 1);
    } else {
        QWidget *closing = Navigation::show("frmOpe1");
        QVERIFY(closing);
        click(closing, action == "print" ? "Command1" : "Command2");
        QVERIFY(!openWindow("frmImpresion") && !openWindow("frmExportarDb"));
    }
    VERIFY_BOXES(boxes);
    QCOMPARE(ended.count(), 1);
    // Said once: neither the verdict's own news nor a later store says it again.
    QTest::qWait(300);
    QVERIFY(!declarationSound());
    VERIFY_BOXES(boxes);
    closeAllWindows();
    Database::closeAll();
    StartupCheck::releaseLocks();
    QCOMPARE(hashOf(db), before);
}

// A store made while every page is still being checked waits for the
// verdict: nothing is in the file before it, the row is there after it.
void TestStartup::storeWaitsForTheCheck()
{
    TestProgramDir program;
    const QString db = program.databasePath();
    std::atomic<int> storedMeanwhile{-1};
    HeldCheck held([&] {
        // In the check's thread, released, before it reads.
        sqlite3 *raw = nullptr;
        sqlite3_stmt *st = nullptr;
        if (sqlite3_open_v2(QFile::encodeName(db).constData(), &raw, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK
            && sqlite3_prepare_v2(raw, "SELECT count(*) FROM ADMINIST", -1, &st, nullptr) == SQLITE_OK
            && sqlite3_step(st) == SQLITE_ROW)
            storedMeanwhile = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
        sqlite3_close(raw);
    });
    BoxScript boxes;
    QCOMPARE(startApplication(program.path()), 0);
    QVERIFY(StartupCheck::integrityPending(db));
    held.releaseSoon();
    RecordSet officers("ADMINIST");
    QVERIFY(Messages::guarded([&] {
        officers.Refresh();
        Records::append(officers, {{"NOMBRE", "GOMEZ"}});
    }));
    QVERIFY(!StartupCheck::integrityPending(db));
    QCOMPARE(storedMeanwhile.load(), 0);
    QCOMPARE(queryRows(db, "SELECT NOMBRE FROM ADMINIST"), (QList<QVariantList>{{"GOMEZ"}}));
    VERIFY_BOXES(boxes);
}

namespace {

const QString GivenUp = QStringLiteral("NO SE GRABO NADA: SE DEJO DE ESPERAR LA COMPROBACION DE LA BASE DE DATOS, QUE SIGUE EN CURSO\r"
                                       "LO ESCRITO SIGUE EN EL FORMULARIO; GRABELO DE NUEVO EN UN MOMENTO");

// What the window does while an action waits: its timers' ticks, and the box
// that says what waits, once it is there (what it says, its button), which
// is then answered with `onBox`.
class WaitWatch : public QObject
{
public:
    explicit WaitWatch(std::function<void(QProgressDialog *)> onBox) : m_onBox(std::move(onBox))
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            ++ticks;
            if (!label.isEmpty())
                return;
            for (QWidget *w : QApplication::topLevelWidgets()) {
                auto *box = qobject_cast<QProgressDialog *>(w);
                if (!box || !box->isVisible())
                    continue;
                ticksBeforeBox = ticks;
                label = box->labelText();
                title = box->windowTitle();
                modal = box->isModal();
                if (auto *b = box->findChild<QPushButton *>())
                    button = b->text();
                m_onBox(box);
                return;
            }
        });
        m_timer.start(10);
    }
    int ticks = 0, ticksBeforeBox = 0;
    QString label, title, button;
    bool modal = false;

private:
    QTimer m_timer;
    std::function<void(QProgressDialog *)> m_onBox;
};

void pressCancel(QProgressDialog *box)
{
    if (auto *b = box->findChild<QPushButton *>())
        QTest::mouseClick(b, Qt::LeftButton);
}

} // namespace

// Form1's "&Grabar" pressed while every page is still being checked (the
// check held here) waits with the window going on: its timers run, and after
// a moment a box says what waits, with Cancelar. Left to its end, the verdict
// comes and the record is stored; given up, nothing is stored, what was typed
// stays on the page, the user is told so, and a later "&Grabar" stores it.
void TestStartup::storeWaitsWithTheWindowGoingOn_data()
{
    QTest::addColumn<bool>("giveUp");
    QTest::newRow("the verdict comes") << false;
    QTest::newRow("given up") << true;
}

void TestStartup::storeWaitsWithTheWindowGoingOn()
{
    QFETCH(bool, giveUp);
    TestProgramDir program;
    const QString db = program.databasePath();
    QVERIFY(loadSample(db));
    const QVariant stored = queryRows(db, "SELECT NOMBRE FROM SOL_GENERAL").value(0).value(0);
    HeldCheck held;
    BoxScript boxes;
    if (giveUp)
        boxes.expect(GivenUp, "BASE DE DATOS", Messages::Buttons::Ok, Messages::Answer::Ok);
    QCOMPARE(startApplication(program.path()), 0);
    QWidget *form1 = openWindow("Form1");
    QVERIFY(form1);
    type(form1, "Text1", "OTRA RAZON SOCIAL SA");
    WaitWatch watch([&](QProgressDialog *box) {
        if (giveUp)
            pressCancel(box);
        else
            held.release();
    });
    QVERIFY(StartupCheck::integrityPending(db));
    click(form1, "Command1");
    VERIFY_BOXES(boxes);
    QCOMPARE(watch.label, QStringLiteral("COMPROBANDO LA BASE DE DATOS...\nLO ESCRITO SE GRABA EN CUANTO TERMINE"));
    QCOMPARE(watch.title, QStringLiteral("BASE DE DATOS"));
    QCOMPARE(watch.button, QStringLiteral("Cancelar"));
    QVERIFY(watch.modal);
    QVERIFY2(watch.ticksBeforeBox > 0, "the window's timers did not run while the store waited");
    for (QWidget *w : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<QProgressDialog *>(w) || !w->isVisible());
    if (!giveUp) {
        QCOMPARE(queryRows(db, "SELECT NOMBRE FROM SOL_GENERAL"), (QList<QVariantList>{{"OTRA RAZON SOCIAL SA"}}));
        return;
    }
    QCOMPARE(queryRows(db, "SELECT NOMBRE FROM SOL_GENERAL"), (QList<QVariantList>{{stored}}));
    QCOMPARE(textOf(form1, "Text1"), QStringLiteral("OTRA RAZON SOCIAL SA"));
    QVERIFY(StartupCheck::integrityPending(db));
    held.release();
    QTRY_VERIFY(!StartupCheck::integrityPending(db));
    click(form1, "Command1");
    VERIFY_BOXES(boxes);
    QCOMPARE(queryRows(db, "SELECT NOMBRE FROM SOL_GENERAL"), (QList<QVariantList>{{"OTRA RAZON SOCIAL SA"}}));
}

// The check of every page that reaches its bound in time (held here past a
// bound made short) while the first "&Grabar" waits: the user is told which
// bound and what it means, and the program ends having stored nothing. Given
// up meanwhile, the store is not made, and the bound is told once the check
// reaches it.
void TestStartup::checkReachingItsBound_data()
{
    QTest::addColumn<bool>("giveUp");
    QTest::newRow("waited for") << false;
    QTest::newRow("given up") << true;
}

void TestStartup::checkReachingItsBound()
{
    QFETCH(bool, giveUp);
    TestProgramDir program;
    const QString db = program.databasePath();
    QVERIFY(loadSample(db));
    const QByteArray before = hashOf(db);
    Database::ReadBudget::millisecondsInstead = 100;
    HeldCheck held;
    BoxScript boxes;
    if (giveUp)
        boxes.expect(GivenUp, "BASE DE DATOS", Messages::Buttons::Ok, Messages::Answer::Ok);
    const QString megabytes = QString::number(QFileInfo(db).size() / 1048576.0, 'f', 1).replace('.', ',');
    boxes.expect("NO SE PUDO REVISAR LA BASE DE DATOS:\r" + QDir::toNativeSeparators(db)
                     + "\rLA LECTURA DEL ARCHIVO LLEGO A SU LIMITE DE TIEMPO (0,1 SEGUNDOS PARA UN ARCHIVO DE " + megabytes
                     + " MB) Y SE DETUVO: EL ARCHIVO TIENE ALGO QUE ESTE PROGRAMA NO CREO"
                       "\rSIN ESA REVISION NO SE GRABA NADA EN EL ARCHIVO",
                 "BASE DE DATOS", Messages::Buttons::Ok, Messages::Answer::Ok);
    EndProgramSpy ended;
    QCOMPARE(startApplication(program.path()), 0);
    QWidget *form1 = openWindow("Form1");
    QVERIFY(form1);
    type(form1, "Text1", "OTRA RAZON SOCIAL SA");
    WaitWatch watch([&](QProgressDialog *box) {
        if (giveUp)
            pressCancel(box);
        held.release();
    });
    click(form1, "Command1");
    QCOMPARE(watch.label, QStringLiteral("COMPROBANDO LA BASE DE DATOS...\nLO ESCRITO SE GRABA EN CUANTO TERMINE"));
    QTRY_COMPARE(ended.count(), 1);
    VERIFY_BOXES(boxes);
    closeAllWindows();
    Database::closeAll();
    StartupCheck::releaseLocks();
    QCOMPARE(hashOf(db), before);
}

// A file made to cost more than any declaration (costly fields of a table of
// its own, see addCostlyTable) is refused at the start, which checks a file
// that is not the program's whole at once: within its bounds, named; no page
// opens and the file is left as it was.
void TestStartup::costlyFileRefusedAtTheStart_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("bound");
    QTest::newRow("SQLite's functions")
        << "functions" << "EL ARCHIVO CALCULA VALORES CON LA FUNCION printf DE SQLITE, QUE ESTE PROGRAMA NO EVALUA (NINGUNO DE SUS ARCHIVOS LA USA)";
    QTest::newRow("minutes of work")
        << "time" << "LA LECTURA DEL ARCHIVO LLEGO A SU LIMITE DE TIEMPO (1,5 SEGUNDOS PARA UN ARCHIVO DE <MB> MB) Y SE DETUVO: EL "
                     "ARCHIVO TIENE ALGO QUE ESTE PROGRAMA NO CREO";
}

void TestStartup::costlyFileRefusedAtTheStart()
{
    QFETCH(QString, kind);
    QFETCH(QString, bound);
    TestProgramDir program;
    const QString db = program.databasePath();
    QVERIFY(loadSample(db));
    QVERIFY(addCostlyTable(db, kind));
    bound.replace("<MB>", QString::number(QFileInfo(db).size() / 1048576.0, 'f', 1).replace('.', ','));
    const QByteArray before = hashOf(db);
    // Shorter than the bound in time for the file's size.
    Database::ReadBudget::millisecondsInstead = 1500;
    BoxScript boxes;
    boxes.expect("NO SE PUDO REVISAR LA BASE DE DATOS:\r" + QDir::toNativeSeparators(db) + "\r" + bound, "BASE DE DATOS",
                 Messages::Buttons::Ok, Messages::Answer::Ok);
    QCOMPARE(startApplication(program.path()), 1);
    VERIFY_BOXES(boxes);
    QVERIFY(openWindowNames().isEmpty());
    Database::closeAll();
    StartupCheck::releaseLocks();
    QCOMPARE(hashOf(db), before);
}

// The program ending while the check of every page runs ends at once and
// cleanly: the check is stopped and its thread ended before the process.
void TestStartup::quitWhileChecking()
{
    TestProgramDir program;
    QProcess child;
    child.start(QStringLiteral(CRASHCHILD_PATH), {"quit", program.databasePath()});
    QVERIFY(child.waitForFinished(20000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    QCOMPARE(child.readAllStandardOutput(), QByteArray("checking\n"));
    QVERIFY(!QFileInfo::exists(StartupCheck::lockPath(program.databasePath())));
}

void TestStartup::oneLockPerFile_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("a hard link") << "hard link";
    QTest::newRow("a symbolic link") << "symbolic link";
    QTest::newRow("other capitals on a FAT stick") << "fat";
}

// One file under another name is the same file: a second copy of the program
// finds it open, and trying leaves the first copy's lock as it was; once that
// copy is gone, its lock is taken over under either name.
void TestStartup::oneLockPerFile()
{
    QFETCH(QString, how);
    TestProgramDir program;
    QTemporaryDir elsewhere;
    std::unique_ptr<FatMount> fat;
    QString first = program.databasePath(), second;
    if (how == "hard link") {
        second = elsewhere.filePath("otra.mdb");
        QVERIFY(::link(QFile::encodeName(first).constData(), QFile::encodeName(second).constData()) == 0);
    } else if (how == "symbolic link") {
        second = elsewhere.filePath("enlace.mdb");
        QVERIFY(QFile::link(first, second));
    } else {
        fat = std::make_unique<FatMount>(elsewhere.filePath("fat"));
        SKIP_UNLESS_FAT(*fat);
        first = fat->path() + "/Solicitudes.mdb";
        QVERIFY(QFile::copy(deliveredDatabasePath(), first));
        second = fat->path() + "/SOLICITUDES.MDB";
    }
    QProcess holder;
    auto stop = qScopeGuard([&] {
        holder.kill();
        holder.waitForFinished(5000);
        StartupCheck::releaseLocks();
        Database::closeAll();
    });
    QVERIFY(holdLock(holder, first));
    const QString lock = StartupCheck::lockPath(first);
    QVERIFY(QFileInfo::exists(lock));
    for (const QString &name : {second, second, first}) {
        const StartupCheck::Result r = StartupCheck::check(name);
        QCOMPARE(r.value.problem, Problem::InUse);
        QCOMPARE(r.cause, "LA BASE DE DATOS YA ESTA ABIERTA EN OTRA COPIA DEL PROGRAMA:\r"
                              + QDir::toNativeSeparators(QFileInfo(name).absoluteFilePath()));
        QVERIFY(QFileInfo::exists(lock));
    }
    holder.kill();
    QVERIFY(holder.waitForFinished(5000));
    const StartupCheck::Result taken = StartupCheck::check(second);
    QVERIFY2(taken.ok(), qPrintable(taken.cause));
    QCOMPARE(StartupCheck::check(first).value.problem, Problem::InUse);
    StartupCheck::releaseLocks();
    Database::closeAll();
    QVERIFY(!QFileInfo::exists(lock));
}

SOLICITUDES_TEST_MAIN(TestStartup)
#include "tst_startup.moc"
