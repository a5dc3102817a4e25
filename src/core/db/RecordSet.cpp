#include "core/db/RecordSet.h"
#include "core/db/Database.h"
#include "core/db/IntegrityCheck.h"
#include "core/db/Causes.h"
#include "core/Failure.h"
#include "core/db/Location.h"
#include "core/db/StartupCheck.h"

#include <limits>
#include <sqlite3.h>

namespace {

// The rowid of a row the table no longer held when its block was read.
constexpr qint64 Gone = std::numeric_limits<qint64>::min();

// Texts are stored exactly as typed: an empty box is the empty text, not null.
QVariant storable(const QVariant &v)
{
    if (v.typeId() == QMetaType::QString && v.toString().isNull())
        return QVariant(QString(QLatin1String("")));
    return v;
}

bool sameValue(const QVariant &stored, const QVariant &wanted)
{
    if (stored.isNull() || wanted.isNull())
        return stored.isNull() == wanted.isNull();
    return stored.toString() == wanted.toString();
}

// A read of several statements from one moment of the file.
class ReadTransaction
{
public:
    ReadTransaction(sqlite3 *db, const QString &operation) : m_db(db)
    {
        if (sqlite3_get_autocommit(db)) {
            Database::exec(db, QStringLiteral("BEGIN"), operation);
            m_began = true;
        }
    }
    // A read transaction that cannot be ended would keep the file locked
    // against every other program, and this connection from any store.
    ~ReadTransaction()
    {
        if (m_began && !sqlite3_get_autocommit(m_db) && Database::execute(m_db, "COMMIT") != SQLITE_OK
            && !sqlite3_get_autocommit(m_db))
            Database::rollback(m_db);
    }

private:
    sqlite3 *m_db;
    bool m_began = false;
};

} // namespace

RecordSet::RecordSet(const QString &recordSource, QObject *parent)
    : QObject(parent), m_recordSource(recordSource),
      m_path(Location::databasePath())
{
}

void RecordSet::setDatabasePath(const QString &path)
{
    m_path = path;
    m_handle = nullptr;
}

sqlite3 *RecordSet::handle(const QString &operation) const
{
    if (m_handle && m_handleGeneration == Database::generation())
        return m_handle;
    sqlite3 *h = Database::connection(m_path);
    if (!h)
        throw Failure(operation, QStringLiteral("LA BASE DE DATOS NO ESTA ABIERTA"));
    m_handle = h;
    m_handleGeneration = Database::generation();
    return h;
}

void RecordSet::Refresh()
{
    const QString operation = QStringLiteral("LEER LA TABLA %1").arg(m_recordSource);
    m_mode = Mode::None;
    m_pending.clear();
    sqlite3 *h = handle(operation);
    const ReadTransaction snapshot(h, operation);

    // The table named exactly so, never a view: rows are stored into it.
    const QString table = m_recordSource;
    const QStringList fields = Database::columns(h, table, operation, Database::Views::Ignore);
    if (fields.isEmpty())
        throw Failure(operation, QStringLiteral("FALTA LA TABLA %1 EN LA BASE DE DATOS").arg(m_recordSource));
    QStringList quotedFields;
    for (const QString &f : fields)
        quotedFields << Database::quoted(f);

    // The new state is put together apart, so that a failure leaves the rows
    // of the last good Refresh in place. Only the first block is read: what
    // the table holds after it is not looked at until it is asked for.
    RecordSet next(m_recordSource);
    next.m_path = m_path;
    next.m_table = table;
    next.m_fields = fields;
    next.m_fieldList = quotedFields.join(QLatin1String(", "));
    next.m_quotedFields = quotedFields;
    next.readAfterKnown(h, BlockRows, next.m_rowids, next.m_rows, operation);

    emit aboutToRefresh();
    m_table = std::move(next.m_table);
    m_fields = std::move(next.m_fields);
    m_fieldList = std::move(next.m_fieldList);
    m_quotedFields = std::move(next.m_quotedFields);
    m_rowids = std::move(next.m_rowids);
    m_rows = std::move(next.m_rows);
    m_complete = next.m_complete;
    m_fetchFailed = false;
    m_standIn = false;
    m_unreadBlocks.clear();
    m_open = true;
    m_current = m_rows.isEmpty() ? -1 : 0;
    emit refreshed();
    emit currentRowChanged(currentRow());
}

