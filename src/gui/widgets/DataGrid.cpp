#include "gui/widgets/DataGrid.h"
#include "core/db/RecordSet.h"
#include "core/db/StoredText.h"
#include "gui/widgets/Notice.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>

#include <algorithm>

RecordSetModel::RecordSetModel(RecordSet *rs, QList<GridColumn> columns, QObject *parent)
    : QAbstractTableModel(parent), m_rs(rs), m_columns(std::move(columns))
{
    remap();
    connect(rs, &RecordSet::aboutToRefresh, this, [this] { beginResetModel(); });
    connect(rs, &RecordSet::refreshed, this, [this] {
        remap();
        endResetModel();
    });
    connect(rs, &RecordSet::rowAboutToBeInserted, this,
            [this](int row) { beginInsertRows(QModelIndex(), row, row); });
    connect(rs, &RecordSet::rowInserted, this, [this] { endInsertRows(); });
    connect(rs, &RecordSet::rowsAboutToBeFetched, this,
            [this](int first, int last) { beginInsertRows(QModelIndex(), first, last); });
    connect(rs, &RecordSet::rowsFetched, this, [this] { endInsertRows(); });
    connect(rs, &RecordSet::rowUpdated, this, [this](int row) {
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    });
    connect(rs, &RecordSet::rowAboutToBeRemoved, this,
            [this](int row) { beginRemoveRows(QModelIndex(), row, row); });
    connect(rs, &RecordSet::rowRemoved, this, [this] { endRemoveRows(); });
}

void RecordSetModel::remap()
{
    m_fieldIndex.clear();
    for (const GridColumn &c : m_columns)
        m_fieldIndex << (m_rs ? m_rs->fieldIndex(c.field) : -1);
}

int RecordSetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_rs ? 0 : m_rs->knownRowCount();
}

bool RecordSetModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && m_rs && m_rs->canFetchMore();
}

void RecordSetModel::fetchMore(const QModelIndex &parent)
{
    if (!parent.isValid() && m_rs)
        m_rs->fetchMore();
}

int RecordSetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant RecordSetModel::data(const QModelIndex &index, int role) const
{
    if (!m_rs || !index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return {};
    const int f = m_fieldIndex.value(index.column(), -1);
    if (f < 0 || index.row() >= m_rs->knownRowCount())
        return {};
    const QVariant v = m_rs->value(index.row(), f);
    if (v.isNull()) {
        // Rows that could not be read are not shown as if stored empty.
        const QString failure = m_rs->readFailure(index.row());
        if (!failure.isEmpty())
            return role == Qt::ToolTipRole ? failure : QStringLiteral("NO SE PUDO LEER");
        return {};
    }
    return QVariant(StoredText::shown(v.toString()));
}

QVariant RecordSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::DisplayRole)
        return m_columns.value(section).caption;
    if (role == Qt::AccessibleTextRole && section < m_spoken.size())
        return m_spoken.at(section);
    // The field a column shows, for whoever needs it besides its caption.
    if (role == Qt::UserRole)
        return m_columns.value(section).field;
    return {};
}

DataGrid::DataGrid(QWidget *parent) : QTableView(parent)
{
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setAlternatingRowColors(true);
    setWordWrap(false);
    // Fixed row heights keep scrolling cheap however many rows the table has.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->setVisible(false);
    horizontalHeader()->setStretchLastSection(true);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    setTabKeyNavigation(false);
}

QSize DataGrid::sizeHint() const
{
    const int rows = 8;
    const int height = horizontalHeader()->sizeHint().height() + rows * verticalHeader()->defaultSectionSize()
        + 2 * frameWidth() + horizontalScrollBar()->sizeHint().height();
    // Wide enough for a catalogue description of about a hundred characters,
    // so a pick list opens readable; the page stays within the screen anyway.
    const int width = qMax(QTableView::sizeHint().width(), 100 * fontMetrics().averageCharWidth());
    return QSize(width, height);
}

QSize DataGrid::minimumSizeHint() const
{
    // Squeezed on a small screen a grid still shows four rows; the page
    // scrolls instead.
    const int rows = 4;
    const int height = horizontalHeader()->sizeHint().height() + rows * verticalHeader()->defaultSectionSize()
        + 2 * frameWidth() + horizontalScrollBar()->sizeHint().height();
    return QSize(QTableView::minimumSizeHint().width(), height);
}

