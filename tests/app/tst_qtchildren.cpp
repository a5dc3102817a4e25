// The controls of Qt's own dialogs that the program finds by name (see
// QtChildren) are there under those names, of those kinds, in the Qt the
// program is built with: a Qt that renames one fails here, rather than a
// message showing a typed path as markup or the print dialog proposing the
// program's folder for the PDF.
#include "gui/app/QtChildren.h"

#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QtTest>

class TestQtChildren : public QObject
{
    Q_OBJECT
private slots:
    void messageBoxDetail()
    {
        QMessageBox box;
        box.setText(QStringLiteral("TEXTO"));
        box.setInformativeText(QStringLiteral("DETALLE"));
        auto *label = box.findChild<QLabel *>(QLatin1String(QtChildren::MessageBoxDetail));
        QVERIFY2(label, QtChildren::MessageBoxDetail);
        QCOMPARE(label->text(), QStringLiteral("DETALLE"));
    }

    void printDialogFile()
    {
        QPrinter printer;
        QPrintDialog dialog(&printer);
        dialog.setOptions(QAbstractPrintDialog::PrintToFile);
        auto *file = dialog.findChild<QLineEdit *>(QLatin1String(QtChildren::PrintDialogFile));
        QVERIFY2(file, QtChildren::PrintDialogFile);
    }
};

QTEST_MAIN(TestQtChildren)
#include "tst_qtchildren.moc"
