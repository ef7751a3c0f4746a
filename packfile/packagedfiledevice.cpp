/*
 * Bodies of the shared packaged-file device, instantiated below for QFile and
 * QPackedScrambledFile. Opening and closing run through the owned device below, the raw hooks
 * forward to it with 32-bit lengths, and the first failure since open is kept past close() so that
 * finish() can report it.
 */
#include "packagedfiledevice.h"
#include "qpackedscrambledfile.h"

#include <QFile>

#include <climits>

template <typename Below>
bool PackagedFileDevice<Below>::finish()
{
    close();
    return m_error == QFileDevice::NoError;
}

template <typename Below>
QByteArray PackagedFileDevice<Below>::readAll()
{
    QByteArray result;
    if (!isReadable())
        return result;
    constexpr int Chunk = 65536;
    for (;;) {
        const int have = result.size();
        // Stops before the buffer would pass INT_MAX bytes, so the result never overflows
        // QByteArray's int size.
        if (have > INT_MAX - Chunk)
            break;
        result.resize(have + Chunk);
        const qint64 n = read(result.data() + have, Chunk);
        // A negative read counts as zero, trimming the unused chunk off again.
        result.resize(have + int(qMax<qint64>(n, 0)));
        if (n <= 0)
            break;
    }
    return result;
}

template <typename Below>
void PackagedFileDevice<Below>::closeBelow(bool writing)
{
    m_below.close();
    if (writing && m_below.error() != QFileDevice::NoError)
        setFailure(QFileDevice::WriteError, m_below.errorString());

    // QIODevice::close() clears the error text, so it is saved here and put back only when a
    // failure was recorded.
    const QString message = errorString();
    QIODevice::close();
    if (m_error != QFileDevice::NoError)
        setErrorString(message);
}

template <typename Below>
void PackagedFileDevice<Below>::setFailure(QFileDevice::FileError error, const QString &message)
{
    if (m_error != QFileDevice::NoError)
        return;
    m_error = error;
    setErrorString(message);
}

template <typename Below>
int PackagedFileDevice<Below>::seekBelow(int offset, int whence)
{
    switch (whence) {
    case 0:
        m_below.seek(offset);
        break;
    case 1:
        m_below.seek(m_below.pos() + offset);
        break;
    case 2:
        m_below.seek(m_below.size());
        break;
    default:
        break;
    }
    // The result is the low 32 bits of the position below, whether or not the seek succeeded.
    return belowPos();
}

// The two devices: the packed one over the physical file, the FLAC one over
// the packed and scrambled one.
template class PackagedFileDevice<QFile>;
template class PackagedFileDevice<QPackedScrambledFile>;
