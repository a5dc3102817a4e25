// The real message box behind the Messages seam: the text and the detail are
// shown as plain text, whatever they hold (a folder the user typed may look
// like markup).
#include "gui/app/Messages.h"
#include "gui/app/QtChildren.h"

#include <QApplication>
#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

class TestMessages : public QObject
{
    Q_OBJECT
private slots:
    void textAndDetailArePlain();
    void enterTakesTheDefault();
};

void TestMessages::textAndDetailArePlain()
{
    const QString detail = QStringLiteral("NO SE PUDO ESCRIBIR EN /media/<b>DISCO</b>/&amp;");
    QStringList shown;
    QList<Qt::TextFormat> formats;
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        for (const char *name : {"qt_msgbox_label", QtChildren::MessageBoxDetail}) {
            if (auto *label = box->findChild<QLabel *>(QLatin1String(name))) {
                shown << label->text();
                formats << label->textFormat();
            }
        }
        box->button(QMessageBox::Ok)->click();
    });
    Messages::show(QStringLiteral("ERROR <i>AL</i> INTENTAR COPIAR ARCHIVO"), QStringLiteral("EXPORTAR BASE DE DATOS"),
                   Messages::Buttons::Ok, detail);
    QCOMPARE(shown, (QStringList{QStringLiteral("ERROR <i>AL</i> INTENTAR COPIAR ARCHIVO"), detail}));
    QCOMPARE(formats, (QList<Qt::TextFormat>{Qt::PlainText, Qt::PlainText}));
}

// A question whose safe answer is No has No as its default: Enter keeps
// what would be lost.
void TestMessages::enterTakesTheDefault()
{
    bool defaultIsNo = false;
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        defaultIsNo = box->defaultButton() == qobject_cast<QPushButton *>(box->button(QMessageBox::No));
        QTest::keyClick(box, Qt::Key_Return);
    });
    const Messages::Answer a = Messages::show(QStringLiteral("¿Eliminar la fila 1 (ANA)?"), QStringLiteral("ELIMINAR FILA"),
                                              Messages::Buttons::YesNo, {}, Messages::Answer::No);
    QVERIFY(defaultIsNo);
    QCOMPARE(a, Messages::Answer::No);
}

QTEST_MAIN(TestMessages)
#include "tst_messages.moc"
