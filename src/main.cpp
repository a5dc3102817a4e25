#include "app/Application.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (startApplication(QCoreApplication::applicationDirPath()) != 0)
        return 1;
    return app.exec();
}
