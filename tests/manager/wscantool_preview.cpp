// Shows the manager window with a few folders, for screenshots under Xvfb:
//   wscantool_preview [seconds] [de] [drawers]
// "de" installs the German catalogue; "drawers" opens the three drawers that
// this build keeps hidden, to check their layout.
// Every store lives in a temporary folder; nothing of the user's is touched.
#include "wscantool.h"

#include "testenvironment.h"

#include <QApplication>
#include <QTimer>
#include <QTranslator>

int main(int argc, char **argv)
{
    TestEnvironment::setUp();
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? QByteArray(argv[1]).toInt() : 5;
    const QStringList options = app.arguments().mid(2);
    QTranslator german;
    if (options.contains(QStringLiteral("de")) && german.load(QStringLiteral(":/stowkit_de.qm")))
        app.installTranslator(&german);

    for (const char *sub : {"Samples/Grand Piano", "Samples/Grand Piano/Pedal", "Samples/Strings"})
        QDir().mkpath(TestEnvironment::path(QLatin1String(sub)));
    WScanTool w;
    w.addDirRecursive(TestEnvironment::path("Samples"));
    w.addDir(TestEnvironment::path("Unplugged Drive/Choir"));
    w.saveSettings();
    w.refreshList();
    if (options.contains(QStringLiteral("drawers"))) {
        w.dirlist->showColumn(1);
        for (QWidget *hidden : {static_cast<QWidget *>(w.customDir), static_cast<QWidget *>(w.stretchDir),
                                static_cast<QWidget *>(w.moreFrame), static_cast<QWidget *>(w.moreFrame2),
                                static_cast<QWidget *>(w.moreFramePreload), static_cast<QWidget *>(w.btnMore),
                                static_cast<QWidget *>(w.btnPreload), static_cast<QWidget *>(w.btnStretchFolder)})
            hidden->show();
    }
    w.show();
    QTimer::singleShot(seconds * 1000, &w, &QDialog::accept);
    return app.exec();
}
