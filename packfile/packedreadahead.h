#ifndef PACKEDREADAHEAD_H
#define PACKEDREADAHEAD_H

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// Reads a source ahead on a worker thread, in blocks, into a bounded queue:
// unscrambling and inflating a container then overlaps FLAC decoding. The
// source is called only from the worker while it runs; the consumer calls
// read() from its own thread. At most MaxBlocks blocks wait at any time.
class PackedReadAhead
{
public:
    // Reads up to len bytes into data: the count, 0 at the end, negative on failure.
    using Source = std::function<int(char *data, int len)>;

    static constexpr int BlockSize = 256 * 1024;
    static constexpr size_t MaxBlocks = 8;

    explicit PackedReadAhead(Source source);
    ~PackedReadAhead();

    PackedReadAhead(const PackedReadAhead &) = delete;
    PackedReadAhead &operator=(const PackedReadAhead &) = delete;

    // False when no thread could be started; read() then calls the source itself.
    bool start();
    // Stops the worker and waits for it; the source is not called any more.
    void stop();

    // Bytes in order as the source gave them: the count, 0 at the end, -1 once
    // everything before a failure was delivered. Consumer thread only.
    int read(char *data, int len);

private:
    struct Block
    {
        std::vector<char> bytes;
        int size = 0;
    };

    void run();

    Source m_source;
    std::thread m_thread;
    bool m_threaded = false;

    std::mutex m_mutex;
    std::condition_variable m_filled;
    std::condition_variable m_drained;
    std::deque<Block> m_ready;          // filled blocks, oldest first
    std::vector<Block> m_free;          // blocks to refill
    bool m_stopping = false;
    bool m_finished = false;            // the worker has seen the end or a failure
    int m_finalResult = 0;              // 0 end, -1 failure

    // Consumer side, touched only by the consumer.
    Block m_current;
    int m_currentPos = 0;
};

#endif // PACKEDREADAHEAD_H
