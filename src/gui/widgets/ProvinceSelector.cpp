/*
 * Ties a combo box of province names to a box that shows the chosen one's code. attach() fills the
 * list and connects the two ways to choose, the list's own activated signal and the completer's
 * popup; both end in choose(), which looks the code up by the entry's text. Typing only feeds
 * completions(), so it leaves the code box alone.
 */
#include "gui/widgets/ProvinceSelector.h"
#include "core/app/Provinces.h"
#include "core/input/InputTests.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStringListModel>

namespace {
// In an editable list, Enter after typing a name would pick the matching item;
// a typed name must not count as a choice, so Enter is kept from the list.
class SwallowEnter : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter)
                return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

// `typed` must come already folded, as completions() passes it: only the name is folded here.
bool begins(const QString &name, const QString &typed)
{
    const QString n = InputTests::folded(name);
    if (n.startsWith(typed))
        return true;
    // Each later word is tried with all that follows it: in BUENOS AIRES the space is at 6, so the
    // text from 7 on is compared and "aires" matches.
    for (qsizetype i = n.indexOf(QLatin1Char(' ')); i >= 0; i = n.indexOf(QLatin1Char(' '), i + 1))
        if (QStringView(n).mid(i + 1).startsWith(typed))
            return true;
    return false;
}

void choose(QComboBox *list, QLineEdit *codeBox, int index)
{
    const QString code = ProvinceSelector::codeOf(list->itemText(index));
    if (!code.isEmpty())
        codeBox->setText(code);
}

// The names that begin as typed, offered under the box; choosing one
// chooses that entry of the list. The first is highlighted, so Enter takes it.
void offerCompletions(QComboBox *list, QLineEdit *codeBox)
{
    auto *completer = new QCompleter(list);
    auto *model = new QStringListModel(completer);
    completer->setModel(model);
    // completions() has already picked the names; the completer's own prefix match would drop
    // those found by a later word or a former name.
    completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    completer->setWidget(list->lineEdit());
    // textEdited comes from the user's typing, not from setText(), so an entry set by code opens
    // no popup.
    QObject::connect(list->lineEdit(), &QLineEdit::textEdited, completer, [completer, model](const QString &typed) {
        model->setStringList(ProvinceSelector::completions(typed));
        if (model->rowCount() == 0) {
            completer->popup()->hide();
            return;
        }
        completer->complete();
        completer->popup()->setCurrentIndex(model->index(0, 0));
    });
    QObject::connect(completer, qOverload<const QString &>(&QCompleter::activated), list,
                     [list, codeBox](const QString &name) {
                         const int index = list->findText(name);
                         if (index < 0)
                             return;
                         // Setting the index from code does not emit activated, so the code box
                         // has to be filled by the call to choose() below.
                         list->setCurrentIndex(index);
                         choose(list, codeBox, index);
                     });
}
} // namespace

namespace ProvinceSelector {

QStringList names()
{
    QStringList n;
    for (const Provinces::Province &p : Provinces::all())
        n << p.name;
    return n;
}

QString codeOf(const QString &name)
{
    const Provinces::Province *p = Provinces::byName(name);
    return p ? p->code : QString();
}

QStringList completions(const QString &typed)
{
    const QString t = InputTests::folded(typed.trimmed());
    QStringList out;
    if (t.isEmpty())
        return out;
    // A match on the former name still offers the current one, the text findText() can find in the
    // list.
    for (const Provinces::Province &p : Provinces::all())
        if (begins(p.name, t) || (!p.formerName.isEmpty() && begins(p.formerName, t)))
            out << p.name;
    return out;
}

void attach(QComboBox *list, QLineEdit *codeBox, bool editable)
{
    list->clear();
    list->setEditable(editable);
    if (editable) {
        list->setInsertPolicy(QComboBox::NoInsert);
        // An editable combo box brings a completer of its own, which would complete the typed text
        // beside the popup set up below.
        list->setCompleter(nullptr);
        auto *filter = new SwallowEnter(list);
        list->installEventFilter(filter);
        list->lineEdit()->installEventFilter(filter);
    }
    list->addItems(names());
    // Filling an empty list makes its first entry current, which would look like a choice.
    list->setCurrentIndex(-1);
    if (editable) {
        list->setEditText(QString());
        offerCompletions(list, codeBox);
    }
    codeBox->setReadOnly(true);
    codeBox->setMaxLength(3);
    codeBox->setFocusPolicy(Qt::ClickFocus);
    // activated: a choice by the user, never text being typed or set by code.
    QObject::connect(list, &QComboBox::activated, codeBox, [list, codeBox](int index) { choose(list, codeBox, index); });
}

} // namespace ProvinceSelector
