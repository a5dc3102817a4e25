#include "gui/forms/common/Fields.h"
#include "gui/app/Controls.h"
#include "gui/app/Messages.h"
#include "core/db/RecordSet.h"
#include "gui/widgets/BoxLimit.h"
#include "gui/widgets/DatePlaceholder.h"
#include "gui/widgets/Keyboard.h"
#include "gui/widgets/Notice.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextDocument>
#include <algorithm>
#include <limits>

namespace Fields {

namespace {

const QString CrLf = QStringLiteral("\r\n");

// The open list as wide as its longest entry, however narrow the box.
void fitPopup(QComboBox *c)
{
    c->view()->setMinimumWidth(c->view()->sizeHintForColumn(0) + c->view()->verticalScrollBar()->sizeHint().width());
}

} // namespace

const QStringList &physicalStates()
{
    static const QStringList states = {QStringLiteral("SOLIDOS"), QStringLiteral("SEMISOLIDOS"),
                                       QStringLiteral("LIQUIDOS "), QStringLiteral("GASEOSOS")};
    return states;
}

QString text(const QWidget *box)
{
    if (auto *e = qobject_cast<const QLineEdit *>(box))
        return e->text();
    if (auto *e = qobject_cast<const QPlainTextEdit *>(box)) {
        // The raw text: toPlainText() would also turn no-break spaces into
        // blanks. Paragraph and line separators are the typed line breaks.
        QString raw = e->document()->toRawText();
        raw.replace(QChar::ParagraphSeparator, QChar::LineSeparator);
        raw.replace(QChar::LineSeparator, CrLf);
        return raw;
    }
    if (auto *c = qobject_cast<const QComboBox *>(box))
        return c->currentText();
    return {};
}

void setText(QWidget *box, const QString &text)
{
    if (auto *e = qobject_cast<QLineEdit *>(box)) {
        BoxLimit::setShownText(e, text);
    } else if (auto *p = qobject_cast<QPlainTextEdit *>(box)) {
        QString shown = text;
        shown.replace(CrLf, QStringLiteral("\n"));
        shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        p->setPlainText(shown);
    } else if (auto *c = qobject_cast<QComboBox *>(box)) {
        if (c->isEditable())
            BoxLimit::setShownText(c->lineEdit(), text);
        else
            c->setCurrentIndex(text.isEmpty() ? -1 : c->findText(text));
    }
}

bool isEmpty(const QWidget *box)
{
    return text(box).isEmpty();
}

Group::Group(QWidget *page, RecordSet &rs, QList<Box> boxes, Records::FieldValues constants)
    : PagePart(page), m_rs(rs), m_constants(std::move(constants))
{
    for (const Box &b : boxes) {
        QWidget *w = Controls::named<QWidget>(page, b.control);
        m_boxes.append({b, w, QString()});
        // A list as wide as the layout makes it, not as its longest entry
        // (catalogue texts would widen the page past the screen); the open
        // list shows its entries whole.
        if (auto *c = qobject_cast<QComboBox *>(w)) {
            c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
            c->setMinimumContentsLength(12);
        }
        auto *e = qobject_cast<QLineEdit *>(w);
        if (!e)
            continue;
        if (b.date)
            DatePlaceholder::attach(e, QString::fromUtf8(b.initial));
        // Never narrower than a short value of its kind: a code, a CUIT, a
        // date, a dozen characters of a name; the layout gives long boxes more.
        const int chars = b.date ? 10 : b.limit == NoLimit ? 0 : qMin(b.limit, 12);
        if (chars > 0) {
            const QMargins m = e->textMargins();
            e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QString(chars + 1, QLatin1Char('0'))) + m.left()
                               + m.right() + 12);
        }
    }
}

QWidget *Group::box(const char *control) const
{
    for (const Bound &b : m_boxes)
        if (qstrcmp(b.box.control, control) == 0)
            return b.widget;
    return nullptr;
}

QWidget *Group::boxStoring(const QString &field) const
{
    for (const Bound &b : m_boxes)
        if (b.box.field && field == QLatin1String(b.box.field))
            return b.widget;
    return nullptr;
}

void Group::prepare()
{
    for (const Bound &b : m_boxes) {
        if (auto *c = qobject_cast<QComboBox *>(b.widget); c && !b.box.items.isEmpty()) {
            c->clear();
            c->addItems(b.box.items);
            fitPopup(c);
        }
        setText(b.widget, QString::fromUtf8(b.box.initial));
        // An editable list is typed into through its line edit.
        auto *e = qobject_cast<QLineEdit *>(b.widget);
        if (auto *c = qobject_cast<QComboBox *>(b.widget); c && c->isEditable())
            e = c->lineEdit();
        if (!e)
            continue;
        // Without a limit a box takes any length (not Qt's default 32767), on
        // one line; a box that only shows a code keeps the code's length.
        if (!e->isReadOnly())
            BoxLimit::apply(e, b.box.limit == NoLimit ? BoxLimit::NoLimit : b.box.limit, b.box.cuit);
        else
            e->setMaxLength(b.box.limit == NoLimit ? std::numeric_limits<int>::max() : b.box.limit);
    }
    markShown();
}

void Group::markShown()
{
    for (Bound &b : m_boxes)
        b.shown = text(b.widget);
}

