/*
 * Implements the packed-stream codec over the owner's raw hooks. open() reads the mode letters,
 * starts a raw deflate or inflate stream and writes or checks the member header. read() first
 * hands back any pushed-back byte, then either copies bytes unchanged (transparent) or inflates
 * members, checking each trailer before looking for the next header. write() deflates into
 * m_outbuf, and flush() and close() drain it, with close() adding the CRC and length trailer.
 * m_err is the shared state: after IoError or DataError, read() and seek() refuse until rewind(),
 * and write() refuses after IoError.
 */
#include "qgzio.h"
#include "qpackedfile.h"

#include <climits>
#include <cstring>
#include <new>

namespace {

constexpr unsigned char Magic0 = 0x49;   // 'I'
constexpr unsigned char Magic1 = 0x44;   // 'D'
// checkHeader() requires the byte after the magic to equal MethodMarker, and it reads the flags
// byte XORed with FlagXor.
constexpr int MethodMarker = 0x33;
constexpr int FlagXor = 0x03;

// Flag bits after the XOR is removed.
constexpr int HeadCrc = 0x02;
constexpr int ExtraField = 0x04;
constexpr int OrigName = 0x08;
constexpr int Comment = 0x10;
// Any of these bits still set once the XOR is removed makes the header a DataError.
constexpr int Reserved = 0xE0;

// Every member written here starts with these ten bytes; its flags byte XORed with FlagXor gives
// zero, so no optional fields follow.
constexpr char WrittenHeader[10] = { 0x49, 0x44, 0x33, 0x03, 0, 0, 0, 0, 0, 0x03 };

// zlib counts in uInt; larger requests are served in pieces of this size.
constexpr qint64 MaxPiece = qint64(1) << 30;

} // namespace

QGZIO::QGZIO(QPackedFile *owner)
    : m_owner(owner)
{
    // Zeroed allocator fields make zlib use its default allocators when a stream is initialised.
    std::memset(&m_stream, 0, sizeof m_stream);
}

QGZIO::~QGZIO()
{
    // A stream still open for writing is only released here; no trailer is written, so close()
    // must come first.
    freeStream();
}

// Each hook forwards to the owner, so the codec never touches the physical file itself.
int QGZIO::rawRead(char *data, int len) { return m_owner->rawRead(data, len); }
int QGZIO::rawWrite(const char *data, int len) { return m_owner->rawWrite(data, len); }
int QGZIO::rawSeek(int offset, int whence) { return m_owner->rawSeek(offset, whence); }
int QGZIO::rawPos() { return m_owner->rawPos(); }
int QGZIO::rawFlush() { return m_owner->rawFlush(); }

void QGZIO::reset()
{
    m_err = Ok;
    m_inputEnded = false;
    m_transparent = 0;
    // crc32() with a null buffer returns zlib's initial CRC value.
    m_crc = crc32(0, nullptr, 0);
    m_in = m_out = 0;
    m_start = 0;
    m_back = -1;
    m_backIsLast = false;
}

void QGZIO::freeStream()
{
    // The zlib end call must match the init call for the mode; m_mode 0 afterwards makes isOpen()
    // false.
    if (m_mode == 'w')
        deflateEnd(&m_stream);
    else if (m_mode == 'r')
        inflateEnd(&m_stream);
    std::memset(&m_stream, 0, sizeof m_stream);
    m_inbuf.reset();
    m_outbuf.reset();
    m_mode = 0;
}

// crc32() takes a uInt length, so long spans go in pieces of MaxPiece; for example, 3 GiB is three
// 1 GiB calls.
void QGZIO::updateCrc(const unsigned char *data, qint64 len)
{
    while (len > 0) {
        const uInt piece = uInt(qMin(len, MaxPiece));
        m_crc = crc32(m_crc, data, piece);
        data += piece;
        len -= piece;
    }
}

