/*
 * Turns a click or a key press on a line into the chosen signal, both through choose().
 */
#include "gui/widgets/LinkList.h"

#include <QKeyEvent>

LinkList::LinkList(QWidget *parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Only a click: a double click would choose twice.
    connect(this, &QListWidget::itemClicked, this, &LinkList::choose);
}

void LinkList::keyPressEvent(QKeyEvent *event)
{
    // The keypad's Enter carries KeypadModifier, so that one is masked out; with Shift, Ctrl or
    // Alt the key goes to QListWidget.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)
        && !(event->modifiers() & ~Qt::KeypadModifier)) {
        choose(currentItem());
        return;
    }
    QListWidget::keyPressEvent(event);
}

void LinkList::choose(const QListWidgetItem *item)
{
    const QString where = item ? item->data(Qt::UserRole).toString() : QString();
    if (!where.isEmpty())
        emit chosen(where);
}
