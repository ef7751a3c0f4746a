#include "qpackedscrambledfile.h"
#include "scramble.h"

#include <cstring>

namespace {

// Scramble::unscramblePhysical, run by run: within a run the table index
// advances by one per byte, so the loop is a plain XOR and nibble swap that
// the compiler vectorises. This is the hot path of every install.
void unscrambleRuns(char *data, int len, quint64 offset)
{
    const quint8 *table = Scramble::table().data();
    auto *d = reinterpret_cast<quint8 *>(data);
    while (len > 0) {
        const quint32 low = quint32(offset) & 0xFFFF;
        const quint32 index = Scramble::physicalIndex(offset);
        // The run ends where (offset >> 16) changes or the index wraps.
        const int run = int(qMin<quint32>(quint32(len), qMin(0x10000 - low, 0x10000 - index)));
        const quint8 *t = table + index;
        for (int i = 0; i < run; ++i) {
            const quint8 x = quint8(d[i] ^ t[i]);
            d[i] = quint8((x << 4) | (x >> 4));
        }
        d += run;
        len -= run;
        offset += quint64(run);
    }
}

} // namespace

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
        unscrambleRuns(data, n, quint64(offset));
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
