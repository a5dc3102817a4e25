#include "gui/forms/common/PickList.h"
#include "gui/app/Controls.h"
#include "gui/app/Messages.h"
#include "core/db/RecordSet.h"
#include "core/input/InputTests.h"
#include "gui/widgets/BoxLimit.h"
#include "gui/widgets/Keyboard.h"
#include "gui/widgets/Notice.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>

namespace {

const QList<GridColumn> codeDescrip = {{"CODIGO", "CODIGO"}, {"DESCRIP", "DESCRIP"}};
const Records::FieldValues solicitud10 = {{"SOLICITUD", 10}};

// An instance's control; none where the instance names none (no "Otra").
template <class T>
T *find(QWidget *host, const char *name)
{
    return name ? Controls::named<T>(host, name) : nullptr;
}

} // namespace

// Every pick list of the program, by page and upper grid. The order of the
// fields on a written row is always: constants, code field, DESCRIP. The
// lower grid shows the code field and DESCRIP unless the row says otherwise.
const QList<PickList::Config> &PickList::instances()
{
    static const QList<Config> table = {
        {"frmGen1", "DataGrid2", "DataGrid1", "Command1", "Check1", "Text1",
         "TAB_ACTI", "GEN_ACTI", "ACTIVIDAD", "999999", 60, {}, {}},
        {"frmGen2", "DataGrid2", "DataGrid1", "Command1", nullptr, nullptr,
         "TAB_CATE", "GEN_CATE", "CATEGORIA", nullptr, 0, {}, {}},
        {"frmGen2", "DataGrid4", "DataGrid3", "Command4", "Check2", "Text2",
         "TAB_CONS", "GEN_CONS", "CONSTITUYE", "Y48", 60, {}, {}},
        {"frmGen5", "DataGrid2", "DataGrid1", "Command1", "Check1", "Text1",
         "TAB_ELIM", "GEN_ELIM", "CODIGO", "D16", 80, {}, {}},
        {"frmGen5", "DataGrid4", "DataGrid3", "Command4", "Check2", "Text2",
         "TAB_RECU", "GEN_RECU", "CODIGO", "R14", 80, {}, {}},
        {"frmGen7", "DataGrid4", "DataGrid3", "Command4", nullptr, nullptr,
         "TAB_GEN_DOCU", "GEN_DOCU", "CODIGO", nullptr, 0, {}, {}},
        {"frmOpe1", "DataGrid4", "DataGrid3", "Command4", nullptr, nullptr,
         "TAB_OPE_DOCU", "OPE_DOCU", "CODIGO", nullptr, 0, {}, {}},
        {"frmTra3", "DataGrid2", "DataGrid1", "Command1", nullptr, nullptr,
         "TAB_PELI", "TRA_PELI", "CODIGO", nullptr, 0, {}, solicitud10},
        {"frmTra3", "DataGrid4", "DataGrid3", "Command4", nullptr, nullptr,
         "TAB_EMBA", "TRA_EMBA", "CODIGO", nullptr, 0, {}, solicitud10},
        // frmTra4: both lists write TRA_RESI and share Adodc2 / DataGrid1.
        {"frmTra4", "DataGrid2", "DataGrid1", "Command1", "Check1", "Text1",
         "TAB_CATE", "TRA_RESI", "CONSTITUYE", "Y18'", 60, {{"CODIGO", "CONSTITUYE"}, {"DESCRIP", "DESCRIP"}}, {}},
        {"frmTra4", "DataGrid4", "DataGrid1", "Command4", "Check2", "Text2",
         "TAB_CONS", "TRA_RESI", "CONSTITUYE", "Y48", 60, {{"CODIGO", "CONSTITUYE"}, {"DESCRIP", "DESCRIP"}}, {}},
        {"frmTra5", "DataGrid4", "DataGrid3", "Command4", nullptr, nullptr,
         "TAB_TRA_DOCU", "TRA_DOCU", "CODIGO", nullptr, 0, {}, {}},
    };
    return table;
}

const PickList::Config &PickList::instance(const QWidget *page, const char *upperGrid)
{
    for (const Config &c : instances())
        if (page->objectName() == QLatin1String(c.page) && qstrcmp(c.upperGrid, upperGrid) == 0)
            return c;
    Controls::missing(page, upperGrid, "PickList");
}

QString PickList::descriptionPlaceholder()
{
    return QStringLiteral("Descripción");
}

