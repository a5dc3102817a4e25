#pragma once
#include <QAbstractTableModel>
#include <QList>
#include <QPointer>
#include <QTableView>
#include <functional>

#include "core/db/RecordSet.h"

// One grid column: the caption shown and the field it shows.
struct GridColumn {
    QString caption;
    QString field;
};

// Table model over a record set's rows as far as they are known: more are
// fetched as the view scrolls to the last of them, as Qt's SQL models do.
class RecordSetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    RecordSetModel(RecordSet *rs, QList<GridColumn> columns, QObject *parent = nullptr);
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    RecordSet *recordSet() const { return m_rs; }
    const QList<GridColumn> &columns() const { return m_columns; }
    // What a screen reader says for each column's heading, where the caption
    // shown is a field name (DESCRIP, MOT_MARCA).
    void setSpokenCaptions(const QStringList &spoken) { m_spoken = spoken; }

private:
    void remap();
    QPointer<RecordSet> m_rs;
    QList<GridColumn> m_columns;
    QStringList m_spoken;
    QList<int> m_fieldIndex;  // column -> record set field index (-1: not in the table)
};

// What a grid asks of the program around it, which shows the boxes: whether
// the user agrees to `question` (Yes or No, No the default), and to run an
// operation on its table (`removal`: a removal, which waits as a store does);
// false when it did not run or failed (the failure then said). Without them
// a grid removes nothing and counts nothing.
struct GridActions {
    std::function<bool(const QString &question)> confirm;
    std::function<bool(const std::function<void()> &operation, bool removal)> run;
};

// A grid bound to a record set: fixed (caption, field) columns, cells take no
// typing, choosing a row makes it the record set's current row. On a list
// table the user may remove the chosen row (Delete key or context menu),
// after a Yes/No question that names the row ("¿Eliminar la fila 2 (PÉREZ,
// JUAN CARLOS)?", No the default). Arrows move inside the grid; Tab and
// Shift+Tab leave it.
class DataGrid : public QTableView
{
    Q_OBJECT
public:
    explicit DataGrid(QWidget *parent = nullptr);
    // Binding again (to the same or another record set) leaves the earlier
    // one: none of its signals reaches the grid any more.
    void bind(RecordSet *rs, const QList<GridColumn> &columns, bool userCanRemoveRows = false);
    RecordSet *recordSet() const;
    // How it asks and runs what the user asks of its table (the page's parts
    // hand it Messages::gridActions()).
    void setActions(GridActions actions) { m_actions = std::move(actions); }
    // The columns bound (none before bind).
    QList<GridColumn> columns() const;
    // The heading of each column as a screen reader says it; kept across binds.
    void setSpokenCaptions(const QStringList &spoken);
    // Asks, then removes the current row (what Delete and the menu do).
    void removeCurrentRow();
    // The fields whose values name a row in that question, in order (by
    // default the first column's). Empty values and fillers ("-") are left out.
    void nameRowsBy(const QStringList &fields);
    // "fila 2 (PÉREZ, JUAN CARLOS)": the row's number as the grid shows it and
    // its name, on one line.
    QString rowTitle(int row) const;
    // Shows only the rows `accepts` lets through (record-set row numbers; an
    // empty function shows all), rows fetched later too. Grid rows stay
    // record-set rows. When the
    // current row gets hidden the first shown row becomes current, and with
    // none shown there is no current row.
    void setRowFilter(std::function<bool(int row)> accepts);
    // About eight rows tall and a hundred characters wide, so a page opens
    // with its lists readable.
    QSize sizeHint() const override;
    // Never fewer than four rows.
    QSize minimumSizeHint() const override;

signals:
    // Enter or a double click on a row.
    void rowChosen(int row);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void followCurrentRow(int row);
    void applyRowFilter();
    // Hides the rows [first, last] the filter does not let through.
    void filterRows(int first, int last);
    // Columns sized to their caption and to rows [firstRow, firstRow + rows);
    // `growOnly` never narrows one.
    void fitColumns(int firstRow, int rows, bool growOnly);
    static constexpr int FittedRows = 200;
    RecordSetModel *m_model = nullptr;
    QList<QMetaObject::Connection> m_bound;  // from the record set bound to this grid
    QStringList m_spoken;
    bool m_removable = false;
    GridActions m_actions;
    QStringList m_namingFields;
    std::function<bool(int)> m_rowFilter;
};
