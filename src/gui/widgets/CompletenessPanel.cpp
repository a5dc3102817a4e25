/*
 * Shows what the declaration in the database still lacks for one kind, then the last export, and
 * rebuilds that text whenever a record set reports a commit.
 */
#include "gui/widgets/CompletenessPanel.h"
#include "gui/app/Module1.h"
#include "core/db/DbError.h"
#include "core/db/Location.h"
#include "core/db/RecordSet.h"
#include "core/declaration/Completeness.h"

#include <QLabel>
#include <QVBoxLayout>

CompletenessPanel::CompletenessPanel(const QString &kind, QWidget *parent)
    : QFrame(parent), m_kind(kind), m_text(new QLabel(this))
{
    setObjectName(QStringLiteral("Completeness"));
    setFrameShape(QFrame::StyledPanel);
    m_text->setObjectName(QStringLiteral("CompletenessText"));
    m_text->setWordWrap(true);
    m_text->setTextFormat(Qt::PlainText);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->addWidget(m_text);
    // Nothing is computed here: the label stays empty until the first commit or a direct call to
    // refresh().
    connect(&RecordSet::changes(), &RecordSetChanges::committed, this, &CompletenessPanel::refresh);
}

void CompletenessPanel::refresh()
{
    QString text;
    try {
        text = Completeness::summary(Completeness::missing(Location::databasePath(), m_kind));
    } catch (const DbError &e) {
        // The failure becomes the text, so this DbError does not leave the slot and the export
        // line can still follow.
        text = QStringLiteral("No se pudo revisar la declaración: %1").arg(e.cause());
    }
    const Module1::Export &last = Module1::LastExport();
    // Both values go in with one arg() call, so a "%2" inside the path is not replaced.
    if (!last.fingerprint.isEmpty())
        text += QStringLiteral("\nExportada a %1 con la huella %2.").arg(last.path, last.fingerprint);
    m_text->setText(text);
}

QString CompletenessPanel::text() const
{
    return m_text->text();
}
