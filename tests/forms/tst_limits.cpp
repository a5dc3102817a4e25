// Every box with a limit, on every page: it says its limit where the user
// looks (under the box, near the limit and at it, and in its tooltip), typing
// stops at the limit, and a paste that does not fit is not taken but said.
#include "gui/app/Navigation.h"
#include "gui/app/Page.h"
#include "support/TestSupport.h"
#include "gui/widgets/BoxLimit.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

namespace {

struct Limited {
    const char *page;
    const char *box;
    int limit;
    const char *otra = nullptr;  // the "Otra" check box that enables it
};

// A CUIT box at its limit also says that eleven sevens are no CUIT.
bool cuitBox(const QString &page, const QString &box)
{
    return (page == QLatin1String("Form1") && (box == QLatin1String("Text2") || box == QLatin1String("Text22")))
        || (page == QLatin1String("frmTra2") && box == QLatin1String("Text5"));
}

const QList<Limited> &limitedBoxes()
{
    static const QList<Limited> boxes = {
        {"Form1", "Text1", 50},    {"Form1", "Text2", 11},    {"Form1", "Text3", 10},    {"Form1", "Text4", 22},
        {"Form1", "Text5", 5},     {"Form1", "Text6", 4},     {"Form1", "Text7", 4},     {"Form1", "Text8", 20},
        {"Form1", "Text11", 22},   {"Form1", "Text12", 5},    {"Form1", "Text13", 4},    {"Form1", "Text14", 4},
        {"Form1", "Text15", 20},   {"Form1", "Text18", 20},   {"Form1", "Text19", 30},   {"Form1", "Text20", 30},
        {"Form1", "Text21", 8},    {"Form1", "Text22", 11},   {"Form1", "Text23", 20},
        {"frmGen1", "Text1", 60, "Check1"}, {"frmGen1", "Text4", 22}, {"frmGen1", "Text5", 5},
        {"frmGen1", "Text6", 4},   {"frmGen1", "Text8", 20},  {"frmGen1", "Text7", 20},  {"frmGen1", "Text11", 20},
        {"frmGen2", "Text2", 60, "Check2"},
        {"frmGen3", "Text1", 30},  {"frmGen3", "Text2", 6},   {"frmGen3", "Text3", 6},   {"frmGen3", "Text4", 10},
        {"frmGen4", "Text1", 78},  {"frmGen4", "Text2", 78},  {"frmGen4", "Text4", 78},  {"frmGen4", "Text5", 78},
        {"frmGen4", "Text7", 30},
        {"frmGen5", "Text1", 80, "Check1"}, {"frmGen5", "Text2", 80, "Check2"},
        {"frmGen6", "Text1", 20},  {"frmGen6", "Text2", 10},  {"frmGen6", "Text3", 5},   {"frmGen6", "Text4", 30},
        {"frmGen6", "Text6", 20},
        {"frmGen7", "Text1", 30},  {"frmGen7", "Text2", 20},  {"frmGen7", "Text3", 20},
        {"frmOpe1", "Text4", 22},  {"frmOpe1", "Text5", 5},   {"frmOpe1", "Text6", 4},   {"frmOpe1", "Text8", 20},
        {"frmOpe1", "Text7", 20},  {"frmOpe1", "Text11", 20},
        {"frmTra1", "Text1", 15},  {"frmTra1", "Text2", 20},  {"frmTra1", "Text4", 20},  {"frmTra1", "Text6", 20},
        {"frmTra1", "Text7", 20},  {"frmTra1", "Text8", 20},  {"frmTra1", "Text9", 20},  {"frmTra1", "Text10", 20},
        {"frmTra1", "Text11", 20}, {"frmTra1", "Text13", 20}, {"frmTra1", "Text14", 10}, {"frmTra1", "Text15", 10},
        {"frmTra1", "Text16", 20}, {"frmTra1", "Text18", 10}, {"frmTra1", "Text19", 10}, {"frmTra1", "Text20", 8},
        {"frmTra1", "Text21", 30},
        {"frmTra2", "Text1", 8},   {"frmTra2", "Text2", 10},  {"frmTra2", "Text3", 78},  {"frmTra2", "Text4", 30},
        {"frmTra2", "Text5", 11},  {"frmTra2", "Text6", 30},  {"frmTra2", "Text7", 5},   {"frmTra2", "Text8", 20},
        {"frmTra4", "Text1", 60, "Check1"}, {"frmTra4", "Text2", 60, "Check2"},
    };
    return boxes;
}

QString xs(int n)
{
    return QString(n, QLatin1Char('7'));
}

} // namespace

