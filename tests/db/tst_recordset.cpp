// The record set and the Records:: patterns, against a fresh copy of the
// delivered database, read back with a connection of the test's own.
#include "core/db/Database.h"
#include "core/Failure.h"
#include "core/db/RecordSet.h"
#include "core/db/Records.h"
#include "support/TestSupport.h"

#include <QSignalSpy>
#include <QtTest>

using Rows = QList<QVariantList>;
Q_DECLARE_METATYPE(Rows)

namespace {

void insertNames(const QString &db, const QString &table, const QStringList &names)
{
    for (const QString &n : names)
        QVERIFY(execOn(db, QStringLiteral("INSERT INTO %1 (NOMBRE) VALUES (?)").arg(table), {n}));
}

QStringList column(const QString &db, const QString &sql)
{
    QStringList out;
    for (const QVariantList &r : queryRows(db, sql))
        out << (r.value(0).isNull() ? QStringLiteral("<null>") : r.value(0).toString());
    return out;
}

// Officers "N0" ... "N<n - 1>" in ADMINIST, in one statement; their names.
QStringList storeNames(const QString &db, int n)
{
    QStringList names;
    if (n == 0)
        return names;
    if (!execOn(db, QStringLiteral("WITH RECURSIVE k(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM k WHERE i < %1) "
                                   "INSERT INTO ADMINIST (NOMBRE) SELECT 'N' || i FROM k").arg(n - 1)))
        return names;
    for (int i = 0; i < n; ++i)
        names << QStringLiteral("N%1").arg(i);
    return names;
}

QStringList walk(RecordSet &rs, const QString &field)
{
    QStringList seen;
    rs.MoveFirst();
    while (!rs.Eof()) {
        seen << rs.Fields(field).toString();
        rs.MoveNext();
    }
    return seen;
}

} // namespace

class TestRecordSet : public QObject
{
    Q_OBJECT
private slots:
    void refresh_data();
    void refresh();
    void appendReadsBackExactly_data();
    void appendReadsBackExactly();
    void editRewritesOnlyThatRow();
    void cancelUpdate();
    void removeRow();
    void fieldNames();
    void saveSingleKeepsOneRow();
    void saveSingleOnTwoRowsRewritesFirst();
    void loadSingleSkipsNulls();
    void largeTableReadInBlocks();
    void rowsFetchedAsAskedFor();
    void fetchEdges_data();
    void fetchEdges();
};

void TestRecordSet::refresh_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("inserted");
    QTest::newRow("empty") << "ADMINIST" << QStringList{};
    QTest::newRow("one") << "DIRECTOR" << QStringList{"UNO"};
    // Insertion order, not sorted by any field.
    QTest::newRow("unsorted") << "REPLEGAL" << QStringList{"ZETA", "ALFA", "MEDIO", "ALFA", ""};
}

void TestRecordSet::refresh()
{
    QFETCH(QString, table);
    QFETCH(QStringList, inserted);
    TestProgramDir dir;
    insertNames(dir.databasePath(), table, inserted);
    // An index on the field must not change the order either.
    QVERIFY(execOn(dir.databasePath(), QStringLiteral("CREATE INDEX IX ON %1 (NOMBRE)").arg(table)));

    RecordSet rs(table);
    QSignalSpy refreshed(&rs, &RecordSet::refreshed);
    rs.Refresh();
    QCOMPARE(refreshed.count(), 1);
    QCOMPARE(rs.RecordCount(), inserted.size());
    QCOMPARE(rs.Eof(), inserted.isEmpty());
    QCOMPARE(rs.currentRow(), inserted.isEmpty() ? -1 : 0);
    if (!inserted.isEmpty())
        QCOMPARE(rs.Fields("NOMBRE").toString(), inserted.first());
    QCOMPARE(walk(rs, "NOMBRE"), inserted);
    // Past the last row MoveNext stays past it.
    rs.MoveNext();
    QVERIFY(rs.Eof());

    // Rows stored meanwhile by someone else show after the next Refresh.
    insertNames(dir.databasePath(), table, {"NUEVA"});
    QCOMPARE(rs.RecordCount(), inserted.size());
    rs.Refresh();
    QCOMPARE(walk(rs, "NOMBRE"), inserted + QStringList{"NUEVA"});
}

