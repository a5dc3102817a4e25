#include "gui/help/HelpWindow.h"
#include "core/input/InputTests.h"
#include "gui/help/Guide.h"
#include "gui/widgets/Notice.h"

#include <QApplication>
#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>

#include <algorithm>
#include <climits>

namespace {

const char *const WindowName = "Ayuda";

} // namespace

HelpWindow::HelpWindow(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QString::fromLatin1(WindowName));
    setWindowTitle(QStringLiteral("AYUDA"));
    setAttribute(Qt::WA_DeleteOnClose);
    // The guide alone does not keep the program open.
    setAttribute(Qt::WA_QuitOnClose, false);

    auto *label = new QLabel(QStringLiteral("&Buscar:"));
    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("Buscar"));
    m_search->setPlaceholderText(QStringLiteral("palabras, en cualquier orden"));
    m_search->setClearButtonEnabled(true);
    m_search->setAccessibleName(QStringLiteral("Buscar en la ayuda"));
    m_search->setAccessibleDescription(
        QStringLiteral("Enter va al siguiente lugar del texto que la contiene; Mayúsculas+Enter, al anterior."));
    label->setBuddy(m_search);
    // What the search found, said to a reader too as it changes.
    m_count = new Notice;
    m_count->setObjectName(QStringLiteral("Resultado"));
    // What the search left out of a text longer than its bounds, under the box.
    m_cut = new QLabel;
    m_cut->setObjectName(QStringLiteral("Recorte"));
    m_cut->setWordWrap(true);
    m_cut->hide();
    m_topics = new QListWidget;
    m_topics->setObjectName(QStringLiteral("Temas"));
    // The page titles are long: they wrap rather than being cut.
    m_topics->setWordWrap(true);
    m_topics->setTextElideMode(Qt::ElideNone);
    m_topics->setAccessibleName(QStringLiteral("Temas de la ayuda"));
    m_topics->setAccessibleDescription(QStringLiteral("Los capítulos y las páginas; al elegir uno, el texto va a él."));
    m_text = new QTextBrowser;
    m_text->setObjectName(QStringLiteral("Texto"));
    m_text->setAccessibleName(QStringLiteral("Texto de la ayuda"));
    m_text->setAccessibleDescription(QStringLiteral("La guía del usuario; se lee con las flechas."));
    m_text->setOpenLinks(false);
    // Keyboard users read the text with the arrow keys, as in a document.
    m_text->setTextInteractionFlags(Qt::TextBrowserInteraction | Qt::TextSelectableByKeyboard);

    auto *top = new QHBoxLayout;
    top->addWidget(label);
    top->addWidget(m_search, 1);
    top->addWidget(m_count);
    auto *split = new QSplitter;
    split->addWidget(m_topics);
    split->addWidget(m_text);
    split->setStretchFactor(1, 3);
    split->setSizes({280, 620});
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_cut);
    layout->addWidget(split, 1);

    const Guide::Document &g = Guide::program();
    Guide::setMarkdown(*m_text->document(), g.markdown);
    // Each heading of the document is a heading of the guide, in order.
    for (QTextBlock b = m_text->document()->begin(); b.isValid(); b = b.next())
        if (b.blockFormat().headingLevel() > 0)
            m_headingPos << b.position();
    // Topics: the chapters and the pages; each holds what follows it up to
    // the next topic.
    for (int i = 0; i < g.entries.size(); ++i) {
        const Guide::Entry &e = g.entries.at(i);
        if (e.level > 2)
            continue;
        m_topicEntries << i;
        m_topics->addItem(e.title);
    }
    // Folded once: each search only looks for its words.
    for (int t = 0; t < m_topicEntries.size(); ++t) {
        const int end = t + 1 < m_topicEntries.size() ? m_topicEntries.at(t + 1) : int(g.entries.size());
        QString all;
        for (int i = m_topicEntries.at(t); i < end; ++i)
            all += g.entries.at(i).title + QLatin1Char(' ') + g.entries.at(i).body + QLatin1Char(' ');
        m_topicTexts << Guide::foldedChars(all);
    }
    m_foldedText = Guide::foldedChars(m_text->document()->toRawText());
    connect(m_topics, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0 && row < m_topicEntries.size() && !m_topics->item(row)->isHidden())
            showHeading(m_topicEntries.at(row));
    });
    connect(m_search, &QLineEdit::textChanged, this, &HelpWindow::search);
    connect(m_text->verticalScrollBar(), &QScrollBar::valueChanged, this, &HelpWindow::markShown);
    m_search->installEventFilter(this);
    setTabOrder(m_search, m_topics);
    setTabOrder(m_topics, m_text);

    const QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen();
    QSize size(900, 640);
    if (s)
        size = size.boundedTo(s->availableGeometry().size() - QSize(16, 48));
    resize(size);
}

HelpWindow *HelpWindow::find()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *h = qobject_cast<HelpWindow *>(w); h && h->isVisible())
            return h;
    return nullptr;
}

HelpWindow *HelpWindow::open(const QString &key)
{
    HelpWindow *h = find();
    if (!h) {
        h = new HelpWindow;
        h->show();
    }
    h->showEntry(key);
    h->raise();
    h->activateWindow();
    h->m_search->setFocus();
    return h;
}

void HelpWindow::showEntry(const QString &key)
{
    const int i = Guide::program().indexOf(key);
    showHeading(i < 0 ? 0 : i);
}