bool QGZIO::open(const char *mode)
{
    // Reopening closes first, which in write mode finishes the old stream with its trailer.
    if (m_mode)
        close();
    reset();

    int level = Z_DEFAULT_COMPRESSION;
    int strategy = Z_DEFAULT_STRATEGY;
    char direction = 0;
    // Later letters override earlier ones and only the last digit counts; "w9h" gives level 9 with
    // Huffman-only, and a digit in read mode is ignored.
    for (const char *p = mode; p && *p; ++p) {
        switch (*p) {
        case 'r': direction = 'r'; break;
        case 'w':
        case 'a': direction = 'w'; break;
        case 'f': strategy = Z_FILTERED; break;
        case 'h': strategy = Z_HUFFMAN_ONLY; break;
        case 'R': strategy = Z_RLE; break;
        default:
            if (*p >= '0' && *p <= '9')
                level = *p - '0';
            break;
        }
    }
    if (!direction)
        return false;

    std::memset(&m_stream, 0, sizeof m_stream);
    if (direction == 'w') {
        // Negative window bits give raw deflate with no zlib wrapper, because this code writes its
        // own header and trailer.
        if (deflateInit2(&m_stream, level, Z_DEFLATED, -MAX_WBITS, 8, strategy) != Z_OK)
            return false;
        m_outbuf.reset(new (std::nothrow) unsigned char[size_t(m_bufferSize)]);
        if (!m_outbuf) {
            deflateEnd(&m_stream);
            return false;
        }
        m_mode = 'w';
        m_stream.next_out = m_outbuf.get();
        m_stream.avail_out = uInt(m_bufferSize);
        // A header that does not reach the file makes every later write fail.
        if (rawWrite(WrittenHeader, int(sizeof WrittenHeader)) != int(sizeof WrittenHeader))
            m_err = IoError;
        // m_start is the offset where the deflate data begins.
        m_start = sizeof WrittenHeader;
        return true;
    }

    m_inbuf.reset(new (std::nothrow) unsigned char[size_t(m_bufferSize)]);
    if (!m_inbuf || inflateInit2(&m_stream, -MAX_WBITS) != Z_OK) {
        m_inbuf.reset();
        return false;
    }
    m_mode = 'r';
    m_stream.next_in = m_inbuf.get();
    m_stream.avail_in = 0;
    // checkHeader() reads ahead into m_inbuf. The data start is therefore the raw position minus
    // the bytes still buffered: a 16384-byte read with a 10-byte header leaves 16374, so m_start
    // is 10. A transparent stream consumes nothing, so m_start is where the read began.
    checkHeader(true);
    m_start = qint64(quint32(rawPos())) - qint64(m_stream.avail_in);
    return true;
}

void QGZIO::refillInput()
{
    // next_in and avail_in are reset before reading, so a failed read leaves an empty buffer
    // rather than stale bytes.
    m_stream.next_in = m_inbuf.get();
    m_stream.avail_in = 0;
    const int n = rawRead(reinterpret_cast<char *>(m_inbuf.get()), m_bufferSize);
    if (n <= 0) {
        // A failed raw read is an I/O error, never a count.
        m_inputEnded = true;
        if (n < 0)
            m_err = IoError;
        return;
    }
    m_stream.avail_in = uInt(n);
}

int QGZIO::getByte()
{
    // Once the input has ended, no further raw read is tried; each later call returns -1.
    if (m_stream.avail_in == 0) {
        if (m_inputEnded)
            return -1;
        refillInput();
        if (m_stream.avail_in == 0)
            return -1;
    }
    --m_stream.avail_in;
    return *m_stream.next_in++;
}

bool QGZIO::getLong(quint32 *value)
{
    quint32 x = 0;
    for (int i = 0; i < 4; ++i) {
        const int c = getByte();
        if (c < 0)
            return false;
        // Little-endian: bytes 01 02 03 04 give 0x04030201.
        x |= quint32(c) << (8 * i);
    }
    *value = x;
    return true;
}

bool QGZIO::putLong(quint32 value)
{
    for (int i = 0; i < 4; ++i) {
        const char c = char(value & 0xFF);
        // One raw write per byte, lowest byte first, matching getLong().
        if (rawWrite(&c, 1) != 1)
            return false;
        value >>= 8;
    }
    return true;
}

