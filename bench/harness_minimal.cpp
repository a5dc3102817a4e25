// The smallest Qt Widgets program: one empty window, ended after its first
// paint. The baseline for start-up time and memory.
#include "PaintWatch.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(640, 480);
    window.show();
    PaintWatch watch({&window});
    return watch.wait() ? 0 : 3;
}
