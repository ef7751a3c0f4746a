#include "qpackedfile.h"
#include "qgzio.h"

#include <QCoreApplication>

namespace {

// The device has no meta-object, so lupdate finds its texts only through
// QT_TRANSLATE_NOOP; tr() below looks them up in the same context.
[[maybe_unused]] const char *const CannotStartText = QT_TRANSLATE_NOOP("QPackedFile", "Cannot start the packed stream");
[[maybe_unused]] const char *const CannotFinishText = QT_TRANSLATE_NOOP("QPackedFile", "Cannot finish the packed stream");
[[maybe_unused]] const char *const DamagedText = QT_TRANSLATE_NOOP("QPackedFile", "The packed data is damaged");

[[maybe_unused]] QString tr(const char *text)
{
    return QCoreApplication::translate("QPackedFile", text);
}

// The codec's mode letters: "w9" by default; Huffman-only is level 1 with the
// strategy letter, since zlib ignores the level for that strategy.
QByteArray writeMode(int level)
{
    if (level == QPackedFile::HuffmanOnly)
        return QByteArrayLiteral("w1h");
    return "w" + QByteArray::number(qBound(0, level, 9));
}

} // namespace

QPackedFile::QPackedFile(const QString &fileName)
    : PackagedFileDevice(fileName)
    , m_engine(new QGZIO(this))
{
}

QPackedFile::~QPackedFile()
{
    close();
}

template <typename Opener>
bool QPackedFile::openWith(OpenMode mode, Opener opener)
{
    if (!openBelow(opener))
        return false;
    if (!m_engine->open(opensForWriting(mode) ? writeMode(m_level).constData() : "r")) {
        m_below.close();
        setFailure(QFileDevice::OpenError, tr(CannotStartText));
        return false;
    }
    if (m_engine->error() == QGZIO::IoError)
        setFailure(m_engine->isWriting() ? QFileDevice::WriteError : QFileDevice::ReadError,
                   m_below.errorString());
    // Unbuffered: pos(), ungetChar() and atEnd() speak of what the caller has
    // consumed, so QIODevice must not read ahead.
    openAs(m_below.openMode() | Unbuffered);
    return true;
}

bool QPackedFile::open(OpenMode mode)
{
    return openWith(mode, [&] { return m_below.open(mode); });
}

bool QPackedFile::open(int fd, OpenMode mode)
{
    return openWith(mode, [&] { return m_below.open(fd, mode); });
}

bool QPackedFile::open(FILE *fh, OpenMode mode)
{
    if (mode == ReadOnly)
        m_engine->setBufferSize(65536);
    return openWith(mode, [&] { return m_below.open(fh, mode); });
}

void QPackedFile::close()
{
    if (!m_below.isOpen()) {
        if (isOpen())
            QIODevice::close();
        return;
    }
    const bool writing = m_engine->isWriting();
    const int result = m_engine->close();
    if (writing && result != QGZIO::Ok)
        setFailure(QFileDevice::WriteError,
                   m_below.error() != QFileDevice::NoError ? m_below.errorString()
                                                           : tr(CannotFinishText));
    closeBelow(writing);
}

qint64 QPackedFile::pos() const
{
    return isOpen() ? m_engine->tell() : 0;
}

qint64 QPackedFile::size() const
{
    return m_below.size();
}

bool QPackedFile::seek(qint64 pos)
{
    if (!isOpen() || pos < 0)
        return false;
    return m_engine->seek(pos, 0) == pos;
}

bool QPackedFile::atEnd() const
{
    if (!isOpen())
        return true;
    if (!m_engine->isReading())
        return false;
    // A stream in error delivers nothing more either.
    const int err = m_engine->error();
    return m_engine->inputEnded() || err == QGZIO::StreamEnd || err == QGZIO::DataError
            || err == QGZIO::IoError;
}

qint64 QPackedFile::readData(char *data, qint64 maxlen)
{
    if (!isOpen())
        return 0;
    const qint64 n = m_engine->read(data, maxlen);
    if (n >= 0)
        return n;
    if (n == -1) {
        if (m_engine->error() == QGZIO::IoError)
            setFailure(QFileDevice::ReadError, m_below.errorString());
        else
            setFailure(QFileDevice::ReadError, tr(DamagedText));
    }
    return -1;
}

qint64 QPackedFile::writeData(const char *data, qint64 len)
{
    if (!isOpen())
        return 0;
    const qint64 n = m_engine->write(data, len);
    if (n == -2)
        return -1;
    if (m_engine->error() == QGZIO::IoError) {
        setFailure(QFileDevice::WriteError, m_below.errorString());
        // Bytes already in the stream are reported; a call that placed none fails.
        return n > 0 ? n : -1;
    }
    return n;
}

bool QPackedFile::flush()
{
    const bool writing = m_engine->isWriting();
    bool ok = !writing || m_engine->flush(Z_SYNC_FLUSH) == QGZIO::Ok;
    ok = m_below.flush() && ok;
    // The physical file buffers too: a full disk often shows only here.
    if (!ok && writing)
        setFailure(QFileDevice::WriteError, m_below.errorString());
    return ok;
}

bool QPackedFile::getChar(char *c)
{
    const int ch = m_engine->getChar();
    if (ch < 0)
        return false;
    if (c)
        *c = char(ch);
    return true;
}

bool QPackedFile::putChar(char c)
{
    return m_engine->putChar(static_cast<unsigned char>(c)) >= 0;
}

bool QPackedFile::ungetChar(char c)
{
    return m_engine->ungetChar(static_cast<unsigned char>(c)) >= 0;
}

int QPackedFile::rawRead(char *data, int len)
{
    return readBelow(data, len);
}

int QPackedFile::rawWrite(const char *data, int len)
{
    return writeBelow(data, len);
}

int QPackedFile::rawSeek(int offset, int whence)
{
    return seekBelow(offset, whence);
}

int QPackedFile::rawPos()
{
    return belowPos();
}

int QPackedFile::rawFlush()
{
    return flushBelow();
}
