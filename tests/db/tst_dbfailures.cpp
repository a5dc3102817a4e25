// A failed store: Failure with a Spanish cause, rolled back, the cached and
// the stored rows as they were, and the record set still usable.
#include "core/db/Database.h"
#include "core/Failure.h"
#include "core/db/Location.h"
#include "core/db/RecordSet.h"
#include "core/db/Records.h"
#include "core/db/Schema.h"
#include "core/db/StartupCheck.h"
#include "core/export/SafeCopy.h"
#include "core/declaration/Fingerprint.h"
#include "core/declaration/Declaration.h"
#include "core/report/ReportDocument.h"
#include "support/TmpfsMount.h"
#include "support/TestSupport.h"
#include "gui/app/Messages.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtTest>

#include <sqlite3.h>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

QStringList names(const RecordSet &rs)
{
    QStringList out;
    for (int r = 0; r < rs.knownRowCount(); ++r)
        out << rs.value(r, "NOMBRE").toString();
    return out;
}

QStringList fileNames(const QString &db)
{
    QStringList out;
    for (const QVariantList &r : queryRows(db, "SELECT NOMBRE FROM ADMINIST ORDER BY rowid"))
        out << r.value(0).toString();
    return out;
}

// A small disk of its own (a tmpfs); connections are closed before it is
// remounted or unmounted, as a file open for writing keeps it writable.
struct SmallDisk {
    explicit SmallDisk(const QString &size) : mount(dir.path(), "size=" + size) {}
    ~SmallDisk() { Database::closeAll(); }
    bool remount(bool readOnly)
    {
        Database::closeAll();
        return mount.remount(readOnly);
    }
    QTemporaryDir dir;
    TmpfsMount mount;
};

} // namespace

class TestDbFailures : public QObject
{
    Q_OBJECT
private slots:
    void failedStore_data();
    void failedStore();
    void missingTableAtRefresh();
    void endlessViewEndsWithAMessage();
    void failedRemovalEndsItsTransaction();
    void namesMatchedAlikeEverywhere();
    void guardedFailureSaysWhatFailed_data();
    void guardedFailureSaysWhatFailed();
    void statementsOfOneSql();
    void declarationGoneFromItsName_data();
    void declarationGoneFromItsName();
};

enum class Fault { DropTable, DropField, RefusedValue, IgnoredStore, ReadOnlyMount, DiskFull };
Q_DECLARE_METATYPE(Fault)

void TestDbFailures::failedStore_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<bool>("editing");
    QTest::addColumn<QString>("cause");
    QTest::newRow("table dropped, append") << Fault::DropTable << false << "FALTA LA TABLA ADMINIST EN LA BASE DE DATOS";
    QTest::newRow("table dropped, edit") << Fault::DropTable << true << "FALTA LA TABLA ADMINIST EN LA BASE DE DATOS";
    QTest::newRow("field dropped, append") << Fault::DropField << false << "FALTA EL CAMPO CARGO EN LA BASE DE DATOS";
    QTest::newRow("field dropped, edit") << Fault::DropField << true << "FALTA EL CAMPO CARGO EN LA BASE DE DATOS";
    QTest::newRow("value refused, append") << Fault::RefusedValue << false << "LA BASE DE DATOS NO ACEPTA EL VALOR";
    QTest::newRow("value refused, edit") << Fault::RefusedValue << true << "LA BASE DE DATOS NO ACEPTA EL VALOR";
    QTest::newRow("store ignored, append") << Fault::IgnoredStore << false << "LA BASE DE DATOS NO GUARDO LA FILA EN LA TABLA ADMINIST";
    QTest::newRow("store ignored, edit") << Fault::IgnoredStore << true << "LA BASE DE DATOS NO GUARDO EL CAMBIO EN LA TABLA ADMINIST";
    QTest::newRow("read-only file, append") << Fault::ReadOnlyMount << false
                                            << "EL ARCHIVO O LA CARPETA DE LA BASE DE DATOS ES DE SOLO LECTURA";
    QTest::newRow("read-only file, edit") << Fault::ReadOnlyMount << true
                                          << "EL ARCHIVO O LA CARPETA DE LA BASE DE DATOS ES DE SOLO LECTURA";
    QTest::newRow("disk full, append") << Fault::DiskFull << false << "NO HAY ESPACIO LIBRE EN EL DISCO";
    QTest::newRow("disk full, edit") << Fault::DiskFull << true << "NO HAY ESPACIO LIBRE EN EL DISCO";
}

