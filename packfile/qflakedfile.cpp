#include "qflakedfile.h"
#include "flaciodecoder.h"
#include "flacioencoder.h"
#include "readahead.h"
#include "qflacio.h"

#include <QCoreApplication>

#include <climits>
#include <cstring>

static_assert(sizeof(int) == sizeof(FLAC__int32), "decoded samples are handled as int");

namespace {

constexpr int ChunkSize = 1048576;      // one decoded-queue chunk
constexpr int DecoderBatch = 128;       // decoder steps per refill
constexpr qint64 EncodePiece = 4608 * 4 * 8;
constexpr size_t SpareChunks = 4;            // a batch fills at most three chunks
// The packed read-ahead hands the decoder unpacked FLAC stream bytes; the
// decoded one hands the reader payload in the installer's own chunk size.
constexpr int PackedBlock = 256 * 1024;
constexpr int PackedBlocks = 8;
constexpr int DecodedBlock = 1024 * 1024;
constexpr int DecodedBlocks = 3;

// The device has no meta-object, so lupdate finds its texts only through
// QT_TRANSLATE_NOOP; tr() below looks them up in the same context.
[[maybe_unused]] const char *const CannotWriteText = QT_TRANSLATE_NOOP("QFlakedFile", "Cannot write the compressed stream");
[[maybe_unused]] const char *const CannotReadText = QT_TRANSLATE_NOOP("QFlakedFile", "Cannot read the compressed stream");
[[maybe_unused]] const char *const DamagedText = QT_TRANSLATE_NOOP("QFlakedFile", "The compressed stream is damaged");

[[maybe_unused]] QString tr(const char *text)
{
    return QCoreApplication::translate("QFlakedFile", text);
}

} // namespace

QFlakedFile::QFlakedFile(const QString &fileName)
    : PackagedFileDevice(fileName)
    , m_glue(new QFLACIO(this))
{
}

QFlakedFile::~QFlakedFile()
{
    close();
    m_glue.reset();
}

void QFlakedFile::noteWriteFailure()
{
    const QString why = m_below.errorString();
    setFailure(QFileDevice::WriteError, why.isEmpty() ? tr(CannotWriteText) : why);
}

void QFlakedFile::noteReadFailure()
{
    if (m_streamFailed)
        return;
    QString why = m_packedAhead ? m_packedAhead->errorString() : m_below.errorString();
    if (why.isEmpty())
        why = tr(CannotReadText);
    m_streamFailed = true;
    m_streamError = why;
}

void QFlakedFile::noteDamage()
{
    if (m_streamFailed)
        return;
    m_streamFailed = true;
    m_streamError = tr(DamagedText);
}

template <typename Opener>
bool QFlakedFile::openWith(OpenMode mode, Opener opener)
{
    if (!openBelow(opener))
        return false;
    m_writing = opensForWriting(mode);
    m_decoded.clear();
    m_readOffset = 0;
    m_pending.clear();
    m_unget.clear();
    m_end = false;
    m_streamFailed = false;
    m_streamError.clear();
    m_glue->start(m_writing);
    if (m_below.error() != QFileDevice::NoError)
        setFailure(m_below.error(), m_below.errorString());
    if (!m_writing) {
        // From here on the workers own the inner device and the decoded queue;
        // size() answers from this copy.
        m_physicalSize = m_below.size();
        m_packedAhead.reset(new ReadAhead([this](char *data, int len) { return rawRead(data, len); },
                                          [this] { return m_below.errorString(); }, PackedBlock, PackedBlocks));
        m_decodedAhead.reset(new ReadAhead([this](char *data, int len) { return decodeInto(data, len); },
                                           [this] { return m_streamError; }, DecodedBlock, DecodedBlocks));
        // A file of less than a block is over before two threads would have
        // started; it is read in the caller's thread.
        if (m_physicalSize > PackedBlock) {
            m_packedAhead->start();
            m_decodedAhead->start();
        }
    }
    openAs(m_below.openMode());
    return true;
}

bool QFlakedFile::open(OpenMode mode)
{
    return openWith(mode, [&] { return m_below.open(mode); });
}

bool QFlakedFile::open(int fd, OpenMode mode)
{
    return openWith(mode, [&] { return m_below.open(fd, mode); });
}

bool QFlakedFile::open(FILE *fh, OpenMode mode)
{
    return openWith(mode, [&] { return m_below.open(fh, mode); });
}

void QFlakedFile::close()
{
    if (!isOpen() && !m_below.isOpen())
        return;
    if (m_writing) {
        const char zero = 0;
        while (!m_pending.empty())
            writeData(&zero, 1);
    }
    stopReading();
    if (!m_glue->stop() && m_writing)
        noteWriteFailure();
    closeBelow(m_writing);

    m_decoded.clear();
    m_readOffset = 0;
    m_pending.clear();
    m_unget.clear();
    m_writing = false;
}

