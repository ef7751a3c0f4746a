/*
 * run() on the worker takes a block from m_free or allocates one, fills it from the source until
 * it is full, at the end or failed, and queues it in m_ready. read() on the consumer copies from
 * m_current; when that is used up, it waits on m_filled for the next block and gives the spent one
 * back to m_free. m_drained wakes the worker once the queue drops below maxBlocks. Without a
 * thread, read() calls the source directly.
 */
#include "readahead.h"

#include <algorithm>
#include <cstring>
#include <system_error>

ReadAhead::ReadAhead(Source source, Reason reason, int blockSize, int maxBlocks)
    : m_source(std::move(source))
    , m_reasonOf(std::move(reason))
    , m_blockSize(std::max(1, blockSize))
    , m_maxBlocks(size_t(std::max(1, maxBlocks)))
{
}

ReadAhead::~ReadAhead()
{
    stop();
}

bool ReadAhead::start()
{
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

void ReadAhead::stop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_drained.notify_all();
    m_filled.notify_all();
    // stop() can run twice, once explicitly and then from the destructor; the second call skips
    // the join because m_threaded is already false.
    if (m_threaded) {
        m_thread.join();
        m_threaded = false;
    }
    m_stopped = true;
}

void ReadAhead::run()
{
    for (;;) {
        Block block;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_drained.wait(lock, [this] { return m_stopping || m_ready.size() < m_maxBlocks; });
            if (m_stopping)
                return;
            if (!m_free.empty()) {
                block = std::move(m_free.back());
                m_free.pop_back();
            }
        }
        // Blocks are reused: fresh memory would cost a page fault per page on
        // every block of a large container.
        if (!block.bytes)
            block.bytes.reset(new char[size_t(m_blockSize)]);
        block.size = 0;
        int result = 0;
        // A short read does not end a block: with blockSize 65536 and reads of 4096 bytes, sixteen
        // calls fill it; only 0 or a negative result stops early.
        while (block.size < m_blockSize) {
            result = m_source(block.bytes.get() + block.size, m_blockSize - block.size);
            if (result <= 0)
                break;
            block.size += result;
        }
        QString reason;
        if (result < 0 && m_reasonOf)
            reason = m_reasonOf();
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Bytes read before the end or a failure are queued ahead of the final result, so the
            // consumer receives them before m_finalResult.
            if (block.size > 0)
                m_ready.push_back(std::move(block));
            if (result <= 0) {
                m_finished = true;
                m_finalResult = result < 0 ? -1 : 0;
                m_workerReason = reason;
            }
        }
        m_filled.notify_one();
        if (result <= 0)
            return;
    }
}

int ReadAhead::fail()
{
    if (m_reasonOf)
        m_reason = m_reasonOf();
    return -1;
}

int ReadAhead::read(char *data, int len)
{
    if (len <= 0)
        return 0;
    if (m_stopped)
        return 0;
    if (!m_threaded) {
        const int n = m_source(data, len);
        return n < 0 ? fail() : n;
    }

    int copied = 0;
    while (copied < len) {
        if (m_currentPos >= m_current.size) {
            // Hand over what is there rather than wait for more.
            if (copied > 0)
                break;
            std::unique_lock<std::mutex> lock(m_mutex);
            m_filled.wait(lock, [this] { return !m_ready.empty() || m_finished || m_stopping; });
            if (m_ready.empty()) {
                // Everything before the end or a failure was delivered: report it, every time.
                if (m_stopping)
                    return 0;
                m_reason = m_workerReason;
                return m_finalResult;
            }
            // The spent block goes to m_free for the worker to refill; before the first block,
            // m_current holds no bytes and is not returned.
            if (m_current.bytes)
                m_free.push_back(std::move(m_current));
            m_current = std::move(m_ready.front());
            m_ready.pop_front();
            m_currentPos = 0;
            lock.unlock();
            m_drained.notify_one();
        }
        const int n = std::min(len - copied, m_current.size - m_currentPos);
        std::memcpy(data + copied, m_current.bytes.get() + m_currentPos, size_t(n));
        m_currentPos += n;
        copied += n;
    }
    return copied;
}
