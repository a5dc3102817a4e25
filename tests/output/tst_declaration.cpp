// The declaration as a whole: its fingerprint and what it still lacks.
#include "core/declaration/Completeness.h"
#include "core/declaration/Fingerprint.h"
#include "core/db/Database.h"
#include "core/db/Schema.h"
#include "core/Failure.h"
#include "core/declaration/Sha256.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QtEndian>
#include <QProcess>
#include <QCryptographicHash>
#include <QtTest>

#include <sys/resource.h>

namespace {

// A small filled declaration, written row by row.
void fill(const QString &db)
{
    const QStringList statements = {
        "INSERT INTO SOL_GENERAL (CODIGO, NOMBRE, CUIT, FINICIO, RCALLE, RLOCALIDAD, RCODPOS, LCALLE, LLOCALIDAD, LCODPOS) "
        "VALUES (2, 'ACME SA', '30712345671', '01/03/1998', 'CALLE R', 'LOC R', '1000', 'CALLE L', 'LOC L', '2000')",
        "INSERT INTO ADMINIST (NOMBRE, TIPDOC, NRODOC, CARGO, CUIT2) VALUES ('PEREZ', 'DNI', '123', 'PRESIDENTE', '20123456786')",
        "INSERT INTO REPLEGAL (NOMBRE, TIPDOC, NRODOC, CUIT2) VALUES ('GOMEZ', 'DNI', '456', '23456789013')",
        "INSERT INTO REPTECNI (NOMBRE, TIPDOC, NRODOC, CARGO, CUIT2) VALUES ('LOPEZ', 'DNI', '789', 'ING. QUIMICO', '27301112225')",
        "INSERT INTO OPE_UBIC (CALLE, LOCALIDAD, CODPOS) VALUES ('RUTA 8', 'PILAR', '1629')",
        "INSERT INTO OPE_DOCU (CODIGO, DESCRIP) VALUES ('O01', 'CONTRATO SOCIAL')",
        "INSERT INTO OPE_DOCU (CODIGO, DESCRIP) VALUES ('O02', 'ACTAS')",
    };
    for (const QString &s : statements)
        QVERIFY2(execOn(db, s), qPrintable(s));
}

QString copyOf(const TestProgramDir &dir, const QString &name)
{
    const QString path = dir.path() + QLatin1Char('/') + name;
    QFile::remove(path);
    QFile::copy(dir.databasePath(), path);
    return path;
}

// solicitudes --huella with these arguments.
ProgramRun huella(const QStringList &files, const QString &cwd = {}, const std::function<void()> &modify = {})
{
    return runSolicitudes(QStringList{QStringLiteral("--huella")} + files, cwd, modify);
}

// The rows of each table in a canonical form, counted (tag 'S' a table's
// name, 'W' a row, other tags a value with its length).
QMap<QString, int> rowsIn(const QByteArray &canonical)
{
    QMap<QString, int> rows;
    QString table;
    for (qsizetype at = 0; at < canonical.size();) {
        const char tag = canonical[at++];
        if (tag == 'W') {
            ++rows[table];
            continue;
        }
        const qsizetype n = qsizetype(qFromBigEndian<quint64>(canonical.constData() + at));
        at += 8;
        if (tag == 'S')
            table = QString::fromUtf8(canonical.mid(at, n));
        at += n;
    }
    return rows;
}

QStringList whats(const QList<Completeness::Item> &items)
{
    QStringList w;
    for (const auto &i : items)
        w << i.what;
    return w;
}

} // namespace

