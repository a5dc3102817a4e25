// The grid over a record set: choosing a row makes it current, cells take no
// typing, Delete asks before removing a list row, and a large table binds.
#include "core/db/RecordSet.h"
#include "gui/widgets/DataGrid.h"
#include "support/TestSupport.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QAbstractItemModelTester>
#include <QScrollBar>
#include <QTextLayout>
#include <QtTest>

namespace {

const QString DeleteTitle = QStringLiteral("ELIMINAR FILA");

QStringList fileNames(const QString &db)
{
    QStringList out;
    for (const QVariantList &r : queryRows(db, "SELECT NOMBRE FROM ADMINIST ORDER BY rowid"))
        out << r.value(0).toString();
    return out;
}

void clickRow(DataGrid &grid, int row, int column = 0)
{
    const QRect cell = grid.visualRect(grid.model()->index(row, column));
    QVERIFY(cell.isValid());
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
}

// The characters of `text` met from left to right, laid out in one line as a
// grid's cell lays it out (left to right): the place in the text nearest to
// each point along the line, inside its ends.
QList<int> placesAlong(const QString &text, const QFont &font)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    QList<int> places;
    for (double x = 1; x < line.naturalTextWidth() - 1; x += 2)
        places << line.xToCursor(x);
    return places;
}

} // namespace

class TestDataGrid : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void columnsAndRowChoice();
    void cellsTakeNoTyping();
    void bindAgainLeavesTheEarlier();
    void deleteAsks_data();
    void deleteAsks();
    void questionNamesTheRow_data();
    void questionNamesTheRow();
    void largeTable();
    void modelStaysConsistent();
    void unreadableRowsSaySo();
    void columnsFitTheirTexts();
    void valuesShownAsStored();

private:
    std::unique_ptr<TestProgramDir> m_dir;
    std::unique_ptr<RecordSet> m_rs;
    std::unique_ptr<DataGrid> m_grid;
    QString db() const { return m_dir->databasePath(); }
    void open(bool removable)
    {
        m_rs = std::make_unique<RecordSet>("ADMINIST");
        m_rs->Refresh();
        m_grid = std::make_unique<DataGrid>();
        m_grid->setObjectName("DataGrid1");
        m_grid->bind(m_rs.get(), {{"NOMBRE", "NOMBRE"}, {"TIPO", "TIPDOC"}, {"CARGO-TITULO", "CARGO"}}, removable);
        m_grid->setActions(Messages::gridActions());
        m_grid->resize(500, 300);
        m_grid->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_grid.get()));
    }
};

void TestDataGrid::init()
{
    m_dir = std::make_unique<TestProgramDir>();
    QVERIFY(execOn(db(), "INSERT INTO ADMINIST (NOMBRE, TIPDOC, CARGO) VALUES "
                         "('ANA', 'DNI', 'PRESIDENTE'), ('BETO', 'CI', NULL), ('CARLA', '', 'VOCAL')"));
}

void TestDataGrid::cleanup()
{
    m_grid.reset();
    m_rs.reset();
    m_dir.reset();
}

void TestDataGrid::columnsAndRowChoice()
{
    open(false);
    QAbstractItemModel *model = m_grid->model();
    QCOMPARE(model->rowCount(), 3);
    QCOMPARE(model->columnCount(), 3);
    QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("TIPO"));
    QCOMPARE(model->headerData(2, Qt::Horizontal).toString(), QStringLiteral("CARGO-TITULO"));
    QCOMPARE(model->index(0, 2).data().toString(), QStringLiteral("PRESIDENTE"));
    QVERIFY(model->index(1, 2).data().isNull());  // null shows empty
    QCOMPARE(model->index(2, 1).data().toString(), QString());

    // After Refresh the first row is current and marked.
    QCOMPARE(m_rs->currentRow(), 0);
    QCOMPARE(m_grid->currentIndex().row(), 0);

    clickRow(*m_grid, 2, 1);
    QCOMPARE(m_rs->currentRow(), 2);
    QCOMPARE(m_rs->Fields("NOMBRE").toString(), QStringLiteral("CARLA"));
    QVERIFY(m_grid->selectionModel()->isRowSelected(2, QModelIndex()));
    QTest::keyClick(m_grid.get(), Qt::Key_Up);
    QCOMPARE(m_rs->Fields("NOMBRE").toString(), QStringLiteral("BETO"));

    // The grid follows the record set's moves and appends.
    m_rs->MoveFirst();
    QCOMPARE(m_grid->currentIndex().row(), 0);
    m_rs->AddNew();
    m_rs->setField("NOMBRE", "DARIO");
    m_rs->Update();
    QCOMPARE(model->rowCount(), 4);
    QCOMPARE(model->index(3, 0).data().toString(), QStringLiteral("DARIO"));
    QCOMPARE(m_grid->currentIndex().row(), 3);
}

