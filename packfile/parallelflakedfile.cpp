#include "parallelflakedfile.h"

#include "qflacio.h"
#include "readahead.h"

#include <FLAC++/decoder.h>

#include <QCoreApplication>

#include <array>
#include <cstring>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

// The texts QFlakedFile gives for the same failures, in its context.
QString damagedText()
{
    return QCoreApplication::translate("QFlakedFile", "The compressed stream is damaged");
}

QString readFailureText(const QString &inner)
{
    return inner.isEmpty() ? QCoreApplication::translate("QFlakedFile", "Cannot read the compressed stream") : inner;
}

constexpr int ReadChunk = 256 * 1024;
constexpr int FramesPerRun = 16;
// Far above any frame this format writes (4608 samples of 4 x 8 bits, about
// 18 KiB even when stored verbatim); a longer stretch without a checked
// boundary is decoded serially.
constexpr size_t MaxFrameBytes = 128 * 1024;
// A run ends after this many bytes of frames even when it holds fewer than
// FramesPerRun, so that neither it nor the reader's buffer grows with them.
constexpr size_t MaxRunInputBytes = 512 * 1024;
// Metadata larger than this is no stream of this format (each run carries a
// copy of it): such a stream is decoded serially.
constexpr size_t MaxHeaderBytes = 64 * 1024;
// The reader's buffer: a run, the look-ahead past it and what is left before
// it is moved to the front.
constexpr size_t ReaderBufferBytes = MaxRunInputBytes + MaxFrameBytes + 4 * ReadChunk;
// Decoded bytes of a run: FramesPerRun frames of the largest block this
// format writes (4608 samples of 4 bytes).
constexpr size_t RunOutputBytes = FramesPerRun * 4608 * 4;
// Decoded bytes collected before the serial path hands them on: no more than
// a run of frames holds, so that the same count of runs bounds both.
constexpr size_t SerialRunBytes = RunOutputBytes;
// What the runs of one device may hold at most, their frames and decoded
// bytes together (the frames take about two thirds of the decoded size for
// audio-like payload): the bound on a device's memory whatever the stream's
// size, taken as a count of runs.
constexpr size_t QueueBytes = 6 * 1024 * 1024;
constexpr size_t RunBytes = RunOutputBytes + RunOutputBytes * 2 / 3;

// Frame runs and the bytes they decode to fill buffers of this kind: a run's
// buffers are used again by a later run of the same device, so that memory
// stays where it was first taken (in the reader's heap, not in one of every
// decoding thread's) and no page is faulted in again for each run.
class Bytes
{
public:
    const char *constData() const { return m_data.get(); }
    size_t size() const { return m_size; }
    size_t capacity() const { return m_capacity; }
    bool isEmpty() const { return m_size == 0; }
    // Keeps the memory.
    void clear() { m_size = 0; }
    void reserve(size_t wanted)
    {
        if (wanted <= m_capacity)
            return;
        const size_t capacity = qMax(wanted, m_capacity + m_capacity / 2);
        std::unique_ptr<char[]> grown(new char[capacity]);
        if (m_size > 0)
            std::memcpy(grown.get(), m_data.get(), m_size);
        m_data = std::move(grown);
        m_capacity = capacity;
    }
    // Room for n more bytes at the end, counted as used.
    char *grow(size_t n)
    {
        reserve(m_size + n);
        char *at = m_data.get() + m_size;
        m_size += n;
        return at;
    }
    void append(const char *data, size_t n)
    {
        if (n > 0)
            std::memcpy(grow(n), data, n);
    }
    void append(const Bytes &other) { append(other.constData(), other.size()); }

private:
    std::unique_ptr<char[]> m_data;
    size_t m_size = 0;
    size_t m_capacity = 0;
};

