/*
 * A worker thread runs fill(), which reads the source in blockSize pieces into a queue of at most
 * maxBlocks blocks, while readData() on the caller's thread copies them out in order. Both sides
 * share m_blocks, m_spare, m_queued and the end and stop flags under m_mutex, and wake each other
 * through m_changed. The worker sleeps while the queue is full, and the reader sleeps while the
 * queue is empty and the source has not ended. stop() joins the worker before the source is
 * closed, and both close() and the destructor call it.
 */
#include "readaheaddevice.h"

#include <QMutexLocker>
#include <QThread>

#include <cstring>

// blockSize and maxBlocks are clamped to at least 1. A source that is missing or unreadable starts
// no worker and is marked ended, so reads return 0 at once.
ReadAheadDevice::ReadAheadDevice(std::unique_ptr<QIODevice> source, qint64 blockSize, int maxBlocks)
    : m_source(std::move(source)), m_blockSize(qMax<qint64>(1, blockSize)), m_maxBlocks(size_t(qMax(1, maxBlocks)))
{
    QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    if (m_source && m_source->isReadable()) {
        m_worker.reset(QThread::create([this] { fill(); }));
        m_worker->start();
    } else {
        m_sourceEnded = true;
    }
}

ReadAheadDevice::~ReadAheadDevice()
{
    stop();
}

// Sets the flag under the lock and wakes both sides, then joins the worker. A worker blocked
// inside the source's read finishes that read first.
void ReadAheadDevice::stop()
{
    {
        QMutexLocker lock(&m_mutex);
        m_stopping = true;
        m_changed.wakeAll();
    }
    if (m_worker)
        m_worker->wait();
}

void ReadAheadDevice::close()
{
    stop();
    QIODevice::close();
    if (m_source)
        m_source->close();
}

void ReadAheadDevice::fill()
{
    for (;;) {
        {
            QMutexLocker lock(&m_mutex);
            // With maxBlocks full blocks queued, the worker waits here until readData hands one
            // back to m_spare.
            while (!m_stopping && m_blocks.size() >= m_maxBlocks)
                m_changed.wait(&m_mutex);
            if (m_stopping)
                return;
        }

        // Blocks are reused: fresh memory would cost a page fault per page
        // on every block of a large package.
        Block block;
        {
            QMutexLocker lock(&m_mutex);
            if (!m_spare.empty()) {
                block = std::move(m_spare.back());
                m_spare.pop_back();
            }
        }
        if (block.bytes.empty())
            block.bytes.resize(size_t(m_blockSize));

        // The source may deliver a block in several pieces; only a read that
        // brings nothing (or fails) is its end.
        qint64 filled = 0;
        bool ended = false;
        while (filled < m_blockSize) {
            const qint64 got = m_source->read(block.bytes.data() + filled, m_blockSize - filled);
            // A short final block is queued with its real size. An empty block is not queued at
            // all, so the reader never meets a zero-length block.
            if (got <= 0) {
                ended = true;
                break;
            }
            filled += got;
        }
        block.size = filled;

        {
            QMutexLocker lock(&m_mutex);
            if (filled > 0) {
                m_queued += filled;
                m_blocks.push_back(std::move(block));
            }
            m_sourceEnded = ended;
            m_changed.wakeAll();
        }
        if (ended)
            return;
    }
}

qint64 ReadAheadDevice::readData(char *data, qint64 maxSize)
{
    qint64 copied = 0;
    QMutexLocker lock(&m_mutex);
    while (copied < maxSize) {
        while (m_blocks.empty() && !m_sourceEnded && !m_stopping)
            m_changed.wait(&m_mutex);
        if (m_blocks.empty())
            break;
        Block &front = m_blocks.front();
        // Copies from the front block starting at m_offset. For example, maxSize 100 with 60 bytes
        // left in the front block takes those 60, recycles the block and takes the other 40 from
        // the next block.
        const qint64 n = qMin<qint64>(maxSize - copied, front.size - m_offset);
        std::memcpy(data + copied, front.bytes.data() + m_offset, size_t(n));
        copied += n;
        m_offset += n;
        m_queued -= n;
        if (m_offset == front.size) {
            m_spare.push_back(std::move(front));
            m_blocks.pop_front();
            m_offset = 0;
            m_changed.wakeAll();
        }
    }
    return copied;
}

qint64 ReadAheadDevice::writeData(const char *, qint64)
{
    return -1;
}

bool ReadAheadDevice::atEnd() const
{
    QMutexLocker lock(&m_mutex);
    // Reports the end only once the queue is drained and no more blocks can come.
    return m_blocks.empty() && (m_sourceEnded || m_stopping);
}

qint64 ReadAheadDevice::bytesAvailable() const
{
    QMutexLocker lock(&m_mutex);
    return m_queued + QIODevice::bytesAvailable();
}
