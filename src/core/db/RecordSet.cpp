#include "db/RecordSet.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "db/Location.h"

#include <QSqlError>
#include <QSqlQuery>
#include <sqlite3.h>

const QString RecordSet::DeclaredConnectionString =
    QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=Solicitudes.mdb;Persist Security Info=False");

namespace {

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

} // namespace

RecordSet::RecordSet(const QString &recordSource, QObject *parent)
    : QObject(parent), m_connectionString(DeclaredConnectionString), m_recordSource(recordSource)
{
}

QString RecordSet::databasePath() const
{
    return Location::databasePathFromConnectionString(m_connectionString);
}

QSqlDatabase RecordSet::db() const
{
    return Database::connection(databasePath());
}

void RecordSet::Refresh()
{
    const QString operation = QStringLiteral("LEER LA TABLA %1").arg(m_recordSource);
    m_mode = Mode::None;
    m_pending.clear();
    QSqlDatabase conn = db();

    QSqlQuery find(conn);
    find.prepare(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"));
    find.addBindValue(m_recordSource);
    if (!find.exec())
        throw DbError(operation, Database::causeOf(find.lastError()));
    if (!find.next())
        throw DbError(operation, QStringLiteral("FALTA LA TABLA %1 EN LA BASE DE DATOS").arg(m_recordSource));
    const QString table = find.value(0).toString();
    find.finish();

    const QStringList fields = Database::columns(conn, table);
    QStringList quotedFields;
    for (const QString &f : fields)
        quotedFields << Database::quoted(f);

    QSqlQuery q(conn);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT rowid, %1 FROM %2 ORDER BY rowid")
                    .arg(quotedFields.join(QLatin1String(", ")), Database::quoted(table))))
        throw DbError(operation, Database::causeOf(q.lastError()));
    QList<qint64> rowids;
    QList<QVector<QVariant>> rows;
    const int n = int(fields.size());
    while (q.next()) {
        rowids << q.value(0).toLongLong();
        QVector<QVariant> row(n);
        for (int i = 0; i < n; ++i)
            row[i] = q.value(i + 1);
        rows << std::move(row);
    }
    if (q.lastError().isValid())
        throw DbError(operation, Database::causeOf(q.lastError()));

    emit aboutToRefresh();
    m_table = table;
    m_fields = fields;
    m_rowids = std::move(rowids);
    m_rows = std::move(rows);
    m_open = true;
    m_current = m_rows.isEmpty() ? -1 : 0;
    emit refreshed();
    emit currentRowChanged(currentRow());
}

void RecordSet::requireOpen(const QString &operation) const
{
    if (!m_open)
        throw DbError(operation, QStringLiteral("LA TABLA %1 NO ESTA ABIERTA").arg(m_recordSource));
}

