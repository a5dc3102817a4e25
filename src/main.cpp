#include "app/Application.h"
#include "declaration/Fingerprint.h"

#include <QApplication>

int main(int argc, char **argv)
{
    // "--huella ARCHIVO": a fingerprint for the receiving office, no window.
    if (const int rc = Fingerprint::command(argc, argv); rc >= 0)
        return rc;
    QApplication app(argc, argv);
    if (startApplication(QCoreApplication::applicationDirPath()) != 0)
        return 1;
    return app.exec();
}