void TestDbFailures::failedStore()
{
    QFETCH(Fault, fault);
    QFETCH(bool, editing);
    QFETCH(QString, cause);

    const bool needsMount = fault == Fault::ReadOnlyMount || fault == Fault::DiskFull;
    SmallDisk disk(fault == Fault::DiskFull ? "1m" : "4m");
    TestProgramDir program;
    QString db = program.databasePath();
    if (needsMount) {
        SKIP_UNLESS_MOUNTED(disk.mount);
        db = QDir(disk.dir.path()).filePath("Solicitudes.mdb");
        QVERIFY(copyDeliveredDatabase(db));
        Location::setProgramDirectory(disk.dir.path());
    }
    if (fault == Fault::RefusedValue) {
        // A constraint of the file refuses the value; the start-up check accepts such a file.
        QVERIFY(execOn(db, "DROP TABLE ADMINIST"));
        QVERIFY(execOn(db, "CREATE TABLE ADMINIST (NOMBRE TEXT CHECK (NOMBRE <> 'Z'), TIPDOC TEXT, NRODOC TEXT, "
                           "CARGO TEXT, CUIT2 TEXT)"));
        QVERIFY2(StartupCheck::check(db).ok(), qPrintable(StartupCheck::check(db).cause));
        StartupCheck::releaseLocks();
    }
    QVERIFY(execOn(db, "INSERT INTO ADMINIST (NOMBRE, CARGO) VALUES ('A', 'X'), ('B', 'Y')"));

    RecordSet rs("ADMINIST");
    rs.Refresh();
    const QStringList before = names(rs);

    QString filler;
    switch (fault) {
    case Fault::DropTable:
        QVERIFY(execOn(db, "DROP TABLE ADMINIST"));
        break;
    case Fault::DropField:
        QVERIFY(execOn(db, "ALTER TABLE ADMINIST DROP COLUMN CARGO"));
        break;
    case Fault::RefusedValue:
        break;
    case Fault::IgnoredStore:
        // Another program changes the file after start-up: its triggers drop
        // every store without an error.
        QVERIFY(execOn(db, "CREATE TRIGGER NO_AGREGAR BEFORE INSERT ON ADMINIST BEGIN SELECT RAISE(IGNORE); END"));
        QVERIFY(execOn(db, "CREATE TRIGGER NO_CAMBIAR BEFORE UPDATE ON ADMINIST BEGIN SELECT RAISE(IGNORE); END"));
        break;
    case Fault::ReadOnlyMount:
        QVERIFY(disk.remount(true));
        break;
    case Fault::DiskFull: {
        filler = QDir(disk.dir.path()).filePath("filler");
        QVERIFY(TmpfsMount::fill(filler));
        break;
    }
    }

    const QString big(600 * 1024, QChar(u'a'));
    const QString value = fault == Fault::DiskFull ? big : QStringLiteral("Z");
    try {
        if (editing) {
            rs.MoveFirst();
            rs.MoveNext();
            rs.setField("NOMBRE", value);
            rs.setField("CARGO", "CAMBIO");
            rs.Update();
        } else {
            Records::append(rs, {{"NOMBRE", value}, {"CARGO", "NUEVO"}});
        }
        QFAIL("no Failure");
    } catch (const Failure &e) {
        QCOMPARE(e.cause(), cause);
        QCOMPARE(e.operation(), QStringLiteral("GRABAR EN LA TABLA ADMINIST"));
    }

    // The cache is as before; so is the file (where the table still exists).
    QCOMPARE(names(rs), before);
    QCOMPARE(rs.RecordCount(), 2);
    if (fault != Fault::DropTable)
        QCOMPARE(fileNames(db), before);
    QCOMPARE(queryRows(db, "PRAGMA integrity_check").value(0).value(0).toString(), QStringLiteral("ok"));
    QVERIFY(!QFile::exists(db + "-journal"));

    // Usable afterwards: reads go on, and once the fault is gone a store works.
    rs.MoveFirst();
    QCOMPARE(rs.Fields("NOMBRE").toString(), QStringLiteral("A"));
    switch (fault) {
    case Fault::DropTable:
        QVERIFY(execOn(db, "CREATE TABLE ADMINIST (NOMBRE TEXT, TIPDOC TEXT, NRODOC TEXT, CARGO TEXT, CUIT2 TEXT)"));
        break;
    case Fault::DropField:
        QVERIFY(execOn(db, "ALTER TABLE ADMINIST ADD COLUMN CARGO TEXT"));
        break;
    case Fault::RefusedValue:
        break;
    case Fault::IgnoredStore:
        QVERIFY(execOn(db, "DROP TRIGGER NO_AGREGAR"));
        QVERIFY(execOn(db, "DROP TRIGGER NO_CAMBIAR"));
        break;
    case Fault::ReadOnlyMount:
        QVERIFY(disk.remount(false));
        break;
    case Fault::DiskFull:
        QVERIFY(QFile::remove(filler));
        break;
    }
    rs.Refresh();
    Records::append(rs, {{"NOMBRE", "C"}, {"CARGO", "Z"}});
    const QStringList expected = (fault == Fault::DropTable ? QStringList{} : before) + QStringList{"C"};
    QCOMPARE(names(rs), expected);
    QCOMPARE(fileNames(db), expected);
}