void TestDataGrid::cellsTakeNoTyping()
{
    open(true);
    clickRow(*m_grid, 1);
    QTest::mouseDClick(m_grid->viewport(), Qt::LeftButton, {}, m_grid->visualRect(m_grid->model()->index(1, 0)).center());
    QTest::keyClick(m_grid.get(), Qt::Key_F2);
    QTest::keyClicks(m_grid.get(), "XYZ");
    QTest::keyClick(m_grid.get(), Qt::Key_Return);
    QTest::ignoreMessage(QtWarningMsg, "edit: editing failed");
    m_grid->edit(m_grid->model()->index(1, 0));
    QTest::keyClicks(m_grid.get(), "XYZ");
    QVERIFY(m_grid->findChildren<QLineEdit *>().isEmpty());  // no cell editor ever opened
    QVERIFY(!(m_grid->model()->flags(m_grid->model()->index(1, 0)) & Qt::ItemIsEditable));
    QCOMPARE(m_grid->model()->index(1, 0).data().toString(), QStringLiteral("BETO"));
    QCOMPARE(fileNames(db()), (QStringList{"ANA", "BETO", "CARLA"}));
}

// Bound to a second record set, the grid hears nothing more of the first:
// its moves, refreshes and new rows neither move the second's current row nor
// refit the grid, and it may go while the grid lives on.
void TestDataGrid::bindAgainLeavesTheEarlier()
{
    open(false);
    RecordSet second("ADMINIST");
    second.Refresh();
    m_grid->bind(&second, {{"NOMBRE", "NOMBRE"}, {"CARGO", "CARGO"}});
    m_grid->setColumnWidth(0, 333);
    QSignalSpy resets(m_grid->model(), &QAbstractItemModel::modelReset);

    m_rs->setCurrentRow(2);
    QCOMPARE(second.currentRow(), 0);
    QCOMPARE(m_grid->currentIndex().row(), 0);
    m_rs->Refresh();
    m_rs->AddNew();
    m_rs->setField("NOMBRE", "DARIO");
    m_rs->Update();
    QCOMPARE(m_grid->columnWidth(0), 333);
    QCOMPARE(resets.size(), 0);
    QCOMPARE(m_grid->model()->rowCount(), 3);
    QCOMPARE(second.currentRow(), 0);

    m_rs.reset();
    second.setCurrentRow(1);
    QCOMPARE(m_grid->currentIndex().row(), 1);
    clickRow(*m_grid, 2);
    QCOMPARE(second.Fields("NOMBRE").toString(), QStringLiteral("CARLA"));
}

void TestDataGrid::deleteAsks_data()
{
    QTest::addColumn<bool>("removable");
    QTest::addColumn<bool>("answerYes");
    QTest::addColumn<QStringList>("left");
    QTest::newRow("yes") << true << true << QStringList{"ANA", "CARLA"};
    QTest::newRow("no") << true << false << QStringList{"ANA", "BETO", "CARLA"};
    // A catalogue grid: no question, nothing removed.
    QTest::newRow("not removable") << false << false << QStringList{"ANA", "BETO", "CARLA"};
}

void TestDataGrid::deleteAsks()
{
    QFETCH(bool, removable);
    QFETCH(bool, answerYes);
    QFETCH(QStringList, left);
    open(removable);
    clickRow(*m_grid, 1);
    BoxScript boxes;
    // The question names the row, and No is what Enter answers.
    if (removable)
        boxes.expect(QStringLiteral("¿Eliminar la fila 2 (BETO)?"), DeleteTitle, Messages::Buttons::YesNo,
                     answerYes ? Messages::Answer::Yes : Messages::Answer::No, Messages::Answer::No);
    QTest::keyClick(m_grid.get(), Qt::Key_Delete);
    VERIFY_BOXES(boxes);
    QCOMPARE(fileNames(db()), left);
    QCOMPARE(m_grid->model()->rowCount(), left.size());
    for (int r = 0; r < left.size(); ++r)
        QCOMPARE(m_grid->model()->index(r, 0).data().toString(), left[r]);
    // There is still a current row, and it is marked.
    QVERIFY(m_rs->currentRow() >= 0);
    QCOMPARE(m_grid->currentIndex().row(), m_rs->currentRow());

    if (removable && answerYes) {
        // Removing the last row leaves the one before it current.
        clickRow(*m_grid, 1);
        boxes.expect(QStringLiteral("¿Eliminar la fila 2 (CARLA)?"), DeleteTitle, Messages::Buttons::YesNo,
                     Messages::Answer::Yes);
        QTest::keyClick(m_grid.get(), Qt::Key_Delete);
        VERIFY_BOXES(boxes);
        QCOMPARE(fileNames(db()), QStringList{"ANA"});
        QCOMPARE(m_rs->Fields("NOMBRE").toString(), QStringLiteral("ANA"));
    }
}