struct Crc
{
    std::array<quint8, 256> crc8{};
    std::array<quint16, 256> crc16{};
    // crc16 of a byte followed by k zero bytes, for eight bytes a step.
    std::array<std::array<quint16, 256>, 8> slice{};
    Crc()
    {
        for (int i = 0; i < 256; ++i) {
            quint8 c = quint8(i);
            for (int b = 0; b < 8; ++b)
                c = quint8((c & 0x80) ? (c << 1) ^ 0x07 : c << 1);
            crc8[size_t(i)] = c;
            quint16 w = quint16(i << 8);
            for (int b = 0; b < 8; ++b)
                w = quint16((w & 0x8000) ? (w << 1) ^ 0x8005 : w << 1);
            crc16[size_t(i)] = w;
        }
        slice[0] = crc16;
        for (size_t k = 1; k < 8; ++k)
            for (size_t i = 0; i < 256; ++i) {
                const quint16 p = slice[k - 1][i];
                slice[k][i] = quint16((p << 8) ^ crc16[size_t(p >> 8)]);
            }
    }
};

const Crc &crc()
{
    static const Crc tables;
    return tables;
}

// FLAC's CRC-16 (polynomial 0x8005, not reflected) of len bytes, continued from c.
quint16 crc16(quint16 c, const quint8 *p, size_t len)
{
    const Crc &t = crc();
    for (; len >= 8; len -= 8, p += 8) {
        c = quint16(t.slice[7][size_t(p[0] ^ (c >> 8))] ^ t.slice[6][size_t(p[1] ^ (c & 0xFF))]
                    ^ t.slice[5][p[2]] ^ t.slice[4][p[3]] ^ t.slice[3][p[4]] ^ t.slice[2][p[5]]
                    ^ t.slice[1][p[6]] ^ t.slice[0][p[7]]);
    }
    for (; len > 0; --len, ++p)
        c = quint16((c << 8) ^ t.crc16[size_t((c >> 8) ^ *p)]);
    return c;
}

inline quint16 be16(const quint8 *p)
{
    return quint16((p[0] << 8) | p[1]);
}

// Length of a frame header at p that this format writes (fixed block size,
// four independent channels, 8 bits, the expected frame number, CRC-8 right),
// 0 when more bytes are needed to tell, -1 when it is no such header.
int frameHeaderLength(const quint8 *p, size_t available, quint64 expectedFrame)
{
    if (available < 4)
        return 0;
    if (p[0] != 0xFF || p[1] != 0xF8)
        return -1;
    const int blockCode = p[2] >> 4;
    const int rateCode = p[2] & 0x0F;
    if (blockCode == 0 || rateCode == 15 || (p[3] >> 4) != 3 || ((p[3] >> 1) & 7) != 1 || (p[3] & 1) != 0)
        return -1;
    size_t n = 4;
    // The frame number, UTF-8 coded.
    int extra = 0;
    quint64 number = 0;
    if (available < n + 1)
        return 0;
    const quint8 lead = p[n];
    if (lead < 0x80) {
        number = lead;
    } else if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        number = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        number = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        number = lead & 0x07;
    } else if ((lead & 0xFC) == 0xF8) {
        extra = 4;
        number = lead & 0x03;
    } else if ((lead & 0xFE) == 0xFC) {
        extra = 5;
        number = lead & 0x01;
    } else {
        return -1;
    }
    ++n;
    if (available < n + size_t(extra))
        return 0;
    for (int i = 0; i < extra; ++i, ++n) {
        if ((p[n] & 0xC0) != 0x80)
            return -1;
        number = (number << 6) | (p[n] & 0x3F);
    }
    if (number != expectedFrame)
        return -1;
    n += blockCode == 6 ? 1 : blockCode == 7 ? 2 : 0;
    n += rateCode == 12 ? 1 : (rateCode == 13 || rateCode == 14) ? 2 : 0;
    if (available < n + 1)
        return 0;
    quint8 c = 0;
    for (size_t i = 0; i < n; ++i)
        c = crc().crc8[size_t(c ^ p[i])];
    return c == p[n] ? int(n + 1) : -1;
}

