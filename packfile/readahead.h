#ifndef READAHEAD_H
#define READAHEAD_H

#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// Reads a source ahead on a worker thread, in blocks, into a bounded queue, so
// that producing the bytes overlaps with using them. The source is called only
// from the worker while it runs; the consumer calls read() from its own
// thread. At most maxBlocks blocks wait at any time, whatever the source's size.
//
// The bytes, their order and how they end are exactly the source's: a failure
// is delivered after every byte before it, as -1 with the source's reason,
// and never turns into a plain end of data.
class ReadAhead
{
public:
    // Reads up to len bytes into data: the count, 0 at the end, negative on failure.
    using Source = std::function<int(char *data, int len)>;
    // Why the source failed; asked on the worker right after a failed read.
    using Reason = std::function<QString()>;

    ReadAhead(Source source, Reason reason, int blockSize, int maxBlocks);
    ~ReadAhead();

    ReadAhead(const ReadAhead &) = delete;
    ReadAhead &operator=(const ReadAhead &) = delete;

    // False when no thread could be started; read() then calls the source itself.
    bool start();
    // Stops the worker and waits for it. From then on read() reports the end
    // (0), so that a consumer blocked in read() on another thread returns.
    void stop();

    // The source's bytes in order: the count, 0 at the end, -1 once everything
    // before a failure was delivered (every time it is called after that).
    // Consumer thread only.
    int read(char *data, int len);
    // The source's reason for its failure, once read() returned -1.
    QString errorString() const { return m_reason; }

private:
    struct Block
    {
        // Not value-initialised: zeroing every block of every container
        // costs more than a small container's whole decoding.
        std::unique_ptr<char[]> bytes;
        int size = 0;
    };

    void run();
    int fail();

    Source m_source;
    Reason m_reasonOf;
    const int m_blockSize;
    const size_t m_maxBlocks;
    std::thread m_thread;
    bool m_threaded = false;
    bool m_stopped = false;

    std::mutex m_mutex;
    std::condition_variable m_filled;
    std::condition_variable m_drained;
    std::deque<Block> m_ready;          // filled blocks, oldest first
    std::vector<Block> m_free;          // blocks to refill
    bool m_stopping = false;
    bool m_finished = false;            // the worker has seen the end or a failure
    int m_finalResult = 0;              // 0 end, -1 failure
    QString m_workerReason;             // guarded; the reason the worker saw

    // Consumer side, touched only by the consumer.
    Block m_current;
    int m_currentPos = 0;
    QString m_reason;
};

#endif // READAHEAD_H