// At the start of the stream a missing magic means "not packed"; after a
// member it only means the stream is over (trailing bytes are ignored), and
// must not turn the stream transparent for a later rewind.
void QGZIO::checkHeader(bool atStreamStart)
{
    uInt len = m_stream.avail_in;
    if (len < 2) {
        // A single leftover byte is moved to the buffer start so that the two magic bytes end up
        // next to each other.
        if (len)
            m_inbuf[0] = m_stream.next_in[0];
        int n = rawRead(reinterpret_cast<char *>(m_inbuf.get()) + len, m_bufferSize >> len);
        if (n <= 0) {
            m_inputEnded = true;
            if (n < 0)
                m_err = IoError;
            n = 0;
        }
        m_stream.avail_in = len + uInt(n);
        m_stream.next_in = m_inbuf.get();
        if (m_err == IoError)
            return;
        if (m_stream.avail_in < 2) {
            // At stream start a single byte marks the stream transparent, so a one-byte file
            // passes through unchanged.
            if (atStreamStart)
                m_transparent = int(m_stream.avail_in);
            return;
        }
    }

    if (m_stream.next_in[0] != Magic0 || m_stream.next_in[1] != Magic1) {
        if (atStreamStart)
            m_transparent = 1;
        return;
    }
    m_stream.avail_in -= 2;
    m_stream.next_in += 2;

    const int method = getByte();
    int flags = getByte();
    if (method != MethodMarker || flags < 0 || ((flags ^ FlagXor) & Reserved)) {
        // An earlier IoError is kept rather than being masked as damage.
        m_err = (m_err == IoError) ? IoError : DataError;
        return;
    }
    flags ^= FlagXor;

    // Skips the six fixed bytes (mtime, xfl, os) without checking them.
    for (int i = 0; i < 6; ++i)
        getByte();
    if (flags & ExtraField) {
        // Either length byte may be missing in a cut-off file (getByte() gives -1).
        const int low = getByte();
        const int high = getByte();
        // The length is little-endian: 0x10 then 0x01 skips 272 bytes.
        int n = (low < 0 || high < 0) ? 0 : low | high << 8;
        while (n-- > 0 && getByte() >= 0) { }
    }
    if (flags & OrigName) {
        int c;
        // The name and the comment each end at a zero byte or at the end of input.
        while ((c = getByte()) > 0) { }
    }
    if (flags & Comment) {
        int c;
        while ((c = getByte()) > 0) { }
    }
    if (flags & HeadCrc) {
        getByte();
        getByte();
    }
    if (m_err != IoError)
        m_err = m_inputEnded ? DataError : Ok;
}

qint64 QGZIO::read(char *data, qint64 len)
{
    if (m_mode != 'r')
        return -2;
    if (m_err == DataError || m_err == IoError)
        return -1;
    if (m_err == StreamEnd)
        return 0;
    if (len <= 0)
        return 0;

    qint64 delivered = 0;
    // A pushed-back byte that was the last one before the end restores StreamEnd, so the next read
    // returns 0.
    if (m_back >= 0) {
        *data++ = char(m_back);
        m_back = -1;
        ++m_out;
        --len;
        delivered = 1;
        if (m_backIsLast) {
            m_backIsLast = false;
            m_err = StreamEnd;
            return 1;
        }
        if (len == 0)
            return 1;
    }

    const qint64 n = m_transparent ? readTransparent(data, len) : readPacked(data, len);
    if (n < 0)
        return delivered ? delivered : -1;
    return delivered + n;
}

qint64 QGZIO::readTransparent(char *data, qint64 len)
{
    // Bytes that checkHeader() left buffered come first, then raw reads go straight into the
    // caller's buffer in int-sized pieces.
    qint64 total = qMin<qint64>(m_stream.avail_in, len);
    if (total > 0) {
        std::memcpy(data, m_stream.next_in, size_t(total));
        m_stream.next_in += total;
        m_stream.avail_in -= uInt(total);
    }
    while (total < len) {
        const int n = rawRead(data + total, int(qMin<qint64>(len - total, MaxPiece)));
        if (n <= 0) {
            m_inputEnded = true;
            if (n < 0)
                m_err = IoError;
            break;
        }
        total += n;
    }
    m_in += total;
    m_out += total;
    // Partial data before an IoError is returned now; the failure shows on the next read through
    // the m_err check.
    if (total == 0 && m_err == IoError)
        return -1;
    return total;
}