void QFlakedFile::stopReading()
{
    // The decoding worker reads from the packed one: stop it first, so that
    // the packed worker is never stopped under a reader.
    m_decodedAhead.reset();
    m_packedAhead.reset();
}

qint64 QFlakedFile::pos() const
{
    return 0;
}

qint64 QFlakedFile::size() const
{
    return m_packedAhead ? m_physicalSize : m_below.size();
}

int QFlakedFile::readStream(char *data, int len)
{
    return m_packedAhead ? m_packedAhead->read(data, len) : rawRead(data, len);
}

bool QFlakedFile::seek(qint64 pos)
{
    Q_UNUSED(pos)
    return false;
}

bool QFlakedFile::atEnd() const
{
    return !isOpen() || m_end;
}

qint64 QFlakedFile::readData(char *data, qint64 maxlen)
{
    if (!isOpen() || m_writing)
        return 0;
    qint64 total = 0;
    if (!m_unget.isEmpty() && maxlen > 0) {
        const int n = int(qMin<qint64>(maxlen, m_unget.size()));
        std::memcpy(data, m_unget.constData(), size_t(n));
        m_unget.remove(0, n);
        total = n;
    }
    while (total < maxlen) {
        const int want = int(qMin<qint64>(maxlen - total, INT_MAX));
        const int n = m_decodedAhead ? m_decodedAhead->read(data + total, want) : decodeInto(data + total, want);
        if (n > 0) {
            total += n;
            continue;
        }
        m_end = true;
        if (n < 0) {
            // Damage below is a failure of this device, never a plain end of data.
            const QString why = m_decodedAhead ? m_decodedAhead->errorString() : m_streamError;
            setFailure(QFileDevice::ReadError, why.isEmpty() ? tr(DamagedText) : why);
            return total > 0 ? total : -1;
        }
        return total;
    }
    return total;
}

// Runs on the decoding worker: the payload in order, 0 at its end, -1 once
// everything decoded before damage was handed out.
int QFlakedFile::decodeInto(char *data, int len)
{
    int n = takeDecoded(data, len);
    if (n == 0 && !m_streamFailed) {
        decodeBatch();
        n = takeDecoded(data, len);
    }
    if (n == 0 && m_streamFailed)
        return -1;
    return n;
}

void QFlakedFile::decodeBatch()
{
    FLACIODecoder *decoder = m_glue->decoder();
    if (!decoder)
        return;
    for (int i = 0; i < DecoderBatch; ++i) {
        // Steps after the end or a fatal error would do nothing, and after
        // damage nothing they decode is used.
        if (!decoder->process_single() || m_streamFailed)
            break;
        const FLAC__StreamDecoderState state = decoder->get_state();
        if (state == FLAC__STREAM_DECODER_END_OF_STREAM || state == FLAC__STREAM_DECODER_ABORTED)
            break;
    }
}

qint64 QFlakedFile::writeData(const char *data, qint64 len)
{
    if (!isOpen())
        return 0;
    FLACIOEncoder *encoder = m_glue->encoder();
    if (!encoder)
        return -1;

    // Whole groups go to the encoder from one reused buffer; the 0 to 3 bytes
    // of an unfinished group wait in m_pending for the next call.
    m_samples.resize(size_t(EncodePiece) + 3);
    int *samples = m_samples.data();
    for (qint64 done = 0; done < len;) {
        const size_t held = m_pending.size();
        std::copy(m_pending.begin(), m_pending.end(), samples);
        const qint64 piece = qMin(EncodePiece, len - done);
        const auto *bytes = reinterpret_cast<const signed char *>(data + done);
        for (qint64 i = 0; i < piece; ++i)
            samples[held + size_t(i)] = bytes[i];
        done += piece;

        const size_t count = held + size_t(piece);
        const size_t whole = count / 4 * 4;
        if (whole && !encoder->process_interleaved(samples, uint32_t(whole / 4)))
            noteWriteFailure();
        m_pending.assign(samples + whole, samples + count);
    }
    return error() == QFileDevice::NoError ? len : -1;
}