// libFLAC's decoder as QFlakedFile's glue drives it: bytes from a source,
// frames and damage to sinks, with the same rules for what counts as damage.
class RunDecoder : public FLAC::Decoder::Stream
{
public:
    std::function<size_t(char *data, size_t len)> source;
    Bytes *output = nullptr;
    std::function<void()> damage;
    // Set at the first damage or failure: nothing decoded after it is used.
    bool failed = false;

protected:
    ::FLAC__StreamDecoderReadStatus read_callback(FLAC__byte buffer[], size_t *bytes) override
    {
        *bytes = source(reinterpret_cast<char *>(buffer), *bytes);
        return *bytes > 0 ? FLAC__STREAM_DECODER_READ_STATUS_CONTINUE : FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM;
    }

    ::FLAC__StreamDecoderWriteStatus write_callback(const ::FLAC__Frame *frame,
                                                    const FLAC__int32 *const channels[]) override
    {
        if (failed)
            return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
        if (frame->header.channels != 4 || frame->header.bits_per_sample != 8) {
            fail();
            return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
        }
        const int samples = int(frame->header.blocksize);
        auto *out = reinterpret_cast<uchar *>(output->grow(size_t(4 * samples)));
        const FLAC__int32 *c0 = channels[0], *c1 = channels[1], *c2 = channels[2], *c3 = channels[3];
        for (int i = 0; i < samples; ++i) {
            out[4 * i] = uchar(c0[i]);
            out[4 * i + 1] = uchar(c1[i]);
            out[4 * i + 2] = uchar(c2[i]);
            out[4 * i + 3] = uchar(c3[i]);
        }
        return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
    }

    void metadata_callback(const ::FLAC__StreamMetadata *) override {}

    // Lost sync is damage too: the bytes in between are gone.
    void error_callback(::FLAC__StreamDecoderErrorStatus) override { fail(); }

private:
    void fail()
    {
        if (failed)
            return;
        failed = true;
        damage();
    }
};

} // namespace

// ---------------------------------------------------------------------------

// glibc gives every thread that allocates a heap of its own and keeps what is
// freed in it; with its threshold for taking large blocks from the system
// left to adapt, every large buffer ends up in those heaps, and a process
// that decodes on many threads keeps, in each heap, what the busiest moment
// needed there: the memory of a long install grows well beyond what it uses.
// A fixed threshold makes large blocks (runs, read-ahead blocks, the file
// buffers) come from the system and go back to it when freed. They are few,
// as each device uses its buffers again.
static void takeLargeBlocksFromTheSystem()
{
#ifdef __GLIBC__
    static std::once_flag once;
    std::call_once(once, [] { mallopt(M_MMAP_THRESHOLD, 128 * 1024); });
#endif
}

FrameDecoderPool::FrameDecoderPool(int threads)
{
    takeLargeBlocksFromTheSystem();
    for (int i = 0; i < qMax(1, threads); ++i)
        m_threads.emplace_back([this] { run(); });
}

FrameDecoderPool::~FrameDecoderPool()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    for (std::thread &t : m_threads)
        t.join();
}

void FrameDecoderPool::submit(std::function<void()> task)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_tasks.push_back(std::move(task));
    }
    m_wake.notify_one();
}

void FrameDecoderPool::run()
{
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_tasks.empty(); });
            // Queued tasks still run at the end: their devices wait for them.
            if (m_tasks.empty())
                return;
            task = std::move(m_tasks.front());
            m_tasks.pop_front();
        }
        task();
    }
}

// ---------------------------------------------------------------------------

// What the reader thread, the pool's tasks and the reading thread share. The
// tasks hold it too, so it outlives a device that is closed while they run.
struct ParallelFlakedFile::State : std::enable_shared_from_this<ParallelFlakedFile::State>
{
    struct Run
    {
        Bytes input;                // stream header and whole frames, for the pool
        Bytes output;               // decoded payload
        bool done = false;
        // A failure QFlakedFile would note once the bytes before it were decoded.
        QFileDevice::FileError error = QFileDevice::NoError;
        QString message;
    };

    explicit State(const QString &fileName) : inner(fileName) {}

