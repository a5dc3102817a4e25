#pragma once
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "gui/app/Page.h"
#include "core/db/Records.h"
#include "gui/widgets/DataGrid.h"

class QAbstractButton;
class QCheckBox;
class QLineEdit;
class QWidget;
class RecordSet;

// The catalogue pick list: an upper grid over a catalogue table (TAB_...), an
// "&Agregar" button that appends the chosen entry to an application table
// shown in a lower grid, and on some pages an "Otra" check box with a
// description box for an entry that is not in the catalogue. Every pick list
// of the program is one row of the instance table (PickList.cpp), named by
// its page and its upper grid; a page builds it on its own controls and
// record sets, and it loads with the page (a page part). The frame around the upper grid names it in its messages.
// Its "&Agregar" button, Enter or a double click on a catalogue row add;
// Enter or Down in its search box goes to the catalogue.
class PickList : public PagePart
{
    Q_OBJECT
public:
    struct Config {
        const char *page;             // designer names: the page, and on it
        const char *upperGrid;        // the grid over the catalogue, which names the instance
        const char *lowerGrid;
        const char *addButton;
        const char *checkBox;         // nullptr when there is no "Otra"
        const char *descriptionBox;
        const char *catalogue;        // lookup table
        const char *target;           // application table
        const char *codeField;        // field of `target` that gets CODIGO
        const char *otherCode;        // code of an "Otra" row; nullptr: no "Otra"
        int descriptionLimit;         // max length of the description box
        QList<GridColumn> lowerColumns;
        Records::FieldValues constants;  // written first on every row
        bool hasOther() const { return otherCode != nullptr; }
    };

    // Every instance, in the order of the pages.
    static const QList<Config> &instances();
    // The instance over `upperGrid` on `page`; none is a fault of the program
    // (see Controls).
    static const Config &instance(const QWidget *page, const char *upperGrid);

    // The text of the description box when it offers itself.
    static QString descriptionPlaceholder();
    // Upper case without accents, as the program's titles are written.
    static QString plainUpper(const QString &text);

    // Builds the instance over `upperGrid` on the page `host`, on its controls:
    // points the record sets at the instance's tables, binds both grids (rows
    // of the lower one can be removed by the user), puts a search box above the
    // upper grid and ties the description box to the check box. A lower grid
    // already bound to `target` (two instances sharing one list) is left as is.
    PickList(QWidget *host, const char *upperGrid, RecordSet *lookup, RecordSet *target);

    const Config &config() const { return m_config; }

    // "Otra" controls in their opening state.
    void prepare() override;
    // Page open: Refresh both record sets (the catalogue then stands on its
    // first row). Throws Failure.
    void open() override;
    // "&Agregar": appends one row to the target table, or shows why not. A
    // database failure is shown and leaves the page and the table as they were.
    // True when a row was stored.
    bool add();
    // A description typed for "Otra" and not added.
    QStringList unsaved() const override;
    // The frame's caption as the title of the pick list's messages.
    QString title() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void otraClicked();
    void resetOther();
    bool otherChecked() const;
    void applyFilter();
    const QStringList &searchKeys();

    Config m_config;
    QPointer<RecordSet> m_lookup;
    QPointer<RecordSet> m_target;
    QPointer<DataGrid> m_upper;
    QPointer<DataGrid> m_lower;
    QPointer<QCheckBox> m_check;
    QPointer<QLineEdit> m_description;
    QPointer<QLineEdit> m_filter;
    QStringList m_keys;  // normalised "code description" per catalogue row
    bool m_keysValid = false;
};
