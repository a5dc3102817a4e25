#pragma once
#include "core/declaration/Completeness.h"

#include <QFrame>

class LinkList;
class QLabel;
class Notice;

// On a closing page and in the export dialog: what the declaration of the
// page's kind still lacks, one line for each thing with the page where it is
// entered, or that it is complete; and, after an export, the fingerprint of
// the copy written. A line chosen (a click, or Enter on it) asks to go to its
// page. It follows every store, and a screen reader hears what changed. It
// only informs: nothing is asked and nothing blocked.
class CompletenessPanel : public QFrame
{
    Q_OBJECT
public:
    CompletenessPanel(const QString &kind, QWidget *parent = nullptr);
    // Reads what the declaration lacks.
    void refresh();
    // Shows `missing` (read by whoever shows it beside something else), or
    // why it could not be read.
    void setMissing(const QList<Completeness::Item> &missing, const QString &failure = QString());
    // Everything it says, one line each: the heading, each thing lacking,
    // the export.
    QString text() const;

signals:
    void pageChosen(const QString &page);

private:
    QString m_kind;
    Notice *m_head;
    LinkList *m_list;
    QLabel *m_export;
    QList<Completeness::Item> m_items;
    bool m_filled = false;
};
