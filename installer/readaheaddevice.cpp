#include "readaheaddevice.h"

#include <cstring>

ReadAheadDevice::ReadAheadDevice(std::unique_ptr<QIODevice> source, qint64 blockSize, int maxBlocks)
    : m_source(std::move(source)), m_blockSize(qMax<qint64>(1, blockSize)), m_maxBlocks(size_t(qMax(1, maxBlocks)))
{
    QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    if (m_source && m_source->isReadable())
        m_worker = std::thread(&ReadAheadDevice::fill, this);
    else
        m_sourceEnded = true;
}

ReadAheadDevice::~ReadAheadDevice()
{
    stop();
}

void ReadAheadDevice::stop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    if (m_worker.joinable())
        m_worker.join();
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
            std::unique_lock<std::mutex> lock(m_mutex);
            m_changed.wait(lock, [this] { return m_stopping || m_blocks.size() < m_maxBlocks; });
            if (m_stopping)
                return;
        }

        // Blocks are reused: fresh memory would cost a page fault per page
        // on every block of a large package.
        Block block;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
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
            if (got <= 0) {
                ended = true;
                break;
            }
            filled += got;
        }
        block.size = filled;

        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (filled > 0) {
                m_queued += filled;
                m_blocks.push_back(std::move(block));
            }
            m_sourceEnded = ended;
        }
        m_changed.notify_all();
        if (ended)
            return;
    }
}

qint64 ReadAheadDevice::readData(char *data, qint64 maxSize)
{
    qint64 copied = 0;
    std::unique_lock<std::mutex> lock(m_mutex);
    while (copied < maxSize) {
        m_changed.wait(lock, [this] { return !m_blocks.empty() || m_sourceEnded || m_stopping; });
        if (m_blocks.empty())
            break;
        Block &front = m_blocks.front();
        const qint64 n = qMin<qint64>(maxSize - copied, front.size - m_offset);
        std::memcpy(data + copied, front.bytes.data() + m_offset, size_t(n));
        copied += n;
        m_offset += n;
        m_queued -= n;
        if (m_offset == front.size) {
            m_spare.push_back(std::move(front));
            m_blocks.pop_front();
            m_offset = 0;
            lock.unlock();
            m_changed.notify_all();
            lock.lock();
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
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_blocks.empty() && (m_sourceEnded || m_stopping);
}

qint64 ReadAheadDevice::bytesAvailable() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_queued + QIODevice::bytesAvailable();
}