QString RecordSet::blockQuery(bool after) const
{
    const QString table = Database::quoted(m_table);
    return after ? QStringLiteral("SELECT rowid, %1 FROM %2 WHERE rowid > ? ORDER BY rowid LIMIT ?").arg(m_fieldList, table)
                 : QStringLiteral("SELECT rowid, %1 FROM %2 ORDER BY rowid LIMIT ? OFFSET ?").arg(m_fieldList, table);
}

void RecordSet::bindBlock(Database::Statement &q, bool after, qint64 from, qint64 limit)
{
    q.bind(after ? 1 : 2, from);
    q.bind(after ? 2 : 1, limit);
}

void RecordSet::readAfterKnown(sqlite3 *db, qint64 limit, QList<qint64> &rowids, QList<QVector<QVariant>> &rows,
                               const QString &operation)
{
    // Every row known before the table is counted has been read, so the
    // last one's rowid tells where the table goes on.
    const bool after = !m_rowids.isEmpty();
    Database::Statement q(db, blockQuery(after), operation);
    bindBlock(q, after, after ? m_rowids.last() : 0, limit);
    const int n = int(m_fields.size());
    qint64 got = 0;
    int rc;
    while ((rc = q.step()) == SQLITE_ROW) {
        rowids.append(q.integer(0));
        rows.append(q.values(1, n));
        ++got;
    }
    if (rc != SQLITE_DONE)
        throw Failure(operation, Database::causeOfLast(db));
    m_complete = limit < 0 || got < limit;
}

void RecordSet::addKnown(QList<qint64> rowids, QList<QVector<QVariant>> rows)
{
    if (rows.isEmpty())
        return;
    const int first = int(m_rows.size());
    const int last = first + int(rows.size()) - 1;
    emit rowsAboutToBeFetched(first, last);
    m_rowids.append(std::move(rowids));
    m_rows.append(std::move(rows));
    emit rowsFetched(first, last);
}

void RecordSet::putStandIn(const QString &cause)
{
    const int row = int(m_rows.size());
    emit rowsAboutToBeFetched(row, row);
    m_rowids.append(Gone);
    m_rows.append(QVector<QVariant>());
    m_unreadBlocks.insert(row / BlockRows, QStringLiteral("NO SE PUDIERON LEER LAS FILAS DE LA TABLA %1: %2").arg(m_recordSource, cause));
    m_standIn = true;
    emit rowsFetched(row, row);
}

QString RecordSet::dropStandIn()
{
    if (!m_standIn)
        return {};
    m_standIn = false;
    const int row = int(m_rows.size()) - 1;
    // Read meanwhile (the table could be read again): a row of the table.
    if (!m_rows.at(row).isEmpty())
        return {};
    const QString cause = m_unreadBlocks.take(row / BlockRows);
    emit rowAboutToBeRemoved(row);
    m_rowids.removeLast();
    m_rows.removeLast();
    const bool wasCurrent = m_current == row;
    if (wasCurrent)
        m_current = row - 1;
    emit rowRemoved(row);
    if (wasCurrent)
        emit currentRowChanged(currentRow());
    return cause;
}

template <class Work>
void RecordSet::withoutStandIn(Work work)
{
    const QString standing = dropStandIn();
    try {
        work();
        m_fetchFailed = false;
    } catch (const Failure &e) {
        if (!standing.isEmpty())
            putStandIn(e.cause());
        throw;
    }
}