void DataGrid::bind(RecordSet *rs, const QList<GridColumn> &columns, bool userCanRemoveRows)
{
    m_removable = userCanRemoveRows;
    setToolTip(m_removable ? QStringLiteral("Para quitar una fila de la declaración, elíjala y presione Supr, "
                                            "o use «Eliminar fila» del menú del botón derecho.")
                           : QString());
    // The earlier record set would otherwise still move, refit and filter
    // this grid, and through its selection move the new one's current row.
    for (const QMetaObject::Connection &c : std::as_const(m_bound))
        disconnect(c);
    m_bound.clear();
    QItemSelectionModel *oldSelection = selectionModel();
    delete m_model;
    m_model = new RecordSetModel(rs, columns, this);
    m_model->setSpokenCaptions(m_spoken);
    setModel(m_model);
    // setModel made a new selection model; the old one is this grid's alone.
    delete oldSelection;
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                if (RecordSet *r = recordSet(); r && current.isValid())
                    r->setCurrentRow(current.row());
            });
    m_bound << connect(rs, &RecordSet::currentRowChanged, this, &DataGrid::followCurrentRow);
    m_bound << connect(rs, &RecordSet::refreshed, this, [this] { fitColumns(0, FittedRows, false); });
    // A new row may need more room; what the user widened stays.
    m_bound << connect(rs, &RecordSet::rowInserted, this, [this](int row) { fitColumns(row, 1, true); });
    // A model reset forgets hidden rows, and new rows must pass the filter too.
    m_bound << connect(rs, &RecordSet::refreshed, this, [this] {
        if (m_rowFilter)
            applyRowFilter();
    });
    m_bound << connect(rs, &RecordSet::rowInserted, this, [this] {
        if (m_rowFilter)
            applyRowFilter();
    });
    m_bound << connect(rs, &RecordSet::rowsFetched, this, [this](int first, int last) {
        if (m_rowFilter)
            filterRows(first, last);
    });
    followCurrentRow(rs->currentRow());
    if (m_rowFilter)
        applyRowFilter();
    fitColumns(0, FittedRows, false);
}

void DataGrid::fitColumns(int firstRow, int rows, bool growOnly)
{
    // Each column as wide as its caption and its first rows ask, within a
    // bound, so that codes stay narrow and long texts get the room; the last
    // column takes what is left, and the user can still drag any of them.
    // Measuring a text is dear (it is shaped), so of each column only the
    // longest few texts are measured: width follows length closely enough.
    constexpr int Candidates = 3;
    const int widest = 40 * fontMetrics().averageCharWidth();
    const int end = qMin(m_model->rowCount(), firstRow + rows);
    for (int c = 0; c < m_model->columnCount(); ++c) {
        QList<QPair<qsizetype, int>> longest;  // (length, row), longest first
        for (int r = firstRow; r < end; ++r) {
            const qsizetype length = m_model->index(r, c).data().toString().size();
            if (longest.size() == Candidates && length <= longest.last().first)
                continue;
            auto at = std::find_if(longest.begin(), longest.end(), [&](const auto &p) { return p.first < length; });
            longest.insert(at, {length, r});
            if (longest.size() > Candidates)
                longest.removeLast();
        }
        int wanted = growOnly ? 0 : horizontalHeader()->sectionSizeHint(c);
        for (const auto &[length, r] : longest)
            wanted = qMax(wanted, sizeHintForIndex(m_model->index(r, c)).width() + (showGrid() ? 1 : 0));
        wanted = qMin(wanted, widest);
        if (!growOnly || wanted > columnWidth(c))
            setColumnWidth(c, wanted);
    }
}

void DataGrid::setRowFilter(std::function<bool(int row)> accepts)
{
    m_rowFilter = std::move(accepts);
    applyRowFilter();
}

void DataGrid::applyRowFilter()
{
    RecordSet *rs = recordSet();
    if (!rs)
        return;
    filterRows(0, m_model->rowCount() - 1);
    int first = 0;
    while (first < m_model->rowCount() && isRowHidden(first))
        ++first;
    if (first == m_model->rowCount())
        first = -1;
    const int current = rs->currentRow();
    const int wanted = current >= 0 && !isRowHidden(current) ? current : first;
    if (wanted != current)
        rs->setCurrentRow(wanted);
    else
        followCurrentRow(wanted);
    if (wanted >= 0)
        scrollTo(m_model->index(wanted, 0));
}

void DataGrid::filterRows(int first, int last)
{
    setUpdatesEnabled(false);
    for (int row = first; row <= last; ++row) {
        const bool shown = !m_rowFilter || m_rowFilter(row);
        if (isRowHidden(row) == shown)
            setRowHidden(row, !shown);
    }
    setUpdatesEnabled(true);
}

RecordSet *DataGrid::recordSet() const
{
    return m_model ? m_model->recordSet() : nullptr;
}