int QFlakedFile::takeDecoded(char *data, int maxlen)
{
    int copied = 0;
    while (!m_decoded.empty() && copied < maxlen) {
        const QByteArray &first = m_decoded.front();
        const int n = qMin(maxlen - copied, first.size() - m_readOffset);
        if (n > 0) {
            std::memcpy(data + copied, first.constData() + m_readOffset, size_t(n));
            m_readOffset += n;
            copied += n;
        }
        while (!m_decoded.empty() && m_readOffset >= m_decoded.front().size()) {
            m_readOffset -= m_decoded.front().size();
            // Keep full-size chunks for reuse: a refill would otherwise map
            // and fault in fresh megabytes every time.
            if (m_decoded.front().capacity() >= ChunkSize && m_spareChunks.size() < SpareChunks) {
                m_spareChunks.push_back(std::move(m_decoded.front()));
                m_spareChunks.back().resize(0);
            }
            m_decoded.pop_front();
        }
    }
    return copied;
}

QByteArray &QFlakedFile::chunkWithRoom()
{
    if (m_decoded.empty() || m_decoded.back().size() >= ChunkSize) {
        QByteArray chunk;
        if (!m_spareChunks.empty()) {
            chunk = std::move(m_spareChunks.back());
            m_spareChunks.pop_back();
            chunk.resize(0);
        } else {
            // A small container never fills a whole chunk.
            chunk.reserve(int(qBound<qint64>(64 * 1024, 8 * m_physicalSize, ChunkSize)));
        }
        m_decoded.push_back(std::move(chunk));
    }
    return m_decoded.back();
}

void QFlakedFile::appendDecoded(const int *samples, int count)
{
    while (count > 0) {
        QByteArray &last = chunkWithRoom();
        const int old = last.size();
        const int n = qMin(count, ChunkSize - old);
        last.resize(old + n);
        char *out = last.data() + old;
        for (int i = 0; i < n; ++i)
            out[i] = char(samples[i]);
        samples += n;
        count -= n;
    }
}

// GCC 12 at -O3 takes the freshly resized chunk for Qt's shared empty array
// and warns about writes it cannot see are in bounds.
#if defined(Q_CC_GNU) && !defined(Q_CC_CLANG)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wstringop-overflow"
#endif
void QFlakedFile::decodedFrame(const int *const channels[], int count)
{
    // Interleaves straight into the queue: sample i of channels 0..3 becomes
    // bytes 4i..4i+3, each the low 8 bits of its sample. After damage the
    // decoder still delivers frames (silence for a CRC failure): none is real.
    if (m_streamFailed)
        return;
    const int frames = count / 4;
    const int *c0 = channels[0];
    const int *c1 = channels[1];
    const int *c2 = channels[2];
    const int *c3 = channels[3];
    int i = 0;
    while (i < frames) {
        QByteArray &last = chunkWithRoom();
        const int old = last.size();
        const int n = qMin(frames - i, (ChunkSize - old) / 4);
        if (n == 0) {
            // Less than a group of room left (a chunk begun by ungetChar).
            const int group[4] = { c0[i], c1[i], c2[i], c3[i] };
            appendDecoded(group, 4);
            ++i;
            continue;
        }
        last.resize(old + 4 * n);
        char *out = last.data() + old;
        for (const int end = i + n; i < end; ++i) {
            out[0] = char(c0[i]);
            out[1] = char(c1[i]);
            out[2] = char(c2[i]);
            out[3] = char(c3[i]);
            out += 4;
        }
    }
}
#if defined(Q_CC_GNU) && !defined(Q_CC_CLANG)
#pragma GCC diagnostic pop
#endif

bool QFlakedFile::getChar(char *c)
{
    char ch;
    if (readData(&ch, 1) != 1)
        return false;
    if (c)
        *c = ch;
    return true;
}

bool QFlakedFile::putChar(char c)
{
    return writeData(&c, 1) == 1;
}

bool QFlakedFile::ungetChar(char c)
{
    if (!isOpen())
        return false;
    if (m_decodedAhead) {
        m_unget.prepend(c);
        m_end = false;
        return true;
    }
    if (m_readOffset > 0) {
        --m_readOffset;
        m_decoded.front()[m_readOffset] = c;
    } else {
        m_decoded.push_front(QByteArray(1, c));
    }
    return true;
}

bool QFlakedFile::flush()
{
    // Reading leaves nothing to flush, and the worker owns the inner device.
    if (m_packedAhead || m_below.flush())
        return true;
    if (m_writing)
        noteWriteFailure();
    return false;
}

int QFlakedFile::rawRead(char *data, int len)
{
    return readBelow(data, len);
}

int QFlakedFile::rawWrite(const char *data, int len)
{
    return writeBelow(data, len);
}

int QFlakedFile::rawSeek(int offset, int whence)
{
    return seekBelow(offset, whence);
}

int QFlakedFile::rawPos()
{
    return belowPos();
}

int QFlakedFile::rawFlush()
{
    return flushBelow();
}