class TestLimits : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { closeAllWindows(); }

    // The table above is every box of every page that has a limit (the
    // province code boxes only show a code and take no typing).
    void theTableIsEveryLimitedBox_data()
    {
        everyPageRows();
    }
    void theTableIsEveryLimitedBox()
    {
        QFETCH(QString, page);
        TestProgramDir dir;
        BoxScript boxes;
        QWidget *p = Navigation::show(page);
        QVERIFY(p);
        QStringList found, listed;
        for (QLineEdit *e : p->findChildren<QLineEdit *>())
            if (BoxLimit::limitOf(e) >= 0)
                found << QStringLiteral("%1=%2").arg(e->objectName()).arg(BoxLimit::limitOf(e));
        for (const Limited &l : limitedBoxes())
            if (page == QLatin1String(l.page))
                listed << QStringLiteral("%1=%2").arg(QLatin1String(l.box)).arg(l.limit);
        found.sort();
        listed.sort();
        QCOMPARE(found, listed);
        VERIFY_BOXES(boxes);
    }

    void saysItsLimit_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("box");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("otra");
        for (const Limited &l : limitedBoxes())
            QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(QLatin1String(l.page), QLatin1String(l.box))))
                << QString::fromLatin1(l.page) << QString::fromLatin1(l.box) << l.limit << QString::fromLatin1(l.otra);
    }
    void saysItsLimit()
    {
        QFETCH(QString, page);
        QFETCH(QString, box);
        QFETCH(int, limit);
        QFETCH(QString, otra);
        TestProgramDir dir;
        BoxScript boxes;
        QWidget *p = openActive(page);
        QVERIFY(p);
        if (!otra.isEmpty())
            control<QCheckBox>(p, otra)->click();
        auto *e = control<QLineEdit>(p, box);
        // One wording for a limit wherever it is said.
        const QString most = QStringLiteral("Máximo %1 caracteres").arg(limit);
        QCOMPARE(e->toolTip(), most + QLatin1Char('.'));

        // Far from the limit nothing is said.
        type(p, box, QStringLiteral("7"));
        QVERIFY(!BoxLimit::hintOf(e) || !BoxLimit::hintOf(e)->isVisible());
        // Typing stops at the limit, and the box says so under itself.
        type(p, box, xs(limit + 3));
        QCOMPARE(e->text(), xs(limit));
        const QLabel *hint = BoxLimit::hintOf(e);
        QVERIFY(hint && hint->isVisible());
        QCOMPARE(hint->text(), most + QStringLiteral(" (completo)")
                                   + (cuitBox(page, box) ? QStringLiteral("; el dígito verificador no corresponde") : QString()));
        const QRect boxRect(e->mapTo(p, QPoint(0, 0)), e->size());
        QVERIFY2(hint->geometry().top() == boxRect.bottom() + 2 || hint->geometry().bottom() == boxRect.top() - 2,
                 "the hint is not next to its box");
        QVERIFY(p->rect().contains(hint->geometry()));
        // Near the limit it says what is left.
        const int near = qMax(1, limit / 5);
        type(p, box, xs(limit - near));
        QVERIFY(hint->isVisible());
        QCOMPARE(hint->text(), most + (near == 1 ? QStringLiteral(" (queda 1)") : QStringLiteral(" (quedan %1)").arg(near)));
        // A paste that does not fit is not taken, and said.
        type(p, box, QStringLiteral("12"));
        QApplication::clipboard()->setText(xs(limit));
        QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(e->text(), QStringLiteral("12"));
        QVERIFY(hint->isVisible());
        QCOMPARE(hint->text(), QStringLiteral("No se pegó nada: serían %1 caracteres (máximo %2 caracteres)").arg(limit + 2).arg(limit));
        // Leaving the box takes the hint away.
        e->clearFocus();
        QVERIFY(!hint->isVisible());
        VERIFY_BOXES(boxes);
    }

    // What is stored shows as it is: a stored text with a line end, or a
    // CUIT stored with its dashes, is not changed by being shown.
    void storedTextShownAsItIs()
    {
        TestProgramDir dir;
        QVERIFY(execOn(dir.databasePath(), "INSERT INTO SOL_GENERAL (CODIGO, NOMBRE, CUIT) VALUES (2, ?, ?)",
                       {QStringLiteral("ACME\nS.A."), QStringLiteral("30-71234567-1")}));
        BoxScript boxes;
        QWidget *p = openActive(QStringLiteral("Form1"));
        QVERIFY(p);
        QCOMPARE(textOf(p, "Text1"), QStringLiteral("ACME\nS.A."));
        QCOMPARE(textOf(p, "Text2"), QStringLiteral("30-71234567-1"));
        VERIFY_BOXES(boxes);
    }

    // A CUIT whose last digit is not its check digit is said under the box
    // at once, and nothing is refused: the store takes it as typed.
    void wrongCheckDigitIsSaid_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("box");
        QTest::newRow("company") << "Form1" << "Text2";
        QTest::newRow("officer") << "Form1" << "Text22";
        QTest::newRow("washing site") << "frmTra2" << "Text5";
    }
    void wrongCheckDigitIsSaid()
    {
        QFETCH(QString, page);
        QFETCH(QString, box);
        TestProgramDir dir;
        BoxScript boxes;
        QWidget *p = openActive(page);
        QVERIFY(p);
        auto *e = control<QLineEdit>(p, box);
        type(p, box, QStringLiteral("3071234567"));
        QVERIFY(!BoxLimit::hintOf(e) || !BoxLimit::hintOf(e)->text().contains(QStringLiteral("verificador")));
        typeText(e, QStringLiteral("8"));
        const QLabel *hint = BoxLimit::hintOf(e);
        QVERIFY(hint && hint->isVisible());
        QCOMPARE(hint->text(), QStringLiteral("Máximo 11 caracteres (completo); el dígito verificador no corresponde"));
        QCOMPARE(e->text(), QStringLiteral("30712345678"));
        // Back into the box later, it is said again; a right one says only the limit.
        e->clearFocus();
        QVERIFY(!hint->isVisible());
        e->setFocus();
        QVERIFY(hint->isVisible() && hint->text().contains(QStringLiteral("verificador")));
        type(p, box, QStringLiteral("30712345671"));
        QCOMPARE(BoxLimit::hintOf(e)->text(), QStringLiteral("Máximo 11 caracteres (completo)"));
        // Pasted with its dashes, both things are said.
        paste(p, box, QStringLiteral("30-71234567-8"));
        QCOMPARE(BoxLimit::hintOf(e)->text(),
                 QStringLiteral("Se tomaron los 11 dígitos, sin guiones; el dígito verificador no corresponde"));
        VERIFY_BOXES(boxes);
    }
};

QTEST_MAIN(TestLimits)
#include "tst_limits.moc"
