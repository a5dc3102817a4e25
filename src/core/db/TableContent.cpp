/*
 * Turns the rows of a statement into one unambiguous run of bytes. `read` marks each row and
 * passes each value to `Sink::piece`, which puts a tag and a length before it; `Sink::add` gathers
 * the bytes and hands them to `m_take` when the buffer is full. `read` does not flush, so its
 * caller must call `flush` afterwards or the last bytes never arrive.
 */
#include "core/db/TableContent.h"
#include "core/db/Database.h"
#include "core/Failure.h"

#include <QtEndian>
#include <charconv>
#include <cstring>
#include <sqlite3.h>

namespace TableContent {

void Sink::add(const char *bytes, size_t size)
{
    if (size == 0)  // a null's piece has no bytes, nor a place
        return;
    if (size > sizeof m_buffer - m_used) {
        flush();
        // Too large for even an empty buffer: handed on directly, after the flush above so that
        // the order of the bytes holds.
        if (size >= sizeof m_buffer) {
            m_take(bytes, size);
            return;
        }
    }
    std::memcpy(m_buffer + m_used, bytes, size);
    m_used += size;
}

void Sink::piece(char tag, const char *bytes, qsizetype size)
{
    char head[9];
    head[0] = tag;
    // The integer 42 becomes `I`, seven zero bytes, a byte of value 2, then "42".
    qToBigEndian<quint64>(quint64(size), head + 1);
    add(head, 9);
    add(bytes, size_t(size));
}

void Sink::flush()
{
    if (m_used)
        m_take(m_buffer, m_used);
    m_used = 0;
}

qint64 read(Database::Statement &rows, Sink &out)
{
    sqlite3_stmt *st = *rows;
    const int columns = rows.columnCount();
    qint64 count = 0;
    while (rows.next()) {
        ++count;
        out.add("W", 1);
        for (int c = 0; c < columns; ++c) {
            switch (sqlite3_column_type(st, c)) {
            case SQLITE_NULL:
                out.piece('N', nullptr, 0);
                break;
            case SQLITE_INTEGER: {
                char v[24];
                const auto end = std::to_chars(v, v + sizeof v, sqlite3_column_int64(st, c)).ptr;
                out.piece('I', v, end - v);
                break;
            }
            case SQLITE_FLOAT: {
                const QByteArray v = QByteArray::number(sqlite3_column_double(st, c), 'g', 17);
                out.piece('R', v.constData(), v.size());
                break;
            }
            case SQLITE_BLOB: {
                // An empty blob may come as a null pointer with size 0; its tag still tells it
                // from a null.
                const void *b = sqlite3_column_blob(st, c);
                out.piece('B', static_cast<const char *>(b), sqlite3_column_bytes(st, c));
                break;
            }
            default: {
                const unsigned char *text = sqlite3_column_text(st, c);
                out.piece('T', reinterpret_cast<const char *>(text), sqlite3_column_bytes(st, c));
                break;
            }
            }
        }
    }
    return count;
}

} // namespace TableContent
