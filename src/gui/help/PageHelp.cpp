/*
 * Gives pages their help: accessible names and descriptions taken from the guide, and a bubble on
 * F1 or a What's This click. attach() installs the application-wide parts on first use, then names
 * the page's boxes, its buttons and its grid columns. On a key or click the Keys filter finds the
 * box around the widget, and helpKey() and helpText() look it up in the guide, falling back to the
 * page. Keys remembers the key of the bubble shown, so that F1 over it opens HelpWindow at the
 * same entry.
 */
#include "gui/help/PageHelp.h"
#include "gui/app/Page.h"
#include "gui/forms/common/Fields.h"
#include "gui/help/Guide.h"
#include "gui/help/HelpWindow.h"
#include "gui/help/LabelledComboBox.h"
#include "gui/widgets/BoxLimit.h"
#include "gui/widgets/DataGrid.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTextDocument>
#include <QTextEdit>
#include <QWhatsThis>

namespace PageHelp {

namespace {

const QString AgainHint = QStringLiteral("*F1 otra vez: la guía completa, con búsqueda.*");

// The words of the bubble on the screen, for a screen reader: Qt's bubble
// draws its text and gives a listener no name at all.
QString &bubbleWords()
{
    static QString words;
    return words;
}

void showBubble(const QPoint &at, const QString &html, QWidget *w)
{
    QTextDocument doc;
    doc.setHtml(html);
    // Stored before the bubble appears, because BubbleInterface reads these words when it is asked
    // for its name.
    bubbleWords() = doc.toPlainText().simplified();
    QWhatsThis::showText(at, html, w);
}

class BubbleInterface : public QAccessibleWidget
{
public:
    explicit BubbleInterface(QWidget *bubble) : QAccessibleWidget(bubble, QAccessible::ToolTip) {}
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name ? bubbleWords() : QAccessibleWidget::text(t);
    }
};

// A page is a window to a listener (a frame), the two output dialogs
// dialogs; Qt gives a plain widget window the role of a filler.
class WindowInterface : public QAccessibleWidget
{
public:
    explicit WindowInterface(QWidget *window) : QAccessibleWidget(window, QAccessible::Window) {}
    QAccessible::Role role() const override
    {
        // Pages are told apart by object name, since the factory below matches them by a class
        // name they share.
        const QString name = widget()->objectName();
        return name == QLatin1String("frmImpresion") || name == QLatin1String("frmExportarDb") ? QAccessible::Dialog
                                                                                             : QAccessible::Window;
    }
};

// Qt tries the class names from the object's own class up through its bases, so a form derived
// from Page is reached under "Page". QWhatsThat is the class of Qt's own bubble, known here only
// by name. A page embedded in another widget is not a window and keeps Qt's default interface.
QAccessibleInterface *windowFactory(const QString &className, QObject *object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    auto *w = static_cast<QWidget *>(object);
    if (className == QLatin1String("QWhatsThat"))
        return new BubbleInterface(w);
    if ((className == QLatin1String("Page") || className == QLatin1String("HelpWindow")) && w->isWindow())
        return new WindowInterface(w);
    return nullptr;
}

// A caption as words: without its access key, the blanks around it, the
// middle dot some labels begin with and a closing colon.
QString words(const QString &shown)
{
    // For example "&Nombre:" gives "Nombre" and "A && B" gives "A & B"; an ampersand at the very
    // end is kept.
    QString caption;
    for (int i = 0; i < shown.size(); ++i) {
        // "&G" is G; "&&" is one ampersand.
        if (shown.at(i) == QLatin1Char('&') && i + 1 < shown.size())
            ++i;
        caption += shown.at(i);
    }
    caption = caption.trimmed();
    if (caption.startsWith(QChar(0x00B7)))
        caption = caption.mid(1).trimmed();
    if (caption.endsWith(QLatin1Char(':')))
        caption.chop(1);
    return caption.trimmed();
}

QLabel *labelOf(const QWidget *page, const QWidget *w)
{
    for (QLabel *l : page->findChildren<QLabel *>())
        if (l->buddy() == w)
            return l;
    return nullptr;
}

// The nearest group box around the widget, searched upwards and ending at the page, which is
// itself not considered.
QGroupBox *frameOf(const QWidget *page, const QWidget *w)
{
    for (QWidget *p = w->parentWidget(); p && p != page; p = p->parentWidget())
        if (auto *g = qobject_cast<QGroupBox *>(p))
            return g;
    return nullptr;
}

// Tells the inner line edit of a combo or spin box from one that stands alone.
bool insideList(const QWidget *w)
{
    return qobject_cast<QComboBox *>(w->parentWidget()) || qobject_cast<QAbstractSpinBox *>(w->parentWidget());
}

bool isBox(const QWidget *page, const QWidget *w)
{
    // The window test leaves out widgets in other windows, such as the drop-down list of a combo
    // box, which has a popup window of its own. A widget with OwnHelpProperty set is not treated
    // as a box.
    if (w->window() != page || w == page || w->property(OwnHelpProperty).toBool())
        return false;
    if (qobject_cast<const QComboBox *>(w) || qobject_cast<const QPlainTextEdit *>(w)
        || qobject_cast<const QTextEdit *>(w) || qobject_cast<const QCheckBox *>(w)
        || qobject_cast<const QRadioButton *>(w) || qobject_cast<const QTabBar *>(w)
        || qobject_cast<const QAbstractItemView *>(w))
        return true;
    return qobject_cast<const QLineEdit *>(w) && !insideList(w);
}

// The box `w` is part of (itself, the list of a list's line edit, the grid of
// a grid's viewport), or nullptr.
QWidget *boxAround(QWidget *page, QWidget *w)
{
    // Starts at the widget itself, so the innermost box wins. A null widget gives nullptr, which
    // boxes() and the key handling rely on.
    for (QWidget *x = w; x && x != page; x = x->parentWidget())
        if (isBox(page, x))
            return x;
    return nullptr;
}

// A name for a box the guide does not know: its label, else its caption,
// else its frame's.
QString derivedName(const QWidget *page, const QWidget *w)
{
    // A label or caption that words() reduces to nothing is passed over. Without a frame either,
    // the object name is the last resort.
    if (const QLabel *l = labelOf(page, w); l && !words(l->text()).isEmpty())
        return words(l->text());
    if (auto *b = qobject_cast<const QAbstractButton *>(w); b && !words(b->text()).isEmpty())
        return words(b->text());
    if (const QGroupBox *g = frameOf(page, w))
        return words(g->title());
    return w->objectName();
}

QLineEdit *typedInto(QWidget *box)
{
    if (auto *e = qobject_cast<QLineEdit *>(box))
        return e;
    if (auto *c = qobject_cast<QComboBox *>(box); c && c->isEditable())
        return c->lineEdit();
    return nullptr;
}

QString limitSentence(QWidget *box)
{
    const QLineEdit *e = typedInto(box);
    const int limit = e ? BoxLimit::limitOf(e) : -1;
    // No sentence when nothing can be typed or no limit is known; boxHelp() then drops the empty
    // part.
    if (limit < 0 || e->isReadOnly())
        return {};
    return BoxLimit::limitText(limit) + QLatin1Char('.');
}

QString pageHelp(const Guide::Document &g, const QWidget *page)
{
    const Guide::Entry *e = g.find(page->objectName());
    if (!e)
        return {};
    // Both arguments go in at once, so a "%1" inside the title or body would not be replaced.
    return QStringLiteral("**%1**\n\n%2").arg(e->title, e->body);
}

QString boxHelp(const Guide::Document &g, const Guide::Entry &e, QWidget *box)
{
    // The order heard and read: title, the box's own text, its groups from the innermost outwards,
    // then the length limit.
    QStringList parts = {QStringLiteral("**%1**").arg(e.title), e.body};
    for (int i : e.groups)
        parts << g.entries.at(i).body;
    parts << limitSentence(box);
    // Empty parts would otherwise leave extra blank lines between the paragraphs.
    parts.removeAll(QString());
    return parts.join(QStringLiteral("\n\n"));
}

// Buttons of the same caption on one page ("&Agregar" in two frames) are told
// apart by their frame.
void nameButtons(Page *page)
{
    // Captions are counted over the whole page first, because the first button of a pair must
    // already know that it is not alone. Two "&Agregar" buttons become "Agregar, " followed by the
    // title of their frame; a button with a unique caption, or outside a frame, is left as it is.
    QHash<QString, int> seen;
    const QList<QPushButton *> buttons = page->findChildren<QPushButton *>();
    for (const QPushButton *b : buttons)
        if (b->window() == page)
            ++seen[words(b->text())];
    for (QPushButton *b : buttons) {
        const QGroupBox *g = frameOf(page, b);
        if (b->window() == page && seen.value(words(b->text())) > 1 && g)
            b->setAccessibleName(words(b->text()) + QStringLiteral(", ") + words(g->title()));
    }
}

// The headings of the catalogue grids' columns as words.
QString spokenCaption(const QString &caption)
{
    static const QHash<QString, QString> known = {
        {QStringLiteral("CODIGO"), QStringLiteral("Código")},
        {QStringLiteral("DESCRIP"), QStringLiteral("Descripción")},
        {QStringLiteral("ACTIVIDAD"), QStringLiteral("Código de actividad")},
        {QStringLiteral("CATEGORIA"), QStringLiteral("Código de categoría")},
        {QStringLiteral("CONSTITUYE"), QStringLiteral("Código de constituyente")},
    };
    if (const auto it = known.constFind(caption); it != known.constEnd())
        return it.value();
    // A caption not in the table only changes case: "NOMBRE" becomes "Nombre".
    return caption.left(1) + caption.mid(1).toLower();
}

// A list's grid says each column by the name of the box that fills it.
void speakColumns(Page *page)
{
    // Maps each grid to the list that fills it. A grid without one finds nullptr below and falls
    // back to its column captions.
    QHash<DataGrid *, Fields::List *> lists;
    for (Fields::List *l : page->findChildren<Fields::List *>(Qt::FindDirectChildrenOnly))
        if (l->grid())
            lists.insert(l->grid(), l);
    for (DataGrid *grid : page->findChildren<DataGrid *>()) {
        const Fields::List *list = lists.value(grid);
        QStringList spoken;
        for (const GridColumn &c : grid->columns()) {
            // The box's accessible name is the one attach() has just set, so this must run after
            // the boxes are named. One text is added per column, to keep the same order as the
            // columns.
            const QWidget *box = list ? list->boxStoring(c.field) : nullptr;
            spoken << (box && !box->accessibleName().isEmpty() ? box->accessibleName() : spokenCaption(c.caption));
        }
        grid->setSpokenCaptions(spoken);
    }
}

// F1 and Shift+F1 anywhere in a page; once more while the bubble is open,
// the guide.
class Keys : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        // The filter sits on the application and sees the events of every widget; returning false
        // lets an event go on as usual.
        case QEvent::KeyPress:
            return keyPressed(static_cast<const QKeyEvent *>(event));
        // "¿Qué es esto?" by the mouse: the help of the box clicked.
        case QEvent::QueryWhatsThis:
        case QEvent::WhatsThis: {
            auto *w = qobject_cast<QWidget *>(watched);
            auto *page = w ? qobject_cast<Page *>(w->window()) : nullptr;
            // Outside a page, or on a part of it that is no box, Qt's normal What's This handling
            // goes on.
            if (!page || !boxAround(page, w))
                return false;
            // The query only asks whether there is help here, and accepting it says yes; the
            // bubble is shown for the real request. The key is kept so that F1 can lead on from
            // this bubble too.
            if (event->type() == QEvent::WhatsThis) {
                m_key = helpKey(page, w);
                showBubble(static_cast<QHelpEvent *>(event)->globalPos(), helpText(page, w), w);
            }
            event->accept();
            return true;
        }
        default:
            return false;
        }
    }

    bool keyPressed(const QKeyEvent *k)
    {
        // Shift is allowed and so is the keypad flag; F1 with Ctrl, Alt or Meta is left to others.
        if (k->key() != Qt::Key_F1 || (k->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)))
            return false;
        const QWidget *popup = QApplication::activePopupWidget();
        // The bubble is a popup, so this second F1 is recognised by the popup's class and by a key
        // left from the first. This comes before the focus is looked at, as the guide opens at the
        // remembered key whatever has the focus now.
        if (popup && !m_key.isEmpty() && qstrcmp(popup->metaObject()->className(), "QWhatsThat") == 0) {
            QWhatsThis::hideText();
            HelpWindow::open(m_key);
            m_key.clear();
            return true;
        }
        QWidget *focus = QApplication::focusWidget();
        // Without a focused widget the active window decides which page is meant, and the page
        // itself then stands in for the focus.
        auto *page = qobject_cast<Page *>(focus ? focus->window() : QApplication::activeWindow());
        if (!page)
            return false;
        if (!focus || focus->window() != page)
            focus = page;
        QWidget *at = boxAround(page, focus);
        if (!at)
            at = focus;
        m_key = helpKey(page, focus);
        // The bubble hangs from the middle of the bottom edge of the whole box, even when the
        // focus is in an inner part such as a list's line edit.
        showBubble(at->mapToGlobal(QPoint(at->width() / 2, at->height())), helpText(page, focus), at);
        return true;
    }