QString PickList::plainUpper(const QString &text)
{
    return InputTests::withoutAccents(text).toUpper();
}

PickList::PickList(QWidget *host, const char *upperGrid, RecordSet *lookup, RecordSet *target)
    : PagePart(host), m_config(instance(host, upperGrid)), m_lookup(lookup), m_target(target)
{
    m_lookup->setRecordSource(QString::fromLatin1(m_config.catalogue));
    m_target->setRecordSource(QString::fromLatin1(m_config.target));
    // Before the grid's own handler, so the search sees the new rows.
    connect(m_lookup, &RecordSet::refreshed, this, [this] { m_keysValid = false; });

    m_upper = find<DataGrid>(host, m_config.upperGrid);
    m_lower = find<DataGrid>(host, m_config.lowerGrid);
    m_upper->bind(m_lookup, codeDescrip);
    m_upper->setActions(Messages::gridActions());
    // Choosing a row with Enter or a double click adds it, as "&Agregar" does.
    connect(m_upper, &DataGrid::rowChosen, this, [this] { add(); });
    QList<GridColumn> lowerColumns = m_config.lowerColumns;
    if (lowerColumns.isEmpty())
        lowerColumns = {{QString::fromLatin1(m_config.codeField), QString::fromLatin1(m_config.codeField)},
                        {QStringLiteral("DESCRIP"), QStringLiteral("DESCRIP")}};
    if (m_lower->recordSet() != m_target) {
        m_lower->bind(m_target, lowerColumns, true);
        m_lower->setActions(Messages::gridActions());
        // A row is its code and its description.
        m_lower->nameRowsBy({lowerColumns.at(0).field, lowerColumns.at(1).field});
    }

    // After "&Agregar" the focus goes back to the frame's first box, the
    // search, for the next entry (Enter in the list stays in the list).
    connect(find<QAbstractButton>(host, m_config.addButton), &QAbstractButton::clicked, this, [this] {
        if (add() && m_filter)
            m_filter->setFocus(Qt::OtherFocusReason);
    });

    if (m_config.hasOther()) {
        m_check = find<QCheckBox>(host, m_config.checkBox);
        m_description = find<QLineEdit>(host, m_config.descriptionBox);
        m_check->setText(QStringLiteral("Otra"));
        connect(m_check, &QCheckBox::toggled, this, &PickList::otraClicked);
        resetOther();
    }

    // The search box.
    m_filter = new QLineEdit;
    m_filter->setObjectName(QString::fromLatin1(m_config.upperGrid) + QStringLiteral("Filter"));
    m_filter->setPlaceholderText(QStringLiteral("Buscar..."));
    m_filter->setClearButtonEnabled(true);
    // Moving the grid into the box below puts it at the end of the Tab
    // order; the order is kept, with the search box just before its grid.
    QList<QWidget *> chain = Keyboard::tabChain(host->window());
    // The box goes directly above the grid, wherever the page's layout put it.
    QWidget *parentWidget = m_upper->parentWidget();
    auto *box = new QWidget;
    box->setObjectName(QString::fromLatin1(m_config.upperGrid) + QStringLiteral("Box"));
    QLayout *layout = parentWidget ? parentWidget->layout() : nullptr;
    QLayoutItem *replaced = layout ? layout->replaceWidget(m_upper, box) : nullptr;
    if (replaced) {
        delete replaced;
    } else {
        box->setParent(parentWidget);
        box->setGeometry(m_upper->geometry());
    }
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(m_filter);
    column->addWidget(m_upper, 1);
    box->setSizePolicy(m_upper->sizePolicy());
    box->show();
    m_upper->show();
    connect(m_filter, &QLineEdit::textChanged, this, &PickList::applyFilter);
    m_filter->installEventFilter(this);
    const qsizetype at = chain.indexOf(m_upper);
    chain.insert(at < 0 ? chain.size() : at, m_filter);
    Keyboard::setTabChain(chain);
}

void PickList::prepare()
{
    if (m_config.hasOther())
        resetOther();
}

