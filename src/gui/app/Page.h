#pragma once
#include <QWidget>

// A window of the program. Built fresh each time it is shown (controls at
// their design values, then Form_Load), destroyed when left: its record sets
// close with it.
class Page : public QWidget
{
    Q_OBJECT
public:
    explicit Page(QWidget *parent = nullptr);
    // Fills the page from the database; runs before the page becomes visible.
    virtual void Form_Load() {}
};