    QPackedScrambledFile inner;
    // Unscrambles and inflates ahead of the reader thread, which then only
    // cuts the stream.
    std::unique_ptr<ReadAhead> packed;
    FrameDecoderPool *pool = nullptr;
    size_t maxRuns = 4;

    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::shared_ptr<Run>> runs;      // in stream order
    std::vector<std::shared_ptr<Run>> spare;    // read runs, to be used again
    bool readerDone = false;
    bool stopping = false;

    // Reader thread only.
    std::vector<char> buffer;                   // stream bytes from 'base' on
    size_t base = 0;
    bool innerEnded = false;
    bool innerFailed = false;

    void readerMain();
    std::shared_ptr<Run> takeRun();
    bool fill(size_t wanted);
    bool push(std::shared_ptr<Run> run);
    void pushFailure(QFileDevice::FileError error, const QString &message);
    void decodeRunInPool(const std::shared_ptr<Run> &run);
    void decodeSerially(const QByteArray &header, const QByteArray &primer);
    void compact();
};

// Makes at least 'wanted' bytes from base on available unless the stream ends
// first; false when fewer are there.
bool ParallelFlakedFile::State::fill(size_t wanted)
{
    while (buffer.size() - base < wanted && !innerEnded) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (stopping)
                return false;
        }
        const size_t old = buffer.size();
        buffer.resize(old + ReadChunk);
        const int n = packed->read(buffer.data() + old, ReadChunk);
        buffer.resize(old + size_t(qMax(0, n)));
        if (n <= 0) {
            innerEnded = true;
            innerFailed = n < 0;
        }
    }
    return buffer.size() - base >= wanted;
}

// Moves what is left of the buffer to its front, so that it never grows
// beyond ReaderBufferBytes for a stream of this format.
void ParallelFlakedFile::State::compact()
{
    if (base >= size_t(ReadChunk)) {
        buffer.erase(buffer.begin(), buffer.begin() + std::ptrdiff_t(base));
        base = 0;
    }
}

// A run to fill: a read one when there is one, with its memory.
std::shared_ptr<ParallelFlakedFile::State::Run> ParallelFlakedFile::State::takeRun()
{
    std::shared_ptr<Run> run;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!spare.empty()) {
            run = std::move(spare.back());
            spare.pop_back();
        }
    }
    if (!run)
        return std::make_shared<Run>();
    run->input.clear();
    run->output.clear();
    run->done = false;
    run->error = QFileDevice::NoError;
    run->message.clear();
    return run;
}

// Queues a run in stream order, waiting while too many wait to be read.
bool ParallelFlakedFile::State::push(std::shared_ptr<Run> run)
{
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [this] { return stopping || runs.size() < maxRuns; });
    if (stopping)
        return false;
    runs.push_back(std::move(run));
    changed.notify_all();
    return true;
}

void ParallelFlakedFile::State::pushFailure(QFileDevice::FileError error, const QString &message)
{
    auto run = takeRun();
    run->done = true;
    run->error = error;
    run->message = message;
    push(std::move(run));
}

void ParallelFlakedFile::State::decodeRunInPool(const std::shared_ptr<Run> &run)
{
    // The task keeps the state alive; it skips the work once the device closed.
    pool->submit([run, state = shared_from_this()]() {
        bool skip;
        {
            std::lock_guard<std::mutex> lock(state->mutex);
            skip = state->stopping;
        }
        if (!skip) {
            RunDecoder decoder;
            size_t at = 0;
            decoder.source = [&](char *data, size_t len) {
                const size_t n = qMin(len, size_t(run->input.size()) - at);
                if (n > 0)
                    std::memcpy(data, run->input.constData() + at, n);
                at += n;
                return n;
            };
            decoder.output = &run->output;
            // Whole frames whose CRC matched do not fail; should one, it is damage.
            decoder.damage = [&] {
                run->error = QFileDevice::ReadError;
                run->message = damagedText();
            };
            decoder.init();
            decoder.process_until_end_of_stream();
            decoder.finish();
            run->input.clear();
        }
        {
            std::lock_guard<std::mutex> lock(state->mutex);
            run->done = true;
        }
        state->changed.notify_all();
    });
}

