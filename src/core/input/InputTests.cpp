#include "core/input/InputTests.h"

#include <QDate>
#include <QRegularExpression>

namespace InputTests {

bool isDate(const QString &text)
{
    static const QRegularExpression re(QStringLiteral(R"(^([0-9]{1,2})([/.\-])([0-9]{1,2})\2([0-9]{4})\z)"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return false;
    const int year = m.captured(4).toInt();
    return year >= 1000 && QDate::isValid(year, m.captured(3).toInt(), m.captured(1).toInt());
}

bool isNumber(const QString &text)
{
    // Either plain digits, or digits grouped by thousands; then an optional
    // decimal part after a comma (",5" alone is accepted too, as people write it).
    static const QRegularExpression re(
        QStringLiteral(R"(^[+-]?(?:(?:[0-9]+|[0-9]{1,3}(?:\.[0-9]{3})+)(?:,[0-9]+)?|,[0-9]+)\z)"));
    return re.match(text).hasMatch();
}

CuitFault cuitFault(const QString &text)
{
    static const QRegularExpression elevenDigits(QStringLiteral(R"(^[0-9]{11}\z)"));
    if (!elevenDigits.match(text).hasMatch())
        return CuitFault::NotElevenDigits;
    static const int weights[] = {5, 4, 3, 2, 7, 6, 5, 4, 3, 2};
    int sum = 0;
    for (int i = 0; i < 10; ++i)
        sum += weights[i] * text.at(i).digitValue();
    int check = 11 - sum % 11;
    if (check == 11)
        check = 0;
    return check == text.at(10).digitValue() ? CuitFault::None : CuitFault::WrongCheckDigit;
}

QString cuitDigits(const QString &text)
{
    static const QRegularExpression written(QStringLiteral(R"(^\s*([0-9]{2})[-. ]?([0-9]{8})[-. ]?([0-9])\s*\z)"));
    const auto m = written.match(text);
    return m.hasMatch() ? m.captured(1) + m.captured(2) + m.captured(3) : QString();
}

QString withoutAccents(const QString &text)
{
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString out;
    out.reserve(decomposed.size());
    for (const QChar c : decomposed)
        if (c.category() != QChar::Mark_NonSpacing)
            out += c;
    return out;
}

QString folded(const QString &text)
{
    return withoutAccents(text).toCaseFolded();
}

} // namespace InputTests
