#include "scramble.h"

namespace Scramble {

namespace {

// The table is the output of a fixed xorshift32 generator (seed 0x53746F77,
// shifts 13/17/5), one byte per step taken from bits 24..31. Written as a
// generator so that the 64 KiB of values are reviewable; they never change.
constexpr std::array<quint8, TableSize> makeTable()
{
    std::array<quint8, TableSize> t{};
    quint32 x = 0x53746F77u;
    for (int i = 0; i < TableSize; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        t[i] = quint8(x >> 24);
    }
    return t;
}

constexpr std::array<quint8, TableSize> theTable = makeTable();


} // namespace

const std::array<quint8, TableSize> &table()
{
    return theTable;
}

// Within a run the table index advances by one per byte, so the inner loops
// are a plain XOR and nibble swap that the compiler vectorises. A run ends
// where (offset >> 16) changes or the index wraps.
namespace {
template <typename Transform>
void physicalRuns(char *data, qint64 len, quint64 offset, Transform transform)
{
    auto *d = reinterpret_cast<quint8 *>(data);
    while (len > 0) {
        const quint32 low = quint32(offset) & 0xFFFF;
        const quint32 index = physicalIndex(offset);
        const qint64 run = qMin<qint64>(len, qMin(0x10000 - low, 0x10000 - index));
        transform(d, theTable.data() + index, run);
        d += run;
        len -= run;
        offset += quint64(run);
    }
}
} // namespace

void scramblePhysical(char *data, qint64 len, quint64 offset)
{
    physicalRuns(data, len, offset, [](quint8 *d, const quint8 *t, qint64 n) {
        for (qint64 i = 0; i < n; ++i)
            d[i] = quint8(((d[i] << 4) | (d[i] >> 4)) ^ t[i]);
    });
}

void unscramblePhysical(char *data, qint64 len, quint64 offset)
{
    physicalRuns(data, len, offset, [](quint8 *d, const quint8 *t, qint64 n) {
        for (qint64 i = 0; i < n; ++i) {
            const quint8 x = quint8(d[i] ^ t[i]);
            d[i] = quint8((x << 4) | (x >> 4));
        }
    });
}

// The installed rule's index runs on by one per byte and wraps at 64 KiB: in
// each run the loop is a nibble swap and two XORs, which the compiler vectorises.
void scrambleInstalled(char *data, qint64 len, quint64 position)
{
    auto *d = reinterpret_cast<quint8 *>(data);
    quint32 idx = quint32((position + K) & 0xFFFF);
    while (len > 0) {
        const qint64 run = qMin<qint64>(len, 0x10000 - idx);
        const quint8 *t = theTable.data() + idx;
        for (qint64 i = 0; i < run; ++i)
            d[i] = quint8(((d[i] << 4) | (d[i] >> 4)) ^ t[i] ^ M);
        d += run;
        len -= run;
        idx = 0;
    }
}

void unscrambleInstalled(char *data, qint64 len, quint64 position)
{
    auto *d = reinterpret_cast<quint8 *>(data);
    quint32 idx = quint32((position + K) & 0xFFFF);
    while (len > 0) {
        const qint64 run = qMin<qint64>(len, 0x10000 - idx);
        const quint8 *t = theTable.data() + idx;
        for (qint64 i = 0; i < run; ++i) {
            const quint8 x = quint8(d[i] ^ t[i] ^ M);
            d[i] = quint8((x << 4) | (x >> 4));
        }
        d += run;
        len -= run;
        idx = 0;
    }
}

} // namespace Scramble