// From 'from' on, one decoder in stream order, as QFlakedFile decodes.
// From base on, one decoder in stream order, as QFlakedFile decodes. libFLAC
// answers damage with silence shaped like the frame before, so the decoder is
// first given that frame (primer), whose output was delivered already.
void ParallelFlakedFile::State::decodeSerially(const QByteArray &header, const QByteArray &primer)
{
    auto current = takeRun();
    current->done = true;
    bool stopped = false;
    auto flush = [&] {
        if (!current->output.isEmpty()) {
            stopped = stopped || !push(current);
            current = takeRun();
            current->done = true;
        }
    };

    const QByteArray lead = header + primer;
    bool primed = primer.isEmpty();
    int headerAt = 0;
    size_t at = base;
    RunDecoder decoder;
    Bytes output;
    decoder.output = &output;
    decoder.source = [&](char *data, size_t len) -> size_t {
        if (stopped)
            return 0;
        size_t n = 0;
        if (headerAt < lead.size()) {
            n = qMin(len, size_t(lead.size() - headerAt));
            std::memcpy(data, lead.constData() + headerAt, n);
            headerAt += int(n);
            return n;
        }
        if (at >= buffer.size()) {
            buffer.clear();
            base = at = 0;
            fill(1);
            // The failure shows where the decoder meets it, as in QFlakedFile:
            // after every byte before it was decoded.
            if (at >= buffer.size() && innerFailed && !decoder.failed) {
                innerFailed = false;
                decoder.failed = true;
                current->output.append(output);
                output.clear();
                flush();
                pushFailure(QFileDevice::ReadError, readFailureText(packed->errorString()));
            }
        }
        n = qMin(len, buffer.size() - at);
        if (n > 0)
            std::memcpy(data, buffer.data() + at, n);
        at += n;
        return n;
    };
    decoder.damage = [&] {
        current->output.append(output);
        output.clear();
        flush();
        pushFailure(QFileDevice::ReadError, damagedText());
    };
    decoder.init();
    while (!stopped && !decoder.failed) {
        if (!decoder.process_single())
            break;
        const FLAC__StreamDecoderState s = decoder.get_state();
        if (!primed && !output.isEmpty()) {
            output.clear();
            primed = true;
        }
        if (!output.isEmpty()) {
            current->output.append(output);
            output.clear();
            if (current->output.size() >= SerialRunBytes)
                flush();
        }
        if (s == FLAC__STREAM_DECODER_END_OF_STREAM || s == FLAC__STREAM_DECODER_ABORTED)
            break;
        std::lock_guard<std::mutex> lock(mutex);
        stopped = stopping;
    }
    decoder.finish();
    current->output.append(output);
    flush();
}

