#include "core/db/HotJournal.h"

#include <QFile>
#include <QtEndian>
#include <algorithm>

namespace {

quint32 be32(const QByteArray &b, qsizetype at)
{
    return at + 4 <= b.size() ? qFromBigEndian<quint32>(b.constData() + at) : 0;
}

int pageSizeOf(const QByteArray &header)
{
    const int v = (quint8(header[16]) << 8) | quint8(header[17]);
    return v == 1 ? 65536 : v;
}
} // namespace

namespace StartupCheck {

// A hot journal is the sign of a commit cut short, and SQLite rolls it back on
// open. It does not name its file, though: one left from another copy of the
// folder would be played over this one. What tells them apart: the journal
// keeps page 1 as it was before the transaction, and its change counter is
// the file's own, or one less once the commit had reached the file; a journal
// with no records truncates the file to the size it records, which for a
// commit cut before it touched the file is the file's size. Returns true when
// the journal cannot be this file's. One that SQLite would not play (no valid
// header, a torn record) and one that holds records but not page 1 are left to
// SQLite: nothing tells them apart.
bool journalOfAnotherFile(const QString &journalPath, const QByteArray &header, qint64 fileSize)
{
    QFile f(journalPath);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = f.read(28);
    static const QByteArray magic("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8);
    if (head.size() < 28 || !head.startsWith(magic))
        return false;
    const quint32 records = be32(head, 8), nonce = be32(head, 12), originalPages = be32(head, 16);
    const quint32 sector = be32(head, 20), pageSize = be32(head, 24);
    const auto powerOfTwo = [](quint32 v, quint32 lo, quint32 hi) { return v >= lo && v <= hi && (v & (v - 1)) == 0; };
    if (!powerOfTwo(pageSize, 512, 65536) || !powerOfTwo(sector, 32, 65536))
        return false;
    if (int(pageSize) != pageSizeOf(header))
        return true;
    const qint64 recordSize = 4 + qint64(pageSize) + 4;
    qint64 count = records == 0xffffffffu ? (f.size() - sector) / recordSize : qint64(records);
    count = std::min(count, (f.size() - sector) / recordSize);
    if (count <= 0)
        return qint64(originalPages) * pageSize != fileSize;
    const quint32 counter = be32(header, 24);
    for (qint64 i = 0; i < count; ++i) {
        if (!f.seek(sector + i * recordSize))
            return false;
        const QByteArray record = f.read(recordSize);
        if (record.size() != recordSize)
            return false;
        // SQLite stops playing at the first record whose checksum is wrong.
        quint32 sum = nonce;
        for (qsizetype k = qsizetype(pageSize) - 200; k > 0; k -= 200)
            sum += quint8(record[4 + k]);
        if (sum != be32(record, 4 + pageSize))
            return false;
        if (be32(record, 0) == 1) {
            const quint32 before = be32(record, 4 + 24);
            return counter != before && counter != before + 1;
        }
    }
    return false;
}


} // namespace StartupCheck
