// Shows every page of the program, one state at a time, for a screen-reader
// client walking them (walk_a11y.py): on a fresh copy of the delivered
// database filled with the sample declaration, it prints "STATE <name>" when
// a state is on the screen and waits for a line on its standard input before
// it goes on; "END" after the last. The states: every page, Form1 on each of
// its four tabs, the export dialog with a folder typed (the path it shows),
// and the help window.
#include "gui/app/Messages.h"
#include "gui/app/Navigation.h"
#include "gui/app/Page.h"
#include "gui/help/HelpWindow.h"
#include "StepDriver.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QTabBar>
#include <QTest>
#include <functional>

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
    Messages::handler = [](const Messages::Box &b) {
        std::fprintf(stderr, "box: [%s] %s\n", qPrintable(b.title), qPrintable(b.text));
        return b.buttons == Messages::Buttons::YesNo ? Messages::Answer::No : Messages::Answer::Ok;
    };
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
    const QString folder = QDir(dir.path()).filePath(QStringLiteral("pendrive/declaraciones/2024"));
    QDir().mkpath(folder);
    states.append({QStringLiteral("frmExportarDb (a folder)"), [folder] {
                       QWidget *d = page(QStringLiteral("frmExportarDb"));
                       if (auto *drive = d->findChild<QComboBox *>(QStringLiteral("Combo1")))
                           drive->setEditText(folder);
                       return d;
                   }});
    states.append({QStringLiteral("Ayuda"), [] {
                       closeAllWindows();
                       return static_cast<QWidget *>(HelpWindow::open(QStringLiteral("Form1.Text4")));
                   }});

    return runSteps(app, int(states.size()), [&states](int i) {
        const State &s = states.at(i);
        QWidget *w = s.show();
        return (w && QTest::qWaitForWindowExposed(w) ? QStringLiteral("STATE ") : QStringLiteral("FAILED ")) + s.name;
    });
}
