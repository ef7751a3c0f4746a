/*
 * Feeds the decoded bytes of each entry in a package's containers to a Handler, in install order,
 * and writes nothing itself. run() finds each container through findContainer(), which may move
 * the search to the next numbered folder, then opens it through a decoding device and drives
 * ContainerWalker. An entry whose data runs past the end of its container stays open across the
 * switch, so the handler gets one beginEntry, then entryData chunks with rising offsets, then one
 * endEntry. Each way of failing sets m_error and returns its own Result.
 */
#include "packagewalk.h"

#include "containerwalker.h"
#include "parallelflakedfile.h"
#include "qflakedfile.h"


#include <QDir>

#include <memory>
#include <thread>

namespace {

// Largest chunk read from the walker and handed to entryData in one call.
constexpr qint64 BufferSize = 1024 * 1024;

} // namespace

PackageWalk::PackageWalk(const InstallJob &job)
    : m_job(job)
{
}

bool PackageWalk::findContainer(int index, QString *mediaFolder)
{
    // The current media folder is tried first; if the container is there, mediaFolder is left
    // unchanged.
    const QString &container = m_job.containerFiles.at(index);
    if (ContainerWalker::canOpenContainer(*mediaFolder + QLatin1Char('/') + container))
        return true;
    // Otherwise the next numbered folder is tried, and if the container is there that folder
    // replaces mediaFolder, so later containers are searched there too.
    const QString next = ContainerWalker::nextNumberedFolder(*mediaFolder);
    if (!next.isEmpty() && ContainerWalker::canOpenContainer(next + QLatin1Char('/') + container)) {
        *mediaFolder = next;
        return true;
    }
    // The container is in neither place. The message names the disc at the same index and the
    // folder last searched, and run() then returns ContainerMissing.
    m_error = tr("Please put %1 that contains %2 to the following location\nand press Ok to continue.")
                  .arg(m_job.discNames.at(index), QDir::toNativeSeparators(container))
              + QLatin1Char(' ') + QDir::toNativeSeparators(*mediaFolder);
    return false;
}

// Drives the walker in the engine's order: a header whenever a container is
// opened with no file running on from the one before, and after each file
// that ends before its container does; each container read through its end.
PackageWalk::Result PackageWalk::run(Handler &handler, const std::function<bool()> &cancelled)
{
    // discNames, containerFiles and containerSizes are all read with the same container index
    // below, so lists of different lengths are refused before anything is opened.
    if (m_job.discNames.size() != m_job.containerFiles.size() || m_job.containerSizes.size() != m_job.containerFiles.size()) {
        m_error = tr("File is invalid or corrupt.");
        return Corrupt;
    }
    // Decoded on every core as the install engine decodes; declared before the
    // walker, whose devices use it.
    const int threads = m_decodingThreads > 0 ? m_decodingThreads : int(std::thread::hardware_concurrency());
    std::unique_ptr<FrameDecoderPool> pool;
    if (threads > 1)
        pool = std::make_unique<FrameDecoderPool>(threads);
    // Returns null when the device will not open, and the caller reports that as a corrupt
    // container.
    auto openDevice = [&pool](const QString &path) -> std::unique_ptr<QIODevice> {
        std::unique_ptr<QIODevice> device;
        if (pool)
            device = std::make_unique<ParallelFlakedFile>(path, pool.get());
        else
            device = std::make_unique<QFlakedFile>(path);
        if (!device->open(QIODevice::ReadOnly))
            return nullptr;
        return device;
    };
    // The next container, decoding while this one is compared, as the engine
    // decodes ahead: only where it is found without asking, and announced
    // only when the walk reaches it.
    std::unique_ptr<QIODevice> ahead;
    QString aheadPath;
    ContainerWalker walker(m_job.containerFiles, m_job.containerSizes);
    QByteArray buffer(int(BufferSize), Qt::Uninitialized);
    QString mediaFolder = m_job.mediaDir;
    bool entryOpen = false;
    qint64 offset = 0;
    auto damaged = [&] {
        m_error = walker.errorString();
        return Corrupt;
    };

    while (!walker.finished()) {
        if (!walker.hasContainer()) {
            const int index = walker.nextContainer();
            if (!findContainer(index, &mediaFolder))
                return ContainerMissing;
            const QString path = mediaFolder + QLatin1Char('/') + m_job.containerFiles.at(index);
            if (m_containerStarted)
                m_containerStarted(path, m_job.discNames.at(index));
            // The read-ahead device is used only if it was opened for this exact path. If
            // findContainer moved to another folder, the paths differ, a fresh device is opened
            // and the reset below drops the stale one.
            std::unique_ptr<QIODevice> device = ahead && aheadPath == path ? std::move(ahead) : openDevice(path);
            ahead.reset();
            if (!device) {
                m_error = tr("File is invalid or corrupt.") + QLatin1Char(' ') + QDir::toNativeSeparators(path);
                return Corrupt;
            }
            walker.beginContainer(std::move(device), QDir::toNativeSeparators(path));
            // nextContainer() now gives the index after the container just begun. That container
            // is opened early only when a pool exists and canOpenContainer finds it in the current
            // folder.
            const int next = walker.nextContainer();
            if (pool && next < m_job.containerFiles.size()) {
                aheadPath = mediaFolder + QLatin1Char('/') + m_job.containerFiles.at(next);
                if (ContainerWalker::canOpenContainer(aheadPath))
                    ahead = openDevice(aheadPath);
            }
        }
        // entryOpen survives the end of a container, so a file continued in the next container is
        // not begun again and offset keeps counting from where it stopped.
        if (!entryOpen) {
            ContainerWalker::Entry entry;
            if (walker.readEntry(&entry) != ContainerWalker::Ok)
                return damaged();
            if (!handler.beginEntry(entry.path, entry.size))
                return Stopped;
            entryOpen = true;
            offset = 0;
        }
        // Stops at whichever ends first, the entry or the container. A file split across
        // containers is read up to the container's end here and resumed once the next container is
        // opened.
        while (walker.entryRemaining() > 0 && walker.containerRemaining() > 0) {
            const qint64 n = walker.readData(buffer.data(), BufferSize);
            if (n <= 0)
                return damaged();
            if (!handler.entryData(buffer.data(), n, offset))
                return Stopped;
            offset += n;
            if (cancelled && cancelled())
                return Cancelled;
        }
        // inEntry() is false once the entry's last byte has been delivered, and only then is
        // endEntry called.
        if (!walker.inEntry()) {
            entryOpen = false;
            if (!handler.endEntry())
                return Stopped;
        }
        // A container is closed only once it is fully consumed, including anything after its last
        // entry, so endContainer can check its end.
        if (walker.hasContainer() && walker.containerRemaining() == 0 && walker.endContainer() != ContainerWalker::Ok)
            return damaged();
    }
    // The walker has no containers left, yet a file was still expecting data: the package ends in
    // the middle of a file.
    if (entryOpen) {
        m_error = tr("Cannot read installation package (file is corrupted?)");
        return Corrupt;
    }
    return Completed;
}
