#pragma once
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
};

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

    // Puts what lies above the bottom row into a scroll area, and on a
    // closing page the panel of what the declaration lacks between the two.
    // Navigation calls it once, before the first Load.
    void fitToScreen();
    // The size the page opens at: what its content asks for, within the
    // screen's free area.
    QSize openingSize() const;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QWidget *m_content = nullptr;
    class CompletenessPanel *m_completeness = nullptr;
};
