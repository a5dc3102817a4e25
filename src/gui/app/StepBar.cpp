#include "gui/app/StepBar.h"
#include "core/app/Kinds.h"
#include "gui/app/Page.h"
#include "gui/help/Guide.h"
#include "gui/widgets/LinkList.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPointer>

namespace {

const char *const Company = "Form1";

// The page's heading in the guide without its caption: "Generador, página 3:
// identificación de residuos".
QString titleOf(const QString &page)
{
    const Guide::Entry *e = Guide::program().find(page);
    return e ? e->title.section(QStringLiteral(" («"), 0, 0) : page;
}

} // namespace

StepBar::StepBar(const QString &page, QWidget *parent)
    : QWidget(parent), m_page(page), m_step(new QLabel(this)), m_pages(new LinkList(this))
{
    setObjectName(QStringLiteral("StepBar"));
    m_step->setObjectName(QStringLiteral("Step"));
    QFont bold = m_step->font();
    bold.setBold(true);
    m_step->setFont(bold);
    m_pages->setObjectName(QStringLiteral("Steps"));
    m_pages->setFlow(QListView::LeftToRight);
    m_pages->setWrapping(false);
    m_pages->setSpacing(3);
    m_pages->setFrameShape(QFrame::NoFrame);
    // The row is its items on the window, not a white box.
    QPalette palette = m_pages->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Window));
    m_pages->setPalette(palette);
    m_pages->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pages->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pages->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_pages->setAccessibleName(QStringLiteral("Páginas de la declaración"));
    m_pages->setFocusPolicy(Qt::TabFocus);
    m_pages->setProperty(OwnHelpProperty, true);
    m_step->setBuddy(m_pages);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_step);
    row->addWidget(m_pages, 1);
    connect(m_pages, &LinkList::chosen, this, &StepBar::choose);
}

void StepBar::setSteps(const QString &kind, const QList<Completeness::Item> &missing, bool known)
{
    QStringList pages = {QString::fromLatin1(Company)};
    const Kinds::Kind *k = Kinds::byName(kind);
    if (k)
        pages += k->pages;
    QHash<QString, QStringList> lacking;
    for (const Completeness::Item &i : missing)
        lacking[i.pageName] << i.what;

    const int own = int(pages.indexOf(m_page));
    m_step->setText(own <= 0 ? QStringLiteral("Datos de la empresa")
                             : QStringLiteral("Paso %1 de %2").arg(own).arg(pages.size() - 1));
    m_pages->clear();
    for (int i = 0; i < pages.size(); ++i) {
        const QString &page = pages.at(i);
        const bool complete = !lacking.contains(page);
        const QString number = i == 0 ? QStringLiteral("Empresa") : QString::number(i);
        const QString mark = !known ? QString() : complete ? QStringLiteral(" ✓") : QStringLiteral(" ✗");
        auto *item = new QListWidgetItem(QStringLiteral(" %1%2 ").arg(number, mark), m_pages);
        item->setData(Qt::UserRole, page);
        const QString state = !known   ? QStringLiteral("sin revisar")
                              : complete ? QStringLiteral("completa")
                                         : QStringLiteral("falta: ") + lacking.value(page).join(QStringLiteral("; "));
        const QString said = QStringLiteral("%1, %2").arg(titleOf(page), state);
        item->setData(Qt::AccessibleTextRole, i == own ? said + QStringLiteral(" (esta página)") : said);
        item->setToolTip(said);
        if (i == own) {
            QFont f = item->font();
            f.setBold(true);
            item->setFont(f);
        }
    }
    m_pages->setCurrentRow(own);
    m_pages->setAccessibleDescription(m_step->text() + QStringLiteral(". Enter va a la página elegida."));
    // One row, as tall as its items.
    m_pages->setFixedHeight(m_pages->sizeHintForRow(0) + 2 * m_pages->spacing() + 2 * m_pages->frameWidth());
}

void StepBar::choose(const QString &page)
{
    QPointer<StepBar> self(this);
    if (page != m_page)
        emit pageChosen(page);
    // Still here (the user answered No): the row stands on this page again.
    if (self)
        for (int r = 0; r < m_pages->count(); ++r)
            if (m_pages->item(r)->data(Qt::UserRole).toString() == m_page)
                m_pages->setCurrentRow(r);
}
