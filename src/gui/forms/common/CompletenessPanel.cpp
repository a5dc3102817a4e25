/*
 * Shows what a declaration still lacks: a heading, a list with a line for each thing, and the last
 * export if there is one. refresh reads the checklist, or the cause of its failure, and hands it
 * to setMissing, which renews all three. m_items keeps what was last listed so that the next call
 * can put the change into words, and m_filled keeps the first filling from counting as a change. A
 * line chosen in the list leaves the panel as pageChosen.
 */
#include "gui/forms/common/CompletenessPanel.h"
#include "gui/app/Module1.h"
#include "gui/app/Page.h"
#include "core/Failure.h"
#include "core/db/Location.h"
#include "core/db/RecordSet.h"
#include "core/declaration/Fingerprint.h"
#include "gui/widgets/LinkList.h"
#include "gui/widgets/Notice.h"

#include <QLabel>
#include <algorithm>
#include <QVBoxLayout>

namespace {

// The most rows the list grows to; with more items it scrolls.
constexpr int RowsShown = 4;

// What the file holds hidden is said as its message; what is lacking, with
// its page.
QString lineOf(const Completeness::Item &i)
{
    return i.hidden || i.page.isEmpty() ? i.what : QStringLiteral("%1 (%2)").arg(i.what, i.page);
}

QString heading(const QList<Completeness::Item> &missing)
{
    // Hidden things are counted apart, as they are not lacking: three items, one of them hidden,
    // give "Atención; faltan (2):", three with none hidden "Faltan (3):", and hidden ones alone
    // "Atención:".
    const qsizetype hidden = std::count_if(missing.begin(), missing.end(), [](const auto &i) { return i.hidden; });
    const qsizetype lacking = missing.size() - hidden;
    const QString faltan = lacking == 1 ? QStringLiteral("falta:") : QStringLiteral("faltan (%1):").arg(lacking);
    if (missing.isEmpty())
        return QStringLiteral("La declaración está completa.");
    if (hidden == 0)
        return faltan.left(1).toUpper() + faltan.mid(1);
    return lacking == 0 ? QStringLiteral("Atención:") : QStringLiteral("Atención; ") + faltan;
}

// What a store changed in the list, in words: what is no longer lacking, and
// what lacks now that did not.
QString change(const QList<Completeness::Item> &before, const QList<Completeness::Item> &after)
{
    // Things are matched by the line shown, so one whose wording changes counts as both gone and
    // come. From a, b to b, c the result is "Ya no falta: a. Ahora falta: c."
    QStringList was, is;
    for (const auto &i : before)
        was << lineOf(i);
    for (const auto &i : after)
        is << lineOf(i);
    QStringList gone, come;
    for (const QString &l : was)
        if (!is.contains(l))
            gone << l;
    for (const QString &l : is)
        if (!was.contains(l))
            come << l;
    QStringList said;
    if (!gone.isEmpty())
        said << QStringLiteral("Ya no falta: ") + gone.join(QStringLiteral("; ")) + QLatin1Char('.');
    if (!come.isEmpty())
        said << QStringLiteral("Ahora falta: ") + come.join(QStringLiteral("; ")) + QLatin1Char('.');
    return said.join(QLatin1Char(' '));
}

} // namespace

CompletenessPanel::CompletenessPanel(const QString &kind, QWidget *parent)
    : QFrame(parent), m_kind(kind), m_head(new Notice(this)), m_list(new LinkList(this)), m_export(new QLabel(this))
{
    setObjectName(QStringLiteral("Completeness"));
    setFrameShape(QFrame::StyledPanel);
    m_head->setObjectName(QStringLiteral("CompletenessText"));
    m_head->setWordWrap(true);
    m_list->setObjectName(QStringLiteral("CompletenessList"));
    m_list->setAccessibleName(QStringLiteral("Lo que le falta a la declaración"));
    m_list->setAccessibleDescription(QStringLiteral("Una línea por cosa, con su página; Enter va a esa página."));
    // One line each, all as tall: a line too long for the page ends in "…"
    // (its tooltip, and a reader, have it whole).
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setUniformItemSizes(true);
    m_list->setTextElideMode(Qt::ElideRight);
    m_list->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_list->setProperty(OwnHelpProperty, true);
    m_head->setBuddy(m_list);
    m_export->setObjectName(QStringLiteral("CompletenessExport"));
    m_export->setTextFormat(Qt::PlainText);
    m_export->setWordWrap(true);
    m_export->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_export->hide();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->setSpacing(2);
    layout->addWidget(m_head);
    layout->addWidget(m_list);
    layout->addWidget(m_export);
    connect(m_list, &LinkList::chosen, this, &CompletenessPanel::pageChosen);
}

void CompletenessPanel::refresh()
{
    try {
        setMissing(Completeness::checklist(Location::databasePath(), m_kind));
    } catch (const Failure &e) {
        setMissing({}, e.cause());
    }
}

void CompletenessPanel::setMissing(const QList<Completeness::Item> &missing, const QString &failure)
{
    const QString head = failure.isEmpty() ? heading(missing)
                                           : QStringLiteral("No se pudo revisar la declaración: %1").arg(failure);
    const QString said = m_filled ? change(m_items, missing) : QString();
    // The heading alone can miss a change: when one thing is stored and another starts to lack,
    // "Faltan (3):" stays the same, so the lines count too.
    const bool changed = m_filled && (head != m_head->text() || !said.isEmpty());
    m_items = failure.isEmpty() ? missing : QList<Completeness::Item>();
    // Deletes the old items; each new one is made with the list as its parent, which adds it and
    // hands over its ownership.
    m_list->clear();
    for (const Completeness::Item &i : std::as_const(m_items)) {
        auto *item = new QListWidgetItem(lineOf(i), m_list);
        item->setData(Qt::UserRole, i.pageName);
        item->setToolTip(i.pageName.isEmpty() ? lineOf(i) : lineOf(i) + QStringLiteral(". Ir a la ") + i.page + QLatin1Char('.'));
    }
    m_list->setVisible(!m_items.isEmpty());
    // The first row measures for all, their heights being uniform, and it exists only in a list
    // that is not empty. With rows of 18 and a frame of 1, two items give 38 and six give 2 + 4 *
    // 18 = 74.
    if (!m_items.isEmpty())
        m_list->setFixedHeight(2 * m_list->frameWidth() + qMin(int(m_items.size()), RowsShown) * m_list->sizeHintForRow(0));
    const Module1::Export &last = Module1::LastExport();
    m_export->setText(last.fingerprint.isEmpty() ? QString()
                                                 : QStringLiteral("Exportada a %1 con la huella %2.")
                                                       .arg(last.path, Fingerprint::unbroken(last.fingerprint)));
    m_export->setVisible(!last.fingerprint.isEmpty());
    // The first look is the page's own; what a store changes is told.
    if (changed) {
        // A reader gets the heading and the change together; on screen only the heading is
        // written, above the new list.
        m_head->setAccessibleName(said.isEmpty() ? QString() : head + QLatin1Char(' ') + said);
        m_head->say(head);
    } else {
        m_head->setText(head);
    }
    m_filled = true;
}

QString CompletenessPanel::text() const
{
    QStringList lines = {m_head->text()};
    for (const Completeness::Item &i : m_items)
        lines << lineOf(i);
    // Asked of the text and not of isVisible(), which is false for a label while its panel is not
    // shown; setMissing empties the text when there is no export.
    if (!m_export->text().isEmpty())
        lines << m_export->text();
    return lines.join(QLatin1Char('\n'));
}
