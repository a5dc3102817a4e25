// The numeric test on any text: never a crash, and what passes holds a digit
// and nothing but a sign, digits, "." and ",".
#include "core/input/InputTests.h"

#include <QString>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    if (!InputTests::isNumber(text))
        return 0;
    bool digit = false;
    for (const QChar c : text) {
        if (c.isDigit())
            digit = true;
        else if (c != QLatin1Char('.') && c != QLatin1Char(',') && c != QLatin1Char('-') && c != QLatin1Char('+'))
            std::abort();
    }
    if (!digit)
        std::abort();
    return 0;
}