// A failure reaching a page names what could not be done, when there is
// such a thing; one whose cause says it all (a template) is shown alone.
void TestDbFailures::guardedFailureSaysWhatFailed_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("cause");
    QTest::addColumn<QString>("shown");
    QTest::newRow("an operation") << "GRABAR EN LA TABLA ADMINIST" << "NO HAY ESPACIO LIBRE EN EL DISCO"
                                  << "NO SE PUDO GRABAR EN LA TABLA ADMINIST\rNO HAY ESPACIO LIBRE EN EL DISCO";
    QTest::newRow("the cause alone") << "" << "NO SE ENCUENTRA LA PLANTILLA DEL INFORME /x/GENERADOR.RPT"
                                     << "NO SE ENCUENTRA LA PLANTILLA DEL INFORME /x/GENERADOR.RPT";
}

void TestDbFailures::guardedFailureSaysWhatFailed()
{
    QFETCH(QString, operation);
    QFETCH(QString, cause);
    QFETCH(QString, shown);
    TestProgramDir dir;
    BoxScript boxes;
    boxes.expect(shown, QStringLiteral("BASE DE DATOS"), Messages::Buttons::Ok, Messages::Answer::Ok);
    QVERIFY(!Messages::guarded([&] { throw Failure(operation, cause); }));
    VERIFY_BOXES(boxes);
}

void TestDbFailures::missingTableAtRefresh()
{
    TestProgramDir program;
    const QString db = program.databasePath();
    QVERIFY(execOn(db, "INSERT INTO DIRECTOR (NOMBRE) VALUES ('A')"));
    RecordSet rs("DIRECTOR");
    rs.Refresh();
    // The officer tabs switch the record source; a missing table leaves the
    // rows of the last good one in place.
    rs.setRecordSource("NO_EXISTE");
    try {
        rs.Refresh();
        QFAIL("no Failure");
    } catch (const Failure &e) {
        QCOMPARE(e.operation(), QStringLiteral("LEER LA TABLA NO_EXISTE"));
        QCOMPARE(e.cause(), QStringLiteral("FALTA LA TABLA NO_EXISTE EN LA BASE DE DATOS"));
    }
    QCOMPARE(rs.RecordCount(), 1);
    QCOMPARE(rs.Fields("NOMBRE").toString(), QStringLiteral("A"));
    // A name that is not a plain identifier is only ever looked up, never run.
    rs.setRecordSource("DIRECTOR; DROP TABLE DIRECTOR");
    QVERIFY_THROWS_EXCEPTION(Failure, rs.Refresh());
    QCOMPARE(queryRows(db, "SELECT COUNT(*) FROM DIRECTOR").value(0).value(0).toInt(), 1);
    rs.setRecordSource("DIRECTOR");
    rs.Refresh();
    QCOMPARE(rs.RecordCount(), 1);

    // A missing database file is named as such, and never created.
    QVERIFY(QFile::remove(db));
    Database::closeAll();
    RecordSet gone("DIRECTOR");
    try {
        gone.Refresh();
        QFAIL("no Failure");
    } catch (const Failure &e) {
        QCOMPARE(e.cause(), QStringLiteral("NO SE ENCUENTRA EL ARCHIVO"));
        QVERIFY(e.operation().contains(QFileInfo(db).absoluteFilePath()));
    }
    QVERIFY(!QFile::exists(db));
}

