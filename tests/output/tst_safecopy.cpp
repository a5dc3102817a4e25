// The safe copy of the application database: a checked snapshot that either
// lands complete under the target name or leaves the target as it was.
#include "support/TmpfsMount.h"
#include "support/TestSupport.h"

#include "db/Database.h"
#include "db/Schema.h"
#include "export/SafeCopy.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

const QString Target = QStringLiteral("SOLICITUDES.MDB");

void seed(const QString &db, const QString &company, int officers)
{
    QVERIFY(execOn(db, "DELETE FROM SOL_GENERAL"));
    QVERIFY(execOn(db, "INSERT INTO SOL_GENERAL (CODIGO, NOMBRE, CUIT) VALUES (2, ?, '20123456789')", {company}));
    for (int i = 0; i < officers; ++i)
        QVERIFY(execOn(db, "INSERT INTO ADMINIST (NOMBRE, TIPDOC, NRODOC) VALUES (?, 'DNI', ?)",
                       {QStringLiteral("PERSONA %1").arg(i), QString::number(20000000 + i)}));
    QVERIFY(execOn(db, "INSERT INTO OPE_DOCU (CODIGO, DESCRIP) VALUES ('01', 'PLANO')"));
}

QMap<QString, qint64> counts(const QString &db)
{
    QMap<QString, qint64> n;
    for (const Schema::Table &t : Schema::tables()) {
        const auto rows = queryRows(db, QStringLiteral("SELECT count(*) FROM %1").arg(Database::quoted(t.name)));
        n[t.name] = rows.isEmpty() ? -1 : rows.first().value(0).toLongLong();
    }
    return n;
}

// Anything the copy might leave behind besides the target itself.
QStringList leftovers(const QString &folder)
{
    return QDir(folder).entryList({SafeCopy::temporaryPrefix(Target) + QLatin1Char('*'), Target + QStringLiteral("-journal")},
                                  QDir::Files | QDir::Hidden | QDir::System);
}

QByteArray earlierExport()
{
    return QByteArray("earlier export, must survive a failed copy\n").repeated(100);
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

} // namespace

class tst_SafeCopy : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestProgramDir> program;
    std::unique_ptr<QTemporaryDir> scratch;
    std::unique_ptr<TmpfsMount> medium;

