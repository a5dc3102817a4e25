/*
 * Each widget is watched by an event filter that strikes it off a shared list at its first paint,
 * while wait() runs the event loop until the list is empty or time runs out.
 */
#pragma once
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QList>
#include <QObject>
#include <QWidget>

// Waits until every widget given has received its first paint event.
class PaintWatch : public QObject
{
public:
    explicit PaintWatch(QList<QWidget *> widgets) : m_waiting(std::move(widgets))
    {
        for (QWidget *w : m_waiting)
            w->installEventFilter(this);
    }
    bool wait(int timeoutMs = 30000)
    {
        QElapsedTimer t;
        t.start();
        while (!m_waiting.isEmpty() && t.elapsed() < timeoutMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // False means the timeout passed with some widget still unpainted.
        return m_waiting.isEmpty();
    }

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Paint) {
            m_waiting.removeAll(static_cast<QWidget *>(o));
            o->removeEventFilter(this);
        }
        // The filter sees the event before the widget does; false lets the painting itself go
        // ahead.
        return false;
    }

private:
    QList<QWidget *> m_waiting;
};