private:
    QString m_key;
};

} // namespace

QList<QWidget *> boxes(QWidget *page)
{
    QList<QWidget *> out;
    // isVisibleTo() asks whether the widget would show if the page did, so this works before the
    // page is on the screen. Anything inside another box, such as an editor within a grid, is left
    // out.
    for (QWidget *w : page->findChildren<QWidget *>())
        if (isBox(page, w) && w->isVisibleTo(page) && !boxAround(page, w->parentWidget()))
            out << w;
    return out;
}

QString keyOf(const QWidget *page, const QWidget *box)
{
    return page->objectName() + QLatin1Char('.') + box->objectName();
}

QString helpKey(QWidget *page, QWidget *widget)
{
    const QWidget *box = widget ? boxAround(page, widget) : nullptr;
    // Falls back to the page when the guide has no entry for the box. helpText() makes the same
    // choice, so the bubble and the guide opened from it agree.
    if (box && Guide::program().find(keyOf(page, box)))
        return keyOf(page, box);
    return page->objectName();
}

QString helpText(QWidget *page, QWidget *widget)
{
    const Guide::Document &g = Guide::program();
    QWidget *box = widget ? boxAround(page, widget) : nullptr;
    const Guide::Entry *e = box ? g.find(keyOf(page, box)) : nullptr;
    QString md = e ? boxHelp(g, *e, box) : pageHelp(g, page);
    // Neither the box nor the page is in the guide: the hint is not shown alone.
    if (md.isEmpty())
        return {};
    return Guide::toHtml(md + QStringLiteral("\n\n") + AgainHint);
}

