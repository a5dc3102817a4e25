#pragma once
#include "core/Outcome.h"
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>

struct sqlite3;
namespace Database {
class Statement;
}

// A record set over one table of the application database, with the
// operations the pages are written against: a connection string and a record
// source (a table name), Refresh, RecordCount, Fields, AddNew, field
// assignment, Update, MoveFirst, MoveNext and Eof. It opens the whole table in
// insertion order. Refresh reads the first block of rows and nothing more;
// the rows after it become known a block at a time as they are asked for
// (fetchMore: a grid scrolling down, MoveNext past the last row known), and
// are kept, so a page opens as fast over 100,000 rows as over ten. The table
// is counted only where the exact number is needed (RecordCount, an append
// while rows remain to be fetched): its rows are then all known, those not
// read yet read a block at a time when first asked for.
//
// Update commits at once, in its own transaction: when it returns the row is on
// disk. When it throws (Failure) the transaction has been rolled back, the
// pending change is dropped and the cached rows are as before (an append may
// have counted the table first). Update and removeRow first wait for the
// file's integrity check while it runs, and store nothing into a file that
// failed it.
// Announces every row stored or removed by any record set, after its
// commit, for what depends on the whole declaration.
class RecordSetChanges : public QObject
{
    Q_OBJECT
signals:
    void committed(const QString &table);
};

class RecordSet : public QObject
{
    Q_OBJECT
public:
    static RecordSetChanges &changes();

    // Opens the declaration, Location::databasePath(), as it is when the
    // record set is made.
    explicit RecordSet(const QString &recordSource = QString(), QObject *parent = nullptr);

    // The database file this record set opens: an absolute path. Takes effect
    // at the next Refresh.
    void setDatabasePath(const QString &path);
    QString databasePath() const { return m_path; }
    // Takes effect at the next Refresh.
    void setRecordSource(const QString &table) { m_recordSource = table; }
    QString recordSource() const { return m_recordSource; }

    // Reopens the table; the current row is then the first row, or none.
    void Refresh();
    bool isOpen() const { return m_open; }

    // The exact number of rows; counts the table when rows remain to be
    // fetched. Throws Failure when it cannot count them.
    int RecordCount();
    // The rows known so far: every row once the table has been counted or
    // fetched to its end. What a grid shows.
    int knownRowCount() const { return int(m_rows.size()); }
    // Whether the table may hold rows after those known.
    bool canFetchMore() const { return m_open && !m_complete; }
    // Makes the next block of rows known. A block that cannot be read makes
    // the table counted instead, so its rows still show (as unreadable, see
    // readFailure); when even that fails, one row that cannot be read stands
    // where the rows would be (readFailure says why), and no more rows are
    // fetched until the next Refresh or RecordCount.
    void fetchMore();
    // Rows read at a time.
    static constexpr int BlockRows = 256;
    // Value of a field of the current row (null when not set). Throws Failure
    // when there is no current row or no such field.
    QVariant Fields(const QString &name) const;

    void AddNew();
    // Field assignment: on the new row, or on the current stored row (which
    // starts an edit of it).
    void setField(const QString &name, const QVariant &value);
    void Update();
    // Drops a pending AddNew or edit.
    void CancelUpdate();

    void MoveFirst();
    void MoveNext();
    // True when there is no current row (past the last, or an empty table).
    // (The name EOF is taken by the C library's macro.)
    bool Eof() const { return m_current < 0 || m_current >= m_rows.size(); }

    int currentRow() const { return Eof() ? -1 : m_current; }
    void setCurrentRow(int row);

    // Rows as the grids read them: a row not read yet is read with its block.
    // A row whose block cannot be read shows as null, and readFailure() says
    // why; the block is not tried again until the next Refresh.
    const QStringList &fieldNames() const { return m_fields; }
    int fieldIndex(const QString &name) const;
    QVariant value(int row, int column) const;
    QVariant value(int row, const QString &field) const;
    // Why the row could not be read ("NO SE PUDIERON LEER LAS FILAS DE LA
    // TABLA ...: cause"), or empty when it was.
    QString readFailure(int row) const;
    // Reads every row not read yet, in one query (a search over the whole
    // table). False when the table could not be read.
    [[nodiscard]] bool readAll();

