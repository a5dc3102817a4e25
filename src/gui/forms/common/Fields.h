#pragma once
#include "gui/app/Page.h"
#include "core/db/Records.h"
#include "gui/widgets/DataGrid.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

class QComboBox;
class RecordSet;

// A page is a table of its boxes: what each one stores, its limit, its text
// after Load, its filler when empty and what it shows after a store. The
// groups below take such a table and do what every page does with it: Load
// (texts, lists, limits, read back), the single-record save, the list append
// with its reset, the grid's columns.
namespace Fields {

inline constexpr int NoLimit = -1;
// `reset` value of a box that keeps what it shows after an append.
inline constexpr const char *Keep = nullptr;

struct Box {
    const char *control;           // designer name of the box
    const char *field = nullptr;   // field it is stored in; nullptr: not stored
    int limit = NoLimit;           // most characters it takes (text boxes, editable lists)
    const char *initial = "";      // text after Load; for a pick-only list, the item chosen ("" none)
    const char *filler = nullptr;  // stored instead of the empty text
    const char *reset = "";        // after an append: its text (or chosen item); Keep: unchanged
    QStringList items = {};        // the entries of a list, filled at Load
    bool date = false;             // a date box: entering it clears a text that is not a date
    bool cuit = false;             // a CUIT box: a CUIT pasted with dashes is taken as its digits
};

// The physical states of the wastes, raw materials and samples; the third has
// a trailing blank, stored with it.
const QStringList &physicalStates();

// A box's text as it is stored: single-line boxes and lists as they stand;
// multi-line boxes with each line break as CR LF, whatever the user typed
// (Enter, Shift+Enter, pasted breaks), every other character kept.
[[nodiscard]] QString text(const QWidget *box);
// Shows a stored text: a pick-only list chooses the item of that text (or
// none), a multi-line box shows each CR LF, CR or LF as a line break.
void setText(QWidget *box, const QString &text);
[[nodiscard]] bool isEmpty(const QWidget *box);

// Boxes bound to the fields of one table.
class Group : public PagePart
{
    Q_OBJECT
public:
    // Boxes are looked up by name under `page`; `constants` are written
    // first, before the boxes, on every store.
    Group(QWidget *page, RecordSet &rs, QList<Box> boxes, Records::FieldValues constants = {});

    // Lists filled, initial texts, limits (with their hints), date boxes armed.
    void prepare() override;
    // What a store writes, in order: constants, then each stored box's text
    // (or its filler when empty). `omit` leaves fields out.
    Records::FieldValues values(const QStringList &omit = {}) const;
    // The boxes shown that hold text typed since Load or the last store, by
    // the names a screen reader gives them.
    QStringList unsaved() const override;
    QWidget *box(const char *control) const;
    // The box that stores `field`, or nullptr.
    QWidget *boxStoring(const QString &field) const;
    RecordSet &recordSet() const { return m_rs; }

protected:
    struct Bound {
        Box box;
        QWidget *widget;
        QString shown;  // what it showed at Load or after the last store
    };
    // What the boxes show now is what is stored (or their design text).
    void markShown();
    QList<Bound> m_boxes;
    RecordSet &m_rs;
    Records::FieldValues m_constants;
};

// A single-record table: Load shows its first row; "&Grabar" rewrites that
// row, or adds it while the table is empty.
class Single : public Group
{
    Q_OBJECT
public:
    using Group::Group;
    // Refresh; shows each stored field that is not null in its box.
    void open() override;
    // True when Load found the row.
    bool stored() const { return m_stored; }
    // Stores `first`, then the boxes (`omit` leaves fields out: a box that
    // only shows what is stored). A database failure is shown; the boxes keep
    // their texts either way. True when stored.
    bool save(const Records::FieldValues &first = {}, const QStringList &omit = {});

private:
    bool m_stored = false;
};

// A list table: every "&Agregar" appends one row, shown at once in its grid.
class List : public Group
{
    Q_OBJECT
public:
    // `grid`: designer name of the grid over the table; its columns are the
    // stored fields in their order unless `columns` says otherwise. Rows can
    // be removed from the grid by the user (after a confirmation).
    List(QWidget *page, RecordSet &rs, QList<Box> boxes, const char *grid, QList<GridColumn> columns = {},
         Records::FieldValues constants = {});
    void open() override;
    // Appends one row, then gives each box its reset text and the focus to the
    // first box, for the next row. A database failure is shown and the boxes
    // keep what was typed. True when stored.
    bool append(const QStringList &omit = {});
    DataGrid *grid() const { return m_grid; }

private:
    QPointer<DataGrid> m_grid;
};

// Drop-down lists filled from lookup tables at Load: for each (list, table)
// in order, one record set is pointed at the table and every row's DESCRIP is
// added, in table order. The lists are left with no choice.
class ListFill : public PagePart
{
    Q_OBJECT
public:
    struct Source {
        const char *list;   // designer name of the list
        const char *table;  // lookup table read into it
    };
    ListFill(QWidget *page, RecordSet &rs, QList<Source> sources);
    // Empties the lists.
    void prepare() override;
    // Reads each table into its list. Throws Failure.
    void open() override;

private:
    struct Bound {
        Source source;
        QComboBox *list;
    };
    QList<Bound> m_lists;
    RecordSet &m_rs;
};

} // namespace Fields
