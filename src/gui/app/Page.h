#pragma once
#include "core/declaration/Completeness.h"

#include <QObject>
#include <QWidget>

// A piece of a page that fills itself at Load: a group of boxes bound to a
// table, a catalogue pick list. Parts are children of their page; the page
// loads them in the order they were made.
class PagePart : public QObject
{
    Q_OBJECT
public:
    explicit PagePart(QObject *page) : QObject(page) {}
    // The design values: texts, lists, limits. Touches no database.
    virtual void prepare() {}
    // Reads what the part shows from the database. Throws Failure.
    virtual void open() = 0;
    // The names of its boxes that hold text typed and not stored.
    virtual QStringList unsaved() const { return {}; }
};

// A property of the controls that a page holds for the program rather than
// for its own data (the step bar, the checklist): they name and describe
// themselves, and F1 on them gives the page's help.
inline constexpr char OwnHelpProperty[] = "ownHelp";

// A window of the program. Built fresh each time it is shown (controls at
// their design values, then Form_Load), destroyed when left: its record sets
// close with it.
//
// The last item of a page's layout is its bottom row of buttons; everything
// above it scrolls when the screen is too small, so the buttons are always
// on the screen.
class Page : public QWidget
{
    Q_OBJECT
public:
    explicit Page(QWidget *parent = nullptr);
    // Fills the page from the database; runs before the page becomes visible.
    // By default: every part's design values first, then every part reads
    // its table; a table that cannot be read shows its box and the others
    // still load.
    virtual void Form_Load();
    // The kind of application the page has chosen, for a route that depends
    // on it (Form1's "&Siguiente"); empty on every other page.
    virtual QString chosenKind() const { return {}; }
    // "Escrito sin grabar: Memoria técnica": the boxes that hold text typed
    // and not stored, named as a screen reader names them; empty when none.
    QString unsavedNote() const;

    // What the program puts around a page's own content (Navigation): above
    // it, on the pages of a sequence, the step bar; below it, on a closing
    // page, the panel of what the declaration lacks. `aboveStop` comes last
    // in the Tab order, `belowStop` before the bottom row's buttons. Both show
    // the checklist (checklistRead).
    struct Frame {
        QWidget *above = nullptr;
        QWidget *aboveStop = nullptr;
        QWidget *below = nullptr;
        QWidget *belowStop = nullptr;
    };
    // Puts what lies above the bottom row into a scroll area, with the frame
    // around it, and the page's quiet line (a Notice named "StatusLine") in
    // the bottom row. Navigation calls it once, before the first Load.
    void fitToScreen(const Frame &frame);
    // The size the page opens at: what its content asks for, within the
    // screen's free area.
    QSize openingSize() const;
    // The frame reads the checklist again (each store does so).
    void refreshChecklist();

signals:
    // The step bar or the panel chose a page to go to.
    void pageChosen(const QString &page);
    // What the declaration of `kind` lacks, for the frame; `failure`: why the
    // checklist could not be read (nothing is known then).
    void checklistRead(const QString &kind, const QList<Completeness::Item> &missing, const QString &failure);
    // The page is closing (its close event), before it goes.
    void closing();

protected:
    void closeEvent(QCloseEvent *event) override;
    // A page whose bottom row has no room for the quiet line gives it a
    // line of its own above the row (the print dialog).
    void setStatusLineAbove() { m_statusAbove = true; }

private:
    QWidget *m_content = nullptr;
    bool m_framed = false;
    // A panel below shows the whole checklist, the other kinds' rows too; a
    // step bar alone needs only what is lacking.
    bool m_panelBelow = false;
    bool m_statusAbove = false;
};