    // Removes a stored row; only the user does this, from a list table's grid.
    void removeRow(int row);

signals:
    // Each change is announced before and after it, as item views expect.
    void aboutToRefresh();
    void refreshed();
    // A row stored by this record set, appended at the end.
    void rowAboutToBeInserted(int row);
    void rowInserted(int row);
    // Rows of the table that became known after those known before (fetched,
    // or the table counted).
    void rowsAboutToBeFetched(int first, int last);
    void rowsFetched(int first, int last);
    void rowUpdated(int row);
    void rowAboutToBeRemoved(int row);
    void rowRemoved(int row);
    void currentRowChanged(int row);

private:
    enum class Mode { None, Adding, Editing };
    sqlite3 *handle(const QString &operation) const;
    void requireOpen(const QString &operation) const;
    // Throws Failure when the file has not passed its integrity check
    // (waits for the verdict while the check runs).
    void requireSound(const QString &operation) const;
    QVector<QVariant> readRow(sqlite3 *db, qint64 rowid, const QString &operation) const;
    // Reads rows [first, end) that are not read yet; throws Failure.
    void read(int first, int end, const QString &operation) const;
    // Appends up to `limit` rows of the table after the last one known (all
    // of them when `limit` is negative) to `rowids` and `rows`; marks the
    // set complete when the table ends before. Throws Failure.
    void readAfterKnown(sqlite3 *db, qint64 limit, QList<qint64> &rowids, QList<QVector<QVariant>> &rows,
                        const QString &operation);
    // The statement that reads a block of rows: `after` a rowid, or from a
    // position; bound by bindBlock with that rowid or position and the
    // number of rows (all for a negative one).
    QString blockQuery(bool after) const;
    static void bindBlock(Database::Statement &q, bool after, qint64 from, qint64 limit);
    // Makes rows known after those known, announced; `rows` are the rows
    // read, or empty slots to read later.
    void addKnown(QList<qint64> rowids, QList<QVector<QVariant>> rows);
    // Fetches the next block (all the rest when `everything`); throws Failure.
    void fetch(bool everything, const QString &operation);
    // Counts the table and makes every row known (as slots read later).
    void countAll(const QString &operation);
    // The row that stands for rows that could not be fetched: put after the
    // rows known with the cause, and taken away (returning its cause, empty
    // when there was none) before the table is read or counted again.
    void putStandIn(const QString &cause);
    QString dropStandIn();
    // Runs `work` (which throws Failure) on the table's own rows: without the
    // stand-in, which comes back if `work` fails.
    template <class Work>
    void withoutStandIn(Work work);
    // The row read (with its block) or throws Failure.
    const QVector<QVariant> &row(int row, const QString &operation) const;
    // The field as named in the table; throws Failure naming `operation()`.
    template <class Operation>
    QString field(const QString &name, Operation operation) const;
    void commitPending();
    // The INSERT (adding) or UPDATE of the pending fields, handing back the
    // row as stored.
    QString storeSql(bool adding) const;
    // `row` when it holds the pending values, or empty.
    QVector<QVariant> asWritten(QVector<QVariant> row) const;
    // Stores the pending fields inside the open transaction: the new row, or
    // the row `rowid`. Gives `rowid` and `row` as stored; refused when what
    // SQLite did is not that store. Throws Failure.
    Outcome<> store(sqlite3 *db, bool adding, qint64 &rowid, QVector<QVariant> &row, const QString &operation) const;
    // COMMIT; on failure rolls back, or asks `madeIt` when SQLite already ended
    // the transaction. Throws Failure when the change is not in the file.
    void commitOrCheck(sqlite3 *db, const QString &operation, const std::function<bool()> &madeIt) const;

    QString m_recordSource;
    bool m_open = false;
    QString m_table;  // the table as named in the file
    QStringList m_fields;
    QStringList m_quotedFields;
    QString m_fieldList;  // every field, quoted, comma-separated
    QString m_path;
    // The file's connection, looked up once while it stays open.
    mutable sqlite3 *m_handle = nullptr;
    mutable quint64 m_handleGeneration = 0;
    // Per row: its rowid and values once read (empty before). A row the table
    // no longer held when its block was read has no rowid and null values.
    mutable QList<qint64> m_rowids;
    mutable QList<QVector<QVariant>> m_rows;
    // Blocks that could not be read since the last Refresh, with why.
    mutable QHash<int, QString> m_unreadBlocks;
    // Every row of the table is known (a slot in m_rows).
    bool m_complete = true;
    // The last fetch and the count after it failed: no more rows until the
    // next Refresh.
    bool m_fetchFailed = false;
    // The last row stands for the rows that could not be fetched.
    bool m_standIn = false;
    int m_current = -1;
    Mode m_mode = Mode::None;
    QList<QPair<QString, QVariant>> m_pending;
};
