// The safe copy of the application database: a checked snapshot that either
// lands complete under the target name or leaves the target as it was.
#include "support/FatMount.h"
#include "support/TmpfsMount.h"
#include "support/TestSupport.h"

#include "core/db/Database.h"
#include "core/db/Schema.h"
#include "core/export/SafeCopy.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Runs SafeCopy::copyDatabase() on real files and small mounted media and checks both of its
// outcomes: a complete copy under the target name, or an exact message with the target unchanged.
// Each test starts from a newly seeded program database, held open, and an empty scratch folder.
// Faults come from the medium or from SafeCopy::afterSnapshot, a hook that receives the path of
// the temporary file between the snapshot and its verification. Row counts, raw bytes and folder
// listings then show what the copy left in place.
const QString Target = QStringLiteral("SOLICITUDES.MDB");

// Replaces the applicant but adds to ADMINIST and OPE_DOCU, so seeding with 3 and then with 5
// leaves 8 officers. A failed QVERIFY here returns from this helper only; the calling test goes
// on, already marked as failed.
void seed(const QString &db, const QString &company, int officers)
{
    QVERIFY(execOn(db, "DELETE FROM SOL_GENERAL"));
    QVERIFY(execOn(db, "INSERT INTO SOL_GENERAL (CODIGO, NOMBRE, CUIT) VALUES (2, ?, '20123456789')", {company}));
    for (int i = 0; i < officers; ++i)
        QVERIFY(execOn(db, "INSERT INTO ADMINIST (NOMBRE, TIPDOC, NRODOC) VALUES (?, 'DNI', ?)",
                       {QStringLiteral("PERSONA %1").arg(i), QString::number(20000000 + i)}));
    QVERIFY(execOn(db, "INSERT INTO OPE_DOCU (CODIGO, DESCRIP) VALUES ('01', 'PLANO')"));
}

// Goes through the tables of the Schema, so a table added there is compared without any change
// here.
QMap<QString, qint64> counts(const QString &db)
{
    QMap<QString, qint64> n;
    for (const Schema::Table &t : Schema::tables()) {
        const auto rows = queryRows(db, QStringLiteral("SELECT count(*) FROM %1").arg(Database::quoted(t.name)));
        // A count query normally gives one row. Without it the result is -1, which keeps a table
        // that could not be counted apart from an empty one, which gives 0.
        n[t.name] = rows.isEmpty() ? -1 : rows.first().value(0).toLongLong();
    }
    return n;
}

// Temporary files the copy might leave behind.
QStringList leftovers(const QString &folder)
{
    // Qt leaves out dot files unless Hidden is asked for, and on Unix lists FIFOs and the like
    // under System. The trailing star also finds a temporary file's own journal.
    return QDir(folder).entryList({SafeCopy::temporaryPrefix(Target) + QLatin1Char('*')}, QDir::Files | QDir::Hidden | QDir::System);
}

QByteArray earlierExport()
{
    // 43 bytes a hundred times, 4,300 in all: small enough for the 64 KB medium, and plain text,
    // so a byte comparison shows the least change.
    return QByteArray("earlier export, must survive a failed copy\n").repeated(100);
}

// Another program writing the file with SQLite, killed mid-way (crashchild leave).
bool leaveKilledWriter(const QString &db, const char *how)
{
    QProcess p;
    p.start(QStringLiteral(CRASHCHILD_PATH), {"leave", db, how, "ADMINIST"});
    // True only if the child ended by a crash within 20 seconds. A child that did not start, or
    // that ended normally, counts as a failure, since the files of a killed writer would then not
    // be assured.
    return p.waitForFinished(20000) && p.exitStatus() == QProcess::CrashExit;
}

QStringList besideTheTarget(const QString &folder)
{
    // The dash after the name finds SQLite's side files (-journal, -wal, -shm) and leaves the
    // target itself out.
    return QDir(folder).entryList({Target + "-*"}, QDir::Files | QDir::Hidden | QDir::System);
}

} // namespace

