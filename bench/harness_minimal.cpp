// The smallest Qt Widgets programs, ended after their first paint: the
// baselines for start-up time and memory. Built twice: harness_minimal links
// Qt Widgets only (empty and text), harness_grids also Qt SQL (grids).
//
//   harness_minimal                      one empty window
//   harness_minimal text                 a window with a label and a line edit (text laid out and drawn)
//   harness_grids grids <db> <table>...  one bare QTableView over a QSqlQueryModel per table
#include "PaintWatch.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>
#ifdef HARNESS_GRIDS
#include <QSqlDatabase>
#include <QSqlQueryModel>
#include <QTableView>
#endif

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString mode = args.value(1);
    QWidget window;
    QList<QWidget *> painted{&window};
    if (mode == QLatin1String("text")) {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(new QLabel(QStringLiteral("Razón social:")));
        auto *edit = new QLineEdit(QStringLiteral("QUIMICA DEL SUR S.A."));
        layout->addWidget(edit);
        painted << edit;
#ifdef HARNESS_GRIDS
    } else if (mode == QLatin1String("grids") && args.size() > 3) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
        db.setDatabaseName(args[2]);
        if (!db.open())
            return 2;
        auto *layout = new QVBoxLayout(&window);
        for (const QString &table : args.mid(3)) {
            auto *model = new QSqlQueryModel(&window);
            model->setQuery(QStringLiteral("SELECT * FROM \"%1\"").arg(table), db);
            auto *view = new QTableView;
            view->setModel(model);
            layout->addWidget(view);
            painted << view->viewport();
        }
#endif
    } else if (!mode.isEmpty()) {
        return 64;
    }
    window.resize(640, 480);
    window.show();
    PaintWatch watch(painted);
    return watch.wait() ? 0 : 3;
}
