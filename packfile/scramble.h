#ifndef SCRAMBLE_H
#define SCRAMBLE_H

#include <QtGlobal>
#include <array>

// The one scramble table of the suite and its two index rules.
//
// Package data files (the packed, scrambled devices) transform a byte by its
// physical offset p in the file:
//     stored = swapNibbles(plain) ^ T[(p + ((p >> 16) ^ C)) & 0xFFFF]
// Installed files transform a byte by its position P in the output file:
//     stored = swapNibbles(plain) ^ T[(P + K) & 0xFFFF] ^ M
// The sample-playing software reads installed files with the same T, K and M,
// so none of these values may ever change.
namespace Scramble {

constexpr quint16 C = 0x5A3C;   // physical-offset constant of package data files
constexpr quint32 K = 0x1D2B;   // table offset of installed files
constexpr quint8 M = 0xA5;      // mask of installed files
constexpr int TableSize = 65536;

const std::array<quint8, TableSize> &table();

constexpr quint8 swapNibbles(quint8 b) { return quint8((b << 4) | (b >> 4)); }

inline quint32 physicalIndex(quint64 offset)
{
    // Only the low 16 bits of each term survive the mask, so 64-bit offsets give
    // the same index as the 32-bit arithmetic the format was defined with.
    const quint32 p = quint32(offset);
    return (p + ((p >> 16) ^ C)) & 0xFFFF;
}

// Package data files: offset is the absolute offset of data[0] in the physical file.
void scramblePhysical(char *data, qint64 len, quint64 offset);
void unscramblePhysical(char *data, qint64 len, quint64 offset);

// Installed files: position is the output position of data[0].
void scrambleInstalled(char *data, qint64 len, quint64 position);
void unscrambleInstalled(char *data, qint64 len, quint64 position);

} // namespace Scramble

#endif // SCRAMBLE_H