QList<GridColumn> DataGrid::columns() const
{
    return m_model ? m_model->columns() : QList<GridColumn>();
}

void DataGrid::setSpokenCaptions(const QStringList &spoken)
{
    m_spoken = spoken;
    if (m_model)
        m_model->setSpokenCaptions(spoken);
}

void DataGrid::followCurrentRow(int row)
{
    if (!selectionModel())
        return;
    if (row < 0) {
        // Drop the current index too, so choosing that row again counts.
        selectionModel()->clear();
        return;
    }
    const QModelIndex idx = m_model->index(row, 0);
    if (selectionModel()->currentIndex().row() != row)
        selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void DataGrid::nameRowsBy(const QStringList &fields)
{
    m_namingFields = fields;
}

QString DataGrid::rowTitle(int row) const
{
    RecordSet *rs = recordSet();
    int number = 0;
    for (int r = 0; r <= row; ++r)
        if (!isRowHidden(r))
            ++number;
    QString title = QStringLiteral("fila %1").arg(number);
    if (!rs)
        return title;
    QStringList fields = m_namingFields;
    if (fields.isEmpty() && m_model->columnCount() > 0)
        fields << m_model->headerData(0, Qt::Horizontal, Qt::UserRole).toString();
    QStringList parts;
    for (const QString &f : fields) {
        // A multi-line value on one line; a filler names nothing.
        const QString v = StoredText::shown(rs->value(row, f).toString().simplified());
        if (!v.isEmpty() && v != QLatin1String("-"))
            parts << v;
    }
    QString name = parts.join(QStringLiteral(" - "));
    constexpr int Longest = 80;
    if (name.size() > Longest)
        name = name.left(Longest - 1).trimmed() + QChar(0x2026);
    // A description's own closing stop would stand before the bracket.
    while (name.endsWith(QLatin1Char('.')) || name.endsWith(QLatin1Char(',')) || name.endsWith(QLatin1Char(';'))
           || name.endsWith(QLatin1Char(':')))
        name = name.chopped(1).trimmed();
    return name.isEmpty() ? title : QStringLiteral("%1 (%2)").arg(title, name);
}

void DataGrid::removeCurrentRow()
{
    RecordSet *rs = recordSet();
    if (!m_removable || !rs || rs->currentRow() < 0)
        return;
    const int row = rs->currentRow();
    if (!m_actions.confirm || !m_actions.run || !m_actions.confirm(QStringLiteral("¿Eliminar la %1?").arg(rowTitle(row))))
        return;
    if (m_actions.run([&] { rs->removeRow(row); }, true))
        Notice::post(this, Notice::done(QStringLiteral("Fila eliminada")));
}

void DataGrid::keyPressEvent(QKeyEvent *event)
{
    if (m_removable && event->key() == Qt::Key_Delete) {
        removeCurrentRow();
        return;
    }
    // The end of the table, not of the rows fetched so far: counted, every
    // row is in the grid (those not read yet are read when shown).
    if (event->key() == Qt::Key_End && (event->modifiers() & Qt::ControlModifier)) {
        if (RecordSet *rs = recordSet(); rs && rs->canFetchMore() && m_actions.run)
            m_actions.run([rs] { rs->RecordCount(); }, false);
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        if (RecordSet *rs = recordSet(); rs && rs->currentRow() >= 0) {
            emit rowChosen(rs->currentRow());
            return;
        }
    }
    QTableView::keyPressEvent(event);
}

void DataGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    QTableView::mouseDoubleClickEvent(event);
    const QModelIndex idx = indexAt(event->position().toPoint());
    if (idx.isValid())
        emit rowChosen(idx.row());
}

void DataGrid::contextMenuEvent(QContextMenuEvent *event)
{
    RecordSet *rs = recordSet();
    if (!m_removable || !rs)
        return;
    // From the keyboard (the Menu key, Shift+F10) the menu is the current
    // row's; from the mouse, the row under the pointer's.
    QPoint at = event->globalPos();
    if (event->reason() == QContextMenuEvent::Keyboard) {
        if (rs->currentRow() >= 0)
            at = viewport()->mapToGlobal(visualRect(m_model->index(rs->currentRow(), 0)).center());
    } else if (const QModelIndex idx = indexAt(viewport()->mapFromGlobal(at)); idx.isValid()) {
        rs->setCurrentRow(idx.row());
    }
    if (rs->currentRow() < 0)
        return;
    QMenu menu(this);
    QAction *remove = menu.addAction(QStringLiteral("Eliminar fila"));
    if (menu.exec(at) == remove)
        removeCurrentRow();
}