void TestRecordSet::appendReadsBackExactly_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("storedAs");  // typeof() in the file
    QTest::newRow("plain") << "RESIDUO" << QVariant("ACEITE USADO") << "text";
    QTest::newRow("empty text stays empty") << "RESIDUO" << QVariant(QString("")) << "text";
    QTest::newRow("null QString is empty text") << "RESIDUO" << QVariant(QString()) << "text";
    QTest::newRow("single blank") << "RESIDUO" << QVariant(" ") << "text";
    QTest::newRow("trailing blank") << "TIPO" << QVariant("LIQUIDOS ") << "text";
    QTest::newRow("quotes") << "RESIDUO" << QVariant("O'BRIEN \"EL\" `X` ''") << "text";
    QTest::newRow("sql metacharacters") << "RESIDUO" << QVariant("'; DROP TABLE GEN_RESI;--") << "text";
    QTest::newRow("percent and question") << "RESIDUO" << QVariant("%1 ? :a @b $c") << "text";
    QTest::newRow("unicode") << "RESIDUO" << QVariant(QString::fromUtf8("ÑANDÚ ¿Ü? € 漢字 😀")) << "text";
    QTest::newRow("line breaks") << "ALMACENA" << QVariant("A\r\nB\rC\nD\t") << "text";
    QTest::newRow("embedded nul") << "ALMACENA" << QVariant(QString("A") + QChar(0) + "B") << "text";
    QTest::newRow("1 MB") << "ALMACENA" << QVariant(QString(1 << 20, QChar(u'ñ'))) << "text";
    QTest::newRow("digits stay text") << "CANTIDAD" << QVariant("007") << "text";
    QTest::newRow("null") << "RESIDUO" << QVariant() << "null";
}

void TestRecordSet::appendReadsBackExactly()
{
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    QFETCH(QString, storedAs);
    TestProgramDir dir;
    const QString db = dir.databasePath();
    QVERIFY(execOn(db, "INSERT INTO GEN_RESI (RESIDUO) VALUES ('PRIMERA')"));

    RecordSet rs("GEN_RESI");
    rs.Refresh();
    QSignalSpy inserted(&rs, &RecordSet::rowInserted);
    rs.AddNew();
    rs.setField("TIPO", "SOLIDOS");
    rs.setField(field, value);
    if (field != "TIPO")
        QCOMPARE(rs.Fields("TIPO").toString(), QStringLiteral("SOLIDOS"));  // pending value reads back
    rs.Update();
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(rs.RecordCount(), 2);
    QCOMPARE(rs.currentRow(), 1);

    const QString expected = value.isNull() ? QString() : value.toString();
    const QVariant cached = rs.Fields(field);
    QCOMPARE(cached.isNull(), storedAs == "null");
    QCOMPARE(cached.toString(), expected);

    const Rows file = queryRows(db, QStringLiteral("SELECT typeof(%1), %1, TIPO, RESIDUO FROM GEN_RESI ORDER BY rowid").arg(field));
    QCOMPARE(file.size(), 2);
    QCOMPARE(file[0].value(3).toString(), QStringLiteral("PRIMERA"));
    QCOMPARE(file[1].value(0).toString(), storedAs);
    QCOMPARE(file[1].value(1).toString(), expected);
    QCOMPARE(file[1].value(2).toString(), field == "TIPO" ? expected : QStringLiteral("SOLIDOS"));
    QVERIFY(queryRows(db, "SELECT name FROM sqlite_master WHERE name = 'GEN_RESI'").size() == 1);

    // Another record set reads the same.
    RecordSet again("GEN_RESI");
    again.Refresh();
    again.MoveNext();
    QCOMPARE(again.Fields(field).toString(), expected);
    QCOMPARE(again.Fields(field).isNull(), storedAs == "null");
}

