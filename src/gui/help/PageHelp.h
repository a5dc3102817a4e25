#pragma once
#include <QList>
#include <QString>

class Page;
class QWidget;

// What a page tells about itself: the name a screen reader gives each box and
// grid, its short description, and the help that F1 shows, all from the user's
// guide (Guide.h); the column headings of the grids as they are spoken; and
// the keys of the help:
//
//   F1 (or Shift+F1, "¿Qué es esto?")  the help of the box that has the focus,
//                                       in a bubble beside it; on a button, the
//                                       page's help
//   a click in "¿Qué es esto?" mode     the help of the box clicked
//   F1 again, while the bubble is open  the whole guide, searchable, open at
//                                       that help
// The help is made when it is asked for (the box's limit as it stands then).
namespace PageHelp {

// The keys and the list interface for screen readers (LabelledComboBox), once
// for the program; before a page's first control exists, since a control keeps
// the interface it was first given.
void install();
// Gives the page its names, descriptions and help. Runs once per page, after
// its Load (the boxes have their limits then).
void attach(Page *page);

// The page's boxes that take input or show a list: text boxes, lists, check
// and option boxes, grids, the tab strip; those hidden for good are left out.
// The line edit of an editable list is part of its list.
QList<QWidget *> boxes(QWidget *page);
// The guide's key of a box ("Form1.Text4").
QString keyOf(const QWidget *page, const QWidget *box);
// What F1 shows for `widget` on `page` (rich text): the help of its box, or
// the page's help when it is no box.
QString helpText(QWidget *page, QWidget *widget);
// The guide's key F1 answers for `widget`: its box's, or the page's.
QString helpKey(QWidget *page, QWidget *widget);

} // namespace PageHelp
