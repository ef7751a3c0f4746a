/*
 * A worker thread fills fixed-size blocks from the source and queues them while the consumer
 * copies them out in order. One mutex guards the queue, the free list and the end flags; m_filled
 * wakes the consumer and m_drained wakes the worker. Drained blocks go back to the free list, so
 * their memory is used again.
 */
#include "packedreadahead.h"

#include <algorithm>
#include <cstring>
#include <system_error>

PackedReadAhead::PackedReadAhead(Source source)
    : m_source(std::move(source))
{
}

PackedReadAhead::~PackedReadAhead()
{
    stop();
}

bool PackedReadAhead::start()
{
    // A second start() while the worker runs does nothing.
    if (m_threaded)
        return true;
    try {
        m_thread = std::thread([this] { run(); });
        m_threaded = true;
    } catch (const std::system_error &) {
        m_threaded = false;
    }
    return m_threaded;
}

void PackedReadAhead::stop()
{
    if (!m_threaded)
        return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Set under the lock so the worker's wait predicate cannot miss it.
        m_stopping = true;
    }
    m_drained.notify_all();
    m_thread.join();
    m_threaded = false;
}

void PackedReadAhead::run()
{
    for (;;) {
        Block block;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            // Waits while MaxBlocks blocks are queued, bounding memory to about MaxBlocks ×
            // BlockSize.
            m_drained.wait(lock, [this] { return m_stopping || m_ready.size() < MaxBlocks; });
            if (m_stopping)
                return;
            // Reuses a drained block's storage when one is free; otherwise the block starts empty
            // and is allocated by resize.
            if (!m_free.empty()) {
                block = std::move(m_free.back());
                m_free.pop_back();
            }
        }
        block.bytes.resize(BlockSize);
        block.size = 0;
        int result = 0;
        // Keeps reading until the block is full, so only the last block before the end or a
        // failure is short.
        while (block.size < BlockSize) {
            result = m_source(block.bytes.data() + block.size, BlockSize - block.size);
            if (result <= 0)
                break;
            block.size += result;
        }
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // An empty final block is not queued; the end is reported through m_finished alone.
            if (block.size > 0)
                m_ready.push_back(std::move(block));
            if (result <= 0) {
                m_finished = true;
                m_finalResult = result < 0 ? -1 : 0;
            }
        }
        m_filled.notify_one();
        if (result <= 0)
            return;
    }
}

int PackedReadAhead::read(char *data, int len)
{
    if (len <= 0)
        return 0;
    if (!m_threaded)
        return m_source(data, len);

    int copied = 0;
    while (copied < len) {
        if (m_currentPos >= m_current.size) {
            // Hand over what is there rather than wait for more.
            if (copied > 0)
                break;
            std::unique_lock<std::mutex> lock(m_mutex);
            m_filled.wait(lock, [this] { return !m_ready.empty() || m_finished; });
            // Everything before the end or a failure was delivered: report it, every time.
            if (m_ready.empty())
                return m_finalResult;
            // Only blocks with full-sized storage are recycled; the initial, never-filled
            // m_current is skipped.
            if (m_current.bytes.size() == size_t(BlockSize))
                m_free.push_back(std::move(m_current));
            m_current = std::move(m_ready.front());
            m_ready.pop_front();
            m_currentPos = 0;
            lock.unlock();
            // Wakes the worker, since the queue now has room.
            m_drained.notify_one();
        }
        const int n = std::min(len - copied, m_current.size - m_currentPos);
        std::memcpy(data + copied, m_current.bytes.data() + m_currentPos, size_t(n));
        m_currentPos += n;
        copied += n;
    }
    return copied;
}