int RecordSet::fieldIndex(const QString &name) const
{
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString RecordSet::field(const QString &name, const QString &operation) const
{
    requireOpen(operation);
    const int i = fieldIndex(name);
    if (i < 0)
        throw DbError(operation, QStringLiteral("FALTA EL CAMPO %1 EN LA TABLA %2").arg(name, m_table));
    return m_fields[i];
}

QVariant RecordSet::value(int row, const QString &name) const
{
    const int i = fieldIndex(name);
    return i < 0 ? QVariant() : m_rows.at(row).at(i);
}

QVariant RecordSet::Fields(const QString &name) const
{
    const QString operation = QStringLiteral("LEER EL CAMPO %1 DE LA TABLA %2").arg(name, m_recordSource);
    const QString f = field(name, operation);
    if (m_mode == Mode::Adding || m_mode == Mode::Editing) {
        for (const auto &p : m_pending)
            if (p.first == f)
                return p.second;
        if (m_mode == Mode::Adding)
            return QVariant();
    }
    if (Eof())
        throw DbError(operation, QStringLiteral("NO HAY UNA FILA ACTUAL"));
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
    const QString operation = QStringLiteral("GRABAR EN LA TABLA %1").arg(m_recordSource);
    const QString f = field(name, operation);
    if (m_mode == Mode::None) {
        if (Eof())
            throw DbError(operation, QStringLiteral("NO HAY UNA FILA ACTUAL"));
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

QVector<QVariant> RecordSet::readRow(QSqlDatabase &conn, qint64 rowid, const QString &operation) const
{
    QStringList quotedFields;
    for (const QString &f : m_fields)
        quotedFields << Database::quoted(f);
    QSqlQuery q(conn);
    q.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?")
                  .arg(quotedFields.join(QLatin1String(", ")), Database::quoted(m_table)));
    q.addBindValue(rowid);
    if (!q.exec())
        throw DbError(operation, Database::causeOf(q.lastError()));
    QVector<QVariant> row;
    if (q.next()) {
        row.resize(m_fields.size());
        for (int i = 0; i < m_fields.size(); ++i)
            row[i] = q.value(i);
    }
    return row;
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

void RecordSet::commitPending()
{
    const QString operation = QStringLiteral("GRABAR EN LA TABLA %1").arg(m_recordSource);
    requireOpen(operation);
    QSqlDatabase conn = db();
    const bool adding = m_mode == Mode::Adding;
    const qint64 editedRowid = adding ? -1 : m_rowids.at(m_current);

    QStringList names, marks;
    for (const auto &p : m_pending) {
        names << Database::quoted(p.first);
        marks << QStringLiteral("?");
    }
    QString sql;
    if (adding) {
        sql = names.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(Database::quoted(m_table))
                              : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                    .arg(Database::quoted(m_table), names.join(QLatin1String(", ")),
                                         marks.join(QLatin1String(", ")));
    } else {
        QStringList sets;
        for (const QString &n : names)
            sets << n + QStringLiteral(" = ?");
        sql = QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?")
                  .arg(Database::quoted(m_table), sets.join(QLatin1String(", ")));
    }

    // The row as written, read back; empty when it is not so in the table.
    const auto readBack = [&](qint64 id) {
        QVector<QVariant> row = readRow(conn, id, operation);
        for (const auto &p : m_pending)
            if (!row.isEmpty() && !sameValue(row.at(fieldIndex(p.first)), p.second))
                row.clear();
        return row;
    };

    Database::exec(conn, QStringLiteral("BEGIN IMMEDIATE"), operation);
    qint64 rowid = editedRowid;
    QString failure;
    QVector<QVariant> row;
    try {
        QSqlQuery q(conn);
        if (!q.prepare(sql)) {
            failure = Database::causeOf(q.lastError());
        } else {
            for (const auto &p : m_pending)
                q.addBindValue(p.second);
            if (!adding)
                q.addBindValue(editedRowid);
            if (!q.exec()) {
                failure = Database::causeOf(q.lastError());
            } else if (q.numRowsAffected() == 0 && !adding && readRow(conn, editedRowid, operation).isEmpty()) {
                // Removed meanwhile through another record set on the file.
                failure = QStringLiteral("LA FILA YA NO ESTA EN LA TABLA %1").arg(m_table);
            } else {
                // Done only when exactly this row changed and reads back as
                // written, before the commit: a conflict clause that ignores
                // the statement, or anything that changes the row behind it,
                // is not a store.
                if (adding)
                    rowid = q.numRowsAffected() == 1 ? q.lastInsertId().toLongLong() : -1;
                if (q.numRowsAffected() == 1)
                    row = readBack(rowid);
                if (row.isEmpty())
                    failure = adding ? QStringLiteral("LA BASE DE DATOS NO GUARDO LA FILA EN LA TABLA %1").arg(m_table)
                                     : QStringLiteral("LA BASE DE DATOS NO GUARDO EL CAMBIO EN LA TABLA %1").arg(m_table);
            }
        }
    } catch (const DbError &e) {
        failure = e.cause();
    }
    if (!failure.isEmpty()) {
        QSqlQuery(conn).exec(QStringLiteral("ROLLBACK"));
        throw DbError(operation, failure);
    }
    commitOrCheck(conn, operation, [&] { return !readBack(rowid).isEmpty(); });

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

void RecordSet::commitOrCheck(QSqlDatabase &conn, const QString &operation,
                              const std::function<bool()> &madeIt) const
{
    QSqlQuery commit(conn);
    if (commit.exec(QStringLiteral("COMMIT")))
        return;
    const QString cause = Database::causeOf(commit.lastError());
    commit.finish();
    sqlite3 *h = Database::handle(conn);
    if (h && !sqlite3_get_autocommit(h)) {
        // Still inside the transaction: undo it, nothing was changed.
        QSqlQuery(conn).exec(QStringLiteral("ROLLBACK"));
        throw DbError(operation, cause);
    }
    // SQLite ended the transaction itself. Whether the change made it is not
    // certain: look before saying either way.
    bool done = false;
    try {
        done = madeIt();
    } catch (const DbError &) {
        done = false;
    }
    if (!done)
        throw DbError(operation, cause);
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
    if (m_current >= 0 && m_current < m_rows.size())
        ++m_current;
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
    if (row < 0 || row >= m_rows.size())
        return;
    QSqlDatabase conn = db();
    Database::exec(conn, QStringLiteral("BEGIN IMMEDIATE"), operation);
    QSqlQuery q(conn);
    q.prepare(QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(Database::quoted(m_table)));
    q.addBindValue(m_rowids.at(row));
    if (!q.exec()) {
        const QString cause = Database::causeOf(q.lastError());
        QSqlQuery(conn).exec(QStringLiteral("ROLLBACK"));
        throw DbError(operation, cause);
    }
    q.finish();
    const qint64 rowid = m_rowids.at(row);
    commitOrCheck(conn, operation, [&] { return readRow(conn, rowid, operation).isEmpty(); });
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
