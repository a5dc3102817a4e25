// The date test on any text: never a crash, and what passes has the shape of a date.
#include "core/input/InputTests.h"

#include <QString>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    if (InputTests::isDate(text) && (text.size() < 8 || text.size() > 10))
        std::abort();
    return 0;
}
