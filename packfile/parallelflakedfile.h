#ifndef PARALLELFLAKEDFILE_H
#define PARALLELFLAKEDFILE_H

#include "qpackedscrambledfile.h"

#include <QFileDevice>
#include <QIODevice>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// Worker threads shared by the containers of one install: they decode runs of
// FLAC frames that a ParallelFlakedFile cut out of its stream.
class FrameDecoderPool
{
public:
    explicit FrameDecoderPool(int threads);
    ~FrameDecoderPool();

    FrameDecoderPool(const FrameDecoderPool &) = delete;
    FrameDecoderPool &operator=(const FrameDecoderPool &) = delete;

    int threadCount() const { return int(m_threads.size()); }
    void submit(std::function<void()> task);

private:
    void run();

    std::vector<std::thread> m_threads;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_tasks;
    bool m_stopping = false;
};

// Reads a package data file like QFlakedFile and delivers the same bytes, the
// same failures and the same end, but decodes on several cores: a reader
// thread unscrambles and inflates the stream and cuts it at frame boundaries,
// and the pool decodes runs of frames side by side. FLAC frames carry no state
// from one to the next, so each run is decoded by a decoder of its own.
//
// A frame is cut out only when its header fits this format and its CRC-16
// matches; from the first place where that fails (damage, or a stream of
// another shape) the rest is decoded by one decoder in stream order, as
// QFlakedFile decodes it. As there, the first damage or read failure ends the
// data: what was decoded before it is handed out, then reads fail with it.
//
// Memory stays bounded whatever the stream's size: the runs waiting to be
// read hold a few MiB at most, and their buffers are used again.
class ParallelFlakedFile : public QIODevice
{
public:
    ParallelFlakedFile(const QString &fileName, FrameDecoderPool *pool);
    ~ParallelFlakedFile() override;

    QString fileName() const;

    // Read-only: any other mode is refused.
    bool open(OpenMode mode) override;
    void close() override;
    qint64 pos() const override { return 0; }
    qint64 size() const override { return m_physicalSize; }
    bool seek(qint64) override { return false; }
    bool atEnd() const override;

    QFileDevice::FileError error() const { return m_error; }

protected:
    qint64 readData(char *data, qint64 maxlen) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    struct State;

    void setFailure(QFileDevice::FileError error, const QString &message);

    const QString m_fileName;
    FrameDecoderPool *const m_pool;
    std::shared_ptr<State> m_state;
    std::thread m_reader;
    qint64 m_physicalSize = 0;
    int m_runOffset = 0;
    bool m_end = false;
    bool m_failed = false;
    QFileDevice::FileError m_error = QFileDevice::NoError;
};

#endif // PARALLELFLAKEDFILE_H