// A table replaced, after start-up, by a view over an endless query: the
// pages open tables only, and reading it for the report or the export ends
// with a message.
void TestDbFailures::endlessViewEndsWithAMessage()
{
    TestProgramDir program;
    const QString db = program.databasePath();
    QStringList fields = Schema::table("SOL_GENERAL")->fields;
    QVERIFY(execOn(db, "DROP TABLE SOL_GENERAL"));
    QVERIFY(execOn(db, "CREATE VIEW SOL_GENERAL AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) SELECT "
                           + fields.replaceInStrings(QRegularExpression("^(.*)$"), "i AS \\1").join(", ") + " FROM n"));
    // The bound reached is named, with the file's size it was given for.
    const QString endless = QStringLiteral("LA LECTURA DEL ARCHIVO LLEGO A SU LIMITE DE TRABAJO \\(\\d+ MILLONES DE PASOS DE SQLITE "
                                           "PARA UN ARCHIVO DE \\d+,\\d MB\\) Y SE DETUVO: EL ARCHIVO TIENE ALGO QUE ESTE PROGRAMA NO CREO$");

    RecordSet rs("SOL_GENERAL");
    try {
        rs.Refresh();
        QFAIL("no Failure");
    } catch (const Failure &e) {
        QCOMPARE(e.cause(), QStringLiteral("FALTA LA TABLA SOL_GENERAL EN LA BASE DE DATOS"));
    }
    try {
        Declaration::print(program.path() + "/OPERADOR.RPT", db);
        QFAIL("no Failure");
    } catch (const Failure &e) {
        QCOMPARE(e.operation(), QStringLiteral("LEER LA TABLA SOL_GENERAL"));
        QVERIFY2(QRegularExpression("^" + endless).match(e.cause()).hasMatch(), qPrintable(e.cause()));
    }
    QTemporaryDir target;
    const SafeCopy::Result r = SafeCopy::copyDatabase(db, target.path(), "SOLICITUDES.MDB");
    QVERIFY2(QRegularExpression("^NO SE PUDO LEER LA TABLA SOL_GENERAL DE LA BASE DE DATOS: " + endless).match(r.cause).hasMatch(),
             qPrintable(r.cause));
    QVERIFY(!QFileInfo::exists(r.value));
}

// A removal whose statement cannot even be prepared (the table went) ends its
// transaction: the file is not left locked against other programs, and the
// record set goes on storing.
void TestDbFailures::failedRemovalEndsItsTransaction()
{
    TestProgramDir program;
    const QString db = program.databasePath();
    QVERIFY(execOn(db, "INSERT INTO ADMINIST (NOMBRE) VALUES ('A'), ('B')"));
    RecordSet rs("ADMINIST");
    rs.Refresh();
    QVERIFY(execOn(db, "DROP TABLE ADMINIST"));
    // The connection reads the changed catalogue with its next statement.
    RecordSet directors("DIRECTOR");
    directors.Refresh();
    try {
        rs.removeRow(0);
        QFAIL("no Failure");
    } catch (const Failure &e) {
        QCOMPARE(e.cause(), QStringLiteral("FALTA LA TABLA ADMINIST EN LA BASE DE DATOS"));
    }
    QVERIFY(sqlite3_get_autocommit(Database::connection(db)));
    QVERIFY(execOn(db, "INSERT INTO DIRECTOR (NOMBRE) VALUES ('OTRO PROGRAMA')"));
    directors.Refresh();
    Records::append(directors, {{"NOMBRE", "C"}});
    QCOMPARE(queryRows(db, "SELECT NOMBRE FROM DIRECTOR ORDER BY rowid"), (QList<QVariantList>{{"OTRO PROGRAMA"}, {"C"}}));
}