void ParallelFlakedFile::State::readerMain()
{
    buffer.reserve(ReaderBufferBytes);
    // The marker, exchanged for libFLAC's as QFlakedFile's glue does.
    fill(4);
    if (buffer.size() >= 4 && std::memcmp(buffer.data(), QFLACIO::Marker, 4) == 0)
        std::memcpy(buffer.data(), "fLaC", 4);

    // The metadata blocks; every run of frames is decoded behind a copy of them.
    size_t firstFrame = 0;
    bool parallel = buffer.size() >= 4 && std::memcmp(buffer.data(), "fLaC", 4) == 0;
    if (parallel) {
        size_t at = 4;
        for (bool last = false; parallel && !last;) {
            if (!fill(at + 4) || at > MaxHeaderBytes) {
                parallel = false;
                break;
            }
            const auto *p = reinterpret_cast<const quint8 *>(buffer.data() + at);
            last = (p[0] & 0x80) != 0;
            parallel = (p[0] & 0x7F) != 127;
            at += 4 + ((size_t(p[1]) << 16) | (size_t(p[2]) << 8) | p[3]);
        }
        firstFrame = at;
        parallel = parallel && firstFrame <= MaxHeaderBytes;
    }
    QByteArray header;
    if (parallel)
        header = QByteArray(buffer.data(), int(firstFrame));

    size_t frameStart = firstFrame;   // relative to base
    quint64 frameNumber = 0;
    QByteArray lastFrame;
    while (parallel) {
        if (!fill(frameStart + 1))
            break; // the stream ends after a whole frame
        // A run of frames: each header checked, each end found by the next
        // header whose CRC-16 of the frame before matches.
        const size_t runStart = frameStart;
        size_t lastStart = frameStart;
        int frames = 0;
        bool cut = false;
        while (frames < FramesPerRun && frameStart - runStart < MaxRunInputBytes) {
            fill(frameStart + 32);
            const auto *data = reinterpret_cast<const quint8 *>(buffer.data() + base);
            const int headerLength = frameHeaderLength(data + frameStart, buffer.size() - base - frameStart, frameNumber);
            if (headerLength <= 0) {
                cut = true;
                break;
            }
            // c is the CRC-16 of [frameStart, crcAt); a frame ends where the next
            // header begins and the two bytes before it are that CRC.
            quint16 c = 0;
            size_t crcAt = frameStart;
            size_t end = 0;
            size_t i = frameStart + size_t(headerLength) + 2;
            for (;;) {
                if (i + 16 > buffer.size() - base && !innerEnded) {
                    fill(i + 16 + ReadChunk);
                    data = reinterpret_cast<const quint8 *>(buffer.data() + base);
                    if (i + 16 > buffer.size() - base && !innerEnded)
                        break; // stopping
                }
                const size_t available = buffer.size() - base;
                if (i >= available) {
                    // The last frame ends with the stream.
                    if (i == available) {
                        c = crc16(c, data + crcAt, available - 2 - crcAt);
                        if (c == be16(data + available - 2))
                            end = available;
                    }
                    break;
                }
                const auto *hit = static_cast<const quint8 *>(std::memchr(data + i, 0xFF, available - i));
                const size_t next = hit ? size_t(hit - data) : available;
                if (next - frameStart > MaxFrameBytes)
                    break;
                if (!hit) {
                    i = available;
                    continue;
                }
                i = next;
                if (i + 16 > available && !innerEnded)
                    continue;
                if (frameHeaderLength(data + i, available - i, frameNumber + 1) > 0) {
                    c = crc16(c, data + crcAt, i - 2 - crcAt);
                    crcAt = i - 2;
                    if (c == be16(data + i - 2)) {
                        end = i;
                        break;
                    }
                }
                ++i;
            }
            if (end == 0) {
                cut = true;
                break;
            }
            lastStart = frameStart;
            frameStart = end;
            ++frameNumber;
            ++frames;
            if (frameStart >= buffer.size() - base && innerEnded)
                break;
        }
        if (frames > 0) {
            auto run = takeRun();
            run->input.reserve(size_t(header.size()) + (frameStart - runStart));
            run->input.append(header.constData(), size_t(header.size()));
            run->input.append(buffer.data() + base + runStart, frameStart - runStart);
            // Taken here rather than in the decoding thread: see Bytes.
            run->output.reserve(RunOutputBytes);
            if (!push(run))
                return;
            decodeRunInPool(run);
        }
        if (frames > 0)
            lastFrame = QByteArray(buffer.data() + base + lastStart, int(frameStart - lastStart));
        base += frameStart;
        frameStart = 0;
        compact();
        if (cut) {
            // A read failure is reported by the serial decoder where it meets it.
            decodeSerially(header, lastFrame);
            return;
        }
        if (frameStart >= buffer.size() - base && innerEnded) {
            if (innerFailed)
                pushFailure(QFileDevice::ReadError, readFailureText(packed->errorString()));
            return;
        }
    }
    if (!parallel) {
        // Not a stream this reader can cut: QFlakedFile's way from the start.
        decodeSerially(QByteArray(), QByteArray());
    } else if (innerFailed) {
        pushFailure(QFileDevice::ReadError, readFailureText(packed->errorString()));
    }
}

// ---------------------------------------------------------------------------

