#include "startup.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    Startup::installTranslations(app);

    const QString located = Startup::locatePackageInfo(QCoreApplication::applicationDirPath());
    if (located.isEmpty())
        return 0;
    return Startup::installFrom(located);
}