void TestRecordSet::editRewritesOnlyThatRow()
{
    TestProgramDir dir;
    const QString db = dir.databasePath();
    QVERIFY(execOn(db, "INSERT INTO ADMINIST (NOMBRE, CARGO) VALUES ('A', 'CA'), ('B', 'CB'), ('C', 'CC')"));
    const Rows before = queryRows(db, "SELECT rowid, NOMBRE, TIPDOC, CARGO FROM ADMINIST ORDER BY rowid");

    RecordSet rs("ADMINIST");
    rs.Refresh();
    rs.MoveFirst();
    rs.MoveNext();
    QSignalSpy updated(&rs, &RecordSet::rowUpdated);
    rs.setField("NOMBRE", "B2");
    rs.setField("TIPDOC", "DNI");
    QCOMPARE(rs.Fields("NOMBRE").toString(), QStringLiteral("B2"));
    rs.Update();
    QCOMPARE(updated.count(), 1);
    QCOMPARE(updated.at(0).at(0).toInt(), 1);
    QCOMPARE(rs.RecordCount(), 3);
    QCOMPARE(rs.Fields("CARGO").toString(), QStringLiteral("CB"));  // not assigned: kept

    Rows expected = before;
    expected[1][1] = "B2";
    expected[1][2] = "DNI";
    const Rows after = queryRows(db, "SELECT rowid, NOMBRE, TIPDOC, CARGO FROM ADMINIST ORDER BY rowid");
    QCOMPARE(after.size(), 3);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            QCOMPARE(after[r][c].toString(), expected[r][c].toString());
    QCOMPARE(walk(rs, "NOMBRE"), (QStringList{"A", "B2", "C"}));

    // A row removed meanwhile by someone else: the edit fails, nothing added.
    QVERIFY(execOn(db, "DELETE FROM ADMINIST WHERE NOMBRE = 'C'"));
    rs.MoveFirst();
    rs.MoveNext();
    rs.MoveNext();
    rs.setField("NOMBRE", "C2");
    try {
        rs.Update();
        QFAIL("no Failure");
    } catch (const Failure &e) {
        QCOMPARE(e.cause(), QStringLiteral("LA FILA YA NO ESTA EN LA TABLA ADMINIST"));
    }
    QCOMPARE(rs.Fields("NOMBRE").toString(), QStringLiteral("C"));
    QCOMPARE(column(db, "SELECT NOMBRE FROM ADMINIST ORDER BY rowid"), (QStringList{"A", "B2"}));
}

void TestRecordSet::cancelUpdate()
{
    TestProgramDir dir;
    const QString db = dir.databasePath();
    insertNames(db, "DIRECTOR", {"X"});
    RecordSet rs("DIRECTOR");
    rs.Refresh();

    rs.AddNew();
    rs.setField("NOMBRE", "NUEVO");
    rs.CancelUpdate();
    rs.Update();  // nothing pending: stores nothing
    QCOMPARE(rs.RecordCount(), 1);

    rs.setField("NOMBRE", "CAMBIADO");
    rs.CancelUpdate();
    QCOMPARE(rs.Fields("NOMBRE").toString(), QStringLiteral("X"));

    // Moving away drops a pending edit too.
    rs.setField("NOMBRE", "CAMBIADO");
    rs.MoveFirst();
    rs.Update();
    QCOMPARE(rs.Fields("NOMBRE").toString(), QStringLiteral("X"));
    QCOMPARE(column(db, "SELECT NOMBRE FROM DIRECTOR"), QStringList{"X"});
}

void TestRecordSet::removeRow()
{
    TestProgramDir dir;
    const QString db = dir.databasePath();
    insertNames(db, "REPTECNI", {"A", "B", "C"});
    RecordSet rs("REPTECNI");
    rs.Refresh();
    rs.setCurrentRow(2);
    QSignalSpy removed(&rs, &RecordSet::rowRemoved);
    rs.removeRow(1);
    QCOMPARE(removed.count(), 1);
    QCOMPARE(rs.RecordCount(), 2);
    QCOMPARE(column(db, "SELECT NOMBRE FROM REPTECNI ORDER BY rowid"), (QStringList{"A", "C"}));
    rs.removeRow(1);
    QCOMPARE(rs.currentRow(), 0);  // the current row stays on a row
    rs.removeRow(5);               // out of range: nothing
    QCOMPARE(column(db, "SELECT NOMBRE FROM REPTECNI ORDER BY rowid"), QStringList{"A"});
    // An append after a removal goes to the end.
    Records::append(rs, {{"NOMBRE", "D"}});
    rs.Refresh();
    QCOMPARE(walk(rs, "NOMBRE"), (QStringList{"A", "D"}));
}

