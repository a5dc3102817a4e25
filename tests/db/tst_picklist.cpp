/*
 * Drives PickList as a user would, with clicks and keys on a bare window, and reads the result
 * back from the database. A test makes its TestProgramDir, changes catalogue tables where it needs
 * to, builds a Host and calls open() on the pick list. Rows then go from the upper grid (the
 * lookup set) through the add button to the target table, where written() finds them. A message
 * box has to be announced with expect() before the action that raises it, and VERIFY_BOXES settles
 * the account at the end.
 */
#include "core/input/InputTests.h"
#include "core/db/RecordSet.h"
#include "gui/widgets/DataGrid.h"
#include "gui/widgets/Notice.h"
#include "gui/forms/common/PickList.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>
#include <memory>

namespace {

// The pick lists by their names: page and upper grid.
QString nameOf(const PickList::Config &c)
{
    // The key is both names with one blank between, as in "frmGen1 DataGrid2". The test tables and
    // frameCaptions use the same form, so a change here has to be made there too.
    return QLatin1String(c.page) + QLatin1Char(' ') + QLatin1String(c.upperGrid);
}

// Hands out a reference into the list that PickList::instances() returns, not a copy, so that list
// has to outlive the use of the result.
const PickList::Config &instance(const QString &name)
{
    for (const PickList::Config &c : PickList::instances())
        if (nameOf(c) == name)
            return c;
    // qFatal ends the whole test program, so a misspelt name stops the run at once, and no return
    // is needed after it.
    qFatal("no pick list %s", qPrintable(name));
}

// The frame each instance stands in on its page.
const QMap<QString, QString> frameCaptions = {
    {"frmGen1 DataGrid2", "Actividades"},
    {"frmGen2 DataGrid2", "Categorías de Control"},
    {"frmGen2 DataGrid4", "Constituyentes"},
    {"frmGen5 DataGrid2", "Operaciones de Eliminación"},
    {"frmGen5 DataGrid4", "Operaciones de Recuperación"},
    {"frmGen7 DataGrid4", "Documentación"},
    {"frmOpe1 DataGrid4", "Documentación"},
    {"frmTra3 DataGrid2", "Características de Peligrosidad"},
    {"frmTra3 DataGrid4", "Descripción de Embalajes"},
    {"frmTra4 DataGrid2", "Categorías de Control"},
    {"frmTra4 DataGrid4", "Constituyentes"},
    {"frmTra5 DataGrid4", "Documentación"},
};

// A bare window with the controls a pick list instance names, laid out as on
// the pages, in the instance's frame: upper grid, "Otra" row, button, lower grid.
struct Host {
    // Members are destroyed in reverse order, so the window and its grids go before the record
    // sets they show. Declaring the window above the record sets would leave the grids pointing at
    // destroyed ones.
    RecordSet lookup;
    RecordSet target;
    // Used only when a second instance is built. The two lists then have a lookup each, but write
    // into the one target.
    RecordSet lookup2;
    QWidget window;
    PickList *pick = nullptr;
    // Stays null with a single instance. The helpers below take a null argument to mean pick, so
    // passing pick2 from such a Host would quietly work on the first list.
    PickList *pick2 = nullptr;

    // One instance, or two of one page sharing their target (pass `second`).
    explicit Host(const QString &name, const QString &second = QString())
    {
        window.setObjectName(QLatin1String(instance(name).page));
        auto *layout = new QVBoxLayout(&window);
        // PickList is handed the window and a grid name, not the widgets themselves, so the
        // controls of both instances stand in the window under their names before the first
        // build().
        addControls(layout, name);
        if (!second.isEmpty())
            addControls(layout, second);
        window.resize(700, 600);
        pick = build(name, lookup);
        if (!second.isEmpty())
            pick2 = build(second, lookup2);
        // Clicks and visualRect() need real geometry, which the layout gives the controls once the
        // window is shown.
        window.show();
    }

    // The same target goes into each list built here; only the lookup set differs.
    PickList *build(const QString &name, RecordSet &lookupSet)
    {
        return new PickList(&window, instance(name).upperGrid, &lookupSet, &target);
    }

