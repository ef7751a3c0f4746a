#include "qpackedfile.h"
#include "qgzio.h"

#include <QCoreApplication>

#include <climits>

namespace {

// The packed stream is written only for a plain write-only open; any other
// mode, ReadWrite and Append included, reads it.
bool opensForWriting(QIODevice::OpenMode mode)
{
    return mode == QIODevice::WriteOnly || mode == (QIODevice::WriteOnly | QIODevice::Truncate);
}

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
    : m_file(fileName)
    , m_engine(new QGZIO(this))
{
}

QPackedFile::~QPackedFile()
{
    close();
}

QString QPackedFile::fileName() const
{
    return m_file.fileName();
}

void QPackedFile::setFailure(QFileDevice::FileError error, const QString &message)
{
    if (m_error != QFileDevice::NoError)
        return;
    m_error = error;
    setErrorString(message);
}

template <typename Opener>
bool QPackedFile::openWith(OpenMode mode, Opener opener)
{
    if (isOpen() || m_file.isOpen())
        close();
    m_error = QFileDevice::NoError;
    setErrorString(QString());

    if (!opener()) {
        m_error = QFileDevice::OpenError;
        setErrorString(m_file.errorString());
        return false;
    }
    if (!m_engine->open(opensForWriting(mode) ? writeMode(m_level).constData() : "r")) {
        m_file.close();
        m_error = QFileDevice::OpenError;
        setErrorString(tr(CannotStartText));
        return false;
    }
    if (m_engine->error() == QGZIO::IoError)
        setFailure(m_engine->isWriting() ? QFileDevice::WriteError : QFileDevice::ReadError,
                   m_file.errorString());
    // Unbuffered: pos(), ungetChar() and atEnd() speak of what the caller has
    // consumed, so QIODevice must not read ahead.
    setOpenMode(m_file.openMode() | Unbuffered);
    // QIODevice keeps its own position across close(); start it at 0 again.
    QIODevice::seek(0);
    return true;
}

bool QPackedFile::open(OpenMode mode)
{
    return openWith(mode, [&] { return m_file.open(mode); });
}

bool QPackedFile::open(int fd, OpenMode mode)
{
    return openWith(mode, [&] { return m_file.open(fd, mode); });
}

bool QPackedFile::open(FILE *fh, OpenMode mode)
{
    if (mode == ReadOnly)
        m_engine->setBufferSize(65536);
    return openWith(mode, [&] { return m_file.open(fh, mode); });
}

void QPackedFile::close()
{
    if (!m_file.isOpen()) {
        if (isOpen())
            QIODevice::close();
        return;
    }
    const bool writing = m_engine->isWriting();
    const int result = m_engine->close();
    if (writing && result != QGZIO::Ok)
        setFailure(QFileDevice::WriteError,
                   m_file.error() != QFileDevice::NoError ? m_file.errorString()
                                                          : tr(CannotFinishText));
    m_file.close();
    if (writing && m_file.error() != QFileDevice::NoError)
        setFailure(QFileDevice::WriteError, m_file.errorString());

    // QIODevice::close() forgets the error text; keep ours readable.
    const QString message = errorString();
    QIODevice::close();
    if (m_error != QFileDevice::NoError)
        setErrorString(message);
}

bool QPackedFile::finish()
{
    close();
    return m_error == QFileDevice::NoError;
}

qint64 QPackedFile::pos() const
{
    return isOpen() ? m_engine->tell() : 0;
}

qint64 QPackedFile::size() const
{
    return m_file.size();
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
            setFailure(QFileDevice::ReadError, m_file.errorString());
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
        setFailure(QFileDevice::WriteError, m_file.errorString());
        // Bytes already in the stream are reported; a call that placed none fails.
        return n > 0 ? n : -1;
    }
    return n;
}

QByteArray QPackedFile::readAll()
{
    QByteArray result;
    if (!isReadable())
        return result;
    constexpr qint64 Chunk = 65536;
    for (;;) {
        const int have = result.size();
        if (have > INT_MAX - Chunk)
            break;
        result.resize(int(have + Chunk));
        const qint64 n = read(result.data() + have, Chunk);
        result.resize(int(have + qMax<qint64>(n, 0)));
        if (n <= 0)
            break;
    }
    return result;
}

bool QPackedFile::flush()
{
    bool ok = true;
    if (m_engine->isWriting() && m_engine->flush(Z_SYNC_FLUSH) != QGZIO::Ok) {
        ok = false;
        setFailure(QFileDevice::WriteError, m_file.errorString());
    }
    return m_file.flush() && ok;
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
    return int(m_file.read(data, len));
}

int QPackedFile::rawWrite(const char *data, int len)
{
    return int(m_file.write(data, len));
}

int QPackedFile::rawSeek(int offset, int whence)
{
    switch (whence) {
    case 0:
        m_file.seek(offset);
        break;
    case 1:
        m_file.seek(m_file.pos() + offset);
        break;
    case 2:
        m_file.seek(m_file.size());
        break;
    default:
        break;
    }
    return rawPos();
}

int QPackedFile::rawPos()
{
    return int(quint32(quint64(m_file.pos()) & 0xFFFFFFFFu));
}

int QPackedFile::rawFlush()
{
    return m_file.flush() ? 0 : -1;
}
