#pragma once
#include <QByteArray>
#include <QCryptographicHash>
#include <cstddef>
#include <cstdint>

// SHA-256, with the processor's SHA instructions where it has them (x86
// SHA extensions: a hundred megabytes in about a tenth of a second, several
// times Qt's portable code, which it uses otherwise). The same digest either
// way.
class Sha256
{
public:
    Sha256();
    void add(const char *bytes, size_t size);
    QByteArray result();
    // Whether the processor's instructions are used.
    static bool accelerated();

private:
    void blocks(const unsigned char *data, size_t count);
    bool m_accelerated;
    QCryptographicHash m_portable{QCryptographicHash::Sha256};
    uint32_t m_state[8];
    unsigned char m_block[64];
    size_t m_used = 0;
    uint64_t m_length = 0;
};
