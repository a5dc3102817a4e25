#pragma once
// The driver side of an AT-SPI test (a11ypages, a11yevents): the program's
// windows brought about one step at a time, as the client reading them asks.
#include "support/TestSupport.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <unistd.h>

// Runs `count` steps: the first at once, each next one when a line comes on
// standard input (lines read while a step waits on the event loop wait their
// turn). `step(i)` brings step i about and returns the line to print for it;
// "END" follows the last. Returns the event loop's exit code.
inline int runSteps(QApplication &app, int count, const std::function<QString(int)> &step)
{
    int next = 0;
    int pending = 1;
    bool busy = false;
    std::function<void()> run = [&] {
        if (busy)
            return;
        busy = true;
        while (pending > 0 && next <= count) {
            --pending;
            if (next == count) {
                ++next;
                std::printf("END\n");
                std::fflush(stdout);
                closeAllWindows();
                app.quit();
                break;
            }
            const QString line = step(next++);
            std::printf("%s\n", qPrintable(line));
            std::fflush(stdout);
        }
        busy = false;
    };
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buf[256];
        const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
        if (n <= 0) {
            app.quit();  // the client is gone
            return;
        }
        pending += int(std::count(buf, buf + n, '\n'));
        run();
    });
    QTimer::singleShot(0, &app, run);
    return app.exec();
}