void RecordSet::fetch(bool everything, const QString &operation)
{
    if (!m_open || m_complete)
        return;
    withoutStandIn([&] {
        sqlite3 *h = handle(operation);
        QList<qint64> rowids;
        QList<QVector<QVariant>> rows;
        readAfterKnown(h, everything ? -1 : BlockRows, rowids, rows, operation);
        addKnown(std::move(rowids), std::move(rows));
    });
}

void RecordSet::countAll(const QString &operation)
{
    if (!m_open || m_complete)
        return;
    withoutStandIn([&] {
        sqlite3 *h = handle(operation);
        qint64 count = 0;
        {
            Database::Statement q(h, QStringLiteral("SELECT count(*) FROM %1").arg(Database::quoted(m_table)), operation);
            if (q.step() != SQLITE_ROW)
                throw Failure(operation, Database::causeOfLast(h));
            count = q.integer(0);
        }
        // Rows removed behind this record set may make the table shorter than
        // what it knows; those it knows stay.
        const qsizetype more = qMax<qint64>(0, count - m_rows.size());
        m_complete = true;
        addKnown(QList<qint64>(more), QList<QVector<QVariant>>(more));
    });
}

void RecordSet::fetchMore()
{
    if (!canFetchMore() || m_fetchFailed)
        return;
    const QString operation = QStringLiteral("LEER LA TABLA %1").arg(m_recordSource);
    try {
        fetch(false, operation);
    } catch (const Failure &) {
        // Counted, the rows that could not be read show as such.
        try {
            countAll(operation);
        } catch (const Failure &e) {
            // Not even counted: one row stands where they would be and says
            // why, as a block that cannot be read does; not again until the
            // next Refresh or count.
            m_fetchFailed = true;
            putStandIn(e.cause());
        }
    }
}

int RecordSet::RecordCount()
{
    countAll(QStringLiteral("CONTAR LAS FILAS DE LA TABLA %1").arg(m_recordSource));
    return int(m_rows.size());
}

void RecordSet::read(int first, int end, const QString &operation) const
{
    while (first < end && !m_rows.at(first).isEmpty())
        ++first;
    while (end > first && !m_rows.at(end - 1).isEmpty())
        --end;
    if (first >= end)
        return;
    sqlite3 *h = handle(operation);
    // After a row already read, from its rowid; otherwise by position.
    const bool after = first > 0 && !m_rows.at(first - 1).isEmpty() && m_rowids.at(first - 1) != Gone;
    Database::Statement q(h, blockQuery(after), operation);
    bindBlock(q, after, after ? m_rowids.at(first - 1) : first, end - first);
    const int n = int(m_fields.size());
    int row = first;
    int rc;
    while ((rc = q.step()) == SQLITE_ROW && row < end) {
        if (m_rows.at(row).isEmpty()) {
            m_rowids[row] = q.integer(0);
            m_rows[row] = q.values(1, n);
        }
        ++row;
    }
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        throw Failure(operation, Database::causeOfLast(h));
    // Removed behind this record set since it was refreshed.
    for (; row < end; ++row) {
        if (m_rows.at(row).isEmpty()) {
            m_rowids[row] = Gone;
            m_rows[row] = QVector<QVariant>(n);
        }
    }
}

const QVector<QVariant> &RecordSet::row(int row, const QString &operation) const
{
    if (m_rows.at(row).isEmpty()) {
        const int first = row / BlockRows * BlockRows;
        read(first, qMin(first + BlockRows, int(m_rows.size())), operation);
    }
    return m_rows.at(row);
}

bool RecordSet::readAll()
{
    if (!m_open)
        return false;
    try {
        const QString operation = QStringLiteral("LEER LA TABLA %1").arg(m_recordSource);
        fetch(true, operation);
        read(0, int(m_rows.size()), operation);
    } catch (const Failure &) {
        return false;
    }
    return true;
}

void RecordSet::requireOpen(const QString &operation) const
{
    if (!m_open)
        throw Failure(operation, QStringLiteral("LA TABLA %1 NO ESTA ABIERTA").arg(m_recordSource));
}

