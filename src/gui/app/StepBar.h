#pragma once
#include "core/declaration/Completeness.h"

#include <QList>
#include <QWidget>

// Where the user is in the declaration, above the page: the step ("Paso 3 de
// 7") and the pages of the kind in one row, the company's first, each marked
// from the checklist (✓ complete, ✗ something lacking there). Choosing one
// (a click, or Enter on it) asks to go there; the page asks the question of
// every change of page. One Tab stop: the arrows move along the row. To a
// screen reader it is a list of page tabs, each named by its page and what it
// lacks, the page shown selected.
//
// One widget that draws its row: a page opens with it every time, and an
// item view's machinery would cost the opening more than the page's own grids.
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

    // What it shows: the step, and each page's mark as drawn, its words for a
    // reader, and where it is drawn (tests, and its interface for readers).
    QString stepText() const { return m_step; }
    int count() const { return int(m_items.size()); }
    QString label(int i) const { return m_items.value(i).label; }
    QString said(int i) const { return m_items.value(i).said; }
    QRect itemRect(int i) const { return m_items.value(i).rect; }
    // The page it stands on, and the one the arrows have reached.
    int current() const { return m_current; }
    int cursor() const { return m_cursor; }
    void choose(int i);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    void pageChosen(const QString &page);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool event(QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    struct Item {
        QString page;
        QString label;  // "3 ✓"
        QString said;   // "Generador, página 3: identificación de residuos, falta: residuos"
        QRect rect;
    };
    void layOut();
    void moveCursor(int to);
    int itemAt(const QPoint &at) const;

    QString m_page;
    QString m_step;
    QList<Item> m_items;
    int m_stepWidth = 0;
    int m_current = -1;
    int m_cursor = -1;
};
