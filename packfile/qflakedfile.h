#ifndef QFLAKEDFILE_H
#define QFLAKEDFILE_H

#include "packagedfiledevice.h"
#include "qpackedscrambledfile.h"

#include <QByteArray>

#include <cstdio>
#include <deque>
#include <memory>
#include <vector>

class ReadAhead;
class QFLACIO;

// A package data file: arbitrary bytes kept as a lossless FLAC stream (every
// four bytes one sample of four 8-bit channels), which is itself packed and
// scrambled through a QPackedScrambledFile. Read from start to end or written
// from start to end; it has no position and cannot seek.
//
// The payload is padded with zero bytes to a multiple of four at close().
// size() is the physical size, so read in a loop (or with this readAll())
// rather than with QIODevice::readAll().
//
// Failures stay readable after close(): error() and errorString() keep the
// first one until the next open, and finish() closes and reports it. A write
// that meets an earlier failure returns -1.
//
// While open for reading, two workers read ahead, each bounded to a few blocks:
// one unpacks the inner device (rawRead() is called on it), the other decodes
// FLAC frames (takeDecoded(), appendDecoded() and decodedFrame() run there).
// The raw hooks and the decoded queue must not be touched from outside until
// close().
//
// Damage is a failed read, never an end of data: a FLAC frame whose CRC fails
// or that loses sync, a packed stream whose data, CRC-32 or length is wrong, a
// physical read that fails or ends early. Every byte decoded before the damage
// is delivered; then read() returns -1 and errorString() says why. Nothing the
// decoder makes of a damaged frame is ever delivered.
class QFlakedFile : public PackagedFileDevice<QPackedScrambledFile>
{
public:
    explicit QFlakedFile(const QString &fileName);
    ~QFlakedFile() override;

    bool open(OpenMode mode) override;
    void close() override;
    qint64 pos() const override;
    qint64 size() const override;
    bool seek(qint64 pos) override;
    bool atEnd() const override;

    virtual bool open(int fd, OpenMode mode);
    virtual bool open(FILE *fh, OpenMode mode);
    virtual bool flush();
    virtual bool getChar(char *c);
    virtual bool putChar(char c);
    virtual bool ungetChar(char c);

    virtual int takeDecoded(char *data, int maxlen);
    virtual void appendDecoded(const int *samples, int count);
    virtual void decodedFrame(const int *const channels[], int count);

    virtual int rawRead(char *data, int len);
    virtual int rawWrite(const char *data, int len);
    virtual int rawSeek(int offset, int whence);
    virtual int rawPos();
    virtual int rawFlush();

    // The deflate level of the packed layer for the next open for writing
    // (see QPackedFile::setCompressionLevel).
    void setCompressionLevel(int level) { m_below.setCompressionLevel(level); }

protected:
    qint64 readData(char *data, qint64 maxlen) override;
    qint64 writeData(const char *data, qint64 len) override;

private:
    friend class QFLACIO;

    template <typename Opener>
    bool openWith(OpenMode mode, Opener opener);
    void decodeBatch();
    int readStream(char *data, int len);
    QByteArray &chunkWithRoom();
    void noteWriteFailure();
    void noteReadFailure();
    void noteDamage();
    int decodeInto(char *data, int len);
    void stopReading();

    std::unique_ptr<QFLACIO> m_glue;
    bool m_end = false;
    std::deque<QByteArray> m_decoded;
    int m_readOffset = 0;
    std::vector<int> m_pending;
    std::vector<int> m_samples;

    // Decoder side: the first damage or failure below the decoder. Once it is
    // set, nothing more is queued and the decoded stream fails after what was
    // queued before.
    bool m_streamFailed = false;
    QString m_streamError;
    // Bytes given back by ungetChar() while the decoded queue belongs to the decoding worker.
    QByteArray m_unget;

    bool m_writing = false;
    std::unique_ptr<ReadAhead> m_packedAhead;
    std::unique_ptr<ReadAhead> m_decodedAhead;
    qint64 m_physicalSize = 0;
    std::vector<QByteArray> m_spareChunks;
};

#endif // QFLAKEDFILE_H
