// A settings store file as another program (or damage) may leave it: repaired
// as the programs do before they open one, then read through every helper
// that reads stored values.
#include "contentsettings.h"
#include "fuzzsupport.h"

#include <QGuiApplication>
#include <QSettings>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzSupport::initialise<QGuiApplication>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // QSettings keeps parsed files in a cache keyed by name and checked by
    // time stamp; a fresh name per input keeps one input from reading another.
    static int counter = 0;
    const QString path =
        FuzzSupport::scratch().path() + QStringLiteral("/store%1.ini").arg(++counter);
    if (!FuzzSupport::writeFile(path, FuzzSupport::bytes(data, size)))
        FuzzSupport::fail("cannot write the scratch file");

    Stores::repairStoreFile(path);
    {
        const QSettings settings(path, QSettings::IniFormat);
        const QStringList keys = settings.allKeys();
        for (const QString &key : keys) {
            QStringList list = Stores::readStringList(settings, key);
            decodeLegacyList(list);
            (void)Stores::readHash(settings, key);
            (void)Stores::readIntHash(settings, key);
        }
    }
    QFile::remove(path);
    return 0;
}