class TestDeclaration : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { Database::closeAll(); }

    // The same content, however the file came to hold it, gives the same
    // fingerprint: after a vacuum, after rows added and removed again.
    void fingerprintFollowsContentNotFile()
    {
        TestProgramDir dir;
        fill(dir.databasePath());
        const QString base = Fingerprint::of(dir.databasePath());
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9A-F]{4}(-[0-9A-F]{4}){7}$")).match(base).hasMatch());

        const QString vacuumed = copyOf(dir, "vacuumed.mdb");
        QVERIFY(execOn(vacuumed, "VACUUM"));
        QCOMPARE(Fingerprint::of(vacuumed), base);

        const QString churned = copyOf(dir, "churned.mdb");
        for (int i = 0; i < 500; ++i)
            QVERIFY(execOn(churned, "INSERT INTO GEN_RESI (RESIDUO, ALMACENA) VALUES (?, ?)", {QString::number(i), QString(2000, 'x')}));
        QVERIFY(execOn(churned, "DELETE FROM GEN_RESI"));
        QVERIFY(Fingerprint::canonical(churned) == Fingerprint::canonical(dir.databasePath()));
        QCOMPARE(Fingerprint::of(churned), base);
        // Hashed as it is read, the same as the hash of the whole form.
        QCOMPARE(Fingerprint::format(Fingerprint::canonical(churned)), base);
        // The same digest as any SHA-256 of the form (Qt's, which made the
        // fingerprints printed so far), also where values are larger than
        // what is hashed at a time.
        const QString large = copyOf(dir, "large.mdb");
        QVERIFY(execOn(large, "INSERT INTO GEN_RESI (RESIDUO, ALMACENA) VALUES ('Y1', ?)", {QString(200000, 'y')}));
        QVERIFY(execOn(large, "UPDATE SOL_GENERAL SET CODIGO = -9223372036854775807"));
        for (const QString &file : {dir.databasePath(), large}) {
            const QByteArray sha = QCryptographicHash::hash(Fingerprint::canonical(file), QCryptographicHash::Sha256);
            QCOMPARE(Fingerprint::digest(file), sha);
            const QString hex = QString::fromLatin1(sha.toHex()).toUpper();
            QCOMPARE(Fingerprint::whole(Fingerprint::digest(file)), hex);
            QStringList groups;
            for (int i = 0; i < 32; i += 4)
                groups << hex.mid(i, 4);
            QCOMPARE(Fingerprint::of(file), groups.join('-'));
        }

        // The catalogues are not the declaration's content.
        const QString catalogue = copyOf(dir, "catalogue.mdb");
        QVERIFY(execOn(catalogue, "UPDATE TAB_OPE_DOCU SET DESCRIP = 'OTRA' WHERE rowid = 1"));
        QCOMPARE(Fingerprint::of(catalogue), base);
    }

    // The same content gives the fingerprint it always gave: every type of
    // value (null, integer, real, text, blob) read as it always was. The
    // 64-bit fingerprints printed before are its first four groups.
    void fingerprintStaysAsPrinted()
    {
        TestProgramDir dir;
        fill(dir.databasePath());
        QVERIFY(execOn(dir.databasePath(), "INSERT INTO GEN_FACT (FACTURA) VALUES (?), (?), (?), (?)",
                       {QVariant(), 2.5, QByteArray("\x00\x01b", 3), QString::fromUtf8("ÑANDÚ")}));
        QVERIFY(execOn(dir.databasePath(), "UPDATE SOL_GENERAL SET CODIGO = -9223372036854775807"));
        QCOMPARE(Fingerprint::of(dir.databasePath()), QStringLiteral("1B4A-5568-B33B-F34D-7792-3E79-8763-AB1F"));
        QVERIFY(Fingerprint::whole(Fingerprint::digest(dir.databasePath())).startsWith("1B4A5568B33BF34D77923E798763AB1F"));
    }

    // Two files that differ in any one value of the declaration, printed or
    // not (a constant the program writes, a field the paper leaves out), or
    // in its type, get different fingerprints at the length shown: every
    // field of every table of the declaration, changed alone.
    void everyValueChangesTheShownFingerprint()
    {
        TestProgramDir dir;
        const QString db = dir.databasePath();
        QStringList tables;
        for (const Schema::Table &t : Schema::tables()) {
            if (t.name.startsWith("TAB_"))
                continue;
            tables << t.name;
            QStringList marks;
            for (int i = 0; i < t.fields.size(); ++i)
                marks << "?";
            QVariantList values;
            for (const QString &f : t.fields)
                values << QVariant(t.name + "." + f);
            QVERIFY(execOn(db, QString("INSERT INTO %1 (%2) VALUES (%3)").arg(t.name, t.fields.join(", "), marks.join(", ")), values));
        }
        QCOMPARE(tables.size(), 30);
        QHash<QString, QString> seen{{Fingerprint::of(db), "the file as filled"}};
        for (const Schema::Table &t : Schema::tables()) {
            if (t.name.startsWith("TAB_"))
                continue;
            for (const QString &f : t.fields) {
                const QString stored = t.name + "." + f;
                for (const QVariant &other : {QVariant(stored + "x"), QVariant(QByteArray(stored.toUtf8())), QVariant()}) {
                    QVERIFY(execOn(db, QString("UPDATE %1 SET %2 = ?").arg(t.name, f), {other}));
                    const QString fingerprint = Fingerprint::of(db);
                    const QString change = stored + " = " + other.typeName();
                    QVERIFY2(!seen.contains(fingerprint), qPrintable(change + " as " + seen.value(fingerprint)));
                    seen.insert(fingerprint, change);
                }
                QVERIFY(execOn(db, QString("UPDATE %1 SET %2 = ?").arg(t.name, f), {stored}));
            }
        }
    }

    // The fingerprint's SHA-256 (the processor's SHA instructions where it has
    // them) gives the standard digest: a published test vector, and Qt's on
    // every length around the block and padding boundaries, given whole or in
    // pieces of any size.
    void sha256IsTheStandardDigest()
    {
        qInfo("SHA-256 with the processor's SHA instructions: %s", Sha256::accelerated() ? "yes" : "no");
        Sha256 abc;
        abc.add("abc", 3);
        QCOMPARE(abc.result().toHex(), QByteArray("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
        QByteArray data(5000, Qt::Uninitialized);
        for (qsizetype i = 0; i < data.size(); ++i)
            data[i] = char((i * 131 + 7) % 251);
        QList<qsizetype> lengths;
        for (qsizetype n = 0; n <= 260; ++n)
            lengths << n;
        lengths << 1000 << 4095 << 4096 << 4097 << 5000;
        for (const qsizetype n : lengths) {
            const QByteArray bytes = data.left(n);
            const QByteArray expected = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
            for (const size_t piece : {size_t(1000000), size_t(1), size_t(7), size_t(64), size_t(100)}) {
                Sha256 hash;
                for (qsizetype at = 0; at < n; at += qsizetype(piece))
                    hash.add(bytes.constData() + at, std::min(piece, size_t(n - at)));
                QVERIFY2(hash.result() == expected, qPrintable(QStringLiteral("%1 bytes in pieces of %2").arg(n).arg(piece)));
            }
        }
    }

    void anyChangeChangesIt_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("one character") << "UPDATE SOL_GENERAL SET NOMBRE = 'ACME SB'";
        QTest::newRow("a trailing blank") << "UPDATE OPE_UBIC SET CALLE = 'RUTA 8 '";
        QTest::newRow("empty instead of null") << "UPDATE OPE_UBIC SET PISO = ''";
        QTest::newRow("the same bytes as a blob") << "UPDATE OPE_UBIC SET CALLE = CAST('RUTA 8' AS BLOB)";
        QTest::newRow("one more row") << "INSERT INTO DIRECTOR (NOMBRE) VALUES ('X')";
        QTest::newRow("an empty row") << "INSERT INTO GEN_PREC DEFAULT VALUES";
        QTest::newRow("rows in another order") << "UPDATE OPE_DOCU SET CODIGO = CASE CODIGO WHEN 'O01' THEN 'O02' ELSE 'O01' END, "
                                                  "DESCRIP = CASE DESCRIP WHEN 'ACTAS' THEN 'CONTRATO SOCIAL' ELSE 'ACTAS' END";
        QTest::newRow("a value moved to the next field") << "UPDATE REPLEGAL SET NOMBRE = 'GOME', TIPDOC = 'ZDNI'";
    }
    void anyChangeChangesIt()
    {
        QFETCH(QString, change);
        TestProgramDir dir;
        fill(dir.databasePath());
        const QString before = Fingerprint::of(dir.databasePath());
        QVERIFY(execOn(dir.databasePath(), change));
        QVERIFY(Fingerprint::of(dir.databasePath()) != before);
    }

    void fingerprintOfAFileThatIsNoDeclaration()
    {
        TestProgramDir dir;
        QVERIFY(execOn(dir.databasePath(), "DROP TABLE GEN_PERS"));
        QVERIFY(execOn(dir.databasePath(), "CREATE VIEW GEN_PERS AS SELECT 1 AS NOMBRE, 2 AS FUNCION, 3 AS FINGRESO"));
        try {
            Fingerprint::of(dir.databasePath());
            QFAIL("a view under a table's name was read");
        } catch (const Failure &e) {
            QCOMPARE(e.cause(), QStringLiteral("FALTA LA TABLA GEN_PERS"));
        }
        QFile junk(dir.path() + "/junk.mdb");
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write(QByteArray(4096, 'x'));
        junk.close();
        QVERIFY_THROWS_EXCEPTION(Failure, Fingerprint::of(junk.fileName()));
    }

    // The command for the receiving office: no window, one line per file.
    void fingerprintCommand()
    {
        TestProgramDir dir;
        fill(dir.databasePath());
        const ProgramRun r = huella({dir.databasePath(), dir.path() + QStringLiteral("/no-existe.mdb")});
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(r.out, Fingerprint::of(dir.databasePath()) + QStringLiteral("  ") + dir.databasePath() + QLatin1Char('\n'));
        QVERIFY(r.err.contains(QStringLiteral("NO EXISTE EL ARCHIVO")));
    }

    // While another program writes the file, every fingerprint is of one
    // moment of it: all tables read in one transaction.
    void fingerprintOfAFileBeingWritten()
    {
        TestProgramDir dir;
        const QString db = dir.databasePath();
        QProcess writer;
        auto stop = qScopeGuard([&] {
            writer.kill();
            writer.waitForFinished();
        });
        writer.start(QStringLiteral(CRASHCHILD_PATH), {"churn", db});
        QVERIFY(writer.waitForStarted() && writer.waitForReadyRead(20000));
        QSet<int> seen;
        for (int i = 0; i < 40; ++i) {
            QByteArray form;
            try {
                form = Fingerprint::canonical(db);
            } catch (const Failure &e) {
                QFAIL(qPrintable(e.cause()));
            }
            const QMap<QString, int> rows = rowsIn(form);
            QCOMPARE(rows.value("GEN_RESI"), rows.value("GEN_PROC"));
            seen.insert(rows.value("GEN_RESI"));
        }
        QVERIFY2(seen.size() > 1, "the other program did not write meanwhile");
    }

    // Hashed as it is read: a file larger than the memory it may use.
    void memoryStaysBounded()
    {
        TestProgramDir dir;
        const QString db = dir.databasePath();
        QVERIFY(execOn(db, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 96) "
                           "INSERT INTO GEN_RESI (RESIDUO, ALMACENA) SELECT i, randomblob(1000000) FROM n"));
        const QString expected = Fingerprint::of(db);
        // 64 MB of data for the program, less than the 96 MB of the file.
        const ProgramRun r = huella({db}, {}, [] {
            const rlimit limit{64 << 20, 64 << 20};
            ::setrlimit(RLIMIT_DATA, &limit);
        });
        QCOMPARE(r.err, QString());
        QCOMPARE(r.out, expected + "  " + db + "\n");
    }

    void whatIsMissing()
    {
        TestProgramDir dir;
        QCOMPARE(whats(Completeness::missing(dir.databasePath(), "OPERADOR")),
                 (QStringList{"datos de la empresa", "administradores de la sociedad", "representante legal",
                              "representante técnico", "planta o unidad procesadora", "documentación"}));
        fill(dir.databasePath());
        QVERIFY(Completeness::missing(dir.databasePath(), "OPERADOR").isEmpty());
        QCOMPARE(Completeness::summary({}), QStringLiteral("La declaración está completa."));

        // Stored for another kind, a name of blanks, an impossible date.
        QVERIFY(execOn(dir.databasePath(), "UPDATE SOL_GENERAL SET CODIGO = 1, NOMBRE = '   ', FINICIO = '31/02/1998'"));
        const auto items = Completeness::missing(dir.databasePath(), "OPERADOR");
        QCOMPARE(whats(items), (QStringList{"actividad grabada en los datos de la empresa", "nombre o razón social",
                                            "fecha de inicio de actividad"}));
        QCOMPARE(Completeness::summary(items.mid(1, 1)),
                 QStringLiteral("Faltan: nombre o razón social (página de la empresa)."));

        // The other kinds ask for their own pages.
        QCOMPARE(whats(Completeness::missing(dir.databasePath(), "TRANSPORTISTA")).mid(3),
                 (QStringList{"vehículos", "residuos que transporta", "memoria técnica", "documentación"}));
        // (the kind stored now is the generator's)
        QCOMPARE(whats(Completeness::missing(dir.databasePath(), "GENERADOR")),
                 (QStringList{"nombre o razón social", "fecha de inicio de actividad", "actividades",
                              "planta o unidad generadora", "categorías de control", "residuos",
                              "medidas para minimizar la corriente de desechos", "método de análisis de lixiviado",
                              "documentación"}));
        // No kind chosen: the common part, and the kind itself.
        QCOMPARE(whats(Completeness::missing(dir.databasePath(), "")),
                 (QStringList{"actividad grabada en los datos de la empresa", "nombre o razón social",
                              "fecha de inicio de actividad"}));
    }

    // A stored CUIT that is not one (eleven digits, the last its check digit)
    // is said, after the company's part, with whose it is; nothing else
    // changes, and a valid one says nothing.
    void wrongCuitsAreSaid_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("said");  // empty: nothing
        QTest::newRow("company, check digit") << "UPDATE SOL_GENERAL SET CUIT = '30712345678'"
                                              << "CUIT válida de la empresa: la CUIT grabada (30712345678) tiene mal el dígito verificador";
        QTest::newRow("company, ten digits") << "UPDATE SOL_GENERAL SET CUIT = '3071234567'"
                                             << "CUIT válida de la empresa: la CUIT grabada («3071234567») no es un número de 11 dígitos";
        QTest::newRow("company, with dashes") << "UPDATE SOL_GENERAL SET CUIT = '30-71234567-1'"
                                              << "CUIT válida de la empresa: la CUIT grabada («30-71234567-1») no es un número de 11 dígitos";
        QTest::newRow("company, letters") << "UPDATE SOL_GENERAL SET CUIT = 'ABCDEFGHIJK'"
                                          << "CUIT válida de la empresa: la CUIT grabada («ABCDEFGHIJK») no es un número de 11 dígitos";
        // 11 - sum mod 11 = 11 gives 0; a sum that would give 10 has no valid check digit.
        QTest::newRow("company, check digit 0") << "UPDATE SOL_GENERAL SET CUIT = '20000000060'" << "";
        QTest::newRow("company, no check digit possible")
            << "UPDATE SOL_GENERAL SET CUIT = '27876543210'"
            << "CUIT válida de la empresa: la CUIT grabada (27876543210) tiene mal el dígito verificador";
        QTest::newRow("administrator") << "UPDATE ADMINIST SET CUIT2 = '20123456780'"
                                       << "CUIT/L válida de PEREZ (administradores de la sociedad): la CUIT/L grabada (20123456780) tiene mal el dígito verificador";
        QTest::newRow("director, second row")
            << "INSERT INTO DIRECTOR (NOMBRE, CUIT2) VALUES ('ANA', '20123456786'), ('BETO', '2012345678')"
            << "CUIT/L válida de BETO (directores de la sociedad): la CUIT/L grabada («2012345678») no es un número de 11 dígitos";
        QTest::newRow("legal representative, none") << "UPDATE REPLEGAL SET CUIT2 = NULL"
                                                    << "CUIT/L válida de GOMEZ (representante legal): no está grabada";
        QTest::newRow("technical representative") << "UPDATE REPTECNI SET CUIT2 = '27301112226'"
                                                  << "CUIT/L válida de LOPEZ (representante técnico): la CUIT/L grabada (27301112226) tiene mal el dígito verificador";
    }
    void wrongCuitsAreSaid()
    {
        QFETCH(QString, change);
        QFETCH(QString, said);
        TestProgramDir dir;
        fill(dir.databasePath());
        QVERIFY(execOn(dir.databasePath(), change));
        const auto items = Completeness::missing(dir.databasePath(), "OPERADOR");
        QCOMPARE(whats(items), said.isEmpty() ? QStringList() : QStringList{said});
        if (!said.isEmpty()) {
            QCOMPARE(items.first().page, QStringLiteral("página de la empresa"));
            QCOMPARE(items.first().pageName, QStringLiteral("Form1"));
        }
    }
};

QTEST_MAIN(TestDeclaration)
#include "tst_declaration.moc"