int RecordSet::fieldIndex(const QString &name) const
{
    // The pages name fields as the table does; other cases are matched too.
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i] == name)
            return i;
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

template <class Operation>
QString RecordSet::field(const QString &name, Operation operation) const
{
    if (!m_open)
        requireOpen(operation());
    const int i = fieldIndex(name);
    if (i < 0)
        throw Failure(operation(), QStringLiteral("FALTA EL CAMPO %1 EN LA TABLA %2").arg(name, m_table));
    return m_fields[i];
}

QVariant RecordSet::value(int row, int column) const
{
    if (row < 0 || row >= m_rows.size())
        return {};
    const int block = row / BlockRows;
    if (m_rows.at(row).isEmpty() && m_unreadBlocks.contains(block))
        return {};
    try {
        return this->row(row, QStringLiteral("LEER LA TABLA %1").arg(m_recordSource)).value(column);
    } catch (const Failure &e) {
        m_unreadBlocks.insert(block, QStringLiteral("NO SE PUDIERON LEER LAS FILAS DE LA TABLA %1: %2").arg(m_recordSource, e.cause()));
        return {};
    }
}

QString RecordSet::readFailure(int row) const
{
    if (row < 0 || row >= m_rows.size() || !m_rows.at(row).isEmpty())
        return {};
    return m_unreadBlocks.value(row / BlockRows);
}

QVariant RecordSet::value(int row, const QString &name) const
{
    const int i = fieldIndex(name);
    return i < 0 ? QVariant() : value(row, i);
}

QVariant RecordSet::Fields(const QString &name) const
{
    const auto operation = [&] { return QStringLiteral("LEER EL CAMPO %1 DE LA TABLA %2").arg(name, m_recordSource); };
    const QString f = field(name, operation);
    if (m_mode == Mode::Adding || m_mode == Mode::Editing) {
        for (const auto &p : m_pending)
            if (p.first == f)
                return p.second;
        if (m_mode == Mode::Adding)
            return QVariant();
    }
    if (Eof())
        throw Failure(operation(), QStringLiteral("NO HAY UNA FILA ACTUAL"));
    if (m_rows.at(m_current).isEmpty())
        row(m_current, operation());
    return m_rows.at(m_current).at(fieldIndex(f));
}

void RecordSet::AddNew()
{
    requireOpen(QStringLiteral("AGREGAR UNA FILA A LA TABLA %1").arg(m_recordSource));
    m_pending.clear();
    m_mode = Mode::Adding;
}

void RecordSet::setField(const QString &name, const QVariant &value)
{
    const auto operation = [&] { return QStringLiteral("GRABAR EN LA TABLA %1").arg(m_recordSource); };
    const QString f = field(name, operation);
    if (m_mode == Mode::None) {
        if (Eof())
            throw Failure(operation(), QStringLiteral("NO HAY UNA FILA ACTUAL"));
        m_mode = Mode::Editing;
    }
    for (auto &p : m_pending) {
        if (p.first == f) {
            p.second = storable(value);
            return;
        }
    }
    m_pending.append({f, storable(value)});
}

void RecordSet::CancelUpdate()
{
    m_mode = Mode::None;
    m_pending.clear();
}

