#include "contentsettings.h"
#include "rawfileenginehandler.h"
#include "startup.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Before any store is opened: QSettings would abort on a forged value.
    Stores::repairStores();
    Startup::installTranslations(app);
    // In place before the first file name is looked at, so that media paths
    // of a disc in the drive reach the disc's raw data.
    RawFileEngineHandler mediaPaths;

    const QString located = Startup::locatePackageInfo(QCoreApplication::applicationDirPath());
    if (located.isEmpty())
        return 0;
    return Startup::installFrom(located);
}