void TestRecordSet::fieldNames()
{
    TestProgramDir dir;
    const QString db = dir.databasePath();
    // A table is named exactly as the program makes it; the pages' field
    // names are matched without case too.
    RecordSet lower("sol_general");
    QVERIFY_THROWS_EXCEPTION(Failure, lower.Refresh());
    RecordSet rs("SOL_GENERAL");
    rs.Refresh();
    Records::append(rs, {{"nombre", "EMPRESA"}, {"Codigo", 2}});
    QCOMPARE(rs.Fields("NOMBRE").toString(), QStringLiteral("EMPRESA"));
    QCOMPARE(rs.Fields("codigo").toInt(), 2);
    QCOMPARE(queryRows(db, "SELECT NOMBRE, CODIGO, typeof(CODIGO) FROM SOL_GENERAL"),
             (Rows{{"EMPRESA", 2, "integer"}}));

    auto causeOf = [](const std::function<void()> &f) {
        try {
            f();
        } catch (const Failure &e) {
            return e.cause();
        }
        return QStringLiteral("<no Failure>");
    };
    const QString unknown = QStringLiteral("FALTA EL CAMPO NO_EXISTE EN LA TABLA SOL_GENERAL");
    QCOMPARE(causeOf([&] { rs.Fields("NO_EXISTE"); }), unknown);
    QCOMPARE(causeOf([&] { rs.setField("NO_EXISTE", "X"); }), unknown);
    // An unknown field in the middle of an append stores nothing.
    QCOMPARE(causeOf([&] { Records::append(rs, {{"NOMBRE", "OTRA"}, {"NO_EXISTE", "X"}}); }), unknown);
    QCOMPARE(rs.RecordCount(), 1);
    QCOMPARE(queryRows(db, "SELECT COUNT(*) FROM SOL_GENERAL").value(0).value(0).toInt(), 1);
    // No current row.
    RecordSet empty("GEN_LIXI");
    empty.Refresh();
    QCOMPARE(causeOf([&] { empty.Fields("LIXIVIADO"); }), QStringLiteral("NO HAY UNA FILA ACTUAL"));
    QCOMPARE(causeOf([&] { empty.setField("LIXIVIADO", "X"); }), QStringLiteral("NO HAY UNA FILA ACTUAL"));
    // Not yet opened.
    RecordSet closed("GEN_LIXI");
    QCOMPARE(causeOf([&] { closed.AddNew(); }), QStringLiteral("LA TABLA GEN_LIXI NO ESTA ABIERTA"));
}

void TestRecordSet::saveSingleKeepsOneRow()
{
    TestProgramDir dir;
    const QString db = dir.databasePath();
    RecordSet rs("GEN_UBIC");
    rs.Refresh();
    Records::saveSingle(rs, {{"CALLE", "SAN MARTIN"}, {"NUMERO", "100"}});
    for (int i = 0; i < 5; ++i)
        Records::saveSingle(rs, {{"CALLE", QStringLiteral("CALLE %1").arg(i)}});
    QCOMPARE(rs.RecordCount(), 1);
    QCOMPARE(queryRows(db, "SELECT CALLE, NUMERO FROM GEN_UBIC"), (Rows{{"CALLE 4", "100"}}));

    // A second record set whose cache is older than the stored row still
    // rewrites it instead of adding another.
    TestProgramDir other;
    RecordSet first("GEN_UBIC"), second("GEN_UBIC");
    first.Refresh();
    second.Refresh();
    Records::saveSingle(first, {{"CALLE", "UNO"}});
    Records::saveSingle(second, {{"CALLE", "DOS"}});
    QCOMPARE(queryRows(other.databasePath(), "SELECT CALLE FROM GEN_UBIC"), (Rows{{"DOS"}}));
}

