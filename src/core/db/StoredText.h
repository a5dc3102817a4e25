#pragma once
#include <QString>

// A stored text as every output shows it (printout, checklist, grids, the
// commands, the names of a file's objects in a message), so that what is read
// is what is stored:
// - a character that shows nothing or changes how others show (a format
//   character such as a zero width space, a soft hyphen or a byte order mark,
//   a bidirectional control, a control character other than tab and line
//   ends, a line or paragraph separator, a private or unassigned code point,
//   and the other default-ignorable ones) is written as "[U+XXXX]";
// - a text with a right-to-left letter or digit is wrapped in a left-to-right
//   override (U+202D ... U+202C), so that every character stands in its
//   stored order and none reorders what stands around the text: "א 6 12345678
//   20" shows as stored, not as "20 12345678 6 א". The override is a plain
//   embedding that the report's own font has and Qt's layout obeys (the
//   isolates are neither in the font nor obeyed), and every control of the
//   stored text is already shown, so none can end it early.
// Any other text comes back unchanged.
namespace StoredText {

QString shown(const QString &stored);

// Whether `codePoint` is one of the characters shown as "[U+XXXX]".
bool isHidden(char32_t codePoint);

} // namespace StoredText
