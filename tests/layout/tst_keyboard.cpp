// The keyboard on every window: Tab goes through each page from top to
// bottom (a list's boxes, its "&Agregar", then its grid), read-only boxes
// are no stops; where two "&Agregar" share Alt+A, the key presses the one of
// the part that holds the focus; an open list starts on its current entry.
#include "gui/app/Navigation.h"
#include "gui/app/Page.h"
#include "support/TestSupport.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>
#include <QWindow>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QtTest>

namespace {

// A box that is read only shows something and takes no input: no stop.
bool takesInput(const QWidget *w)
{
    if (auto *e = qobject_cast<const QLineEdit *>(w))
        return !e->isReadOnly();
    if (auto *e = qobject_cast<const QPlainTextEdit *>(w))
        return !e->isReadOnly();
    return true;
}

} // namespace

class TestKeyboard : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { closeAllWindows(); }

    void tabOrder_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QStringList>("stops");  // from where the page opens, round to it
        const auto row = [](const char *page, const char *stops) {
            QTest::newRow(page) << QString::fromLatin1(page)
                                << QString::fromLatin1(stops).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        };
        row("Form1", "Combo2 Text1 Text2 Text3 Text4 Text5 Text6 Text7 Text8 Text9 Combo3 Text11 Text12 Text13 Text14 "
                     "Text15 Text16 Combo4 Text18 Text19 TabStrip1 Text20 Combo1 Text21 Text22 Text23 Command2 DataGrid1 "
                     "Command1 Command3 Steps");
        // Generator pages.
        row("frmGen1", "DataGrid2Filter DataGrid2 Check1 Command1 DataGrid1 Text4 Text5 Text6 Text8 Text9 Combo4 Text7 "
                       "Text11 Text2 Text3 Command4 Command3 Command2 Steps");
        row("frmGen2", "DataGrid2Filter DataGrid2 Command1 DataGrid1 DataGrid4Filter DataGrid4 Check2 Command4 DataGrid3 "
                       "Command5 Command3 Command2 Steps");
        row("frmGen3", "Combo1 Text1 Text2 Text3 Text4 Text5 Text6 Text7 Command3 DataGrid1 Command4 Command2 Steps");
        row("frmGen4", "Text1 Text2 Text3 Text4 Text5 Combo1 Text7 Text6 Command1 DataGrid2 Command4 Command3 Command2 Steps");
        row("frmGen5", "DataGrid2Filter DataGrid2 Check1 Command1 DataGrid1 DataGrid4Filter DataGrid4 Check2 Command4 "
                       "DataGrid3 Command5 Command3 Command2 Steps");
        row("frmGen6", "Text5 Text1 Combo1 Text2 Combo2 Text3 Command2 DataGrid1 Text4 Text6 Text7 Command4 DataGrid2 "
                       "Command5 Command1 Command3 Steps");
        row("frmGen7", "Text1 Text2 Text3 Command2 DataGrid1 DataGrid4Filter DataGrid4 Command4 DataGrid3 CompletenessList "
                       "Command3 Command1 Command6 Command7 Command5 Steps");
        row("frmOpe1", "Text4 Text5 Text6 Text8 Text9 Combo4 Text7 Text11 Command3 DataGrid4Filter DataGrid4 Command4 "
                       "DataGrid3 CompletenessList Command6 Command2 Command1 Command5 Steps");
        // Transporter pages.
        row("frmTra1", "Text1 Text2 Combo1 Text4 Text5 Text6 Text7 Text8 Text9 Text10 Text11 Combo2 Text13 Text14 Text15 "
                       "Text16 Combo3 Text18 Text19 Text20 Text21 Combo4 Command2 DataGrid1 Command4 Command1 Command3 Steps");
        row("frmTra2", "Combo1 Combo2 Text1 Text2 Text3 Command2 DataGrid1 Text4 Text5 Text6 Text7 Text8 Combo4 Command4 "
                       "DataGrid2 Command5 Command1 Command3 Steps");
        row("frmTra3", "DataGrid2Filter DataGrid2 Command1 DataGrid1 DataGrid4Filter DataGrid4 Command4 DataGrid3 Command5 "
                       "Command3 Command2 Steps");
        row("frmTra4", "DataGrid2Filter DataGrid2 Check1 Command1 DataGrid4Filter DataGrid4 Check2 Command4 DataGrid1 "
                       "Command5 Command3 Command2 Steps");
        row("frmTra5", "Text1 Command1 DataGrid4Filter DataGrid4 Command4 DataGrid3 CompletenessList Command2 Command3 Command5 Command6 Steps");
        // The two dialogs open on their action, as they always have.
        row("frmImpresion", "Command1 Option1");
        row("frmExportarDb", "Command1 Combo1 Command2 Command3 CompletenessList");
    }
    // Tab from where the page opens, all the way round: every stop in its
    // order, every box that takes input among them, no read-only box.
    void tabOrder()
    {
        QFETCH(QString, page);
        QFETCH(QStringList, stops);
        TestProgramDir dir;
        BoxScript boxes;
        QWidget *p = openActive(page);
        QVERIFY(p);
        QWidget *start = QApplication::focusWidget();
        QVERIFY(start);
        QStringList walked;
        QWidget *w = start;
        do {
            walked << w->objectName();
            QTest::keyClick(w, Qt::Key_Tab);
            w = QApplication::focusWidget();
        } while (w && w != start && walked.size() <= stops.size());
        QCOMPARE(walked, stops);
        for (QWidget *c : p->findChildren<QWidget *>()) {
            if (!(c->focusPolicy() & Qt::TabFocus) || c->focusProxy() || !c->isVisible() || !c->isEnabled()
                || qobject_cast<QAbstractButton *>(c->parentWidget()) || c->objectName().startsWith(QLatin1String("qt_")))
                continue;
            if (!c->objectName().isEmpty() && takesInput(c))
                QVERIFY2(walked.contains(c->objectName()), qPrintable(c->objectName() + QStringLiteral(" is no stop")));
        }
        for (QLineEdit *e : p->findChildren<QLineEdit *>())
            if (e->isReadOnly())
                QVERIFY2(!(e->focusPolicy() & Qt::TabFocus), qPrintable(e->objectName() + QStringLiteral(" is a stop")));
        VERIFY_BOXES(boxes);
    }

    // Two "&Agregar" on one page: Alt+A presses the one of the part (frame)
    // that holds the focus; from elsewhere it goes to the first, then to the
    // next, pressing nothing. The captions stay.
    void sharedAccessKey_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("first");       // an "&Agregar"
        QTest::addColumn<QString>("inFirst");     // a control of its part
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("inSecond");
        QTest::addColumn<QString>("elsewhere");   // in neither part
        QTest::newRow("frmGen2") << "frmGen2" << "Command1" << "DataGrid2" << "Command4" << "DataGrid3" << "Command5";
        QTest::newRow("frmGen5") << "frmGen5" << "Command1" << "DataGrid1" << "Command4" << "DataGrid4Filter" << "Command2";
        QTest::newRow("frmGen6") << "frmGen6" << "Command2" << "Text1" << "Command4" << "Text6" << "Text5";
        QTest::newRow("frmGen7") << "frmGen7" << "Command2" << "Text2" << "Command4" << "DataGrid4" << "Command3";
        QTest::newRow("frmTra2") << "frmTra2" << "Command2" << "Text3" << "Command4" << "Text8" << "Command1";
        QTest::newRow("frmTra3") << "frmTra3" << "Command1" << "DataGrid1" << "Command4" << "DataGrid4" << "Command5";
        QTest::newRow("frmTra4") << "frmTra4" << "Command1" << "Check1" << "Command4" << "DataGrid4" << "DataGrid1";
    }
    void sharedAccessKey()
    {
        QFETCH(QString, page);
        QFETCH(QString, first);
        QFETCH(QString, inFirst);
        QFETCH(QString, second);
        QFETCH(QString, inSecond);
        QFETCH(QString, elsewhere);
        TestProgramDir dir;
        BoxScript restore;
        // What a press then does (a row, or a check's message) is not the point here.
        Messages::handler = [](const Messages::Box &) { return Messages::Answer::Ok; };
        QWidget *p = openActive(page);
        QVERIFY(p);
        auto *a = control<QAbstractButton>(p, first);
        auto *b = control<QAbstractButton>(p, second);
        QCOMPARE(a->text(), QStringLiteral("&Agregar"));
        QCOMPARE(b->text(), QStringLiteral("&Agregar"));
        QSignalSpy pressedA(a, &QAbstractButton::clicked), pressedB(b, &QAbstractButton::clicked);
        const auto altA = [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::AltModifier); };
        // A press by key shows itself briefly before it counts.
        control<QWidget>(p, inFirst)->setFocus();
        altA();
        QTRY_COMPARE(pressedA.count(), 1);
        QCOMPARE(pressedB.count(), 0);
        control<QWidget>(p, inSecond)->setFocus();
        altA();
        QTRY_COMPARE(pressedB.count(), 1);
        QCOMPARE(pressedA.count(), 1);
        control<QWidget>(p, elsewhere)->setFocus();
        altA();
        QCOMPARE(QApplication::focusWidget(), a);
        altA();
        QCOMPARE(QApplication::focusWidget(), b);
        QTest::qWait(200);
        QCOMPARE(pressedA.count() + pressedB.count(), 2);
    }

    // A list opened with the keyboard stands on its current entry, and the
    // first Down moves from it; with nothing chosen it stands on nothing, and
    // the first Down goes to the first entry. An editable list whose text is
    // one of its entries stands on that entry.
    void openedListStartsOnItsEntry_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("typed");   // into an editable list first
        QTest::addColumn<int>("highlighted"); // -1: none
        QTest::addColumn<int>("afterDown");
        QTest::newRow("nothing chosen") << "frmGen3" << "Combo1" << "" << -1 << 0;
        QTest::newRow("province, nothing chosen") << "frmGen1" << "Combo4" << "" << -1 << 0;
        QTest::newRow("chosen at Load") << "frmGen6" << "Combo2" << "" << 0 << 1;
        QTest::newRow("editable, nothing typed") << "Form1" << "Combo3" << "" << -1 << 0;
        QTest::newRow("editable, an entry typed") << "frmTra1" << "Combo1" << "ACOPLADO" << 2 << 3;
        QTest::newRow("editable, its entry") << "Form1" << "Combo1" << "" << 0 << 1;
    }
    void openedListStartsOnItsEntry()
    {
        QFETCH(QString, page);
        QFETCH(QString, list);
        QFETCH(QString, typed);
        QFETCH(int, highlighted);
        QFETCH(int, afterDown);
        TestProgramDir dir;
        BoxScript boxes;
        QWidget *p = openActive(page);
        QVERIFY(p);
        auto *c = control<QComboBox>(p, list);
        if (!typed.isEmpty())
            type(p, list, typed);
        c->setFocus();
        QTest::keyClick(c->isEditable() ? static_cast<QWidget *>(c->lineEdit()) : c, Qt::Key_Down, Qt::AltModifier);
        QAbstractItemView *view = c->view();
        QVERIFY(view->isVisible());
        QCOMPARE(view->currentIndex().row(), highlighted);
        if (highlighted >= 0)
            QVERIFY(view->selectionModel()->isSelected(view->currentIndex()));
        QTest::keyClick(view, Qt::Key_Down);
        QCOMPARE(view->currentIndex().row(), afterDown);
        QTest::keyClick(view, Qt::Key_Return);
        QCOMPARE(c->currentIndex(), afterDown);
        VERIFY_BOXES(boxes);
    }

    // Return (or the keypad's Enter) on a button that has the focus presses
    // it, as Space does.
    void returnPressesTheButton_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("text");  // the box the press shows
        QTest::addColumn<QString>("title");
        QTest::newRow("Grabar") << "Form1" << "Command1" << int(Qt::Key_Return) << "FALTA NOMBRE O RAZON SOCIAL"
                                << "DATOS EMPRESA";
        QTest::newRow("Agregar, keypad Enter") << "frmTra1" << "Command2" << int(Qt::Key_Enter)
                                               << "DATOS DEL VEHICULO INVALIDOS" << "VEHICULOS";
        QTest::newRow("Anterior") << "frmTra1" << "Command4" << int(Qt::Key_Return) << Texts::ChangeOfForm
                                  << "CAMBIO DE FORMULARIO";
        QTest::newRow("Salir") << "frmTra5" << "Command6" << int(Qt::Key_Return) << "ESTA SEGURO QUE DESEA SALIR DEL SISTEMA"
                               << "SALIR";
    }
    void returnPressesTheButton()
    {
        QFETCH(QString, page);
        QFETCH(QString, button);
        QFETCH(int, key);
        QFETCH(QString, text);
        QFETCH(QString, title);
        TestProgramDir dir;
        QWidget *p = openActive(page);
        QVERIFY(p);
        auto *b = control<QPushButton>(p, button);
        b->setFocus(Qt::TabFocusReason);
        BoxScript boxes;
        const bool question = title != QLatin1String("DATOS EMPRESA") && title != QLatin1String("VEHICULOS");
        boxes.expect(text, title, question ? Messages::Buttons::YesNo : Messages::Buttons::Ok,
                     question ? Messages::Answer::No : Messages::Answer::Ok);
        QTest::keyClick(b, Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        VERIFY_BOXES(boxes);
    }

    // Form1's tabs change from anywhere on the page: Ctrl+Tab and Ctrl+PgDn
    // to the next (round), Ctrl+Shift+Tab and Ctrl+PgUp back.
    void ctrlTabChangesTheTab()
    {
        TestProgramDir dir;
        BoxScript boxes;
        QWidget *p = openActive(QStringLiteral("Form1"));
        QVERIFY(p);
        auto *tabs = control<QTabBar>(p, "TabStrip1");
        auto *name = control<QLineEdit>(p, "Text4");
        name->setFocus();
        QCOMPARE(tabs->currentIndex(), 0);
        QTest::keyClick(name, Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(tabs->currentIndex(), 1);
        QTest::keyClick(name, Qt::Key_PageDown, Qt::ControlModifier);
        QCOMPARE(tabs->currentIndex(), 2);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown, Qt::ControlModifier);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown, Qt::ControlModifier);
        QCOMPARE(tabs->currentIndex(), 0);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageUp, Qt::ControlModifier);
        QCOMPARE(tabs->currentIndex(), 3);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(tabs->currentIndex(), 2);
        // The grid shows that tab's table.
        QCOMPARE(control<QWidget>(p, "Label22")->isVisible(), false);
        VERIFY_BOXES(boxes);
    }

    // Shift+F10 opens the context menu where the Menu key does: on a list's
    // grid, its current row's ("Eliminar fila"); in a box, the box's own.
    void shiftF10OpensTheContextMenu_data()
    {
        QTest::addColumn<QString>("widget");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("grid, Shift+F10") << "DataGrid1" << int(Qt::Key_F10) << int(Qt::ShiftModifier);
        QTest::newRow("box, Shift+F10") << "Text1" << int(Qt::Key_F10) << int(Qt::ShiftModifier);
        QTest::newRow("grid, Menu key") << "DataGrid1" << int(Qt::Key_Menu) << 0;
    }
    void shiftF10OpensTheContextMenu()
    {
        QFETCH(QString, widget);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        TestProgramDir dir;
        QVERIFY(execOn(dir.databasePath(), "INSERT INTO ADMINIST (NOMBRE) VALUES ('ANA'), ('BETO')"));
        BoxScript boxes;
        QWidget *p = openActive(QStringLiteral("Form1"));
        QVERIFY(p);
        auto *w = control<QWidget>(p, widget);
        w->setFocus(Qt::TabFocusReason);
        if (auto *grid = qobject_cast<QAbstractItemView *>(w))
            grid->setCurrentIndex(grid->model()->index(1, 0));
        // A grid's menu waits for its choice, a box's does not: read either
        // where it is open.
        QStringList actions;
        const auto readMenu = [&] {
            if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
                for (QAction *a : menu->actions())
                    if (!a->isSeparator())
                        actions << a->text();
                menu->close();
            }
        };
        QTimer::singleShot(0, readMenu);
        if (key == Qt::Key_Menu) {
            // The window system's way: the key goes to the window, which
            // asks the widget with the focus for its menu.
            QContextMenuEvent menu(QContextMenuEvent::Keyboard, QPoint(), QPoint());
            QApplication::sendEvent(p->windowHandle(), &menu);
        } else {
            QTest::keyClick(w, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        }
        if (actions.isEmpty())
            readMenu();
        QVERIFY2(!actions.isEmpty(), "no menu");
        if (widget == QLatin1String("DataGrid1"))
            QCOMPARE(actions, QStringList{"Eliminar fila"});
        // The menu of the grid is its current row's, as the Menu key's is.
        if (auto *grid = qobject_cast<QAbstractItemView *>(w))
            QCOMPARE(grid->currentIndex().row(), 1);
        VERIFY_BOXES(boxes);
    }
};

QTEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