qint64 QGZIO::readPacked(char *data, qint64 len)
{
    auto *out = reinterpret_cast<unsigned char *>(data);
    // crcStart marks the first output byte not yet folded into the CRC; the CRC catches up at each
    // member end and on exit.
    const unsigned char *crcStart = out;
    m_stream.next_out = out;
    qint64 remaining = len;

    while (remaining > 0) {
        // After the input has ended, inflate() still runs on whatever is left in the buffer.
        if (m_stream.avail_in == 0 && !m_inputEnded) {
            refillInput();
            if (m_err == IoError)
                break;
        }
        // avail_out is limited to a uInt piece, while next_out carries over between iterations so
        // the output stays contiguous.
        const uInt piece = uInt(qMin(remaining, MaxPiece));
        m_stream.avail_out = piece;
        const uInt inBefore = m_stream.avail_in;
        const int ret = inflate(&m_stream, Z_NO_FLUSH);
        const uInt produced = piece - m_stream.avail_out;
        // m_in and m_out count compressed bytes consumed and uncompressed bytes produced, summed
        // over all members.
        m_in += inBefore - m_stream.avail_in;
        m_out += produced;
        remaining -= produced;

        if (ret == Z_STREAM_END) {
            updateCrc(crcStart, m_stream.next_out - crcStart);
            crcStart = m_stream.next_out;
            quint32 storedCrc = 0;
            quint32 storedLength = 0;
            // The length is checked too: a damaged trailer is damage, even
            // where every data byte arrived sound.
            if (!getLong(&storedCrc) || storedCrc != quint32(m_crc)
                    || !getLong(&storedLength) || storedLength != quint32(m_stream.total_out)) {
                if (m_err != IoError)
                    m_err = DataError;
                break;
            }
            // StreamEnd is set before looking for another header. A missing magic or ended input
            // leaves it set and ends the loop. A sound header sets Ok and the next member is
            // inflated. A header cut short gives DataError.
            m_err = StreamEnd;
            checkHeader(false);
            if (m_err != Ok)
                break;
            inflateReset(&m_stream);
            m_crc = crc32(0, nullptr, 0);
            continue;
        }
        if (ret != Z_OK) {
            // Z_BUF_ERROR here means the input ended inside a member.
            m_err = DataError;
            break;
        }
    }

    // This covers output produced since the last member boundary.
    updateCrc(crcStart, m_stream.next_out - crcStart);
    const qint64 got = len - remaining;
    // Delivered bytes win over an error; -1 is returned only when nothing came out.
    if (got == 0 && (m_err == DataError || m_err == IoError))
        return -1;
    return got;
}

qint64 QGZIO::write(const char *data, qint64 len)
{
    if (m_mode != 'w')
        return -2;
    if (m_err == IoError)
        return -1;
    if (len <= 0)
        return 0;

    qint64 taken = 0;
    while (taken < len) {
        const uInt piece = uInt(qMin(len - taken, MaxPiece));
        m_stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data + taken));
        m_stream.avail_in = piece;
        while (m_stream.avail_in != 0) {
            // When the output buffer is full, all of it is written before deflating more.
            if (m_stream.avail_out == 0) {
                m_stream.next_out = m_outbuf.get();
                if (rawWrite(reinterpret_cast<const char *>(m_outbuf.get()), m_bufferSize) != m_bufferSize) {
                    m_err = IoError;
                    break;
                }
                m_stream.avail_out = uInt(m_bufferSize);
            }
            // Adding avail before the call and subtracting it after leaves the amounts consumed
            // and produced: 100 bytes available before and 0 after adds 100 to m_in.
            m_in += m_stream.avail_in;
            m_out += m_stream.avail_out;
            m_err = deflate(&m_stream, Z_NO_FLUSH);
            m_in -= m_stream.avail_in;
            m_out -= m_stream.avail_out;
            if (m_err != Z_OK)
                break;
        }
        // Only input that deflate actually consumed counts as taken.
        taken += piece - m_stream.avail_in;
        if (m_err != Ok)
            break;
    }
    updateCrc(reinterpret_cast<const unsigned char *>(data), len);
    // The stream keeps no pointer into the caller's data after returning.
    m_stream.next_in = nullptr;
    m_stream.avail_in = 0;
    return taken;
}

