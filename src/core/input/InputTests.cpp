#include "input/InputTests.h"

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

} // namespace InputTests
