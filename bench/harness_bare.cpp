// The like-for-like baseline of the program's start and memory: a bare
// program linking Qt Widgets, Qt SQL, Qt Print Support and SQLite (the
// program itself no longer needs Qt SQL: the baseline opens the file the way
// a plain Qt program would) that loads the same Qt translation, opens the database with Qt's
// SQLite driver, builds Form1's design bare (BarePages.h) with its record read
// in one SELECT, and ends after its first paint. No start-up check, record
// sets or page layer.
//
//   harness_bare start <database> <described pages>   Form1 bare with its record, painted, end
//   harness_bare walk <database> <described pages>     then every page bare, each shown, painted and closed
// The described pages are harness_app's (describe): each page's size and its grids' tables.
#include "BarePages.h"
#include "PaintWatch.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QLocale>
#include <QPrintDialog>
#include <QTranslator>
#include <cstdio>
#include <sqlite3.h>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString mode = args.value(1);
    if (args.size() < 4 || (mode != QLatin1String("start") && mode != QLatin1String("walk"))) {
        std::fputs("usage: harness_bare start|walk <database> <described pages>\n", stderr);
        return 64;
    }
    // Print support and SQLite are linked and loaded as in the program, though
    // only printing would use the one and Qt's driver the other.
    if (!QPrintDialog::staticMetaObject.className() || sqlite3_libversion_number() <= 0)
        return 2;
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Argentina));
    QTranslator qt;
    if (qt.load(QStringLiteral("qtbase_es"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qt);

    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    db.setDatabaseName(args[2]);
    if (!db.open())
        return 2;
    const QList<QPair<Bare::Page, QSize>> pages = Bare::described(args[3]);
    QSize form1Size;
    for (const auto &[p, size] : pages)
        if (p.name == QLatin1String("Form1"))
            form1Size = size;
    if (!form1Size.isValid()) {
        std::fputs("the described pages have no Form1\n", stderr);
        return 3;
    }
    QList<QWidget *> painted;
    QWidget *form1 = Bare::open(Bare::page(QStringLiteral("Form1")), db, form1Size, &painted);
    if (!form1 || !PaintWatch(painted).wait())
        return 4;
    auto *name = form1->findChild<QLineEdit *>(QStringLiteral("Text1"));
    if (!name || name->text().isEmpty()) {
        std::fputs("Form1 shows no stored record\n", stderr);
        return 5;
    }
    if (mode == QLatin1String("walk")) {
        form1->close();
        for (const auto &[p, size] : pages) {
            painted.clear();
            QWidget *w = Bare::open(p, db, size, &painted);
            if (!w || !PaintWatch({w}).wait())
                return 6;
            w->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
    }
    return 0;
}