void TestRecordSet::saveSingleOnTwoRowsRewritesFirst()
{
    TestProgramDir dir;
    const QString db = dir.databasePath();
    QVERIFY(execOn(db, "INSERT INTO TRA_MTEC (MEMORIA) VALUES ('PRIMERA'), ('SEGUNDA')"));
    RecordSet rs("TRA_MTEC");
    rs.Refresh();
    rs.MoveNext();  // the current row does not matter
    Records::saveSingle(rs, {{"MEMORIA", "NUEVA"}});
    QCOMPARE(column(db, "SELECT MEMORIA FROM TRA_MTEC ORDER BY rowid"), (QStringList{"NUEVA", "SEGUNDA"}));
}

void TestRecordSet::loadSingleSkipsNulls()
{
    TestProgramDir dir;
    const QString db = dir.databasePath();
    RecordSet rs("GEN_MEDI");
    QStringList shown;
    auto show = [&](const QString &f, const QVariant &v) { shown << f + "=" + v.toString(); };
    QVERIFY(!Records::loadSingle(rs, {"SUSTITUC", "OTROS"}, show));
    QVERIFY(shown.isEmpty());

    QVERIFY(execOn(db, "INSERT INTO GEN_MEDI (SUSTITUC, CAMBIOTEC, OTROS) VALUES ('', NULL, ' ')"));
    QVERIFY(Records::loadSingle(rs, {"OTROS", "CAMBIOTEC", "SUSTITUC"}, show));
    QCOMPARE(shown, (QStringList{"OTROS= ", "SUSTITUC="}));
}

// Rows past the first block are read when first asked for, by position or
// after the row before them, in any order, and every row is the table's own.
void TestRecordSet::largeTableReadInBlocks()
{
    TestProgramDir dir;
    const QString db = dir.databasePath();
    const int n = 3 * RecordSet::BlockRows + 10;
    QStringList all = storeNames(db, n);

    RecordSet rs("ADMINIST");
    rs.Refresh();
    QCOMPARE(rs.RecordCount(), n);
    // The last block first, then one in the middle, then one after it.
    QCOMPARE(rs.value(n - 1, "NOMBRE").toString(), all.last());
    QCOMPARE(rs.value(RecordSet::BlockRows + 3, "NOMBRE").toString(), all.at(RecordSet::BlockRows + 3));
    QCOMPARE(rs.value(2 * RecordSet::BlockRows, "NOMBRE").toString(), all.at(2 * RecordSet::BlockRows));
    QCOMPARE(walk(rs, "NOMBRE"), all);
    Records::append(rs, {{"NOMBRE", "ULTIMA"}});
    QCOMPARE(rs.RecordCount(), n + 1);
    QCOMPARE(rs.value(n, "NOMBRE").toString(), QStringLiteral("ULTIMA"));

    // Rows removed behind a record set after it counted them, before it read
    // them, show as empty, and an edit of one of them stores nothing.
    RecordSet other("ADMINIST");
    other.Refresh();
    QCOMPARE(other.RecordCount(), n + 1);
    QVERIFY(execOn(db, "DELETE FROM ADMINIST WHERE NOMBRE IN (?, 'ULTIMA')", {all.last()}));
    QCOMPARE(other.RecordCount(), n + 1);
    QCOMPARE(other.value(n - 2, "NOMBRE").toString(), all.at(n - 2));
    QVERIFY(other.value(n - 1, "NOMBRE").isNull());
    QVERIFY(other.value(n, "NOMBRE").isNull());
    other.setCurrentRow(n);
    QVERIFY(other.Fields("NOMBRE").isNull());
    other.setField("NOMBRE", "CAMBIO");
    QVERIFY_THROWS_EXCEPTION(Failure, other.Update());
    QCOMPARE(queryRows(db, "SELECT count(*) FROM ADMINIST WHERE NOMBRE = 'CAMBIO'").value(0).value(0).toInt(), 0);
    // The whole table in one read, as the catalogue search does.
    RecordSet third("ADMINIST");
    third.Refresh();
    QVERIFY(third.readAll());
    QCOMPARE(third.RecordCount(), n - 1);
    QCOMPARE(third.value(n - 2, "NOMBRE").toString(), all.at(n - 2));
}