void TestDataGrid::questionNamesTheRow_data()
{
    QTest::addColumn<QStringList>("naming");  // empty: the first column
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("question");
    QTest::newRow("first column") << QStringList{} << 0 << "¿Eliminar la fila 1 (ANA)?";
    QTest::newRow("two fields") << QStringList{"NOMBRE", "CARGO"} << 0 << "¿Eliminar la fila 1 (ANA - PRESIDENTE)?";
    QTest::newRow("a null field left out") << QStringList{"NOMBRE", "CARGO"} << 1 << "¿Eliminar la fila 2 (BETO)?";
    QTest::newRow("empty and filler left out") << QStringList{"TIPDOC", "CARGO"} << 3 << "¿Eliminar la fila 4?";
    QTest::newRow("lines joined") << QStringList{"NOMBRE"} << 4 << "¿Eliminar la fila 5 (PÉREZ, JUAN CARLOS DE LA PEÑA)?";
    QTest::newRow("long name cut") << QStringList{"CARGO"} << 4
                                   << QStringLiteral("¿Eliminar la fila 5 (%1…)?").arg(QString(79, QLatin1Char('X')));
    // A description's closing stop does not stand before the bracket.
    QTest::newRow("closing stop left out") << QStringList{"NOMBRE", "CARGO"} << 5
                                           << "¿Eliminar la fila 6 (Y21 - COMPUESTOS DE CROMO HEXAVALENTE)?";
}

void TestDataGrid::questionNamesTheRow()
{
    QFETCH(QStringList, naming);
    QFETCH(int, row);
    QFETCH(QString, question);
    QVERIFY(execOn(db(),
                   "INSERT INTO ADMINIST (NOMBRE, TIPDOC, CARGO) VALUES ('DORA', '', '-'), (?, 'LE', ?), "
                   "('Y21', 'DNI', 'COMPUESTOS DE CROMO HEXAVALENTE.')",
                   {QStringLiteral("PÉREZ, JUAN CARLOS\r\nDE LA PEÑA"), QString(100, QLatin1Char('X'))}));
    open(true);
    if (!naming.isEmpty())
        m_grid->nameRowsBy(naming);
    clickRow(*m_grid, row);
    BoxScript boxes;
    boxes.expect(question, DeleteTitle, Messages::Buttons::YesNo, Messages::Answer::No, Messages::Answer::No);
    QTest::keyClick(m_grid.get(), Qt::Key_Delete);
    VERIFY_BOXES(boxes);
    QCOMPARE(fileNames(db()).size(), 6);
}