int QGZIO::doFlush(int flushMode)
{
    if (m_mode != 'w')
        return Z_STREAM_ERROR;
    // Once a block was lost the stream cannot be completed honestly.
    if (m_err == IoError)
        return IoError;

    m_stream.avail_in = 0;
    bool done = false;
    // Each pass writes the pending output and then deflates with flushMode. The loop is done when
    // deflate left room in the buffer or the stream ended, and one more pass writes what that last
    // call produced.
    for (;;) {
        const uInt len = uInt(m_bufferSize) - m_stream.avail_out;
        if (len != 0) {
            if (rawWrite(reinterpret_cast<const char *>(m_outbuf.get()), int(len)) != int(len)) {
                m_err = IoError;
                return IoError;
            }
            m_stream.next_out = m_outbuf.get();
            m_stream.avail_out = uInt(m_bufferSize);
        }
        if (done)
            break;
        m_out += m_stream.avail_out;
        m_err = deflate(&m_stream, flushMode);
        m_out -= m_stream.avail_out;
        // Z_BUF_ERROR with nothing pending only means no progress was possible, which is not a
        // failure.
        if (len == 0 && m_err == Z_BUF_ERROR)
            m_err = Z_OK;
        done = (m_stream.avail_out != 0 || m_err == Z_STREAM_END);
        if (m_err != Z_OK && m_err != Z_STREAM_END)
            break;
    }
    return m_err == Z_STREAM_END ? Ok : m_err;
}

int QGZIO::flush(int flushMode)
{
    const int result = doFlush(flushMode);
    // The physical flush runs even after a codec failure, but the codec's failure is the one
    // reported.
    const int flushed = rawFlush();
    if (result != Ok)
        return result;
    return flushed == 0 ? (m_err == Z_STREAM_END ? Ok : m_err) : IoError;
}

int QGZIO::close()
{
    if (!m_mode)
        return Ok;
    int result = Ok;
    if (m_mode == 'w') {
        result = doFlush(Z_FINISH);
        // The trailer holds the CRC and then the low 32 bits of the uncompressed byte count, both
        // little-endian, and is written only if finishing succeeded.
        if (result == Ok && (!putLong(quint32(m_crc)) || !putLong(quint32(quint64(m_in) & 0xFFFFFFFFu)))) {
            m_err = IoError;
            result = IoError;
        }
        if (rawFlush() != 0 && result == Ok)
            result = IoError;
    } else {
        // Failures while closing a reading stream are not reported.
        rawFlush();
    }
    freeStream();
    return result;
}

bool QGZIO::rawSeekTo(qint64 target)
{
    if (target < 0)
        return false;
    // The hooks carry 32-bit offsets; far targets are reached in steps.
    if (target <= INT_MAX)
        return quint32(rawSeek(int(target), 0)) == quint32(target);
    if (rawSeek(0, 0) != 0)
        return false;
    // For example, a 5 GiB target takes relative steps of 2147483647, 2147483647 and 1073741826;
    // only the low 32 bits of the final position are checked.
    qint64 left = target;
    while (left > 0) {
        const int step = int(qMin<qint64>(left, INT_MAX));
        rawSeek(step, 1);
        left -= step;
    }
    return quint32(rawPos()) == quint32(target);
}

