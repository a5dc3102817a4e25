// The program as the install test drives it: the start-up of the program's own
// main (its folder is the one the executable lies in), then one step on
// Form1, offscreen. Only the tests build it; the install test puts it beside
// the installed program, so both see the same read-only folder.
//
//   installharness store <name>   stores the company record under that name, then quits
//   installharness show           prints the name Form1 shows after the start, then quits
//
// Both print "database <file in use>" first. Any message box is a failure.
#include "gui/app/Application.h"
#include "gui/app/Messages.h"
#include "core/db/Location.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <cstdio>

namespace {

void say(const QString &line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

QWidget *openWindow(const QString &name)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == name && w->isVisible())
            return w;
    return nullptr;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool store = args.size() == 3 && args[1] == QLatin1String("store");
    if (!store && !(args.size() == 2 && args[1] == QLatin1String("show"))) {
        std::fputs("usage: installharness store <name> | show\n", stderr);
        return 64;
    }
    QStringList boxes;
    Messages::handler = [&boxes](const Messages::Box &box) {
        boxes << box.title + QStringLiteral(": ") + QString(box.text).replace(QLatin1Char('\r'), QLatin1Char(' '));
        return Messages::Answer::Ok;
    };
    auto fail = [&boxes](const char *what) {
        std::fprintf(stderr, "%s\n", what);
        for (const QString &b : boxes)
            std::fprintf(stderr, "box %s\n", qPrintable(b));
        return 1;
    };

    if (startApplication(QCoreApplication::applicationDirPath()) != 0)
        return fail("the start-up refused");
    say(QStringLiteral("database ") + QDir::toNativeSeparators(Location::databasePath()));
    QWidget *form1 = openWindow(QStringLiteral("Form1"));
    if (!form1)
        return fail("Form1 is not shown");
    auto box = [form1](const char *name) { return form1->findChild<QLineEdit *>(QLatin1String(name)); };

    if (store) {
        const QPair<const char *, QString> typed[] = {
            {"Text1", args[2]},     {"Text2", "30712345678"}, {"Text3", "01/03/1998"},
            {"Text4", "AV. SUR"},   {"Text8", "AVELLANEDA"},  {"Text9", "1870"},
            {"Text11", "AV. SUR"},  {"Text15", "AVELLANEDA"}, {"Text16", "1870"}};
        for (const auto &[name, text] : typed) {
            if (!box(name))
                return fail("a box of Form1 is missing");
            box(name)->setText(text);
        }
        auto *kind = form1->findChild<QComboBox *>(QStringLiteral("Combo2"));
        auto *save = form1->findChild<QPushButton *>(QStringLiteral("Command1"));
        if (!kind || !save)
            return fail("a control of Form1 is missing");
        kind->setCurrentIndex(kind->findText(QStringLiteral("OPERADOR")));
        save->click();
    } else {
        if (!box("Text1"))
            return fail("a box of Form1 is missing");
        say(QStringLiteral("name ") + box("Text1")->text());
    }
    endProgram();
    return boxes.isEmpty() ? 0 : fail("a message box was shown");
}