QVector<QVariant> RecordSet::readRow(sqlite3 *db, qint64 rowid, const QString &operation) const
{
    Database::Statement q(db, QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?").arg(m_fieldList, Database::quoted(m_table)), operation);
    q.bind(1, qint64(rowid));
    const int rc = q.step();
    if (rc == SQLITE_ROW)
        return q.values(0, int(m_fields.size()));
    if (rc != SQLITE_DONE)
        throw Failure(operation, Database::causeOfLast(db));
    return {};
}

void RecordSet::Update()
{
    if (m_mode == Mode::None)
        return;
    try {
        commitPending();
    } catch (...) {
        CancelUpdate();
        throw;
    }
    CancelUpdate();
}

void RecordSet::requireSound(const QString &operation) const
{
    // The check of every page of the file runs apart from the start: nothing
    // is stored before it has passed.
    if (const StartupCheck::Result r = StartupCheck::integrity(m_path); !r.ok())
        throw Failure(operation, r.cause);
}

QString RecordSet::storeSql(bool adding) const
{
    // The statement hands back the row as stored (RETURNING), so no second
    // read is needed when nothing else changed the file meanwhile.
    QStringList names, marks;
    for (const auto &p : m_pending) {
        names << m_quotedFields.at(fieldIndex(p.first));
        marks << QStringLiteral("?");
    }
    const QString table = Database::quoted(m_table);
    if (adding) {
        const QString sql = names.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table)
                                            : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                                  .arg(table, names.join(QLatin1String(", ")), marks.join(QLatin1String(", ")));
        return sql + QStringLiteral(" RETURNING rowid, ") + m_fieldList;
    }
    QStringList sets;
    for (const QString &n : names)
        sets << n + QStringLiteral(" = ?");
    return QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ? RETURNING rowid, %3")
        .arg(table, sets.join(QLatin1String(", ")), m_fieldList);
}

QVector<QVariant> RecordSet::asWritten(QVector<QVariant> row) const
{
    for (const auto &p : m_pending)
        if (!row.isEmpty() && !sameValue(row.at(fieldIndex(p.first)), p.second))
            row.clear();
    return row;
}

Outcome<> RecordSet::store(sqlite3 *h, bool adding, qint64 &rowid, QVector<QVariant> &row, const QString &operation) const
{
    const qint64 editedRowid = rowid;
    Database::Statement q(h, storeSql(adding), operation);
    int i = 1;
    for (const auto &p : m_pending)
        q.bind(i++, p.second);
    if (!adding)
        q.bind(i, qint64(editedRowid));
    const sqlite3_int64 changesBefore = sqlite3_total_changes64(h);
    int rc = q.step();
    int returned = 0;
    for (; rc == SQLITE_ROW; rc = q.step()) {
        if (++returned == 1) {
            rowid = q.integer(0);
            row = q.values(1, int(m_fields.size()));
        }
    }
    if (rc != SQLITE_DONE)
        return {Database::causeOfLast(h)};
    const sqlite3_int64 changed = sqlite3_changes64(h);
    // Removed meanwhile through another record set on the file.
    if (changed == 0 && !adding && readRow(h, editedRowid, operation).isEmpty())
        return {QStringLiteral("LA FILA YA NO ESTA EN LA TABLA %1").arg(m_table)};
    // A trigger or a conflict clause of the file may have changed more than
    // this row, or this row after the statement: then the row as it now
    // stands decides. Done only when exactly this row changed and reads back
    // as written, before the commit: a conflict clause that ignores the
    // statement, or anything that changes the row behind it, is not a store.
    const bool alone = changed == 1 && returned == 1 && sqlite3_total_changes64(h) - changesBefore == 1;
    if (changed != 1)
        row.clear();
    else if (alone)
        row = asWritten(row);
    else
        row = asWritten(readRow(h, rowid, operation));
    if (row.isEmpty())
        return {adding ? QStringLiteral("LA BASE DE DATOS NO GUARDO LA FILA EN LA TABLA %1").arg(m_table)
                       : QStringLiteral("LA BASE DE DATOS NO GUARDO EL CAMBIO EN LA TABLA %1").arg(m_table)};
    return {};
}

