#ifndef READAHEADDEVICE_H
#define READAHEADDEVICE_H

#include <QIODevice>
#include <QMutex>
#include <QWaitCondition>

#include <deque>
#include <memory>
#include <vector>

class QThread;

// Reads a source device ahead on a worker thread, so that decoding a
// container overlaps with writing what was decoded before. The bytes, their
// order and where they end are exactly the source's; only the time at which
// the source is read changes. At most maxBlocks blocks wait at any moment,
// whatever the size of the source.
class ReadAheadDevice : public QIODevice
{
public:
    // Takes an open, readable source; the worker starts at once.
    explicit ReadAheadDevice(std::unique_ptr<QIODevice> source, qint64 blockSize = 1024 * 1024,
                             int maxBlocks = 3);
    // Stops the worker before the source is closed and deleted.
    ~ReadAheadDevice() override;

    bool isSequential() const override { return true; }
    bool atEnd() const override;
    qint64 bytesAvailable() const override;
    void close() override;

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 size) override;

private:
    struct Block
    {
        std::vector<char> bytes; // always blockSize long, so that it can be refilled
        qint64 size = 0;
    };

    void fill();
    void stop();

    std::unique_ptr<QIODevice> m_source;
    const qint64 m_blockSize;
    const size_t m_maxBlocks;

    mutable QMutex m_mutex;
    QWaitCondition m_changed;
    std::deque<Block> m_blocks;      // filled, oldest first; guarded by m_mutex
    std::vector<Block> m_spare;      // consumed blocks kept for refilling; guarded
    qint64 m_queued = 0;             // bytes in m_blocks not yet delivered; guarded
    bool m_sourceEnded = false;      // guarded
    bool m_stopping = false;         // guarded
    qint64 m_offset = 0;             // into m_blocks.front(); reader thread only
    std::unique_ptr<QThread> m_worker;
};

#endif // READAHEADDEVICE_H