ParallelFlakedFile::ParallelFlakedFile(const QString &fileName, FrameDecoderPool *pool)
    : m_fileName(fileName), m_pool(pool)
{
}

ParallelFlakedFile::~ParallelFlakedFile()
{
    close();
}

QString ParallelFlakedFile::fileName() const
{
    return m_fileName;
}

void ParallelFlakedFile::setFailure(QFileDevice::FileError error, const QString &message)
{
    if (m_error != QFileDevice::NoError)
        return;
    m_error = error;
    setErrorString(message);
}

bool ParallelFlakedFile::open(OpenMode mode)
{
    if (isOpen())
        close();
    m_error = QFileDevice::NoError;
    setErrorString(QString());
    m_end = false;
    m_failed = false;
    m_runOffset = 0;
    if ((mode & ReadWrite) != ReadOnly || !m_pool) {
        m_error = QFileDevice::OpenError;
        return false;
    }
    auto state = std::make_shared<State>(m_fileName);
    if (!state->inner.open(ReadOnly)) {
        m_error = QFileDevice::OpenError;
        setErrorString(state->inner.errorString());
        return false;
    }
    m_physicalSize = state->inner.size();
    State *raw = state.get();
    state->packed = std::make_unique<ReadAhead>([raw](char *data, int len) { return int(raw->inner.read(data, len)); },
                                                [raw] { return raw->inner.errorString(); }, ReadChunk, 8);
    state->packed->start();
    state->pool = m_pool;
    state->maxRuns = qBound(size_t(4), size_t(2 * m_pool->threadCount() + 2), QueueBytes / RunBytes);
    m_state = state;
    m_reader = std::thread([state] {
        state->readerMain();
        {
            std::lock_guard<std::mutex> lock(state->mutex);
            state->readerDone = true;
        }
        state->changed.notify_all();
    });
    setOpenMode(ReadOnly | Unbuffered);
    QIODevice::seek(0);
    return true;
}

void ParallelFlakedFile::close()
{
    if (!m_state) {
        if (isOpen())
            QIODevice::close();
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        m_state->stopping = true;
    }
    m_state->changed.notify_all();
    m_state->packed->stop();
    m_reader.join();
    // Runs still with the pool hold the state and skip their work.
    m_state->inner.close();
    m_state.reset();
    const QString message = errorString();
    QIODevice::close();
    if (m_error != QFileDevice::NoError)
        setErrorString(message);
}

bool ParallelFlakedFile::atEnd() const
{
    return !isOpen() || m_end;
}

qint64 ParallelFlakedFile::readData(char *data, qint64 maxlen)
{
    if (!m_state)
        return 0;
    State &s = *m_state;
    qint64 total = 0;
    while (total < maxlen && !m_failed) {
        std::shared_ptr<State::Run> run;
        {
            std::unique_lock<std::mutex> lock(s.mutex);
            s.changed.wait(lock, [&] { return (!s.runs.empty() && s.runs.front()->done) || (s.runs.empty() && s.readerDone); });
            if (s.runs.empty())
                break;
            run = s.runs.front();
        }
        const qint64 n = qMin<qint64>(maxlen - total, qint64(run->output.size()) - m_runOffset);
        if (n > 0) {
            std::memcpy(data + total, run->output.constData() + m_runOffset, size_t(n));
            m_runOffset += int(n);
            total += n;
        }
        if (size_t(m_runOffset) >= run->output.size()) {
            // The first failure ends the data: nothing after it is handed out.
            if (run->error != QFileDevice::NoError) {
                setFailure(run->error, run->message);
                m_failed = true;
            }
            m_runOffset = 0;
            {
                std::lock_guard<std::mutex> lock(s.mutex);
                s.runs.pop_front();
                if (s.spare.size() < s.maxRuns)
                    s.spare.push_back(std::move(run));
            }
            s.changed.notify_all();
        }
    }
    if (total == 0) {
        m_end = true;
        if (m_error != QFileDevice::NoError)
            return -1;
    }
    return total;
}