bool QGZIO::rewind()
{
    if (m_mode != 'r')
        return false;
    // m_transparent is kept, so a rewound stream is decoded the same way; the raw position returns
    // to just after the first header.
    m_err = Ok;
    m_inputEnded = false;
    m_back = -1;
    m_backIsLast = false;
    m_stream.avail_in = 0;
    m_stream.next_in = m_inbuf.get();
    m_crc = crc32(0, nullptr, 0);
    if (!m_transparent)
        inflateReset(&m_stream);
    m_in = m_out = 0;
    return rawSeekTo(m_start);
}

qint64 QGZIO::seek(qint64 offset, int whence)
{
    if (!m_mode || (whence != 0 && whence != 1) || m_err == IoError || m_err == DataError)
        return -1;

    if (m_mode == 'w') {
        // Seeking in write mode only moves forward: it writes zeros from the zero-initialised
        // m_inbuf. With m_in at 100, seek(150, 0) writes 50 zeros and returns 150.
        if (whence == 0)
            offset -= m_in;
        if (offset < 0)
            return -1;
        if (!m_inbuf && offset > 0) {
            m_inbuf.reset(new (std::nothrow) unsigned char[size_t(m_bufferSize)]());
            if (!m_inbuf)
                return -1;
        }
        while (offset > 0) {
            const qint64 piece = qMin<qint64>(m_bufferSize, offset);
            const qint64 n = write(reinterpret_cast<const char *>(m_inbuf.get()), piece);
            if (n <= 0)
                return -1;
            offset -= n;
        }
        return m_in;
    }

    if (whence == 1)
        offset += m_out;
    if (offset < 0)
        return -1;

    // Transparent data maps one to one onto the file, so it seeks directly and drops the buffered
    // input.
    if (m_transparent) {
        m_back = -1;
        m_backIsLast = false;
        m_stream.avail_in = 0;
        m_stream.next_in = m_inbuf.get();
        if (!rawSeekTo(m_start + offset))
            return -1;
        m_inputEnded = false;
        m_in = m_out = offset;
        return offset;
    }

    // A forward target is reached by decompressing from the current position; a backward one
    // rewinds and decompresses from the start. With m_out at 1000, a target of 400 rewinds and
    // then reads 400 bytes.
    if (offset >= m_out) {
        offset -= m_out;
    } else if (!rewind()) {
        return -1;
    }
    if (offset > 0 && !m_outbuf) {
        m_outbuf.reset(new (std::nothrow) unsigned char[size_t(m_bufferSize)]);
        if (!m_outbuf)
            return -1;
    }
    // A pending pushed-back byte counts as one byte skipped.
    if (offset > 0 && m_back >= 0) {
        m_back = -1;
        ++m_out;
        --offset;
        if (m_backIsLast) {
            m_backIsLast = false;
            m_err = StreamEnd;
        }
    }
    while (offset > 0) {
        const qint64 piece = qMin<qint64>(m_bufferSize, offset);
        // m_outbuf serves only as scratch space; the bytes read here are thrown away.
        const qint64 n = read(reinterpret_cast<char *>(m_outbuf.get()), piece);
        if (n <= 0)
            return -1;
        offset -= n;
    }
    return m_out;
}

qint64 QGZIO::tell() const
{
    if (m_mode == 'w')
        return m_in;
    return m_out;
}

int QGZIO::getChar()
{
    unsigned char c;
    return read(reinterpret_cast<char *>(&c), 1) == 1 ? int(c) : -1;
}

int QGZIO::putChar(int c)
{
    const char ch = char(c);
    return write(&ch, 1) == 1 ? (c & 0xFF) : -1;
}

int QGZIO::ungetChar(int c)
{
    if (c < 0 || m_mode != 'r' || m_back >= 0)
        return -1;
    // Only one byte can be pushed back. Clearing m_inputEnded makes the owner's atEnd() false
    // while the byte is pending, and m_backIsLast remembers an ended stream so that read() can
    // restore StreamEnd.
    m_back = c & 0xFF;
    --m_out;
    m_backIsLast = (m_err == StreamEnd);
    if (m_backIsLast)
        m_err = Ok;
    m_inputEnded = false;
    return m_back;
}
