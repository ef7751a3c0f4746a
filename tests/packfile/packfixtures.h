#ifndef PACKFIXTURES_H
#define PACKFIXTURES_H

#include "audiolike.h"

#include <QByteArray>
#include <QFile>
#include <QIODevice>
#include <QString>
#include <QtEndian>

#include <zlib.h>

#include <cmath>

// Small builders shared by the packaged-file tests.
namespace PackFixtures {

// Deterministic bytes that compress somewhat (runs, ramps and noise), so the
// packed form is neither trivial nor stored.
inline QByteArray payload(int size, quint32 seed = 1)
{
    QByteArray data(size, Qt::Uninitialized);
    quint32 x = seed * 2654435761u + 12345u;
    for (int i = 0; i < size; ++i) {
        x = x * 1103515245u + 12345u;
        const int phase = (i >> 9) & 3;
        char c;
        switch (phase) {
        case 0: c = char(i & 0xFF); break;
        case 1: c = char(x >> 24); break;
        case 2: c = char((i >> 4) * 7); break;
        default: c = char((x >> 28) + 'a'); break;
        }
        data[i] = c;
    }
    return data;
}

using ::audioLike;

inline QByteArray rawDeflate(const QByteArray &data, int level = 9)
{
    z_stream s{};
    deflateInit2(&s, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    QByteArray out(int(deflateBound(&s, uLong(data.size()))) + 16, Qt::Uninitialized);
    s.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    s.avail_in = uInt(data.size());
    s.next_out = reinterpret_cast<Bytef *>(out.data());
    s.avail_out = uInt(out.size());
    deflate(&s, Z_FINISH);
    out.resize(int(s.total_out));
    deflateEnd(&s);
    return out;
}

inline QByteArray le32(quint32 v)
{
    QByteArray b(4, Qt::Uninitialized);
    qToLittleEndian(v, b.data());
    return b;
}

inline QByteArray packedHeader()
{
    return QByteArray("\x49\x44\x33\x03\x00\x00\x00\x00\x00\x03", 10);
}

// One packed member made with plain zlib: header, raw deflate, CRC-32, length.
inline QByteArray packedMember(const QByteArray &data)
{
    const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef *>(data.constData()), uInt(data.size())));
    return packedHeader() + rawDeflate(data) + le32(crc) + le32(quint32(data.size()));
}

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.flush();
}

inline QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Writes data in calls of at most chunk bytes; false if any call fell short.
inline bool writeInChunks(QIODevice &dev, const QByteArray &data, int chunk)
{
    for (int pos = 0; pos < data.size(); pos += chunk) {
        const int n = qMin(chunk, data.size() - pos);
        if (dev.write(data.constData() + pos, n) != n)
            return false;
    }
    return true;
}

// Reads to the end in requests of the given size; stops at the first result <= 0.
inline QByteArray readInChunks(QIODevice &dev, int chunk, qint64 *lastResult = nullptr)
{
    QByteArray out;
    QByteArray buf(chunk, Qt::Uninitialized);
    qint64 n;
    while ((n = dev.read(buf.data(), chunk)) > 0)
        out.append(buf.constData(), int(n));
    if (lastResult)
        *lastResult = n;
    return out;
}

} // namespace PackFixtures

#endif // PACKFIXTURES_H