bool PickList::eventFilter(QObject *watched, QEvent *event)
{
    // Enter or Down in the search goes to the list, on the first row found.
    if (watched == m_filter && event->type() == QEvent::KeyPress && m_upper) {
        const auto *k = static_cast<QKeyEvent *>(event);
        if ((k->key() == Qt::Key_Down || k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)
            && !(k->modifiers() & ~Qt::KeypadModifier)) {
            m_upper->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return PagePart::eventFilter(watched, event);
}

QStringList PickList::unsaved() const
{
    // A description typed for an "Otra" entry that was not added.
    if (otherChecked() && m_description && m_description->text() != descriptionPlaceholder()
        && !m_description->text().isEmpty())
        return {m_description->accessibleName().isEmpty() ? m_description->objectName() : m_description->accessibleName()};
    return {};
}

void PickList::open()
{
    m_lookup->Refresh();
    m_target->Refresh();
}

void PickList::otraClicked()
{
    if (m_description && m_check)
        m_description->setEnabled(m_check->isChecked());
}

bool PickList::otherChecked() const
{
    return m_config.hasOther() && m_check && m_check->isChecked();
}

void PickList::resetOther()
{
    if (m_description) {
        BoxLimit::apply(m_description, m_config.descriptionLimit);
        // Stored as it is when untouched; the first key replaces it.
        BoxLimit::setDesignText(m_description, descriptionPlaceholder());
    }
    if (m_check)
        m_check->setChecked(false);
    otraClicked();
}

bool PickList::add()
{
    if (!m_target)
        return false;
    const bool other = otherChecked();
    const QString codeField = QString::fromLatin1(m_config.codeField);
    // Nothing chosen (an empty catalogue, or a search that hides every row):
    // writing a row out of nothing would put an empty entry in the declaration.
    if (!other && (!m_lookup || m_lookup->Eof())) {
        Messages::show(QStringLiteral("ELIJA UNA FILA DE LA LISTA"), title(), Messages::Buttons::Ok);
        // Where the row is chosen: the search, when it hides every row.
        QWidget *where = m_filter && !m_filter->text().isEmpty() ? static_cast<QWidget *>(m_filter) : m_upper;
        if (where)
            where->setFocus(Qt::OtherFocusReason);
        return false;
    }
    const bool stored = Messages::guardedStore([&] {
        Records::FieldValues values = m_config.constants;
        if (other) {
            values.append({codeField, QString::fromLatin1(m_config.otherCode)});
            values.append({QStringLiteral("DESCRIP"), m_description ? m_description->text() : QString()});
        } else {
            // A null catalogue field is written as the empty text.
            const QVariant code = m_lookup->Fields(QStringLiteral("CODIGO"));
            const QVariant descrip = m_lookup->Fields(QStringLiteral("DESCRIP"));
            values.append({codeField, code.isNull() ? QStringLiteral("") : code.toString()});
            values.append({QStringLiteral("DESCRIP"), descrip.isNull() ? QStringLiteral("") : descrip.toString()});
        }
        Records::append(*m_target, values);
    });
    // A row that was not stored keeps its free text on the page, to try again.
    if (!stored)
        return false;
    if (other)
        resetOther();
    Notice::post(m_upper, Notice::done(QStringLiteral("Agregado")));
    return true;
}

QString PickList::title() const
{
    for (QWidget *w = m_upper ? m_upper->parentWidget() : nullptr; w; w = w->parentWidget())
        if (auto *frame = qobject_cast<QGroupBox *>(w))
            return plainUpper(frame->title());
    return {};
}

const QStringList &PickList::searchKeys()
{
    if (!m_keysValid || m_keys.size() != m_lookup->knownRowCount()) {
        // The whole catalogue in one read, not a block at a time. One that
        // cannot be read whole is searched as far as it was read, and the
        // page says so: a row not found may be among those not read.
        if (!m_lookup->readAll())
            Notice::post(m_upper, QStringLiteral("No se pudo leer todo el catálogo: se busca en lo leído"));
        m_keys.clear();
        for (int row = 0; row < m_lookup->knownRowCount(); ++row)
            m_keys << InputTests::folded(m_lookup->value(row, QStringLiteral("CODIGO")).toString() + QLatin1Char(' ')
                             + m_lookup->value(row, QStringLiteral("DESCRIP")).toString());
        m_keysValid = true;
    }
    return m_keys;
}

void PickList::applyFilter()
{
    if (!m_upper || !m_filter)
        return;
    const QStringList words = InputTests::searchWords(m_filter->text());
    if (words.isEmpty()) {
        m_upper->setRowFilter({});
        return;
    }
    // The search is over the whole catalogue: every row known before the
    // grid filters them.
    searchKeys();
    m_upper->setRowFilter([this, words](int row) {
        const QStringList &keys = searchKeys();
        return row >= 0 && row < keys.size() && InputTests::holdsAll(keys.at(row), words);
    });
}
