/*
 * Computes SHA-256 with the x86 SHA instructions or, where the build or the processor has none, by
 * handing the bytes to Qt's hash. The constructor settles the choice for the object's whole life,
 * so add() and result() take the same branch. On the fast path add() gathers bytes in m_block
 * until 64 are there, blocks() folds full blocks into m_state, and result() pads what is left and
 * writes the state out big-endian. That padding alters m_state, so on this path result() is called
 * once, after the last add().
 */
#include "core/declaration/Sha256.h"

#include <QtEndian>
#include <algorithm>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <immintrin.h>
#define SOLICITUDES_SHA_NI 1
#endif

namespace {

#ifdef SOLICITUDES_SHA_NI
// Aligned to 16 bytes because compress() reads it with _mm_load_si128, which faults on an
// unaligned address.
alignas(16) const uint32_t K[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

// compress() needs all three features: SSSE3 for the byte shuffles, SSE4.1 for the blends and SHA
// for the rounds. Running it without one of them would stop the program with an illegal
// instruction.
bool cpuHasSha()
{
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(1, &a, &b, &c, &d) || !(c & bit_SSE4_1) || !(c & bit_SSSE3))
        return false;
    return __get_cpuid_count(7, 0, &a, &b, &c, &d) && (b & bit_SHA);
}

// The compression of `count` 64-byte blocks into `state` with the SHA
// extensions: each sha256rnds2 does two rounds on the state held as ABEF and
// CDGH, and sha256msg1/msg2 extend the message schedule four words at a time.
__attribute__((target("sha,sse4.1,ssse3"))) void compress(uint32_t state[8], const unsigned char *data, size_t count)
{
    // Reverses the bytes of each 32-bit word, since SHA-256 reads its message big-endian: bytes 61
    // 62 63 80 become the word 0x61626380.
    const __m128i byteSwap = _mm_set_epi64x(0x0c0d0e0f08090a0bULL, 0x0405060700010203ULL);
    __m128i tmp = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i *>(state)), 0xB1);  // CDAB
    __m128i state1 = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i *>(state + 4)), 0x1B);  // EFGH
    __m128i state0 = _mm_alignr_epi8(tmp, state1, 8);  // ABEF
    state1 = _mm_blend_epi16(state1, tmp, 0xF0);        // CDGH

    for (; count > 0; --count, data += 64) {
        const __m128i abef = state0, cdgh = state1;
        __m128i msg[4];
        for (int i = 0; i < 4; ++i)
            msg[i] = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(data + 16 * i)), byteSwap);
        // Each turn does four rounds, so 16 turns make the 64. msg is a ring of four vectors: turn
        // i uses W[4i] to W[4i+3], and a vector is rewritten once its words are spent.
        for (int i = 0; i < 16; ++i) {
            __m128i &now = msg[i % 4];
            __m128i words = _mm_add_epi32(now, _mm_load_si128(reinterpret_cast<const __m128i *>(K + 4 * i)));
            state1 = _mm_sha256rnds2_epu32(state1, state0, words);
            // Finishes the words of the next turn. The first four turns use the message itself, so
            // i = 3 makes W16..W19 and i = 14 the last ones, W60..W63; the alignr supplies W[t-7],
            // here W9..W12 for i = 3.
            if (i >= 3 && i <= 14) {
                __m128i &next = msg[(i + 1) % 4];
                next = _mm_add_epi32(next, _mm_alignr_epi8(now, msg[(i + 3) % 4], 4));
                next = _mm_sha256msg2_epu32(next, now);
            }
            // sha256rnds2 takes its two words from the low half, so the upper pair is moved down
            // for the second half of the turn.
            words = _mm_shuffle_epi32(words, 0x0E);
            state0 = _mm_sha256rnds2_epu32(state0, state1, words);
            if (i >= 1 && i <= 12) {
                __m128i &before = msg[(i + 3) % 4];
                before = _mm_sha256msg1_epu32(before, now);
            }
        }
        state0 = _mm_add_epi32(state0, abef);
        state1 = _mm_add_epi32(state1, cdgh);
    }

    tmp = _mm_shuffle_epi32(state0, 0x1B);        // FEBA
    state1 = _mm_shuffle_epi32(state1, 0xB1);     // DCHG
    state0 = _mm_blend_epi16(tmp, state1, 0xF0);  // DCBA
    state1 = _mm_alignr_epi8(state1, tmp, 8);     // HGFE
    _mm_storeu_si128(reinterpret_cast<__m128i *>(state), state0);
    _mm_storeu_si128(reinterpret_cast<__m128i *>(state + 4), state1);
}
#endif

} // namespace

bool Sha256::accelerated()
{
#ifdef SOLICITUDES_SHA_NI
    static const bool has = cpuHasSha();
    return has;
#else
    return false;
#endif
}

Sha256::Sha256() : m_accelerated(accelerated()), m_state{0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                                         0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19}
{
}

void Sha256::blocks(const unsigned char *data, size_t count)
{
#ifdef SOLICITUDES_SHA_NI
    compress(m_state, data, count);
#else
    Q_UNUSED(data);
    Q_UNUSED(count);
#endif
}

void Sha256::add(const char *bytes, size_t size)
{
    if (!m_accelerated) {
        m_portable.addData(QByteArrayView(bytes, qsizetype(size)));
        return;
    }
    if (size == 0)
        return;
    const auto *p = reinterpret_cast<const unsigned char *>(bytes);
    m_length += size;
    // With 60 bytes held, an add of 10 takes 4 to fill and hash the block, and the other 6 go on
    // below.
    if (m_used) {
        const size_t take = std::min(size, sizeof m_block - m_used);
        std::memcpy(m_block + m_used, p, take);
        m_used += take;
        p += take;
        size -= take;
        if (m_used < sizeof m_block)
            return;
        blocks(m_block, 1);
        m_used = 0;
    }
    if (const size_t whole = size / 64) {
        blocks(p, whole);
        p += whole * 64;
        size -= whole * 64;
    }
    // Fewer than 64 bytes are left and m_block is empty here, so m_used stays below 64, as
    // result() needs.
    std::memcpy(m_block, p, size);
    m_used = size;
}

QByteArray Sha256::result()
{
    if (!m_accelerated)
        return m_portable.result();
    // The padding: a one bit, zeros, the length in bits as 64 bits.
    const uint64_t bits = m_length * 8;
    unsigned char tail[128] = {0x80};
    // The 0x80 byte and the 8 length bytes must fit after the data: 55 held bytes still fit in one
    // block, 56 need a second.
    const size_t padded = m_used < 56 ? 64 : 128;
    unsigned char last[128];
    std::memcpy(last, m_block, m_used);
    std::memcpy(last + m_used, tail, padded - m_used - 8);
    qToBigEndian<quint64>(bits, last + padded - 8);
    blocks(last, padded / 64);
    QByteArray digest(32, Qt::Uninitialized);
    for (int i = 0; i < 8; ++i)
        qToBigEndian<quint32>(m_state[i], digest.data() + 4 * i);
    return digest;
}