// Refresh reads one block and counts nothing; the rest of the table becomes
// known a block at a time as it is asked for, and a store or a removal made
// while rows remain unknown keeps every row once, in the table's order.
void TestRecordSet::rowsFetchedAsAskedFor()
{
    TestProgramDir dir;
    const QString db = dir.databasePath();
    const int n = 3 * RecordSet::BlockRows + 10;
    QStringList all = storeNames(db, n);

    RecordSet rs("ADMINIST");
    QSignalSpy fetched(&rs, &RecordSet::rowsFetched);
    rs.Refresh();
    QCOMPARE(rs.knownRowCount(), RecordSet::BlockRows);
    QVERIFY(rs.canFetchMore());
    QVERIFY(rs.value(RecordSet::BlockRows, "NOMBRE").isNull());
    rs.fetchMore();
    QCOMPARE(rs.knownRowCount(), 2 * RecordSet::BlockRows);
    QCOMPARE(fetched.size(), 1);
    QCOMPARE(fetched.at(0), (QVariantList{RecordSet::BlockRows, 2 * RecordSet::BlockRows - 1}));
    // MoveNext goes on past the rows known, to the table's end.
    QCOMPARE(walk(rs, "NOMBRE"), all);
    QVERIFY(!rs.canFetchMore());
    QCOMPARE(rs.RecordCount(), n);

    // An append while most rows are unknown lands after all of them.
    RecordSet adding("ADMINIST");
    adding.Refresh();
    Records::append(adding, {{"NOMBRE", "ULTIMA"}});
    all << QStringLiteral("ULTIMA");
    QCOMPARE(adding.knownRowCount(), n + 1);
    QCOMPARE(adding.currentRow(), n);
    QCOMPARE(adding.Fields("NOMBRE").toString(), QStringLiteral("ULTIMA"));
    QCOMPARE(walk(adding, "NOMBRE"), all);
    QCOMPARE(column(db, "SELECT NOMBRE FROM ADMINIST ORDER BY rowid"), all);

    // A removal among the rows known: the rows fetched after it are the
    // table's others, none twice.
    RecordSet removing("ADMINIST");
    removing.Refresh();
    removing.removeRow(5);
    all.removeAt(5);
    QCOMPARE(removing.knownRowCount(), RecordSet::BlockRows - 1);
    QCOMPARE(walk(removing, "NOMBRE"), all);
    QCOMPARE(column(db, "SELECT NOMBRE FROM ADMINIST ORDER BY rowid"), all);

    // The single-record patterns ask only whether a first row exists.
    RecordSet single("ADMINIST");
    QVERIFY(Records::loadSingle(single, {"NOMBRE"}, [](const QString &, const QVariant &) {}));
    Records::saveSingle(single, {{"NOMBRE", "PRIMERA"}});
    QCOMPARE(column(db, "SELECT NOMBRE FROM ADMINIST ORDER BY rowid LIMIT 2"), (QStringList{"PRIMERA", all.at(1)}));
    QCOMPARE(queryRows(db, "SELECT count(*) FROM ADMINIST").value(0).value(0).toInt(), int(all.size()));
}

// Tables of no rows, of exactly one block, of one row more: fetched to their
// end, each row once.
void TestRecordSet::fetchEdges_data()
{
    QTest::addColumn<int>("rows");
    QTest::newRow("empty") << 0;
    QTest::newRow("one block") << RecordSet::BlockRows;
    QTest::newRow("one block and one row") << RecordSet::BlockRows + 1;
}

void TestRecordSet::fetchEdges()
{
    QFETCH(int, rows);
    TestProgramDir dir;
    const QStringList names = storeNames(dir.databasePath(), rows);
    QCOMPARE(names.size(), rows);
    RecordSet rs("ADMINIST");
    rs.Refresh();
    QCOMPARE(rs.canFetchMore(), rows >= RecordSet::BlockRows);
    QCOMPARE(rs.Eof(), rows == 0);
    for (int i = 0; i < 10 && rs.canFetchMore(); ++i)
        rs.fetchMore();
    QVERIFY(!rs.canFetchMore());
    QCOMPARE(rs.knownRowCount(), rows);
    QCOMPARE(rs.RecordCount(), rows);
    if (rows > 0)
        QCOMPARE(rs.value(rows - 1, "NOMBRE").toString(), names.last());
}

QTEST_MAIN(TestRecordSet)
#include "tst_recordset.moc"
