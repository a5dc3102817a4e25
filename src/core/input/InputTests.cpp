#include "core/input/InputTests.h"

#include <QDate>
#include <QRegularExpression>
#include <algorithm>

namespace InputTests {

namespace {

// The ASCII digits of `text` from `at`, at least `least` and at most `most`
// of them, as a number; `at` moves past them. -1 when there are too few.
int digits(QStringView text, qsizetype &at, int least, int most)
{
    int value = 0, n = 0;
    for (; n < most && at < text.size() && text[at] >= QLatin1Char('0') && text[at] <= QLatin1Char('9'); ++n, ++at)
        value = value * 10 + (text[at].unicode() - '0');
    return n >= least ? value : -1;
}

} // namespace

// D/M/YYYY, DD.MM.YYYY... one separator (/ . -) twice. Read by hand, not by
// a regular expression: the checklist runs this at every command's start.
bool isDate(const QString &text)
{
    qsizetype at = 0;
    const int day = digits(text, at, 1, 2);
    const QChar separator = at < text.size() ? text[at] : QChar();
    if (day < 0 || (separator != QLatin1Char('/') && separator != QLatin1Char('.') && separator != QLatin1Char('-')))
        return false;
    ++at;
    const int month = digits(text, at, 1, 2);
    if (month < 0 || at >= text.size() || text[at] != separator)
        return false;
    ++at;
    const int year = digits(text, at, 4, 4);
    return year >= 1000 && at == text.size() && QDate::isValid(year, month, day);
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
    if (text.size() != 11
        || !std::all_of(text.begin(), text.end(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }))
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

QStringList searchWords(const QString &typed)
{
    return folded(typed).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

bool holdsAll(const QString &folded, const QStringList &words)
{
    return std::all_of(words.begin(), words.end(), [&](const QString &w) { return folded.contains(w); });
}

} // namespace InputTests