void install()
{
    static bool installed = false;
    // Once per program, since a second filter would handle each F1 twice. Without an application
    // object the flag stays unset, so a later call can still install.
    if (installed || !qApp)
        return;
    installed = true;
    QAccessible::installFactory(LabelledComboBox::factory);
    QAccessible::installFactory(windowFactory);
    // Owned by the application object, which deletes it.
    qApp->installEventFilter(new Keys(qApp));
}

// Expects the page's controls and its Fields::List children to exist already, as it walks through
// them once and does not follow later changes.
void attach(Page *page)
{
    install();
    const Guide::Document &g = Guide::program();
    if (const Guide::Entry *e = g.find(page->objectName()))
        page->setAccessibleDescription(Guide::firstParagraph(e->body));
    for (QWidget *box : boxes(page)) {
        // A box in the guide takes its heading as name and its first paragraph as description. Any
        // other gets a derived name and an empty description, which replaces one set earlier.
        const Guide::Entry *e = g.find(keyOf(page, box));
        const QString name = e ? e->title : derivedName(page, box);
        const QString description = e ? Guide::firstParagraph(e->body) : QString();
        QList<QWidget *> parts = {box};
        // The line edit of an editable list is the list, to a listener.
        if (auto *c = qobject_cast<QComboBox *>(box); c && c->isEditable())
            parts << c->lineEdit();
        for (QWidget *w : parts) {
            w->setAccessibleName(name);
            w->setAccessibleDescription(description);
        }
    }
    // The boxes are named by now, which speakColumns() needs.
    nameButtons(page);
    speakColumns(page);
}

} // namespace PageHelp
