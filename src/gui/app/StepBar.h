#pragma once
#include "core/declaration/Completeness.h"

#include <QWidget>

class LinkList;
class QLabel;

// Where the user is in the declaration, above the page: the step ("Paso 3 de
// 7") and the pages of the kind in one row, the company's first, each marked
// from the checklist (✓ complete, ✗ something lacking there). Choosing one
// (a click, or Enter on it) asks to go there; the page asks the question of
// every change of page. One Tab stop: the arrows move along the row.
class StepBar : public QWidget
{
    Q_OBJECT
public:
    // `page`: the designer name of the page it stands on.
    explicit StepBar(const QString &page, QWidget *parent = nullptr);
    // The kind whose pages it lists (Form1: the kind box's; none: the
    // company's page alone), with what its declaration lacks; `known` false
    // (the checklist could not be read): no page is marked either way.
    void setSteps(const QString &kind, const QList<Completeness::Item> &missing, bool known = true);

signals:
    void pageChosen(const QString &page);

private:
    void choose(const QString &page);

    QString m_page;
    QLabel *m_step;
    LinkList *m_pages;
};
