#ifndef QGZIO_H
#define QGZIO_H

#include <QtGlobal>
#include <zlib.h>

#include <memory>

class QPackedFile;

// The packed-stream codec: gzip member logic (header, raw deflate, CRC-32 and
// length trailer, concatenated members, seeking by decompression, pass-through
// of data that is not packed) over five raw-I/O hooks that reach the owner's
// physical file instead of a stdio stream.
//
// Packed member layout:
//   49 44 33 (flags ^ 0x03) mtime[4] xfl os [optional fields] deflate... crc32[4] len[4]
//
// Positions and counters are 64-bit, so streams beyond 2 GiB work; the trailer
// keeps the length modulo 2^32 as the format says.
class QGZIO
{
public:
    enum Status {
        Ok = Z_OK,                 // 0
        StreamEnd = Z_STREAM_END,  // 1
        IoError = Z_ERRNO,         // -1
        DataError = Z_DATA_ERROR   // -3
    };

    explicit QGZIO(QPackedFile *owner);
    virtual ~QGZIO();

    QGZIO(const QGZIO &) = delete;
    QGZIO &operator=(const QGZIO &) = delete;

    // The owner's physical file, reached through the owner's hooks.
    virtual int rawRead(char *data, int len);
    virtual int rawWrite(const char *data, int len);
    virtual int rawSeek(int offset, int whence);
    virtual int rawPos();
    virtual int rawFlush();

    // mode: 'r', 'w' or 'a' (as 'w'); a digit sets the level; 'f', 'h', 'R' the strategy.
    bool open(const char *mode);
    // Finishes the stream (trailer in write mode) and frees it. Returns Ok or the failure.
    int close();

    // Uncompressed bytes delivered, 0 at the end, -1 on error, -2 when not reading.
    qint64 read(char *data, qint64 len);
    // Uncompressed bytes taken, -1 after a write error, -2 when not writing.
    qint64 write(const char *data, qint64 len);
    // flushMode is Z_SYNC_FLUSH or Z_FINISH; returns Ok or the failure.
    int flush(int flushMode);
    // whence 0 absolute, 1 relative to the uncompressed position; -1 on failure.
    qint64 seek(qint64 offset, int whence);
    qint64 tell() const;
    bool rewind();

    int getChar();               // the byte, or -1
    int putChar(int c);          // the byte, or -1
    int ungetChar(int c);        // the byte, or -1 when refused

    bool isOpen() const { return m_mode != 0; }
    bool isReading() const { return m_mode == 'r'; }
    bool isWriting() const { return m_mode == 'w'; }
    bool isTransparent() const { return m_transparent != 0; }
    bool inputEnded() const { return m_inputEnded; }
    int error() const { return m_err; }
    qint64 startOffset() const { return m_start; }

    int bufferSize() const { return m_bufferSize; }
    void setBufferSize(int size) { m_bufferSize = size; }

private:
    void reset();
    void freeStream();
    void checkHeader(bool atStreamStart);
    int getByte();
    bool getLong(quint32 *value);
    bool putLong(quint32 value);
    void refillInput();
    void updateCrc(const unsigned char *data, qint64 len);
    bool rawSeekTo(qint64 target);
    int doFlush(int flushMode);
    qint64 readPacked(char *data, qint64 len);
    qint64 readTransparent(char *data, qint64 len);

    QPackedFile *const m_owner;
    int m_bufferSize = 16384;

    z_stream m_stream;
    int m_err = Ok;
    bool m_inputEnded = false;
    std::unique_ptr<unsigned char[]> m_inbuf;
    std::unique_ptr<unsigned char[]> m_outbuf;
    uLong m_crc = 0;
    int m_transparent = 0;
    char m_mode = 0;
    qint64 m_start = 0;
    qint64 m_in = 0;
    qint64 m_out = 0;
    int m_back = -1;
    bool m_backIsLast = false;
};

#endif // QGZIO_H
