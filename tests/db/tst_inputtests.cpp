/*
 * Checks which typed texts InputTests::isDate and InputTests::isNumber take and which they refuse.
 * Each _data slot fills a table of texts with the expected answer, and Qt Test runs the slot of
 * the same name once for each row. The two tests share no state, so a new case is just a new row.
 */
#include "core/input/InputTests.h"
#include <QtTest>

class TestInputTests : public QObject
{
    Q_OBJECT
private slots:
    void date_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("passes");
        // The day comes first: 25 cannot be a month, and the "month 13" row below is refused for
        // the same reason.
        QTest::newRow("dd/mm/yyyy") << "25/05/1990" << true;
        QTest::newRow("d/m/yyyy") << "1/2/2003" << true;
        QTest::newRow("dashes") << "01-02-2003" << true;
        QTest::newRow("dots") << "01.02.2003" << true;
        // The day is checked against the calendar, not only the pattern: 29 February passes in
        // 2024 and fails in 2023.
        QTest::newRow("leap day") << "29/02/2024" << true;
        QTest::newRow("not leap") << "29/02/2023" << false;
        QTest::newRow("31 feb") << "31/02/2020" << false;
        QTest::newRow("month 13") << "01/13/2020" << false;
        QTest::newRow("day 0") << "00/01/2020" << false;
        QTest::newRow("placeholder Form1") << "DD/MM/AAAA" << false;
        QTest::newRow("placeholder frmTra1") << "dd/mm/aaaa" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("two-digit year") << "01/02/03" << false;
        QTest::newRow("mixed separators") << "01/02-2003" << false;
        QTest::newRow("surrounding blank") << " 01/02/2003" << false;
        QTest::newRow("year first") << "2003/02/01" << false;
        QTest::newRow("words") << "hoy" << false;
        QTest::newRow("unicode digits") << QString::fromUtf8("٠١/٠٢/٢٠٠٣") << false;
        // In a regular expression a plain $ also matches before a final line break, so a pattern
        // must be anchored more strictly to refuse this.
        QTest::newRow("trailing line break") << "01/02/2003\n" << false;
    }
    void date()
    {
        QFETCH(QString, text);
        QFETCH(bool, passes);
        QCOMPARE(InputTests::isDate(text), passes);
    }

    void number_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("passes");
        QTest::newRow("digits") << "12345678" << true;
        QTest::newRow("zero") << "0" << true;
        QTest::newRow("leading zeros") << "00123" << true;
        // Points only group thousands, in threes, and the comma marks decimals. So "1.234,50"
        // passes, while "12.5" and "1.23" fail.
        QTest::newRow("grouped") << "20.123.456" << true;
        QTest::newRow("decimal comma") << "12,5" << true;
        QTest::newRow("grouped decimal") << "1.234,50" << true;
        QTest::newRow("comma only decimal") << ",5" << true;
        QTest::newRow("negative") << "-3" << true;
        QTest::newRow("positive sign") << "+3" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("blank") << " " << false;
        QTest::newRow("word") << "DOCE" << false;
        QTest::newRow("letters and digits") << "12A" << false;
        QTest::newRow("decimal point") << "12.5" << false;
        QTest::newRow("bad grouping") << "1.23" << false;
        QTest::newRow("two commas") << "1,2,3" << false;
        QTest::newRow("sign alone") << "-" << false;
        QTest::newRow("inf") << "inf" << false;
        QTest::newRow("nan") << "nan" << false;
        QTest::newRow("exponent") << "1e5" << false;
        QTest::newRow("trailing comma") << "12," << false;
        QTest::newRow("trailing line break") << "211\n" << false;
    }
    void number()
    {
        QFETCH(QString, text);
        QFETCH(bool, passes);
        QCOMPARE(InputTests::isNumber(text), passes);
    }
};

QTEST_APPLESS_MAIN(TestInputTests)
#include "tst_inputtests.moc"