    void addControls(QVBoxLayout *outer, const QString &name)
    {
        const PickList::Config &c = instance(name);
        // The caption matters to the tests: title() is expected to be this text in plain capitals.
        // A name without an entry in frameCaptions gives an empty caption.
        auto *frame = new QGroupBox(frameCaptions.value(name));
        // Done before the controls are made: this puts the frame under the window, so that the
        // findChild() below also sees what earlier calls added.
        outer->addWidget(frame);
        auto *layout = new QVBoxLayout(frame);
        // Takes ownership of w: it either ends up in the frame or is deleted at once. That happens
        // when the instance has no such control (a null name) or when the window already has one
        // of that name. For frmTra4 the second call finds the lower grid of the first and throws
        // its own away, so both lists share one grid.
        auto add = [&](QWidget *w, const char *control) {
            if (!control || window.findChild<QWidget *>(QString::fromLatin1(control))) {
                delete w;
                return;
            }
            w->setObjectName(QString::fromLatin1(control));
            layout->addWidget(w);
        };
        add(new DataGrid, c.upperGrid);
        // A null name here means that the instance has no "Otra" row, so neither the check box nor
        // its text box is made.
        if (c.checkBox) {
            add(new QCheckBox, c.checkBox);
            add(new QLineEdit, c.descriptionBox);
        }
        add(new QPushButton(QStringLiteral("&Agregar")), c.addButton);
        add(new DataGrid, c.lowerGrid);
    }

    template <class T>
    T *get(const char *name)
    {
        return control<T>(&window, QString::fromLatin1(name));
    }
    DataGrid *upper(PickList *p = nullptr) { return get<DataGrid>((p ? p : pick)->config().upperGrid); }
    // Takes no pick list argument, because two instances on one Host share their lower grid.
    DataGrid *lower() { return get<DataGrid>(pick->config().lowerGrid); }
    QCheckBox *check(PickList *p = nullptr) { return get<QCheckBox>((p ? p : pick)->config().checkBox); }
    QLineEdit *text(PickList *p = nullptr) { return get<QLineEdit>((p ? p : pick)->config().descriptionBox); }
    void clickAdd(PickList *p = nullptr)
    {
        QTest::mouseClick(get<QPushButton>((p ? p : pick)->config().addButton), Qt::LeftButton);
    }
    // The row is counted in the model, hidden rows included, and must already have been read, or
    // index() gives an invalid index. Scrolling comes first because the click goes to a point in
    // the viewport, and a row out of sight has none there.
    void choose(int row, PickList *p = nullptr)
    {
        DataGrid *g = upper(p);
        const QModelIndex idx = g->model()->index(row, 1);
        g->scrollTo(idx);
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(idx).center());
    }
    // Codes of the rows left in sight, in model order. The search hides rows and does not remove
    // them, so the place of a code in this list is not its row number. Rows the grid has not read
    // yet are missing.
    QStringList shownCodes(PickList *p = nullptr)
    {
        DataGrid *g = upper(p);
        QStringList codes;
        for (int r = 0; r < g->model()->rowCount(); ++r)
            if (!g->isRowHidden(r))
                codes << g->model()->index(r, 0).data().toString();
        return codes;
    }
};

// Tests compare entry n of this list with row n of the upper grid, so the order by rowid has to be
// the order in which the grid shows the catalogue.
QList<QVariantList> catalogue(const TestProgramDir &dir, const char *table)
{
    return queryRows(dir.databasePath(),
                     QStringLiteral("SELECT CODIGO, DESCRIP FROM %1 ORDER BY rowid").arg(QLatin1String(table)));
}

// The written rows: code field and DESCRIP, with SOLICITUD in front where the
// instance writes it.
QList<QVariantList> written(const TestProgramDir &dir, const PickList::Config &c)
{
    // The inner %1 is filled with the code field first, and the finished field list then goes into
    // the query. For frmGen7 DataGrid4 this gives SELECT CODIGO, DESCRIP FROM GEN_DOCU ORDER BY
    // rowid. Names are put in as text because SQL parameters can only stand for values.
    const QString fields = c.constants.isEmpty() ? QStringLiteral("%1, DESCRIP") : QStringLiteral("SOLICITUD, %1, DESCRIP");
    return queryRows(dir.databasePath(), QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid")
                                             .arg(fields.arg(QLatin1String(c.codeField)), QLatin1String(c.target)));
}

// The expected counterpart of a row from written(): both put SOLICITUD in front under the same
// condition, here with the value 10. Change the two together, or the columns no longer line up.
QVariantList row(const PickList::Config &c, const QVariant &code, const QVariant &descrip)
{
    QVariantList r;
    if (!c.constants.isEmpty())
        r << 10;
    r << code << descrip;
    return r;
}

// Replaces the whole table, and an empty list just clears it. A row given as one text, such as
// {"O01"}, gets NULL as its DESCRIP. Call it before open(), so that the pick list reads the new
// rows. The function is void because QVERIFY returns without a value when it fails.
void useCatalogue(const TestProgramDir &dir, const char *table, const QList<QStringList> &rows)
{
    QVERIFY(execOn(dir.databasePath(), QStringLiteral("DELETE FROM %1").arg(QLatin1String(table))));
    for (const QStringList &r : rows)
        QVERIFY(execOn(dir.databasePath(),
                       QStringLiteral("INSERT INTO %1 (CODIGO, DESCRIP) VALUES (?, ?)").arg(QLatin1String(table)),
                       {r.value(0), r.size() > 1 ? QVariant(r.at(1)) : QVariant()}));
}

} // namespace