void HelpWindow::showHeading(int entry)
{
    if (entry < 0 || entry >= m_headingPos.size())
        return;
    QTextCursor c(m_text->document());
    c.setPosition(m_headingPos.at(entry));
    m_text->setTextCursor(c);
    // The heading at the top of the text, not just somewhere in sight.
    m_text->verticalScrollBar()->setValue(m_text->verticalScrollBar()->maximum());
    m_text->ensureCursorVisible();
    // The topic that holds it, chosen in the list.
    int topic = -1;
    for (int t = 0; t < m_topicEntries.size() && m_topicEntries.at(t) <= entry; ++t)
        topic = t;
    if (topic >= 0 && m_topics->currentRow() != topic) {
        const QSignalBlocker quiet(m_topics);
        m_topics->setCurrentRow(topic);
    }
}

QString HelpWindow::shownTitle() const
{
    const int top = m_text->cursorForPosition(QPoint(4, 4)).position();
    const Guide::Document &g = Guide::program();
    QString title;
    for (int i = 0; i < m_headingPos.size() && i < g.entries.size(); ++i)
        if (m_headingPos.at(i) <= top)
            title = g.entries.at(i).title;
    return title;
}

void HelpWindow::search()
{
    const Guide::Query q = Guide::query(m_search->text());
    for (int t = 0; t < m_topicTexts.size(); ++t)
        m_topics->item(t)->setHidden(!InputTests::holdsAll(m_topicTexts.at(t), q.words));
    m_matches = Guide::places(m_foldedText, q.words);
    m_marked = {-1, -1};
    markShown();
    QString count;
    if (q.words.isEmpty())
        count.clear();
    else if (m_matches.isEmpty())
        count = QStringLiteral("sin resultados");
    else
        count = m_matches.size() == 1 ? QStringLiteral("1 lugar") : QStringLiteral("%1 lugares").arg(m_matches.size());
    // Said to a reader too, as it changes.
    m_count->say(count);
    // What was left out of the search is said.
    QString cut;
    if (q.cutCharacters)
        cut = QStringLiteral("Se buscó solo en los primeros %1 caracteres de lo escrito.").arg(Guide::MaxQueryCharacters);
    else if (q.cutWords)
        cut = QStringLiteral("Se buscaron solo las primeras %1 palabras distintas de lo escrito.").arg(Guide::MaxQueryWords);
    m_cut->setText(cut);
    m_cut->setVisible(!cut.isEmpty());
    if (m_matches.isEmpty()) {
        // Nothing found: no place of an earlier search stays marked, for
        // Enter or the eye.
        QTextCursor c = m_text->textCursor();
        c.clearSelection();
        m_text->setTextCursor(c);
    } else {
        QTextCursor c = m_text->textCursor();
        c.setPosition(0);
        m_text->setTextCursor(c);
        goToMatch(true);
    }
}

void HelpWindow::markShown()
{
    // Only the places in sight are marked, again as the text scrolls: a
    // search marks as many places as a screen holds, however many the guide
    // has.
    const QRect view = m_text->viewport()->rect();
    const int from = m_text->cursorForPosition(view.topLeft()).position();
    const int to = m_text->cursorForPosition(view.bottomRight()).position();
    const auto first = std::lower_bound(m_matches.cbegin(), m_matches.cend(), qMakePair(from, 0));
    const auto last = std::upper_bound(first, m_matches.cend(), qMakePair(to, INT_MAX));
    const QPair<int, int> marked(int(first - m_matches.cbegin()), int(last - m_matches.cbegin()));
    if (marked == m_marked)
        return;
    m_marked = marked;
    QList<QTextEdit::ExtraSelection> marks;
    QTextCharFormat mark;
    QColor back = palette().color(QPalette::Highlight);
    back.setAlpha(90);
    mark.setBackground(back);
    // Places that touch are painted as one mark (a mark costs as much to
    // paint whatever its length).
    for (auto m = first; m != last;) {
        const int start = m->first;
        int end = m->first + m->second;
        for (++m; m != last && m->first <= end; ++m)
            end = std::max(end, m->first + m->second);
        QTextCursor c(m_text->document());
        c.setPosition(start);
        c.setPosition(end, QTextCursor::KeepAnchor);
        marks.append({c, mark});
    }
    m_text->setExtraSelections(marks);
}

int HelpWindow::markedCount() const
{
    return int(m_text->extraSelections().size());
}

void HelpWindow::goToMatch(bool forward)
{
    if (m_matches.isEmpty())
        return;
    const int here = m_text->textCursor().selectionStart();
    QPair<int, int> to = forward ? m_matches.first() : m_matches.last();
    if (forward) {
        for (const auto &m : m_matches)
            if (m.first > here || (m.first == here && !m_text->textCursor().hasSelection())) {
                to = m;
                break;
            }
    } else {
        for (auto it = m_matches.crbegin(); it != m_matches.crend(); ++it)
            if (it->first < here) {
                to = *it;
                break;
            }
    }
    QTextCursor c(m_text->document());
    c.setPosition(to.first);
    c.setPosition(to.first + to.second, QTextCursor::KeepAnchor);
    m_text->setTextCursor(c);
    m_text->ensureCursorVisible();
}

bool HelpWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_search && event->type() == QEvent::KeyPress) {
        const auto *k = static_cast<QKeyEvent *>(event);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            goToMatch(!(k->modifiers() & Qt::ShiftModifier));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void HelpWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    if (event->key() == Qt::Key_F3) {
        goToMatch(!(event->modifiers() & Qt::ShiftModifier));
        return;
    }
    QWidget::keyPressEvent(event);
}
