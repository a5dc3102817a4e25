/*
 * Adds a table to an existing SQLite file, cheap to write and dear to read. The kind picks the
 * computed fields, the number of rows and the text; the table is created plain, filled, and then
 * given its fields by rewriting its entry in the catalogue. One flag, `ok`, runs through all the
 * statements: after a failure the later ones are passed over and the caller gets false.
 */
#include "support/CostlyFile.h"

#include <QFile>
#include <QStringList>
#include <QVariant>
#include <sqlite3.h>

namespace {
// Fields of NOTAS named `prefix`0.. each twice the one before, the first
// twice `start`; the last NOT NULL.
QStringList doubling(const QString &start, int count, const QString &prefix)
{
    // With T, 2 and D this gives D0 AS (T || T), then D1 AS (D0 || D0) NOT NULL. `count` must be
    // at least 1, as the last field is changed after the loop.
    QStringList fields;
    QString before = start;
    for (int i = 0; i < count; ++i) {
        const QString name = prefix + QString::number(i);
        fields << QStringLiteral("%1 AS (%2 || %2)").arg(name, before);
        before = name;
    }
    fields.last() += QStringLiteral(" NOT NULL");
    return fields;
}

// Halving makes 1,000 terms nest about 10 deep and not 1,000, which would meet SQLite's limit on
// the depth of an expression. `terms` must be at least 1, or the recursion has no end.
QString sumOfN(int terms)
{
    return terms == 1 ? QStringLiteral("N") : QStringLiteral("(%1 + %2)").arg(sumOfN(terms / 2), sumOfN(terms - terms / 2));
}
} // namespace

bool addCostlyTable(const QString &databasePath, const QString &kind)
{
    QStringList computed;
    int rows = 4000;
    QString text;
    if (kind == QLatin1String("functions")) {
        computed << QStringLiteral("V AS (length(replace(printf('%.*c', 500000000 + N, 'x'), 'x', 'yy'))) NOT NULL");
    } else if (kind == QLatin1String("code")) {
        computed << QStringLiteral("A AS (N || 'x')") << doubling(QStringLiteral("A"), 22, QStringLiteral("D"));
    } else if (kind == QLatin1String("steps")) {
        for (int i = 0; i < 40; ++i)
            computed << QStringLiteral("S%1 AS (%2) NOT NULL").arg(i).arg(sumOfN(1000));
    } else if (kind == QLatin1String("length")) {
        computed << doubling(QStringLiteral("T"), 8, QStringLiteral("D"));
        rows = 1;
        text = QString(100000, QLatin1Char('x'));
    } else if (kind == QLatin1String("time")) {
        computed << doubling(QStringLiteral("T"), 12, QStringLiteral("D"));
        rows = 1000;
        text = QString(2000, QLatin1Char('x'));
    } else {
        return false;
    }
    sqlite3 *db = nullptr;
    bool ok = sqlite3_open_v2(QFile::encodeName(databasePath).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
    const auto run = [&](const QString &sql, const QVariantList &binds = {}) {
        sqlite3_stmt *st = nullptr;
        ok = ok && sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK;
        // SQLITE_TRANSIENT makes SQLite copy the text, whose UTF-8 bytes are gone after the call.
        for (int i = 0; ok && i < binds.size(); ++i)
            ok = (binds[i].typeId() == QMetaType::Int ? sqlite3_bind_int(st, i + 1, binds[i].toInt())
                                                      : sqlite3_bind_text(st, i + 1, binds[i].toString().toUtf8().constData(), -1,
                                                                          SQLITE_TRANSIENT))
                == SQLITE_OK;
        ok = ok && sqlite3_step(st) == SQLITE_DONE;
        sqlite3_finalize(st);
    };
    run(QStringLiteral("CREATE TABLE NOTAS (N INTEGER, T TEXT)"));
    run(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?1) "
                       "INSERT INTO NOTAS (N, T) SELECT i, ?2 FROM n"),
        {rows, text.isEmpty() ? QVariant() : QVariant(text)});
    run(QStringLiteral("PRAGMA writable_schema = ON"));
    // The new fields are virtual, so nothing of them is stored and the rows already written still
    // fit.
    run(QStringLiteral("UPDATE sqlite_schema SET sql = ?1 WHERE name = 'NOTAS'"),
        {QStringLiteral("CREATE TABLE NOTAS (N INTEGER, T TEXT, %1)").arg(computed.join(QStringLiteral(", ")))});
    sqlite3_close(db);
    if (!ok)
        qWarning("addCostlyTable %s failed", qPrintable(kind));
    return ok;
}
