#pragma once
#include <QByteArray>
#include <cstddef>
#include <functional>

namespace Database {
class Statement;
}

// The canonical reading of what a table holds, for the fingerprint and for
// the export's check by content: each row read is "W" and then its fields in
// the statement's column order, each value as a type tag (N null, I integer,
// R real, T text, B blob) and its exact bytes (integers in decimal, reals with
// 17 significant digits, texts as stored), every piece preceded by its length
// (8 bytes, big-endian). Equal readings are equal content.
namespace TableContent {

// The reading as it is made, handed on in large chunks: a field is a few
// bytes, and a call into a hash for each would cost more than hashing.
class Sink
{
public:
    explicit Sink(std::function<void(const char *, size_t)> take) : m_take(std::move(take)) {}
    void add(const char *bytes, size_t size);
    // A tagged piece: the tag, the length, the bytes.
    void piece(char tag, const char *bytes, qsizetype size);
    void flush();

private:
    std::function<void(const char *, size_t)> m_take;
    char m_buffer[64 * 1024];
    size_t m_used = 0;
};

// Reads every row of `rows` (a SELECT) into `out`; returns how many. Throws
// Failure when the statement fails.
qint64 read(Database::Statement &rows, Sink &out);

} // namespace TableContent
