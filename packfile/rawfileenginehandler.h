#ifndef RAWFILEENGINEHANDLER_H
#define RAWFILEENGINEHANDLER_H

#include <QtCore/private/qabstractfileengine_p.h>

// Offers Qt a RawFileEngine for media paths "/DVDROM/<name>" of the disc in
// the drive, as the disc locator reports it. Constructing the handler
// registers it with Qt; destroying it unregisters it.
//
// The locator of this system reports no disc, so every path, media paths
// included, goes to Qt's ordinary file engine.
class RawFileEngineHandler : public QAbstractFileEngineHandler
{
public:
    // Fills rawPath (size bytes, zero-filled on entry) with the NUL-terminated
    // 8-bit path of the raw disc and returns the 1-based number of the disc in
    // the drive, or 0 when no disc of the set is recognised.
    using DiscLocator = int (*)(char *rawPath, int size);

    RawFileEngineHandler();
    ~RawFileEngineHandler() override;

    QAbstractFileEngine *create(const QString &fileName) const override;

    // The system's locator: no disc.
    static int noDiscLocator(char *rawPath, int size);
    // Tests put a locator of their own here; nullptr restores noDiscLocator.
    static void setDiscLocator(DiscLocator locator);
};

#endif // RAWFILEENGINEHANDLER_H