// Tests declare the program directory first and the Host after it, so the record sets are gone
// before the directory is cleared away.
class TestPickList : public QObject
{
    Q_OBJECT
private slots:
    void instances_data()
    {
        QTest::addColumn<QString>("name");
        // The rows come from the program's own list, so a new instance is tested without a change
        // here. It does need an entry in frameCaptions, since its title is compared with the
        // caption.
        for (const PickList::Config &c : PickList::instances())
            QTest::newRow(qPrintable(nameOf(c) + QLatin1Char(' ') + QLatin1String(c.target))) << nameOf(c);
    }

    // First row right after open, the same entry twice, then a chosen row; no
    // box, and the "Otra" controls untouched by catalogue rows.
    void instances()
    {
        QFETCH(QString, name);
        TestProgramDir dir;
        BoxScript boxes;
        const PickList::Config &c = instance(name);
        const QList<QVariantList> cat = catalogue(dir, c.catalogue);
        // The test adds the third catalogue row, so fewer than three would make cat[2] and
        // choose(2) run past the end.
        QVERIFY(cat.size() >= 3);

        Host host(name);
        host.pick->open();
        // open() itself makes the first row current, which is why the add button works below
        // before anything has been chosen.
        QCOMPARE(host.lookup.currentRow(), 0);
        // The grid reads its rows in blocks, so the full count shows only after scrolling to the
        // end. Scrolling must not move the current row: the next two clicks still expect cat[0].
        QCOMPARE(rowsWhenScrolled(host.upper()), cat.size());
        host.upper()->scrollToTop();
        QCOMPARE(host.upper()->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("CODIGO"));
        QCOMPARE(host.upper()->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("DESCRIP"));
        // The lower grid shows the code field, except on the shared list of
        // categories and constituents, where it is captioned CODIGO.
        QCOMPARE(host.lower()->model()->headerData(0, Qt::Horizontal).toString(),
                 QLatin1String(c.target) == "TRA_RESI" ? QStringLiteral("CODIGO") : QString::fromLatin1(c.codeField));
        // For example, "Operaciones de Eliminación" gives OPERACIONES DE ELIMINACION. The pick
        // list's own message boxes carry this title too.
        QCOMPARE(host.pick->title(), PickList::plainUpper(frameCaptions.value(name)));

        // Two clicks without a new choice: a repeated entry is neither refused nor merged, and
        // adding does not move on to the next row.
        host.clickAdd();
        host.clickAdd();
        host.choose(2);
        QCOMPARE(host.lookup.currentRow(), 2);
        host.clickAdd();

        const QList<QVariantList> expected = {row(c, cat[0][0], cat[0][1]), row(c, cat[0][0], cat[0][1]),
                                              row(c, cat[2][0], cat[2][1])};
        QCOMPARE(written(dir, c), expected);
        QCOMPARE(host.lower()->model()->rowCount(), 3);
        // New rows go to the end of the lower grid, so the third one added stands at index 2.
        // Column 1 is the description.
        QCOMPARE(host.lower()->model()->index(2, 1).data().toString(), cat[2][1].toString());
        QCOMPARE(host.lookup.currentRow(), 2);
        if (c.hasOther()) {
            QVERIFY(!host.check()->isChecked());
            QCOMPARE(host.text()->text(), QStringLiteral("Descripción"));
            QVERIFY(!host.text()->isEnabled());
        }
        VERIFY_BOXES(boxes);
    }