// A table named in other capitals than the program's is missing for every
// reader alike: no store is taken that the print and the export then refuse.
void TestDbFailures::namesMatchedAlikeEverywhere()
{
    TestProgramDir program;
    const QString db = program.databasePath();
    QVERIFY(execOn(db, "ALTER TABLE SOL_GENERAL RENAME TO SOL_GENERAL_"));
    QVERIFY(execOn(db, "ALTER TABLE SOL_GENERAL_ RENAME TO sol_general"));
    const QString missing = QStringLiteral("FALTA LA TABLA SOL_GENERAL EN LA BASE DE DATOS");
    QVERIFY(!StartupCheck::check(db).ok());
    StartupCheck::releaseLocks();
    const auto causeOf = [](const std::function<void()> &read) {
        try {
            read();
        } catch (const Failure &e) {
            return e.cause();
        }
        return QStringLiteral("<read>");
    };
    RecordSet rs("SOL_GENERAL");
    QCOMPARE(causeOf([&] { rs.Refresh(); }), missing);
    QCOMPARE(causeOf([&] { Declaration::print(program.path() + "/OPERADOR.RPT", db); }), missing);
    QCOMPARE(causeOf([&] { Fingerprint::of(db); }), QStringLiteral("FALTA LA TABLA SOL_GENERAL"));
    QTemporaryDir target;
    const SafeCopy::Result r = SafeCopy::copyDatabase(db, target.path(), "SOLICITUDES.MDB");
    QCOMPARE(r.cause, "NO SE PUDO LEER LA TABLA SOL_GENERAL DE LA BASE DE DATOS: " + missing);
}

// Two statements of the same SQL on one connection each keep their own place
// (the inner one does not start the outer one's loop over), and a value for a
// parameter the statement does not have is refused, never stored as null.
void TestDbFailures::statementsOfOneSql()
{
    TestProgramDir program;
    const QString db = program.databasePath();
    QVERIFY(execOn(db, "INSERT INTO ADMINIST (NOMBRE) VALUES ('A'), ('B'), ('C')"));
    sqlite3 *h = Database::connection(db);
    const QString sql = QStringLiteral("SELECT NOMBRE FROM ADMINIST ORDER BY rowid");
    QStringList seen;
    for (int round = 0; round < 2; ++round) {
        seen.clear();
        Database::Statement outer(h, sql, QStringLiteral("LEER LA TABLA ADMINIST"));
        while (outer.next() && seen.size() < 10) {
            Database::Statement inner(h, sql, QStringLiteral("LEER LA TABLA ADMINIST"));
            int rows = 0;
            while (inner.next())
                ++rows;
            seen << outer.text(0) + QString::number(rows);
        }
        // The second round takes the kept statement again.
        QCOMPARE(seen, (QStringList{"A3", "B3", "C3"}));
    }
    try {
        Database::Statement st(h, QStringLiteral("INSERT INTO ADMINIST (NOMBRE, CARGO) VALUES (?1, ?2)"),
                               QStringLiteral("GRABAR EN LA TABLA ADMINIST"));
        st.bind(1, QVariant(QStringLiteral("D")));
        st.bind(3, QVariant(QStringLiteral("GERENTE")));
        st.done();
        QFAIL("no Failure");
    } catch (const Failure &e) {
        QCOMPARE(e.message(), QStringLiteral("GRABAR EN LA TABLA ADMINIST: LA CONSULTA NO TIENE EL PARAMETRO 3"));
    }
    QCOMPARE(fileNames(db), (QStringList{"A", "B", "C"}));
}