void TestDataGrid::largeTable()
{
    QVERIFY(execOn(db(), "WITH RECURSIVE n(i) AS (SELECT 4 UNION ALL SELECT i + 1 FROM n WHERE i < 10000) "
                         "INSERT INTO ADMINIST (NOMBRE, CARGO) SELECT 'PERSONA ' || i, 'C' || i FROM n"));
    open(true);
    // The grid holds what it shows, and more as it is scrolled to its end.
    QCOMPARE(m_grid->model()->rowCount(), RecordSet::BlockRows);
    QCOMPARE(rowsWhenScrolled(m_grid.get()), 10000);
    QCOMPARE(m_grid->model()->index(9999, 0).data().toString(), QStringLiteral("PERSONA 10000"));
    m_grid->scrollToBottom();
    QTest::qWait(1);
    QCOMPARE(m_grid->verticalScrollBar()->value(), m_grid->verticalScrollBar()->maximum());
    const int bottom = m_grid->rowAt(m_grid->viewport()->height() - 2);
    QVERIFY(bottom >= 9990);
    clickRow(*m_grid, bottom);
    QCOMPARE(m_rs->currentRow(), bottom);
    QCOMPARE(m_rs->Fields("NOMBRE").toString(), QStringLiteral("PERSONA %1").arg(bottom + 1));
    QTest::keyClick(m_grid.get(), Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(m_rs->Fields("CARGO").toString(), QStringLiteral("C10000"));
    QTest::keyClick(m_grid.get(), Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(m_rs->currentRow(), 0);
    QCOMPARE(m_grid->verticalScrollBar()->value(), 0);

    // Ctrl+End on a grid just opened goes to the table's last row, not to
    // the last one fetched; a row stored then is after it.
    m_rs->Refresh();
    QCOMPARE(m_grid->model()->rowCount(), RecordSet::BlockRows);
    QTest::keyClick(m_grid.get(), Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(m_rs->currentRow(), 9999);
    QCOMPARE(m_rs->Fields("CARGO").toString(), QStringLiteral("C10000"));
    m_rs->Refresh();
    m_rs->AddNew();
    m_rs->setField("NOMBRE", QStringLiteral("NUEVA"));
    m_rs->Update();
    QCOMPARE(m_grid->model()->rowCount(), 10001);
    QCOMPARE(m_grid->currentIndex().row(), 10000);
    QCOMPARE(m_grid->model()->index(10000, 0).data().toString(), QStringLiteral("NUEVA"));
    QCOMPARE(m_grid->model()->index(9999, 0).data().toString(), QStringLiteral("PERSONA 10000"));
}

// A block of rows that cannot be read (the table went from under the grid)
// says so, and is not shown as rows stored empty.
void TestDataGrid::unreadableRowsSaySo()
{
    QVERIFY(execOn(db(), "WITH RECURSIVE n(i) AS (SELECT 4 UNION ALL SELECT i + 1 FROM n WHERE i < 400) "
                         "INSERT INTO ADMINIST (NOMBRE, CARGO) SELECT 'PERSONA ' || i, 'C' || i FROM n"));
    open(false);
    RecordSet unfetched("ADMINIST");
    unfetched.Refresh();
    // Known but not read yet when the table goes.
    QCOMPARE(m_rs->RecordCount(), 400);
    QVERIFY(execOn(db(), "ALTER TABLE ADMINIST RENAME TO ADMINIST_OTRA"));
    const QAbstractItemModel *model = m_grid->model();
    QCOMPARE(model->index(0, 0).data().toString(), QStringLiteral("ANA"));
    const QString cause = QStringLiteral("NO SE PUDIERON LEER LAS FILAS DE LA TABLA ADMINIST: FALTA LA TABLA ADMINIST EN LA BASE DE DATOS");
    for (int column = 0; column < model->columnCount(); ++column) {
        QCOMPARE(model->index(300, column).data().toString(), QStringLiteral("NO SE PUDO LEER"));
        QCOMPARE(model->index(300, column).data(Qt::ToolTipRole).toString(), cause);
    }
    QCOMPARE(m_rs->readFailure(300), cause);
    QCOMPARE(m_rs->readFailure(0), QString());
    // Rows that cannot even be counted: one row that cannot be read stands
    // where they would be, never silently fewer rows; they are not fetched
    // again and again.
    RecordSetModel rows(&unfetched, {{"NOMBRE", "NOMBRE"}});
    QAbstractItemModelTester tester(&rows, QAbstractItemModelTester::FailureReportingMode::QtTest);
    unfetched.fetchMore();
    QCOMPARE(unfetched.knownRowCount(), RecordSet::BlockRows + 1);
    unfetched.fetchMore();
    QCOMPARE(rows.rowCount(), RecordSet::BlockRows + 1);
    QCOMPARE(rows.index(RecordSet::BlockRows - 1, 0).data().toString(), QStringLiteral("PERSONA 256"));
    QCOMPARE(rows.index(RecordSet::BlockRows, 0).data().toString(), QStringLiteral("NO SE PUDO LEER"));
    QCOMPARE(rows.index(RecordSet::BlockRows, 0).data(Qt::ToolTipRole).toString(), cause);
    // Once the table can be read again, counting it gives its rows, and no
    // row stands for them any more.
    QVERIFY(execOn(db(), "ALTER TABLE ADMINIST_OTRA RENAME TO ADMINIST"));
    QCOMPARE(unfetched.RecordCount(), 400);
    QCOMPARE(rows.rowCount(), 400);
    QCOMPARE(rows.index(RecordSet::BlockRows, 0).data().toString(), QStringLiteral("PERSONA 257"));
    QCOMPARE(unfetched.readFailure(RecordSet::BlockRows), QString());
}

// Appends, removals and refreshes are announced to the view in the order item
// models must follow; Qt's model tester fails the test on any breach.
void TestDataGrid::modelStaysConsistent()
{
    QVERIFY(execOn(db(), "WITH RECURSIVE n(i) AS (SELECT 4 UNION ALL SELECT i + 1 FROM n WHERE i < 600) "
                         "INSERT INTO ADMINIST (NOMBRE) SELECT 'PERSONA ' || i FROM n"));
    open(true);
    QAbstractItemModelTester tester(m_grid->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Rows fetched (the tester fetches too), a row removed among them, the
    // table counted by a store.
    m_grid->model()->fetchMore(QModelIndex());
    QVERIFY(m_grid->model()->rowCount() >= 2 * RecordSet::BlockRows);
    m_rs->removeRow(3);
    m_rs->AddNew();
    m_rs->setField("NOMBRE", QStringLiteral("ULTIMA"));
    m_rs->Update();
    QCOMPARE(m_grid->model()->rowCount(), 600);
    QCOMPARE(m_grid->model()->index(599, 0).data().toString(), QStringLiteral("ULTIMA"));
    QVERIFY(!m_grid->model()->canFetchMore(QModelIndex()));
    m_rs->setRecordSource("DIRECTOR");
    m_rs->Refresh();
    QVERIFY(execOn(db(), "DELETE FROM ADMINIST WHERE rowid > 3"));
    m_rs->setRecordSource("ADMINIST");
    m_rs->Refresh();
    m_rs->AddNew();
    m_rs->setField("NOMBRE", QStringLiteral("DIEGO"));
    m_rs->Update();
    QCOMPARE(m_grid->model()->rowCount(), 4);
    QCOMPARE(m_grid->model()->index(3, 0).data().toString(), QStringLiteral("DIEGO"));
    m_rs->removeRow(0);
    QCOMPARE(m_grid->model()->index(0, 0).data().toString(), QStringLiteral("BETO"));
    m_rs->setRecordSource("DIRECTOR");
    m_rs->Refresh();
    QCOMPARE(m_grid->model()->rowCount(), 0);
}

// A column is as wide as its texts ask, within a bound: a short code stays
// narrow, a long name gets the room; a longer row appended widens its column,
// and a column the user widened is not narrowed again.
void TestDataGrid::columnsFitTheirTexts()
{
    open(false);
    const int type = m_grid->columnWidth(1);
    const int name = m_grid->columnWidth(0);
    QVERIFY(type < name);
    m_rs->AddNew();
    m_rs->setField("NOMBRE", QStringLiteral("MARIA DE LOS ANGELES GUTIERREZ"));
    m_rs->setField("TIPDOC", QStringLiteral("PASAPORTE EXTRANJERO"));
    m_rs->Update();
    QVERIFY(m_grid->columnWidth(0) > name);
    QVERIFY(m_grid->columnWidth(1) > type);
    QVERIFY(m_grid->columnWidth(0) <= 40 * m_grid->fontMetrics().averageCharWidth());
    m_grid->setColumnWidth(1, 400);
    m_rs->AddNew();
    m_rs->setField("TIPDOC", QStringLiteral("DNI"));
    m_rs->Update();
    QCOMPARE(m_grid->columnWidth(1), 400);
}

// What a cell shows is what is stored: hidden characters shown, and a
// right-to-left letter among digits left in its place, in the stored order.
void TestDataGrid::valuesShownAsStored()
{
    const QString hebrew = QString::fromUtf8("\u05D0 6 12345678 20");
    QVERIFY(execOn(db(), "INSERT INTO ADMINIST (NOMBRE, TIPDOC) VALUES (?, ?)",
                   {hebrew, QString::fromUtf8("DN\u200BI\u00AD")}));
    open(false);
    QCOMPARE(m_grid->model()->index(3, 1).data().toString(), QStringLiteral("DN[U+200B]I[U+00AD]"));
    const QString shown = m_grid->model()->index(3, 0).data().toString();
    QCOMPARE(shown, QChar(0x202D) + hebrew + QChar(0x202C));
    const auto ordered = [&](const QString &text) {
        const QList<int> places = placesAlong(text, m_grid->font());
        return std::is_sorted(places.begin(), places.end());
    };
    // Laid out as it is, the digits would come before the letter.
    QVERIFY(!ordered(hebrew));
    QVERIFY(ordered(shown));
    QCOMPARE(m_grid->rowTitle(3), "fila 4 (" + shown + ")");
}

QTEST_MAIN(TestDataGrid)
#include "tst_datagrid.moc"
