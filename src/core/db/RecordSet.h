#pragma once
#include <QList>
#include <QObject>
#include <QPair>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>

// A record set over one table of the application database, with the
// operations the pages are written against: a connection string and a record
// source (a table name), Refresh, RecordCount, Fields, AddNew, field
// assignment, Update, MoveFirst, MoveNext and Eof. It opens the whole table in
// insertion order; rows are cached so grids stay smooth on large tables.
//
// Update commits at once, in its own transaction: when it returns the row is on
// disk. When it throws (DbError) the transaction has been rolled back, the
// pending change is dropped and the cached rows are as before.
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

    // The connection string every page's record sets are declared with.
    static const QString DeclaredConnectionString;

    explicit RecordSet(const QString &recordSource = QString(), QObject *parent = nullptr);

    void setConnectionString(const QString &connectionString) { m_connectionString = connectionString; }
    QString connectionString() const { return m_connectionString; }
    // Takes effect at the next Refresh.
    void setRecordSource(const QString &table) { m_recordSource = table; }
    QString recordSource() const { return m_recordSource; }

    // Reopens the table; the current row is then the first row, or none.
    void Refresh();
    bool isOpen() const { return m_open; }

    int RecordCount() const { return int(m_rows.size()); }
    // Value of a field of the current row (null when not set). Throws DbError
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

    // Rows as the grids read them.
    const QStringList &fieldNames() const { return m_fields; }
    int fieldIndex(const QString &name) const;
    QVariant value(int row, int column) const { return m_rows.at(row).at(column); }
    QVariant value(int row, const QString &field) const;

    // Removes a stored row; only the user does this, from a list table's grid.
    void removeRow(int row);

    // The database file this record set opens.
    QString databasePath() const;

signals:
    // Each change is announced before and after it, as item views expect.
    void aboutToRefresh();
    void refreshed();
    void rowAboutToBeInserted(int row);
    void rowInserted(int row);
    void rowUpdated(int row);
    void rowAboutToBeRemoved(int row);
    void rowRemoved(int row);
    void currentRowChanged(int row);

private:
    enum class Mode { None, Adding, Editing };
    QSqlDatabase db() const;
    void requireOpen(const QString &operation) const;
    QVector<QVariant> readRow(QSqlDatabase &db, qint64 rowid, const QString &operation) const;
    QString field(const QString &name, const QString &operation) const;
    void commitPending();
    // COMMIT; on failure rolls back, or asks `madeIt` when SQLite already ended
    // the transaction. Throws DbError when the change is not in the file.
    void commitOrCheck(QSqlDatabase &conn, const QString &operation, const std::function<bool()> &madeIt) const;

    QString m_connectionString;
    QString m_recordSource;
    bool m_open = false;
    QString m_table;  // the table as named in the file
    QStringList m_fields;
    QList<qint64> m_rowids;
    QList<QVector<QVariant>> m_rows;
    int m_current = -1;
    Mode m_mode = Mode::None;
    QList<QPair<QString, QVariant>> m_pending;
};
