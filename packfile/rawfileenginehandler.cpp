/*
 * Hands Qt a RawFileEngine only when the locator, read through an atomic pointer, reports a disc
 * of the set, the name carries the media prefix and the engine's table lookup found a window.
 * Otherwise it returns nullptr, so Qt falls back to its ordinary file engine.
 */
#include "rawfileenginehandler.h"
#include "rawfileengine.h"

#include <QFile>

#include <atomic>
#include <memory>

namespace {

// Qt may ask for engines from any thread (scans run in workers).
std::atomic<RawFileEngineHandler::DiscLocator> discLocator { &RawFileEngineHandler::noDiscLocator };

constexpr int RawPathSize = 256;

} // namespace

RawFileEngineHandler::RawFileEngineHandler() = default;

RawFileEngineHandler::~RawFileEngineHandler() = default;

int RawFileEngineHandler::noDiscLocator(char *rawPath, int size)
{
    if (rawPath && size > 0)
        rawPath[0] = '\0';
    return 0;
}

void RawFileEngineHandler::setDiscLocator(DiscLocator locator)
{
    discLocator.store(locator ? locator : &RawFileEngineHandler::noDiscLocator);
}

QAbstractFileEngine *RawFileEngineHandler::create(const QString &fileName) const
{
    char rawPath[RawPathSize] = {};
    const int disc = discLocator.load()(rawPath, RawPathSize);
    if (disc < 1)
        return nullptr;
    // Forces termination even when the locator filled all 256 bytes without a NUL.
    rawPath[RawPathSize - 1] = '\0';
    if (!fileName.startsWith(QLatin1String(RawFileEngine::MediaPrefix)))
        return nullptr;

    std::unique_ptr<RawFileEngine> engine(
            new RawFileEngine(disc, QFile::decodeName(rawPath), fileName.mid(RawFileEngine::MediaPrefixLength)));
    // The window size stays -1 when no table row matches this disc and name; unique_ptr deletes
    // the engine on that path.
    if (engine->windowSize() == -1)
        return nullptr;
    return engine.release();
}
