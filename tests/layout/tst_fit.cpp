// Every window of the program on the screen it is started on (CTest runs this
// at 1024x768, and at 1024x768 with a 1.5 display scale): the window lies
// within the screen and every button of its bottom row can be seen.
#include "gui/app/Navigation.h"
#include "gui/app/Page.h"
#include "support/TestSupport.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QScreen>
#include <QtTest>

class TestFit : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { closeAllWindows(); }

    void everyWindowFits_data()
    {
        everyPageRows();
    }
    void everyWindowFits()
    {
        QFETCH(QString, page);
        TestProgramDir dir;
        BoxScript boxes;
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        Page *p = Navigation::show(page);
        QVERIFY(p);
        QVERIFY(QTest::qWaitForWindowExposed(p));
        const QRect frame = p->frameGeometry();
        QVERIFY2(screen.contains(frame), qPrintable(QStringLiteral("%1 at %2,%3 %4x%5 on %6x%7")
                                                        .arg(page)
                                                        .arg(frame.x())
                                                        .arg(frame.y())
                                                        .arg(frame.width())
                                                        .arg(frame.height())
                                                        .arg(screen.width())
                                                        .arg(screen.height())));
        // The bottom row is the last item of the page's layout.
        QLayout *top = p->layout();
        QVERIFY(top && top->count() > 0);
        QLayoutItem *row = top->itemAt(top->count() - 1);
        QList<QAbstractButton *> buttons;
        if (QLayout *l = row->layout()) {
            for (int i = 0; i < l->count(); ++i)
                if (auto *b = qobject_cast<QAbstractButton *>(l->itemAt(i)->widget()))
                    buttons << b;
        } else if (auto *b = qobject_cast<QAbstractButton *>(row->widget())) {
            buttons << b;
        }
        QVERIFY2(!buttons.isEmpty() || page == QLatin1String("frmImpresion"), "no bottom row of buttons");
        for (QAbstractButton *b : buttons) {
            QVERIFY2(b->isVisible(), qPrintable(b->objectName()));
            const QRect onScreen(b->mapToGlobal(QPoint(0, 0)), b->size());
            QVERIFY2(screen.contains(onScreen), qPrintable(b->objectName() + QStringLiteral(" is off the screen")));
            QVERIFY2(p->rect().contains(QRect(b->mapTo(p, QPoint(0, 0)), b->size())),
                     qPrintable(b->objectName() + QStringLiteral(" is cut by the window")));
        }
        // A page of a sequence opens ready for typing, not on a button of its
        // bottom row (the two dialogs open on their "Imprimir"/"&Exportar").
        if (page != QLatin1String("frmImpresion") && page != QLatin1String("frmExportarDb"))
            QVERIFY2(!buttons.contains(p->focusWidget()),
                     qPrintable(page + QStringLiteral(" opens on ") + p->focusWidget()->objectName()));
        VERIFY_BOXES(boxes);
    }

    // Every caption of a box names its box (its buddy), so screen readers
    // and access keys reach the box.
    void everyLabelNamesItsBox_data() { everyWindowFits_data(); }
    void everyLabelNamesItsBox()
    {
        QFETCH(QString, page);
        TestProgramDir dir;
        BoxScript boxes;
        Page *p = Navigation::show(page);
        QVERIFY(p);
        for (QLabel *l : p->findChildren<QLabel *>())
            if (l->objectName().startsWith(QLatin1String("Label")))
                QVERIFY2(l->buddy(), qPrintable(page + QLatin1Char(' ') + l->objectName() + QStringLiteral(" \"")
                                                + l->text() + QStringLiteral("\" names no box")));
        VERIFY_BOXES(boxes);
    }
};

QTEST_MAIN(TestFit)
#include "tst_fit.moc"
