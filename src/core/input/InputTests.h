#pragma once
#include <QString>

// The two input tests of the pages. A text that passes is stored as typed;
// neither test converts anything.
namespace InputTests {

// A real calendar date written day, month, year: one or two digits for the
// day and the month, four for the year, separated by "/", "-" or "." (the same
// separator twice). "31/02/2020", the placeholders "DD/MM/AAAA" and
// "dd/mm/aaaa", and two-digit years fail: a declaration's dates must not be
// ambiguous.
bool isDate(const QString &text);

// A number as written in Argentina: optional sign, digits, optionally grouped
// in thousands with "." ("20.123.456"), optionally a decimal comma ("12,5").
// The empty text, blanks and words fail.
bool isNumber(const QString &text);

} // namespace InputTests