void TestDbFailures::declarationGoneFromItsName_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("cause");  // <db>: the declaration's name; <moved>: where the open file went
    const QString replaced = "EL ARCHIVO DE LA DECLARACION FUE REEMPLAZADO POR OTRO MIENTRAS EL PROGRAMA LO TENIA ABIERTO: "
                             "<db>\rNO SE GRABA NADA EN EL ARCHIVO NUEVO; ";
    const QString keep = "LO GRABADO SOLO QUEDA EN EL PROGRAMA ABIERTO: EXPORTE LA DECLARACION ANTES DE CERRARLO";
    const QString reopen = "CIERRE EL PROGRAMA Y ABRA LA DECLARACION DONDE ESTA AHORA";
    QTest::newRow("moved") << "moved"
                           << "EL ARCHIVO DE LA DECLARACION SE MOVIO O CAMBIO DE NOMBRE MIENTRAS EL PROGRAMA LO TENIA ABIERTO: "
                              "AHORA ES <moved>\r" + reopen;
    QTest::newRow("deleted") << "deleted"
                             << "EL ARCHIVO DE LA DECLARACION SE BORRO MIENTRAS EL PROGRAMA LO TENIA ABIERTO: <db>\r" + keep;
    QTest::newRow("moved, another put in its place") << "moved and replaced"
                                                     << replaced + "EL QUE ESTABA ABIERTO AHORA ES <moved>: " + reopen;
    QTest::newRow("another renamed over it") << "renamed over" << replaced + keep;
}

// The declaration's file deleted, moved or replaced while the program has it
// open: each store says so, as it is, and nothing goes into a file that now
// stands under its name.
void TestDbFailures::declarationGoneFromItsName()
{
    QFETCH(QString, how);
    QFETCH(QString, cause);
    TestProgramDir program;
    const QString db = program.databasePath();
    const QString moved = QDir(program.path()).filePath("movida.mdb");
    const QString other = QDir(program.path()).filePath("otra.mdb");
    RecordSet rs("ADMINIST");
    rs.Refresh();
    Records::append(rs, {{"NOMBRE", "ANTES"}});
    if (how.startsWith("moved"))
        QVERIFY(QFile::rename(db, moved));
    if (how == "deleted")
        QVERIFY(QFile::remove(db));
    if (how == "moved and replaced")
        QVERIFY(copyDeliveredDatabase(db));
    if (how == "renamed over") {
        QVERIFY(copyDeliveredDatabase(other));
        QVERIFY(::rename(QFile::encodeName(other).constData(), QFile::encodeName(db).constData()) == 0);
    }
    cause.replace("<db>", db).replace("<moved>", moved);
    for (int store = 0; store < 2; ++store) {
        try {
            Records::append(rs, {{"NOMBRE", "DESPUES"}});
            QFAIL("the store was taken");
        } catch (const Failure &e) {
            QCOMPARE(e.operation(), QStringLiteral("GRABAR EN LA TABLA ADMINIST"));
            QCOMPARE(e.cause(), cause);
        }
    }
    QCOMPARE(names(rs), QStringList{"ANTES"});
    if (QFileInfo::exists(db)) {
        QCOMPARE(fileNames(db), QStringList());
        QVERIFY(!QFileInfo::exists(db + "-journal"));
    }
    if (how.startsWith("moved")) {
        QCOMPARE(fileNames(moved), QStringList{"ANTES"});
    } else {
        // What was stored is still in the file the program holds open: the
        // export copies it out.
        QTemporaryDir target;
        const SafeCopy::Result r = SafeCopy::copyDatabase(db, target.path(), "SOLICITUDES.MDB");
        QVERIFY2(r.ok(), qPrintable(r.cause));
        QCOMPARE(fileNames(r.value), QStringList{"ANTES"});
    }
    Database::closeAll();
}

SOLICITUDES_TEST_MAIN(TestDbFailures)
#include "tst_dbfailures.moc"
