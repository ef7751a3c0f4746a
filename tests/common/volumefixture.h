#ifndef VOLUMEFIXTURE_H
#define VOLUMEFIXTURE_H

#include "installedfiles.h"
#include "scramble.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <cstring>

// Writes installed sample files as the installer leaves them: a 376-byte
// volume header at offset 0, then payload, every byte scrambled by its file
// position. Tests build real volumes (and near-misses) with it.
namespace VolumeFixture {

constexpr int HeaderSize = 376;

struct Header
{
    QByteArray tag = "MFS1.03";   // up to 8 bytes; zero-padded when shorter
    bool oppositeByteOrder = false; // written by a big-endian writer
    bool marker = true;           // "V4LMASK" at offset 368
    quint32 byteOrderMark = 0x12345678;
    quint32 field36 = 29;
};

// The plain (unscrambled) 376 header bytes.
inline QByteArray headerBytes(const Header &h = Header())
{
    uchar d[HeaderSize] = {};
    const auto put32 = [&](int offset, quint32 v) {
        if (h.oppositeByteOrder)
            qToBigEndian(v, d + offset);
        else
            qToLittleEndian(v, d + offset);
    };
    const auto put64 = [&](int offset, quint64 v) {
        if (h.oppositeByteOrder)
            qToBigEndian(v, d + offset);
        else
            qToLittleEndian(v, d + offset);
    };
    memcpy(d, h.tag.constData(), size_t(qMin(h.tag.size(), 8)));
    put32(8, h.byteOrderMark);
    put32(12, 0);
    put64(16, 0);
    put32(24, 0);
    put32(28, 0x00010000);
    put32(32, 0x20000000);
    put32(36, h.field36);
    put32(300, 1);
    put32(304, 0);
    if (h.marker)
        memcpy(d + 368, "V4LMASK", 8);
    return QByteArray(reinterpret_cast<const char *>(d), HeaderSize);
}

using ::scrambled;
using ::writeInstalledFile;

// A volume: the header followed by payloadSize bytes of sample data.
inline bool writeVolume(const QString &path, const Header &h = Header(), int payloadSize = 64)
{
    QByteArray plain = headerBytes(h);
    for (int i = 0; i < payloadSize; ++i)
        plain.append(char(i * 13 + 7));
    return writeInstalledFile(path, plain);
}

// An installed file that is not a volume (scrambled, but no header).
inline bool writeOtherFile(const QString &path, int size = 500)
{
    QByteArray plain(size, 'x');
    return writeInstalledFile(path, plain);
}

} // namespace VolumeFixture

#endif // VOLUMEFIXTURE_H