QStringList Group::unsaved() const
{
    QStringList names;
    const QWidget *page = qobject_cast<const QWidget *>(parent());
    for (const Bound &b : m_boxes) {
        // Typed text: text boxes and lists typed into. A box hidden for now
        // (Form1's cargo on the legal representative's tab) holds nothing of
        // the user's.
        // A read-only box (a province's code) shows a choice, not typing.
        auto *c = qobject_cast<const QComboBox *>(b.widget);
        auto *line = qobject_cast<const QLineEdit *>(b.widget);
        const bool typed = (line && !line->isReadOnly()) || qobject_cast<const QPlainTextEdit *>(b.widget)
            || (c && c->isEditable());
        if (!b.box.field || !typed || (page && !b.widget->isVisibleTo(page)))
            continue;
        const QString now = text(b.widget);
        // A design text the focus took away (a date's placeholder) was no
        // one's; an entry of a list typed into was chosen, not written.
        if (now == b.shown || (now.isEmpty() && b.shown == QString::fromUtf8(b.box.initial))
            || (c && c->findText(now, Qt::MatchExactly) >= 0))
            continue;
        names << (b.widget->accessibleName().isEmpty() ? b.widget->objectName() : b.widget->accessibleName());
    }
    return names;
}

Records::FieldValues Group::values(const QStringList &omit) const
{
    Records::FieldValues v = m_constants;
    for (const Bound &b : m_boxes) {
        if (!b.box.field || omit.contains(QLatin1String(b.box.field)))
            continue;
        QString t = text(b.widget);
        if (t.isEmpty() && b.box.filler)
            t = QString::fromUtf8(b.box.filler);
        v.append({QString::fromLatin1(b.box.field), t});
    }
    return v;
}

void Single::open()
{
    m_stored = false;
    QStringList names;
    for (const Bound &b : m_boxes)
        if (b.box.field)
            names << QString::fromLatin1(b.box.field);
    m_stored = Records::loadSingle(m_rs, names, [this](const QString &field, const QVariant &value) {
        for (const Bound &b : m_boxes)
            if (b.box.field && field == QLatin1String(b.box.field))
                setText(b.widget, value.toString());
    });
    markShown();
}

bool Single::save(const Records::FieldValues &first, const QStringList &omit)
{
    const Records::FieldValues v = first + values(omit);
    if (!Messages::guardedStore([&] { Records::saveSingle(m_rs, v); }))
        return false;
    markShown();
    Notice::post(qobject_cast<QWidget *>(parent()), Notice::done(QStringLiteral("Grabado")));
    return true;
}

List::List(QWidget *page, RecordSet &rs, QList<Box> boxes, const char *grid, QList<GridColumn> columns,
           Records::FieldValues constants)
    : Group(page, rs, std::move(boxes), std::move(constants))
{
    if (columns.isEmpty())
        for (const Bound &b : m_boxes)
            if (b.box.field)
                columns.append({QString::fromLatin1(b.box.field), QString::fromLatin1(b.box.field)});
    m_grid = Controls::named<DataGrid>(page, grid);
    m_grid->bind(&rs, columns, true);
    m_grid->setActions(Messages::gridActions());
}

void List::open()
{
    m_rs.Refresh();
}

bool List::append(const QStringList &omit)
{
    const Records::FieldValues v = values(omit);
    if (!Messages::guardedStore([&] { Records::append(m_rs, v); }))
        return false;  // the boxes keep what was typed, to try again
    for (const Bound &b : m_boxes)
        if (b.box.reset != Keep)
            setText(b.widget, QString::fromUtf8(b.box.reset));
    markShown();
    // Ready for the next row: the first of the boxes, in the page's Tab order.
    auto *page = qobject_cast<QWidget *>(parent());
    if (page) {
        for (QWidget *w : Keyboard::tabChain(page->window())) {
            const bool ours = std::any_of(m_boxes.cbegin(), m_boxes.cend(), [w](const Bound &b) {
                return b.widget == w || b.widget->isAncestorOf(w);
            });
            if (ours && w->isVisible() && w->isEnabled()) {
                w->setFocus(Qt::OtherFocusReason);
                break;
            }
        }
    }
    Notice::post(page, Notice::done(QStringLiteral("Agregado")));
    return true;
}

ListFill::ListFill(QWidget *page, RecordSet &rs, QList<Source> sources) : PagePart(page), m_rs(rs)
{
    for (const Source &s : sources) {
        m_lists.append({s, Controls::named<QComboBox>(page, s.list)});
    }
}

void ListFill::prepare()
{
    for (const Bound &b : m_lists)
        b.list->clear();
}

void ListFill::open()
{
    for (const Bound &b : m_lists) {
        QStringList items;
        m_rs.setRecordSource(QString::fromLatin1(b.source.table));
        m_rs.Refresh();
        for (m_rs.MoveFirst(); !m_rs.Eof(); m_rs.MoveNext()) {
            // A row without a description is no entry to choose.
            const QVariant d = m_rs.Fields(QStringLiteral("DESCRIP"));
            if (!d.isNull())
                items << d.toString();
        }
        b.list->clear();
        b.list->addItems(items);
        fitPopup(b.list);
        // Filling a list chooses its first entry; the user has chosen nothing yet.
        b.list->setCurrentIndex(-1);
    }
}

} // namespace Fields
