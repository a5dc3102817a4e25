// Shows every page of the program, one state at a time, for a screen-reader
// client walking them (walk_a11y.py): on a fresh copy of the delivered
// database filled with the sample declaration, it prints "STATE <name>" when
// a state is on the screen and waits for a line on its standard input before
// it goes on; "END" after the last. The states: every page, Form1 on each of
// its four tabs, and the help window.
#include "gui/app/Messages.h"
#include "gui/app/Navigation.h"
#include "gui/app/Page.h"
#include "gui/help/HelpWindow.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QTabBar>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <unistd.h>

namespace {

struct State {
    QString name;
    std::function<QWidget *()> show;  // returns the window shown
};

QWidget *page(const QString &name)
{
    closeAllWindows();
    return Navigation::show(name);
}

QWidget *form1OnTab(int index)
{
    QWidget *p = page(QStringLiteral("Form1"));
    if (auto *tabs = p->findChild<QTabBar *>(QStringLiteral("TabStrip1")))
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(index).center());
    return p;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Between two states no window is open.
    app.setQuitOnLastWindowClosed(false);
    TestProgramDir dir;
    if (!loadSample(dir.databasePath()))
        return 1;
    Messages::setHandler([](const Messages::Box &b) {
        std::fprintf(stderr, "box: [%s] %s\n", qPrintable(b.title), qPrintable(b.text));
        return b.buttons == Messages::Buttons::YesNo ? Messages::Answer::No : Messages::Answer::Ok;
    });
    QList<State> states;
    for (const QString &name : Navigation::pageNames()) {
        if (name == QLatin1String("Form1")) {
            const QStringList tabs = {QStringLiteral("Administradores"), QStringLiteral("Directores"),
                                      QStringLiteral("Representante Legal"), QStringLiteral("Representante Técnico")};
            for (int i = 0; i < tabs.size(); ++i)
                states.append({QStringLiteral("Form1 (%1)").arg(tabs.at(i)), [i] { return form1OnTab(i); }});
        } else {
            states.append({name, [name] { return page(name); }});
        }
    }
    states.append({QStringLiteral("Ayuda"), [] {
                       closeAllWindows();
                       return static_cast<QWidget *>(HelpWindow::open(QStringLiteral("Form1.Text4")));
                   }});

    // One state per line read; a state being shown waits on the event loop,
    // and lines read meanwhile wait their turn.
    int next = 0;
    int pending = 1;
    bool busy = false;
    std::function<void()> run = [&] {
        if (busy)
            return;
        busy = true;
        while (pending > 0 && next <= states.size()) {
            --pending;
            if (next == states.size()) {
                ++next;
                std::printf("END\n");
                std::fflush(stdout);
                closeAllWindows();
                app.quit();
                break;
            }
            const State &s = states.at(next++);
            QWidget *w = s.show();
            if (!w || !QTest::qWaitForWindowExposed(w))
                std::printf("FAILED %s\n", qPrintable(s.name));
            else
                std::printf("STATE %s\n", qPrintable(s.name));
            std::fflush(stdout);
        }
        busy = false;
    };
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buf[256];
        const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
        if (n <= 0) {
            app.quit();  // the walker is gone
            return;
        }
        pending += int(std::count(buf, buf + n, '\n'));
        run();
    });
    QTimer::singleShot(0, &app, run);
    return app.exec();
}