class tst_SafeCopy : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestProgramDir> program;
    // The usual destination, apart from the program's own folder, so that exporting does not meet
    // the refusal to overwrite the open database.
    std::unique_ptr<QTemporaryDir> scratch;
    std::unique_ptr<TmpfsMount> medium;

private slots:
    // QtTest calls this before each test and before each data row, so a row cannot see what an
    // earlier one left on disk.
    void init()
    {
        program = std::make_unique<TestProgramDir>();
        scratch = std::make_unique<QTemporaryDir>();
        QVERIFY(program->isValid() && scratch->isValid());
        seed(program->databasePath(), QStringLiteral("ACME S.A."), 3);
        // The program has the file open, as it has while the dialog runs.
        Database::connection(program->databasePath());
    }

    // The medium is mounted on a folder inside scratch, so it has to go before scratch can be
    // deleted.
    void cleanup()
    {
        medium.reset();  // unmounts, also after a failed check
        scratch.reset();
        program.reset();
    }

    void copyHoldsTheSameRows()
    {
        const QString folder = scratch->path();
        const SafeCopy::Result r = SafeCopy::copyDatabase(program->databasePath(), folder, Target);
        QVERIFY2(r.ok(), qPrintable(r.cause));
        // On success value holds the full path of the copy, which the checks below open directly.
        QCOMPARE(r.value, QDir(folder).filePath(Target));

        QCOMPARE(counts(r.value), counts(program->databasePath()));
        QCOMPARE(queryRows(r.value, "SELECT NOMBRE FROM SOL_GENERAL").value(0).value(0).toString(),
                 QStringLiteral("ACME S.A."));
        // SQLite answers a sound file with the single row "ok"; for a damaged one the first row is
        // a description of the damage.
        QCOMPARE(queryRows(r.value, "PRAGMA integrity_check").value(0).value(0).toString(), QStringLiteral("ok"));
        // Byte for byte the program's file.
        QCOMPARE(readAll(r.value), readAll(program->databasePath()));
        // Self-contained: a rollback-journal file with nothing beside it.
        QCOMPARE(queryRows(r.value, "PRAGMA journal_mode").value(0).value(0).toString(), QStringLiteral("delete"));
        QCOMPARE(leftovers(folder), QStringList());
        QCOMPARE(besideTheTarget(folder), QStringList());

        // The program's own database goes on working after the copy.
        QVERIFY(execOn(program->databasePath(), "INSERT INTO ADMINIST (NOMBRE) VALUES ('DESPUES')"));
        // Three seeded officers and the one just added. The write also shows that the copy left no
        // lock on the source.
        QCOMPARE(counts(program->databasePath()).value("ADMINIST"), 4);
    }

    void replacesAnEarlierExport()
    {
        const QString folder = scratch->path();
        QVERIFY(SafeCopy::copyDatabase(program->databasePath(), folder, Target).ok());
        // Changes both the company and the number of officers, so an old export left in place
        // could not pass for the new one.
        seed(program->databasePath(), QStringLiteral("OTRA RAZON SOCIAL"), 5);
        const SafeCopy::Result r = SafeCopy::copyDatabase(program->databasePath(), folder, Target);
        QVERIFY2(r.ok(), qPrintable(r.cause));
        QCOMPARE(counts(r.value), counts(program->databasePath()));
        // The 3 officers from init() and the 5 added by the second seed().
        QCOMPARE(counts(r.value).value("ADMINIST"), 8);
        QCOMPARE(queryRows(r.value, "SELECT NOMBRE FROM SOL_GENERAL").value(0).value(0).toString(),
                 QStringLiteral("OTRA RAZON SOCIAL"));
        QCOMPARE(leftovers(folder), QStringList());
    }

    // What another program left beside an earlier export (the copy opened and
    // written, the writer killed) is never applied to the new copy.
    void staleFilesBesideTheTarget_data()
    {
        QTest::addColumn<QString>("left");
        QTest::newRow("hot journal of the earlier export") << "journal";
        QTest::newRow("-wal and -shm of the earlier export") << "wal";
        QTest::newRow("journal of a removed export") << "orphan";
    }

    void staleFilesBesideTheTarget()
    {
        QFETCH(QString, left);
        const QString folder = scratch->path();
        const QString target = QDir(folder).filePath(Target);
        QVERIFY(SafeCopy::copyDatabase(program->databasePath(), folder, Target).ok());
        // The orphan case uses the journal writer too: its journal is made beside a real export,
        // which is removed afterwards.
        QVERIFY(leaveKilledWriter(target, left == "wal" ? "wal" : "journal"));
        // Makes sure the killed writer did leave something; otherwise the test would pass without
        // having tested anything.
        QVERIFY(!besideTheTarget(folder).isEmpty());
        if (left == "orphan")
            QVERIFY(QFile::remove(target));

        seed(program->databasePath(), QStringLiteral("OTRA RAZON SOCIAL"), 5);
        const SafeCopy::Result r = SafeCopy::copyDatabase(program->databasePath(), folder, Target);
        QVERIFY2(r.ok(), qPrintable(r.cause));
        // Has to come before counts() opens the target: on opening, SQLite rolls back a hot
        // journal and deletes it, which would hide one the copy had left there.
        QCOMPARE(besideTheTarget(folder), QStringList());
        QCOMPARE(leftovers(folder), QStringList());
        QCOMPARE(counts(target), counts(program->databasePath()));
        // Old pages rolled back from a journal, or taken from a -wal, into the new file would show
        // as another count or as damage.
        QCOMPARE(counts(target).value("ADMINIST"), 8);
        QCOMPARE(queryRows(target, "SELECT NOMBRE FROM SOL_GENERAL").value(0).value(0).toString(),
                 QStringLiteral("OTRA RAZON SOCIAL"));
    }

    void failureLeavesTheTargetAsItWas_data()
    {
        QTest::addColumn<QString>("situation");
        // The placeholders are filled in by the test, because the paths differ from run to run.
        QTest::addColumn<QString>("cause");  // <folder>, <target>: the paths of the case
        QTest::newRow("folder does not exist") << "missing" << "LA CARPETA DE DESTINO NO EXISTE: <folder>";
        QTest::newRow("target is a file") << "file" << "EL DESTINO NO ES UNA CARPETA: <folder>";
        QTest::newRow("write-protected medium")
            << "readonly" << "EL DISCO DE DESTINO ES DE SOLO LECTURA O ESTA PROTEGIDO CONTRA ESCRITURA: <folder>";
        QTest::newRow("medium full") << "full" << "NO HAY ESPACIO LIBRE SUFICIENTE EN EL DISCO DE DESTINO: <target>";
        // The hook empties ADMINIST in the temporary file, so the copy has 0 rows against the 3
        // seeded. The message still names the target, not the temporary file.
        QTest::newRow("copy lost rows")
            << "rows" << "LA COPIA EN <target> NO COINCIDE CON LA BASE DE DATOS: LA TABLA ADMINIST TIENE 0 FILAS EN LA COPIA Y 3 EN EL ORIGINAL";
        // The number of rows is the same here, so counting is not enough: the contents of the
        // tables must be compared as well.
        QTest::newRow("copy changed") << "changed" << "LA COPIA EN <target> NO COINCIDE CON LA BASE DE DATOS: LA TABLA SOL_GENERAL TIENE OTROS DATOS";
        QTest::newRow("copy cut short") << "truncated" << "LA COPIA EN <target> ESTA DAÑADA (database disk image is malformed)";
        // A medium that changes a byte no row reads: the copy is not the file.
        QTest::newRow("copy differs outside the rows") << "bytes" << "LA COPIA EN <target> NO COINCIDE CON LA BASE DE DATOS";
        QTest::newRow("path over SQLite's limit")
            << "long" << "LA RUTA DE LA CARPETA DE DESTINO ES DEMASIADO LARGA: LA BASE DE DATOS ADMITE HASTA 504 BYTES "
                         "PARA EL NOMBRE COMPLETO DE SU ARCHIVO Y LA COPIA NECESITA <need>: <folder>";
    }

    void failureLeavesTheTargetAsItWas()
    {
        QFETCH(QString, situation);
        QFETCH(QString, cause);

        QString folder = QDir(scratch->path()).filePath("medium");
        // Adds five names of 90 letters with their slashes, 455 bytes in all. No single name
        // reaches the usual limit of 255, so the folder can be created and it is the whole path
        // that is too long.
        if (situation == "long")
            folder += QString("/%1").arg(QString(90, 'x')).repeated(5);
        // Says whether an export already stands at the target. If so, it must survive byte for
        // byte; if not, nothing may appear there.
        bool earlier = true;
        if (situation == "missing") {
            earlier = false;
        } else if (situation == "file") {
            earlier = false;
            QVERIFY(writeFile(folder, "not a folder"));
        } else if (situation == "readonly" || situation == "full") {
            // Even the medium that will be read-only is mounted writable, because the earlier
            // export has to be put on it first.
            medium = std::make_unique<TmpfsMount>(folder, situation == "full" ? "size=64k" : "size=1m");
            // Mounting may not be permitted on the machine that runs the tests; the case is then
            // skipped, not failed.
            SKIP_UNLESS_MOUNTED(*medium);
        } else {
            QVERIFY(QDir().mkpath(folder));
            earlier = situation != "long";
        }
        const QString target = QDir(folder).filePath(Target);
        // An earlier export, with a journal beside it that is not ours to drop.
        const QByteArray earlierJournal = QByteArray("a journal of the earlier export\n").repeated(20);
        if (earlier)
            QVERIFY(writeFile(target, earlierExport()) && writeFile(target + "-journal", earlierJournal));
        // Only after the earlier files are written, since the medium takes no more writes from
        // here on.
        if (situation == "readonly")
            QVERIFY2(medium->remountReadOnly(), qPrintable(medium->error()));
        // Guards the case itself: a database of 65,536 bytes or less might fit, and the copy would
        // then have no reason to fail.
        if (situation == "full")
            QVERIFY2(QFileInfo(program->databasePath()).size() > 64 * 1024, "the database must not fit the medium");
        // Alters the temporary file through SQLite, so it stays a valid database and only a
        // comparison with the source can tell that rows are gone.
        if (situation == "rows")
            SafeCopy::afterSnapshot = [](const QString &tmp) { QVERIFY(execOn(tmp, "DELETE FROM ADMINIST")); };
        if (situation == "changed")
            SafeCopy::afterSnapshot = [](const QString &tmp) { QVERIFY(execOn(tmp, "UPDATE SOL_GENERAL SET CUIT = '1'")); };
        if (situation == "bytes")
            SafeCopy::afterSnapshot = [](const QString &tmp) {
                // Written past SQLite, straight into the file. Offset 80 lies in header bytes 72
                // to 91, so the rows and their counts still agree and only a comparison of the
                // bytes finds the change. That is why the message names no table.
                QFile f(tmp);
                // In the header's space reserved for expansion, which SQLite does not read.
                QVERIFY(f.open(QIODevice::ReadWrite) && f.seek(80) && f.write("\x01", 1) == 1);
            };
        // Keeps the first 12,288 bytes. The header survives, so the file still looks like a
        // database, but pages it refers to are gone and SQLite reports it as malformed.
        if (situation == "truncated")
            SafeCopy::afterSnapshot = [](const QString &tmp) { QVERIFY(QFile::resize(tmp, 3 * 4096)); };

        const auto before = counts(program->databasePath());
        const SafeCopy::Result r = SafeCopy::copyDatabase(program->databasePath(), folder, Target);
        QVERIFY(!r.ok());
        // The limit is measured on the temporary name, longer than the target's: the prefix and
        // six more characters. encodeName() makes it a count of bytes, which differs from the
        // count of letters if the path has accents.
        const qsizetype need = QFile::encodeName(folder + "/" + SafeCopy::temporaryPrefix(Target) + "XXXXXX").size();
        QCOMPARE(r.cause, QString(cause).replace("<folder>", folder).replace("<target>", target).replace("<need>", QString::number(need)));

        if (earlier) {
            // The journal beside it is compared as well: side files may be dropped for a copy that
            // succeeds, but a failed one must leave them alone.
            QCOMPARE(readAll(target), earlierExport());
            QCOMPARE(readAll(target + "-journal"), earlierJournal);
        } else
            QVERIFY(!QFileInfo::exists(target));
        // In two of the cases there is no folder to list: one path does not exist and the other is
        // a file.
        if (QFileInfo(folder).isDir())
            QCOMPARE(leftovers(folder), QStringList());
        // The source is untouched and still in use.
        QCOMPARE(counts(program->databasePath()), before);
        // A write after the failure shows that the source was not left locked.
        QVERIFY(execOn(program->databasePath(), "INSERT INTO ADMINIST (NOMBRE) VALUES ('DESPUES')"));
    }

    void neverReplacesTheProgramsOwnFile()
    {
        // Asks for the program's own folder and file name, so a successful rename would replace
        // the database while it is open.
        const SafeCopy::Result r =
            SafeCopy::copyDatabase(program->databasePath(), program->path(), QStringLiteral("Solicitudes.mdb"));
        QCOMPARE(r.cause, "EL DESTINO ES LA MISMA BASE DE DATOS QUE USA EL PROGRAMA: " + program->databasePath());
        // The three seeded officers are still there: the refusal came before anything was
        // replaced.
        QCOMPARE(counts(program->databasePath()).value("ADMINIST"), 3);
        // Where capitals make another name, SOLICITUDES.MDB is another file.
        const SafeCopy::Result beside = SafeCopy::copyDatabase(program->databasePath(), program->path(), Target);
        QVERIFY2(beside.ok(), qPrintable(beside.cause));
        QCOMPARE(leftovers(program->path()), QStringList());
    }

    // On a stick (FAT) SOLICITUDES.MDB is Solicitudes.mdb, with another inode
    // number: the export into the program's own folder there is refused, and
    // the declaration stays open and whole.
    void neverReplacesTheProgramsOwnFileOnFat()
    {
        const QString stick = QDir(scratch->path()).filePath("stick");
        FatMount fat(stick);
        SKIP_UNLESS_FAT(fat);
        // Locals are destroyed in reverse order, so this guard closes the connections before fat
        // goes. An open database file would keep the stick busy and prevent its unmounting. It
        // works on an early return as well.
        auto closeFirst = qScopeGuard([] { Database::closeAll(); });
        const QString db = QDir(stick).filePath("Solicitudes.mdb");
        QVERIFY(QFile::copy(program->databasePath(), db));
        Database::connection(db);
        const auto before = counts(db);
        // Also with the folder reached through another spelling of its name.
        QVERIFY(QDir(stick).mkdir("Datos"));
        const QString inFolder = QDir(stick).filePath("Datos/Solicitudes.mdb");
        QVERIFY(QFile::copy(program->databasePath(), inFolder));
        // In the first pair only the file name differs in capitals, in the second the folder's
        // name does too (Datos and DATOS). Comparing the paths as text would take both for other
        // files.
        for (const auto &[source, folder] : {std::pair{db, stick}, std::pair{inFolder, QDir(stick).filePath("DATOS")}}) {
            Database::connection(source);
            const SafeCopy::Result r = SafeCopy::copyDatabase(source, folder, Target);
            // The message gives the path as it was asked for, not the spelling under which the
            // program opened the file.
            QCOMPARE(r.cause, "EL DESTINO ES LA MISMA BASE DE DATOS QUE USA EL PROGRAMA: " + QDir(folder).filePath(Target));
            QCOMPARE(leftovers(folder), QStringList());
        }
        QCOMPARE(counts(db), before);
        QVERIFY(execOn(db, "INSERT INTO ADMINIST (NOMBRE) VALUES ('DESPUES')"));
        // Into another folder of the stick the export goes as always.
        QVERIFY(QDir(stick).mkdir("Copia"));
        const SafeCopy::Result elsewhere = SafeCopy::copyDatabase(db, QDir(stick).filePath("Copia"), Target);
        QVERIFY2(elsewhere.ok(), qPrintable(elsewhere.cause));
        // Three officers copied from the program and the one added to db just above. The file in
        // Datos did not get that row.
        QCOMPARE(counts(elsewhere.value).value("ADMINIST"), 4);
    }

    // Two copies of the program export into one folder at the same time: each
    // keeps its temporary file, and both copies land complete.
    void twoExportsAtOnce()
    {
        const QString folder = scratch->path();
        TestProgramDir other;
        seed(other.databasePath(), QStringLiteral("OTRA DECLARACION"), 7);
        Database::connection(other.databasePath());
        SafeCopy::Result second;
        bool started = false;
        // Starts the second export while the first has its snapshot ready but not yet in place,
        // which gives the overlap without threads or timing.
        SafeCopy::afterSnapshot = [&](const QString &) {
            // exchange() returns the old value and sets the new one at once. The first call finds
            // false and goes on; a call made from within the nested copy finds true and returns,
            // or the exports would start one another without end.
            if (std::exchange(started, true))
                return;
            second = SafeCopy::copyDatabase(other.databasePath(), folder, Target);
        };
        const SafeCopy::Result first = SafeCopy::copyDatabase(program->databasePath(), folder, Target);
        QVERIFY2(second.ok(), qPrintable(second.cause));
        QVERIFY2(first.ok(), qPrintable(first.cause));
        // The first one renamed last: its copy is the file now.
        QCOMPARE(counts(first.value), counts(program->databasePath()));
        QCOMPARE(leftovers(folder), QStringList());
    }

    // A temporary file nobody holds is one left behind, and goes.
    void leftBehindTemporaryIsCleared()
    {
        const QString folder = scratch->path();
        // Six characters after the prefix, as long as the XXXXXX counted in the path limit test,
        // so the name has the form of a real temporary file.
        const QString left = QDir(folder).filePath(SafeCopy::temporaryPrefix(Target) + "Ab12Cd");
        QVERIFY(writeFile(left, "a copy cut off by a pulled medium"));
        QVERIFY(writeFile(left + "-journal", "its journal"));
        // Has no main file beside it, so clearing must look for journals by themselves and not
        // only through the files they belong to.
        const QString orphan = QDir(folder).filePath(SafeCopy::temporaryPrefix(Target) + "Zz99Yy-journal");
        QVERIFY(writeFile(orphan, "a journal whose file is gone"));
        const SafeCopy::Result r = SafeCopy::copyDatabase(program->databasePath(), folder, Target);
        QVERIFY2(r.ok(), qPrintable(r.cause));
        QCOMPARE(leftovers(folder), QStringList());
    }

    // A FIFO named like a side file of the target is refused by its name, never opened.
    void fifoBesideTheTarget()
    {
        const QString folder = scratch->path();
        const QString target = QDir(folder).filePath(Target);
        // Puts a good export in place first, so the refusal can be shown to leave it unchanged.
        QVERIFY(SafeCopy::copyDatabase(program->databasePath(), folder, Target).ok());
        const QByteArray earlier = readAll(target);
        // Opening a FIFO to read normally blocks until someone writes to it, so a copy that tried
        // to look inside would hang instead of failing.
        Fifo fifo(target + "-journal");
        QVERIFY(fifo.made());
        // The refusal covers the whole export: the copy neither removes the FIFO to clear the way
        // nor goes ahead beside it.
        const SafeCopy::Result r = SafeCopy::copyDatabase(program->databasePath(), folder, Target);
        QCOMPARE(r.cause, "JUNTO AL DESTINO HAY ALGO QUE NO ES UN ARCHIVO COMUN; QUITELO O USE OTRA CARPETA: " + target
                              + "-journal: UNA TUBERIA (FIFO)");
        // The message alone would not prove this, since the copy could have opened the FIFO before
        // refusing it.
        QVERIFY2(!fifo.opened(), "the FIFO was opened");
        QCOMPARE(readAll(target), earlier);
        QCOMPARE(leftovers(folder), QStringList());
    }
};

SOLICITUDES_TEST_MAIN(tst_SafeCopy)
#include "tst_safecopy.moc"