void RecordSet::commitPending()
{
    const QString operation = QStringLiteral("GRABAR EN LA TABLA %1").arg(m_recordSource);
    requireOpen(operation);
    requireSound(operation);
    const bool adding = m_mode == Mode::Adding;
    // The new row goes after every row of the table: those not fetched yet
    // become known first (counted, read when asked for).
    if (adding)
        countAll(operation);
    else
        row(m_current, operation);
    qint64 rowid = adding ? -1 : m_rowids.at(m_current);
    sqlite3 *h = handle(operation);

    Database::exec(h, QStringLiteral("BEGIN IMMEDIATE"), operation);
    QString failure;
    QVector<QVariant> row;
    try {
        failure = store(h, adding, rowid, row, operation).cause;
    } catch (const Failure &e) {
        failure = e.cause();
    }
    if (!failure.isEmpty()) {
        Database::rollback(h);
        throw Failure(operation, failure);
    }
    commitOrCheck(h, operation, [&] { return !asWritten(readRow(h, rowid, operation)).isEmpty(); });

    if (adding) {
        emit rowAboutToBeInserted(int(m_rows.size()));
        m_rowids.append(rowid);
        m_rows.append(row);
        m_current = int(m_rows.size()) - 1;
        emit rowInserted(m_current);
        emit currentRowChanged(m_current);
    } else {
        m_rows[m_current] = row;
        emit rowUpdated(m_current);
    }
    emit changes().committed(m_table);
}

void RecordSet::commitOrCheck(sqlite3 *h, const QString &operation, const std::function<bool()> &madeIt) const
{
    QString cause;
    {
        Database::Statement commit(h, QStringLiteral("COMMIT"), operation);
        if (commit.step() == SQLITE_DONE)
            return;
        cause = Database::causeOfLast(h);
    }
    if (!sqlite3_get_autocommit(h)) {
        // Still inside the transaction: undo it, nothing was changed.
        Database::rollback(h);
        throw Failure(operation, cause);
    }
    // SQLite ended the transaction itself. Whether the change made it is not
    // certain: look before saying either way.
    bool done = false;
    try {
        done = madeIt();
    } catch (const Failure &) {
        done = false;
    }
    if (!done)
        throw Failure(operation, cause);
}

void RecordSet::MoveFirst()
{
    CancelUpdate();
    m_current = m_rows.isEmpty() ? -1 : 0;
    emit currentRowChanged(currentRow());
}

void RecordSet::MoveNext()
{
    CancelUpdate();
    if (m_current >= 0 && m_current < m_rows.size()) {
        if (m_current + 1 == m_rows.size())
            fetch(false, QStringLiteral("LEER LA TABLA %1").arg(m_recordSource));
        ++m_current;
    }
    emit currentRowChanged(currentRow());
}

void RecordSet::setCurrentRow(int row)
{
    if (row < 0 || row >= m_rows.size())
        row = -1;
    if (row == m_current)
        return;
    CancelUpdate();
    m_current = row;
    emit currentRowChanged(currentRow());
}

void RecordSet::removeRow(int row)
{
    const QString operation = QStringLiteral("ELIMINAR UNA FILA DE LA TABLA %1").arg(m_recordSource);
    requireOpen(operation);
    requireSound(operation);
    if (row < 0 || row >= m_rows.size())
        return;
    this->row(row, operation);
    const qint64 rowid = m_rowids.at(row);
    sqlite3 *h = handle(operation);
    Database::exec(h, QStringLiteral("BEGIN IMMEDIATE"), operation);
    QString failure;
    try {
        Database::Statement q(h, QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(Database::quoted(m_table)), operation);
        q.bind(1, qint64(rowid));
        if (q.step() != SQLITE_DONE)
            failure = Database::causeOfLast(h);
    } catch (const Failure &e) {
        failure = e.cause();
    }
    if (!failure.isEmpty()) {
        Database::rollback(h);
        throw Failure(operation, failure);
    }
    commitOrCheck(h, operation, [&] { return readRow(h, rowid, operation).isEmpty(); });
    CancelUpdate();
    emit rowAboutToBeRemoved(row);
    m_rowids.removeAt(row);
    m_rows.removeAt(row);
    if (m_current >= m_rows.size())
        m_current = int(m_rows.size()) - 1;
    emit rowRemoved(row);
    emit currentRowChanged(currentRow());
    emit changes().committed(m_table);
}

RecordSetChanges &RecordSet::changes()
{
    static RecordSetChanges hub;
    return hub;
}