private slots:
    void init()
    {
        program = std::make_unique<TestProgramDir>();
        scratch = std::make_unique<QTemporaryDir>();
        QVERIFY(program->isValid() && scratch->isValid());
        seed(program->databasePath(), QStringLiteral("ACME S.A."), 3);
        // The program has the file open, as it has while the dialog runs.
        Database::connection(program->databasePath());
    }

    void cleanup()
    {
        SafeCopy::setAfterSnapshotHook({});
        medium.reset();  // unmounts, also after a failed check
        scratch.reset();
        program.reset();
    }

    void copyHoldsTheSameRows()
    {
        const QString folder = scratch->path();
        const SafeCopy::Result r = SafeCopy::copyDatabase(program->databasePath(), folder, Target);
        QVERIFY2(r.ok(), qPrintable(r.cause));
        QCOMPARE(r.targetPath, QDir(folder).filePath(Target));

        QCOMPARE(counts(r.targetPath), counts(program->databasePath()));
        QCOMPARE(queryRows(r.targetPath, "SELECT NOMBRE FROM SOL_GENERAL").value(0).value(0).toString(),
                 QStringLiteral("ACME S.A."));
        QCOMPARE(queryRows(r.targetPath, "PRAGMA integrity_check").value(0).value(0).toString(), QStringLiteral("ok"));
        // Self-contained: a rollback-journal file with nothing beside it.
        QCOMPARE(queryRows(r.targetPath, "PRAGMA journal_mode").value(0).value(0).toString(), QStringLiteral("delete"));
        QCOMPARE(leftovers(folder), QStringList());
        QVERIFY(!QFileInfo::exists(r.targetPath + "-wal"));

        // The program's own database goes on working after the copy.
        QVERIFY(execOn(program->databasePath(), "INSERT INTO ADMINIST (NOMBRE) VALUES ('DESPUES')"));
        QCOMPARE(counts(program->databasePath()).value("ADMINIST"), 4);
    }

    void replacesAnEarlierExport()
    {
        const QString folder = scratch->path();
        QVERIFY(SafeCopy::copyDatabase(program->databasePath(), folder, Target).ok());
        seed(program->databasePath(), QStringLiteral("OTRA RAZON SOCIAL"), 5);
        const SafeCopy::Result r = SafeCopy::copyDatabase(program->databasePath(), folder, Target);
        QVERIFY2(r.ok(), qPrintable(r.cause));
        QCOMPARE(counts(r.targetPath), counts(program->databasePath()));
        QCOMPARE(counts(r.targetPath).value("ADMINIST"), 8);
        QCOMPARE(queryRows(r.targetPath, "SELECT NOMBRE FROM SOL_GENERAL").value(0).value(0).toString(),
                 QStringLiteral("OTRA RAZON SOCIAL"));
        QCOMPARE(leftovers(folder), QStringList());
    }

    void failureLeavesTheTargetAsItWas_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("cause");
        QTest::newRow("folder does not exist") << "missing" << "LA CARPETA DE DESTINO NO EXISTE";
        QTest::newRow("target is a file") << "file" << "NO ES UNA CARPETA";
        QTest::newRow("write-protected medium") << "readonly" << "SOLO LECTURA";
        QTest::newRow("medium full") << "full" << "NO HAY ESPACIO LIBRE";
        QTest::newRow("copy lost rows") << "rows" << "NO COINCIDE";
        QTest::newRow("copy cut short") << "truncated" << "ESTA DA";
    }

    void failureLeavesTheTargetAsItWas()
    {
        QFETCH(QString, situation);
        QFETCH(QString, cause);

        QString folder = QDir(scratch->path()).filePath("medium");
        bool earlier = true;
        if (situation == "missing") {
            earlier = false;
        } else if (situation == "file") {
            earlier = false;
            QVERIFY(writeFile(folder, "not a folder"));
        } else if (situation == "readonly" || situation == "full") {
            medium = std::make_unique<TmpfsMount>(folder, situation == "full" ? "size=64k" : "size=1m");
            if (!medium->mounted())
                QSKIP(qPrintable(medium->error()));
        } else {
            QVERIFY(QDir().mkpath(folder));
        }
        const QString target = QDir(folder).filePath(Target);
        if (earlier)
            QVERIFY(writeFile(target, earlierExport()));
        if (situation == "readonly")
            QVERIFY2(medium->remountReadOnly(), qPrintable(medium->error()));
        if (situation == "full")
            QVERIFY2(QFileInfo(program->databasePath()).size() > 64 * 1024, "the database must not fit the medium");
        if (situation == "rows")
            SafeCopy::setAfterSnapshotHook([](const QString &tmp) { QVERIFY(execOn(tmp, "DELETE FROM ADMINIST")); });
        if (situation == "truncated")
            SafeCopy::setAfterSnapshotHook([](const QString &tmp) { QVERIFY(QFile::resize(tmp, 3 * 4096)); });

        const auto before = counts(program->databasePath());
        const SafeCopy::Result r = SafeCopy::copyDatabase(program->databasePath(), folder, Target);
        QVERIFY(!r.ok());
        QVERIFY2(r.cause.contains(cause), qPrintable(r.cause));

        if (earlier)
            QCOMPARE(readAll(target), earlierExport());
        else
            QVERIFY(!QFileInfo::exists(target));
        if (QFileInfo(folder).isDir())
            QCOMPARE(leftovers(folder), QStringList());
        // The source is untouched and still in use.
        QCOMPARE(counts(program->databasePath()), before);
        QVERIFY(execOn(program->databasePath(), "INSERT INTO ADMINIST (NOMBRE) VALUES ('DESPUES')"));
    }

    void neverReplacesTheProgramsOwnFile()
    {
        const SafeCopy::Result r =
            SafeCopy::copyDatabase(program->databasePath(), program->path(), QStringLiteral("Solicitudes.mdb"));
        QVERIFY(!r.ok());
        QVERIFY2(r.cause.contains("MISMA BASE DE DATOS"), qPrintable(r.cause));
        QCOMPARE(counts(program->databasePath()).value("ADMINIST"), 3);
    }
};

QTEST_MAIN(tst_SafeCopy)
#include "tst_safecopy.moc"
