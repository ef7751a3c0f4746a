#include "qpackedscrambledfile.h"
#include "scramble.h"

#include <cstring>

QPackedScrambledFile::QPackedScrambledFile(const QString &fileName)
    : QPackedFile(fileName)
{
}

QPackedScrambledFile::~QPackedScrambledFile()
{
    // Finish the stream here: once this destructor returns, the trailer would
    // be written through QPackedFile's hooks, unscrambled.
    close();
}

int QPackedScrambledFile::rawRead(char *data, int len)
{
    const qint64 offset = physicalPos();
    const int n = QPackedFile::rawRead(data, len);
    if (n > 0)
        Scramble::unscramblePhysical(data, n, quint64(offset));
    return n;
}

int QPackedScrambledFile::rawWrite(const char *data, int len)
{
    if (len <= 0)
        return QPackedFile::rawWrite(data, len);
    if (m_scratch.size() < len)
        m_scratch.resize(len);
    char *copy = m_scratch.data();
    std::memcpy(copy, data, size_t(len));
    Scramble::scramblePhysical(copy, len, quint64(physicalPos()));
    return QPackedFile::rawWrite(copy, len);
}
