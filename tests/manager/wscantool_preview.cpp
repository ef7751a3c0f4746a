// Shows the manager window with a few folders, for screenshots under Xvfb:
//   wscantool_preview [seconds]
// Every store lives in a temporary folder; nothing of the user's is touched.
#include "wscantool.h"

#include "testenvironment.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char **argv)
{
    TestEnvironment::setUp();
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? QByteArray(argv[1]).toInt() : 5;

    for (const char *sub : {"Samples/Grand Piano", "Samples/Grand Piano/Pedal", "Samples/Strings"})
        QDir().mkpath(TestEnvironment::path(QLatin1String(sub)));
    WScanTool w;
    w.addDirRecursive(TestEnvironment::path("Samples"));
    w.addDir(TestEnvironment::path("Unplugged Drive/Choir"));
    w.saveSettings();
    w.refreshList();
    w.show();
    QTimer::singleShot(seconds * 1000, &w, &QDialog::accept);
    return app.exec();
}
