#ifndef QPACKEDFILE_H
#define QPACKEDFILE_H

#include "packagedfiledevice.h"

#include <QFile>

#include <cstdio>
#include <memory>

class QGZIO;

// A file in the packed (deflate) form, read and written as its uncompressed
// bytes. Owns the physical QFile and the QGZIO codec; the codec reaches the
// file only through the raw hooks, which subclasses may transform.
//
// pos() is the uncompressed position, size() the physical (compressed) size.
// Because of that, read in a loop rather than with QIODevice::readAll(), which
// would size its result from size(); this readAll() does the loop.
//
// Failures stay readable after close(): error() and errorString() keep the
// first one until the next open, and finish() closes and reports it.
class QPackedFile : public PackagedFileDevice<QFile>
{
public:
    explicit QPackedFile(const QString &fileName);
    ~QPackedFile() override;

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

    virtual int rawRead(char *data, int len);
    virtual int rawWrite(const char *data, int len);
    virtual int rawSeek(int offset, int whence);
    virtual int rawPos();
    virtual int rawFlush();

    // How the next open for writing deflates: a level from 0 (stored blocks)
    // to 9, or HuffmanOnly. Any of them is a raw-deflate stream that every
    // reader inflates; they differ only in size and speed. 9 unless set.
    static constexpr int HuffmanOnly = -2;
    void setCompressionLevel(int level) { m_level = level; }
    int compressionLevel() const { return m_level; }

protected:
    qint64 readData(char *data, qint64 maxlen) override;
    qint64 writeData(const char *data, qint64 len) override;

    // 64-bit position of the physical file, for the scrambling layer.
    qint64 physicalPos() const { return m_below.pos(); }

private:
    template <typename Opener>
    bool openWith(OpenMode mode, Opener opener);

    std::unique_ptr<QGZIO> m_engine;
    int m_level = 9;
};

#endif // QPACKEDFILE_H