    // For each "Otra" the code written to the table and the number of characters its text box
    // takes, 60 or 80.
    void other_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("otherCode");
        QTest::addColumn<int>("limit");
        QTest::newRow("frmGen1 actividades") << "frmGen1 DataGrid2" << "999999" << 60;
        QTest::newRow("frmGen2 constituyentes") << "frmGen2 DataGrid4" << "Y48" << 60;
        QTest::newRow("frmGen5 eliminacion") << "frmGen5 DataGrid2" << "D16" << 80;
        QTest::newRow("frmGen5 recuperacion") << "frmGen5 DataGrid4" << "R14" << 80;
        // The code ends in an apostrophe. Pasted into an SQL text it would close the literal
        // early, so this row also shows that the value is written unharmed.
        QTest::newRow("frmTra4 categorias") << "frmTra4 DataGrid2" << "Y18'" << 60;
        QTest::newRow("frmTra4 constituyentes") << "frmTra4 DataGrid4" << "Y48" << 60;
    }

    // "Otra": enabled exactly while checked, the text as typed (untouched,
    // emptied, at the limit), reset after each row.
    void other()
    {
        QFETCH(QString, name);
        QFETCH(QString, otherCode);
        QFETCH(int, limit);
        TestProgramDir dir;
        BoxScript boxes;
        const PickList::Config &c = instance(name);
        Host host(name);
        host.pick->open();
        QCheckBox *check = host.check();
        QLineEdit *text = host.text();
        QCOMPARE(check->text(), QStringLiteral("Otra"));
        QVERIFY(!check->isChecked());
        QCOMPARE(text->text(), QStringLiteral("Descripción"));
        QVERIFY(!text->isEnabled());
        // The box is still disabled, so the key must change nothing.
        QTest::keyClicks(text, QStringLiteral("x"));
        QCOMPARE(text->text(), QStringLiteral("Descripción"));

        // Untouched.
        check->click();
        QVERIFY(text->isEnabled());
        // Leaving the design text alone is allowed: "Descripción" is then written as the
        // description, the first of the four rows expected at the end.
        host.clickAdd();
        QVERIFY(!check->isChecked());
        QVERIFY(!text->isEnabled());
        QCOMPARE(text->text(), QStringLiteral("Descripción"));

        // Typed into as it stands (a click puts the cursor in the design
        // text, selecting nothing): the design text goes, as a selected one would.
        check->click();
        // Four pixels from the right edge the cursor lands behind the last letter. If the design
        // text did not give way, the typing would be appended to it.
        QTest::mouseClick(text, Qt::LeftButton, {}, QPoint(text->width() - 4, text->height() / 2));
        QVERIFY(!text->hasSelectedText());
        QTest::keyClicks(text, QStringLiteral("Reciclado de solventes"));
        QCOMPARE(text->text(), QStringLiteral("Reciclado de solventes"));
        host.clickAdd();
        // Only the first edit: a key that deletes leaves nothing of it.
        check->click();
        QTest::mouseClick(text, Qt::LeftButton, {}, QPoint(text->width() - 4, text->height() / 2));
        // As the first edit, one Backspace clears all eleven letters of "Descripción". The later
        // Backspace takes only the last letter, "Otra" to "Otr", because the text is then the
        // user's own.
        QTest::keyClick(text, Qt::Key_Backspace);
        QCOMPARE(text->text(), QString());
        QTest::keyClicks(text, QStringLiteral("Otra"));
        QTest::keyClick(text, Qt::Key_Backspace);
        QCOMPARE(text->text(), QStringLiteral("Otr"));
        // Unchecks without adding, so "Otr" never reaches the table, but it stays in the box. That
        // is why the next step selects everything before deleting.
        check->click();

        // Emptied.
        check->click();
        text->selectAll();
        QTest::keyClick(text, Qt::Key_Delete);
        host.clickAdd();

        // Typed past the limit; unchecking keeps the text, checking offers it again.
        check->click();
        text->selectAll();
        // With a limit of 60, 75 letters are typed and the first 60 stay. Selecting the design
        // text first makes sure that none of it counts towards the limit.
        QTest::keyClicks(text, QString(limit + 15, QLatin1Char('a')));
        check->click();
        QVERIFY(!text->isEnabled());
        QCOMPARE(text->text(), QString(limit, QLatin1Char('a')));
        check->click();
        QVERIFY(text->isEnabled());
        host.clickAdd();

        // One row for each of the four clicks on the add button, in order. The code is the same
        // whatever the text, and an emptied box is written as an empty description, not refused.
        QCOMPARE(written(dir, c), (QList<QVariantList>{row(c, otherCode, QStringLiteral("Descripción")),
                                                       row(c, otherCode, QStringLiteral("Reciclado de solventes")),
                                                       row(c, otherCode, QStringLiteral("")),
                                                       row(c, otherCode, QString(limit, QLatin1Char('a')))}));
        QCOMPARE(text->text(), QStringLiteral("Descripción"));
        QVERIFY(!text->isEnabled());
        VERIFY_BOXES(boxes);
    }

    // frmTra4: both lists write TRA_RESI under CONSTITUYE, shown in one grid.
    void sharedTarget()
    {
        TestProgramDir dir;
        BoxScript boxes;
        const QList<QVariantList> cate = catalogue(dir, "TAB_CATE");
        const QList<QVariantList> cons = catalogue(dir, "TAB_CONS");
        // Both lists get the same target, and the lower grid they both name is made only once.
        Host host("frmTra4 DataGrid2", "frmTra4 DataGrid4");
        host.pick->open();
        host.pick2->open();
        // Opening the second list must not tie the grid to anything else, or rows added through
        // the first would no longer show.
        QCOMPARE(host.lower()->recordSet(), &host.target);

        // The two lists take turns to show that each keeps its own current row and its own "Otra".
        // Nothing is chosen in the first, so it writes cate[0], while the second writes cons[1].
        host.clickAdd(host.pick);
        host.choose(1, host.pick2);
        host.clickAdd(host.pick2);
        host.check(host.pick)->click();
        host.clickAdd(host.pick);
        host.check(host.pick2)->click();
        host.clickAdd(host.pick2);

        const QList<QVariantList> expected = {{cate[0][0], cate[0][1]},
                                              {cons[1][0], cons[1][1]},
                                              {QStringLiteral("Y18'"), QStringLiteral("Descripción")},
                                              {QStringLiteral("Y48"), QStringLiteral("Descripción")}};
        // Asks for the fields directly, since rows of two instances are mixed here and written()
        // works from the configuration of one.
        QCOMPARE(queryRows(dir.databasePath(), QStringLiteral("SELECT CONSTITUYE, DESCRIP FROM TRA_RESI ORDER BY rowid")),
                 expected);
        DataGrid *grid = host.lower();
        QCOMPARE(grid->model()->rowCount(), 4);
        // The database field is CONSTITUYE, but this grid captions it CODIGO, as it holds codes of
        // both catalogues.
        QCOMPARE(grid->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("CODIGO"));
        QCOMPARE(grid->model()->index(1, 0).data().toString(), cons[1][0].toString());
        QCOMPARE(grid->model()->index(2, 0).data().toString(), QStringLiteral("Y18'"));
        VERIFY_BOXES(boxes);
    }

    // Rows stored on an earlier visit are shown, and new ones follow them.
    // The user may remove a mistaken row from the lower grid.
    void earlierRowsAndRemoval()
    {
        TestProgramDir dir;
        BoxScript boxes;
        QVERIFY(execOn(dir.databasePath(), QStringLiteral("INSERT INTO GEN_DOCU (CODIGO, DESCRIP) VALUES ('G99', 'DE ANTES')")));
        const QList<QVariantList> cat = catalogue(dir, "TAB_GEN_DOCU");
        Host host("frmGen7 DataGrid4");
        host.pick->open();
        QCOMPARE(host.lower()->model()->rowCount(), 1);
        QCOMPARE(host.lower()->model()->index(0, 1).data().toString(), QStringLiteral("DE ANTES"));
        host.clickAdd();
        QCOMPARE(written(dir, host.pick->config()),
                 (QList<QVariantList>{{QStringLiteral("G99"), QStringLiteral("DE ANTES")}, {cat[0][0], cat[0][1]}}));

        // The row is named by its code and its description.
        boxes.expect(QStringLiteral("¿Eliminar la fila 1 (G99 - DE ANTES)?"), QStringLiteral("ELIMINAR FILA"),
                     Messages::Buttons::YesNo, Messages::Answer::Yes, Messages::Answer::No);
        // Delete acts on the current row of the target, so the earlier row is made current first.
        // The record set counts from 0 and the question counts from 1, so row 0 is "fila 1" in the
        // box.
        host.target.setCurrentRow(0);
        QTest::keyClick(host.lower(), Qt::Key_Delete);
        QCOMPARE(written(dir, host.pick->config()), (QList<QVariantList>{{cat[0][0], cat[0][1]}}));
        VERIFY_BOXES(boxes);
    }

    // The expected codes belong to the five catalogue rows that filter() writes, so the two lists
    // have to be changed together.
    void filter_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("nothing typed") << "" << QStringList{"Y1", "Y2", "Y10", "A12", "Ñ1"};
        QTest::newRow("accents ignored") << "clinicos" << QStringList{"Y1"};
        QTest::newRow("case and accents") << "CLÍNICOS" << QStringList{"Y1"};
        // A word matches inside a code, not only a whole one, so "y1" finds Y10 as well as Y1.
        QTest::newRow("code") << "y1" << QStringList{"Y1", "Y10"};
        QTest::newRow("code exact") << "Y10" << QStringList{"Y10"};
        QTest::newRow("word in many") << "desecho" << QStringList{"Y1", "Y2", "Y10"};
        // The words need not be neighbours: in Y2 several others stand between them.
        QTest::newRow("words in order") << "desechos medicamentos" << QStringList{"Y2"};
        QTest::newRow("words any order") << "  medicamentos   DESECHOS " << QStringList{"Y2"};
        QTest::newRow("accented catalogue") << "acidos" << QStringList{"A12"};
        // Folding turns ñ into n as it does accented vowels, so "pequeno" finds "pequeño".
        QTest::newRow("enie") << "pequeno" << QStringList{"Ñ1"};
        // A single word that is not found rules a row out, even though "desechos" alone would
        // match two of them.
        QTest::newRow("word missing") << "desechos aceites" << QStringList{};
        QTest::newRow("nothing matches") << "zzz" << QStringList{};
    }

    // The search box shows the matching rows; the first of them is the current
    // row, and with none shown "&Agregar" writes nothing and says why.
    void filter()
    {
        QFETCH(QString, filter);
        QFETCH(QStringList, shown);
        TestProgramDir dir;
        useCatalogue(dir, "TAB_CONS",
                     {{"Y1", "Desechos clínicos resultantes de la atención médica"},
                      {"Y2", "Desechos resultantes de la producción de medicamentos"},
                      {"Y10", "Sustancias y artículos de desecho que contengan PCB"},
                      {"A12", "ÁCIDOS Y BASES"},
                      {"Ñ1", "Ñandú pequeño"}});
        BoxScript boxes;
        Host host("frmGen2 DataGrid4");
        host.pick->open();
        // Host adds no such box. It is there once the list is open, named after the upper grid
        // with "Filter" behind it.
        QLineEdit *box = control<QLineEdit>(&host.window, QStringLiteral("DataGrid4Filter"));
        QVERIFY(box);
        QCOMPARE(box->placeholderText(), QStringLiteral("Buscar..."));
        QTest::keyClicks(box, filter);
        QCOMPARE(host.shownCodes(), shown);
        if (shown.isEmpty()) {
            // -1 means no current row. Were the old row still current, the add button would write
            // an entry the user cannot see.
            QCOMPARE(host.lookup.currentRow(), -1);
            QVERIFY(host.upper()->selectionModel()->selectedRows().isEmpty());
            boxes.expect(QStringLiteral("ELIJA UNA FILA DE LA LISTA"), QStringLiteral("CONSTITUYENTES"),
                         Messages::Buttons::Ok, Messages::Answer::Ok);
            host.clickAdd();
            QVERIFY(written(dir, host.pick->config()).isEmpty());
        } else {
            // The current row moves to the first match and does not stay at the top of the
            // catalogue. For "acidos" that is A12, which is row 3.
            QCOMPARE(host.lookup.Fields(QStringLiteral("CODIGO")).toString(), shown.first());
            host.clickAdd();
            QCOMPARE(written(dir, host.pick->config()).value(0).value(0).toString(), shown.first());
        }
        VERIFY_BOXES(boxes);
    }

    // A chosen row that stays in sight stays current, through narrowing and
    // clearing the search; a row chosen after "no match" is taken again.
    void filterKeepsChosenRow()
    {
        TestProgramDir dir;
        BoxScript boxes;
        const QList<QVariantList> cat = catalogue(dir, "TAB_ACTI");
        Host host("frmGen1 DataGrid2");
        host.pick->open();
        QLineEdit *box = control<QLineEdit>(&host.window, QStringLiteral("DataGrid2Filter"));
        const QString code = cat[5][0].toString();
        host.choose(5);
        // Typing the code of the chosen row narrows the list but keeps that row in sight. Its
        // number stays 5, because the other rows are only hidden.
        QTest::keyClicks(box, code);
        QCOMPARE(host.lookup.currentRow(), 5);
        box->clear();
        QCOMPARE(host.shownCodes().size(), cat.size());
        QCOMPARE(host.lookup.currentRow(), 5);
        QTest::keyClicks(box, QStringLiteral("zzzz"));
        // With nothing in sight the choice is dropped for good: clearing the search goes back to
        // row 0, not to row 5.
        QCOMPARE(host.lookup.currentRow(), -1);
        box->clear();
        QCOMPARE(host.lookup.currentRow(), 0);
        // Row 0 is already current after clearing, so this click moves nothing, yet the row must
        // still count as chosen and be written.
        host.choose(0);
        host.clickAdd();
        QCOMPARE(written(dir, host.pick->config()), (QList<QVariantList>{{cat[0][0], cat[0][1]}}));
        VERIFY_BOXES(boxes);
    }

    // The search reaches rows the grid has not read yet (past the first
    // block), and the row found is the one written.
    void filterFindsRowsNotYetRead()
    {
        TestProgramDir dir;
        BoxScript boxes;
        const QList<QVariantList> cat = catalogue(dir, "TAB_ACTI");
        // With a catalogue of one block or less, the last row would already be there after open()
        // and the test would show nothing.
        QVERIFY(cat.size() > RecordSet::BlockRows);
        Host host("frmGen1 DataGrid2");
        host.pick->open();
        const QVariantList &last = cat.last();
        QTest::keyClicks(control<QLineEdit>(&host.window, QStringLiteral("DataGrid2Filter")), last[1].toString());
        // Other descriptions may hold the same words, so the row only has to be among those shown.
        QVERIFY(host.shownCodes().contains(last[0].toString()));
        // This index exists only because the search has made the grid read the rest of the
        // catalogue.
        host.choose(int(cat.size()) - 1);
        host.clickAdd();
        QCOMPARE(written(dir, host.pick->config()), (QList<QVariantList>{{last[0], last[1]}}));
        VERIFY_BOXES(boxes);
    }

    // A catalogue that cannot be read whole is searched as far as it was
    // read, and the page's quiet line says so.
    void filterOverACatalogueNotReadWhole()
    {
        TestProgramDir dir;
        BoxScript boxes;
        // Some rows must still be unread after open(), or the search would have no reason to go
        // back to the table.
        QVERIFY(catalogue(dir, "TAB_ACTI").size() > RecordSet::BlockRows);
        Host host("frmGen1 DataGrid2");
        // Host makes no status line, so the test puts one in the window under the name StatusLine
        // before the list is opened.
        auto *status = new Notice(&host.window);
        status->setObjectName(QStringLiteral("StatusLine"));
        host.pick->open();
        // The first block has been read by now. Renaming the table makes the next read fail, and
        // the search needs that read to go through the rest.
        QVERIFY(execOn(dir.databasePath(), "ALTER TABLE TAB_ACTI RENAME TO TAB_ACTI_OTRA"));
        QTest::keyClicks(control<QLineEdit>(&host.window, QStringLiteral("DataGrid2Filter")), QStringLiteral("a"));
        QCOMPARE(status->text(), QStringLiteral("No se pudo leer todo el catálogo: se busca en lo leído"));
        QVERIFY(!host.shownCodes().isEmpty());
        // No box was announced, so the failed read may be reported in the status line only.
        VERIFY_BOXES(boxes);
    }

    // An empty catalogue: a catalogue row cannot be added, an "Otra" row can.
    // A null code or description is written as the empty text.
    void emptyCatalogueAndNullFields()
    {
        TestProgramDir dir;
        {
            useCatalogue(dir, "TAB_CONS", {});
            BoxScript boxes;
            Host host("frmGen2 DataGrid4");
            host.pick->open();
            boxes.expect(QStringLiteral("ELIJA UNA FILA DE LA LISTA"), QStringLiteral("CONSTITUYENTES"),
                         Messages::Buttons::Ok, Messages::Answer::Ok);
            host.clickAdd();
            QVERIFY(written(dir, host.pick->config()).isEmpty());
            // "Otra" takes its code from the instance and not from the catalogue, so it works
            // without a current row.
            host.check()->click();
            host.clickAdd();
            QCOMPARE(written(dir, host.pick->config()),
                     (QList<QVariantList>{{QStringLiteral("Y48"), QStringLiteral("Descripción")}}));
            VERIFY_BOXES(boxes);
        }
        {
            // The single text leaves DESCRIP as NULL, and the row inserted next has NULL as its
            // code, so both fields are tried.
            useCatalogue(dir, "TAB_OPE_DOCU", {{"O01"}});
            QVERIFY(execOn(dir.databasePath(), QStringLiteral("INSERT INTO TAB_OPE_DOCU (CODIGO, DESCRIP) VALUES (NULL, 'SIN CODIGO')")));
            BoxScript boxes;
            Host host("frmOpe1 DataGrid4");
            host.pick->open();
            host.clickAdd();
            host.choose(1);
            host.clickAdd();
            // The database itself is asked about IS NULL, so that a NULL cannot pass for an empty
            // text in the comparison. The two zeros expected in each row mean that neither field
            // is NULL.
            const QList<QVariantList> rows = queryRows(dir.databasePath(),
                QStringLiteral("SELECT CODIGO, DESCRIP, CODIGO IS NULL, DESCRIP IS NULL FROM OPE_DOCU ORDER BY rowid"));
            QCOMPARE(rows, (QList<QVariantList>{{QStringLiteral("O01"), QStringLiteral(""), 0, 0},
                                                {QStringLiteral(""), QStringLiteral("SIN CODIGO"), 0, 0}}));
            VERIFY_BOXES(boxes);
        }
    }

    // A row the database refuses leaves the table and the free text as they were.
    void refusedRowKeepsText()
    {
        TestProgramDir dir;
        // The trigger aborts any INSERT into GEN_CONS, while reading the table and the catalogue
        // still works. The refusal thus comes from the database at the moment of adding.
        QVERIFY(execOn(dir.databasePath(),
                       QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON GEN_CONS BEGIN SELECT RAISE(ABORT, 'no'); END")));
        BoxScript boxes;
        Host host("frmGen2 DataGrid4");
        host.pick->open();
        host.check()->click();
        host.text()->selectAll();
        QTest::keyClicks(host.text(), QStringLiteral("ESCORIAS"));
        boxes.expect(QStringLiteral("NO SE PUDO GRABAR EN LA TABLA GEN_CONS\rLA BASE DE DATOS NO ACEPTA EL VALOR"),
                     QStringLiteral("BASE DE DATOS"), Messages::Buttons::Ok, Messages::Answer::Ok);
        host.clickAdd();
        VERIFY_BOXES(boxes);
        QVERIFY(written(dir, host.pick->config()).isEmpty());
        QCOMPARE(host.lower()->model()->rowCount(), 0);
        // After a row is written the check box and the text are reset. Here both have to stay, so
        // that the user can try again without retyping.
        QVERIFY(host.check()->isChecked());
        QCOMPARE(host.text()->text(), QStringLiteral("ESCORIAS"));
    }

    // Tab and Shift+Tab leave a grid; Enter or a double click on a catalogue
    // row adds it as "&Agregar" does (and the focus stays in the list); Enter
    // or Down in the search goes to the list; after "&Agregar" the focus is
    // back in the search, for the next entry.
    void keyboard()
    {
        TestProgramDir dir;
        BoxScript boxes;
        Host host("frmOpe1 DataGrid4");
        host.pick->open();
        const QList<QVariantList> cat = catalogue(dir, "TAB_OPE_DOCU");
        DataGrid *grid = host.upper();
        // QApplication::focusWidget() names a widget only while one of the program's windows is
        // active, so the focus checks below have to wait for that.
        host.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&host.window));
        // The search box comes just before its grid in the tab order.
        auto *search = control<QLineEdit>(&host.window, QStringLiteral("DataGrid4Filter"));
        search->setFocus();
        QTest::keyClick(search, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), grid);
        // Row 0 is current after open(), so one Down leads to row 1, and Return then adds it.
        QTest::keyClick(grid, Qt::Key_Down);
        QCOMPARE(host.lookup.currentRow(), 1);
        QTest::keyClick(grid, Qt::Key_Return);
        QTest::keyClick(grid, Qt::Key_Tab);
        QVERIFY(QApplication::focusWidget() != grid);
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Backtab);
        QVERIFY(QApplication::focusWidget() != grid);
        const QModelIndex third = grid->model()->index(2, 1);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(third).center());
        QCOMPARE(QApplication::focusWidget(), grid);
        // This instance writes only code and description, the same two columns as the catalogue,
        // so the rows can be compared as they are.
        QCOMPARE(written(dir, host.pick->config()), (QList<QVariantList>{cat.at(1), cat.at(2)}));

        // From the search to what it found.
        for (const Qt::Key key : {Qt::Key_Down, Qt::Key_Return, Qt::Key_Enter}) {
            // Return is the key of the main block and Enter that of the keypad; Qt tells them
            // apart, so both are tried. In the search they only move the focus and add nothing,
            // which the count of three rows below confirms.
            search->setFocus();
            typeText(search, QStringLiteral("x"));
            search->clear();
            QTest::keyClick(search, key);
            QCOMPARE(QApplication::focusWidget(), grid);
        }
        search->setFocus();
        // Searches for the first word of the fourth description. Other rows may hold it too, so
        // the test asks only that the current row is in sight, not that it is row 3.
        typeText(search, cat.at(3).at(1).toString().section(QLatin1Char(' '), 0, 0));
        QTest::keyClick(search, Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), grid);
        QVERIFY(!grid->isRowHidden(host.lookup.currentRow()));
        host.clickAdd();
        QCOMPARE(QApplication::focusWidget(), search);
        // Two rows from the grid, by Return and by double click, and one from the button.
        QCOMPARE(written(dir, host.pick->config()).size(), 3);
        VERIFY_BOXES(boxes);
    }

    void titles()
    {
        QCOMPARE(PickList::plainUpper(QStringLiteral("Operaciones de Eliminación")),
                 QStringLiteral("OPERACIONES DE ELIMINACION"));
        // The catalogue's search: every word, in any order, ignoring case and accents.
        const QString key = InputTests::folded(QStringLiteral("Y1 Desechos clínicos resultantes de la atención médica"));
        // Key and words have to be folded alike, or "ATENCION" would not be found in "atención".
        // The words stand here in the opposite order to the text.
        QVERIFY(InputTests::holdsAll(key, InputTests::searchWords(QStringLiteral("medica ATENCION"))));
        // "medica" is found but "Y2" is not, and one missing word is enough to refuse the row.
        QVERIFY(!InputTests::holdsAll(key, InputTests::searchWords(QStringLiteral("medica Y2"))));
    }
};

// With Qt Widgets in use, QTEST_MAIN creates a QApplication, which the windows need. The moc file
// is included because the Q_OBJECT class is declared in a source file.
QTEST_MAIN(TestPickList)
#include "tst_picklist.moc"
