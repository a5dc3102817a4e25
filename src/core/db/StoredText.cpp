/*
 * Makes a stored text fit to show without hiding what is in it. `shown` walks the text one code
 * point at a time, asks `isHidden` about each and writes the hidden ones out as codes. On the way
 * it notes whether any visible character runs right to left, and wraps the whole result once at
 * the end if so.
 */
#include "core/db/StoredText.h"

#include <QChar>
#include <QStringView>

namespace StoredText {

namespace {

// Default-ignorable code points whose category is not one shown anyway:
// combining grapheme joiner, Hangul fillers, Khmer inherent vowels,
// Mongolian and other variation selectors.
bool ignorableOfOtherCategory(char32_t c)
{
    return c == 0x034F || c == 0x115F || c == 0x1160 || c == 0x17B4 || c == 0x17B5 || (c >= 0x180B && c <= 0x180F)
           || c == 0x3164 || (c >= 0xFE00 && c <= 0xFE0F) || c == 0xFFA0 || (c >= 0xE0000 && c <= 0xE0FFF);
}

bool rightToLeft(char32_t c)
{
    const QChar::Direction d = QChar::direction(c);
    return d == QChar::DirR || d == QChar::DirAL || d == QChar::DirAN;
}

} // namespace

bool isHidden(char32_t c)
{
    if (c == '\t' || c == '\n' || c == '\r')
        return false;
    switch (QChar::category(c)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Other_PrivateUse:
    case QChar::Other_NotAssigned:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        // The object replacement character stands for an embedded object in
        // Qt's documents.
        return c == 0xFFFC || ignorableOfOtherCategory(c);
    }
}

QString shown(const QString &stored)
{
    QString out;
    bool changed = false, reordering = false;
    const QStringView text(stored);
    for (qsizetype i = 0; i < text.size();) {
        char32_t c = text[i].unicode();
        qsizetype length = 1;
        // A surrogate without its partner stays a single unit; its category is Other_Surrogate, so
        // it is written out as a code too.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            length = 2;
        }
        if (isHidden(c)) {
            // Nothing is copied until the first hidden character; from then on every visible one
            // must be appended as well.
            if (!changed) {
                out.reserve(stored.size() + 16);
                out = stored.left(i);
                changed = true;
            }
            // At least four digits, padded with zeros: a soft hyphen becomes "[U+00AD]", a code
            // point above U+FFFF takes five or six.
            out += QStringLiteral("[U+%1]").arg(uint(c), 4, 16, QLatin1Char('0')).toUpper();
        } else {
            reordering = reordering || rightToLeft(c);
            if (changed)
                out += text.mid(i, length);
        }
        i += length;
    }
    if (!changed)
        out = stored;
    if (reordering)
        out = QChar(0x202D) + out + QChar(0x202C);
    return out;
}

} // namespace StoredText
