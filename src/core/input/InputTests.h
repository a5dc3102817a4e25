#pragma once
#include <QString>

// The input tests of the pages. A text that passes is stored as typed; no
// test converts anything.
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

// What is wrong with a CUIT or CUIL: it must be eleven digits (no dashes), the
// last the check digit of the first ten (weights 5 4 3 2 7 6 5 4 3 2; 11 minus
// the sum modulo 11, where 11 gives 0 and 10 gives no valid number: the
// registry then changes the prefix instead). It only informs: a CUIT is
// stored as typed.
enum class CuitFault { None, NotElevenDigits, WrongCheckDigit };
CuitFault cuitFault(const QString &text);
// A CUIT written with its usual separators ("30-71234567-1", "30 71234567 1",
// "30.71234567.1"): its eleven digits; any other text: empty.
QString cuitDigits(const QString &text);

// Text to compare with what is typed into a search or a list: without accents
// and case-folded ("Córdoba" and "CORDOBA" both give "cordoba").
QString folded(const QString &text);
// The text with its accents taken off, case kept ("Córdoba" gives "Cordoba").
QString withoutAccents(const QString &text);

// A search (a pick list's, the guide's): the words typed, folded, in any
// order. searchWords() splits what was typed; holdsAll() says whether a
// folded text holds every word.
QStringList searchWords(const QString &typed);
bool holdsAll(const QString &folded, const QStringList &words);

} // namespace InputTests
