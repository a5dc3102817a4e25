#pragma once
#include <QByteArray>
#include <QString>

namespace StartupCheck {

// Whether the hot journal at `journalPath` cannot be the one of the database
// whose first bytes are `header` and size `fileSize` (a journal left from
// another copy of the folder, which SQLite would play over this file).
bool journalOfAnotherFile(const QString &journalPath, const QByteArray &header, qint64 fileSize);

} // namespace StartupCheck
