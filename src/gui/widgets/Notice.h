#pragma once
#include <QLabel>

class QAccessibleInterface;

// A line of text that the eye sees where it looks (a hint under a box, the
// quiet line of a page, a count beside a search) and that a screen reader is
// told of each time it says something. Qt 6.4 has no announcement of its own;
// what reaches a reader through AT-SPI is an object in the role of a
// notification whose name is the text and that is shown anew (the event a
// reader speaks a notification on), so that is what say() gives it.
class Notice : public QLabel
{
    Q_OBJECT
public:
    explicit Notice(QWidget *parent = nullptr);
    // Shows `text` and tells a screen reader, also when it is the same text
    // again; the empty text hides the line.
    void say(const QString &text);

    // The window's quiet line: the notice named "StatusLine" of `w`'s window, made
    // by the page (see Page). Without one, nothing is said.
    static void post(const QWidget *w, const QString &text);
    // "Grabado 17:02": what was done, and when.
    static QString done(const QString &what);

signals:
    // Something was said (the line may need more room than it had).
    void said();
};
