#ifndef AUDIOLIKE_H
#define AUDIOLIKE_H

#include <QByteArray>
#include <QtGlobal>

#include <cmath>

// Deterministic 16-bit samples, as a sample library's recordings look to
// FLAC: two mixed tones and a little noise, so that FLAC compresses them as it
// would real recordings. The seed picks the noise; a stream filled in pieces
// holds the same bytes as one filled at once. Shared by the tests, the
// benchmarks and the fuzz seeds.
class AudioLikeSource
{
public:
    explicit AudioLikeSource(quint32 seed = 7) : m_noise(seed) {}

    void fill(char *data, qint64 size)
    {
        for (qint64 i = 0; i < size; ++i) {
            if (m_byte == 0) {
                m_noise = m_noise * 1664525u + 1013904223u;
                m_a += 0.031;
                m_b += 0.0047;
                const double v = 9000.0 * (0.6 * std::sin(m_a) + 0.4 * std::sin(m_b)) + double(int(m_noise >> 24) - 128);
                const qint16 s = qint16(v);
                m_sample[0] = char(s & 0xFF);
                m_sample[1] = char((s >> 8) & 0xFF);
            }
            data[i] = m_sample[m_byte];
            m_byte ^= 1;
        }
    }

private:
    quint32 m_noise;
    double m_a = 0;
    double m_b = 0;
    int m_byte = 0;
    char m_sample[2] = {};
};

inline QByteArray audioLike(qint64 size, quint32 seed = 7)
{
    QByteArray data(int(size), Qt::Uninitialized);
    AudioLikeSource(seed).fill(data.data(), size);
    return data;
}

// Deterministic bytes that do not compress (xorshift noise): a container
// holding them is as large as its payload.
inline QByteArray noiseLike(qint64 size, quint32 seed)
{
    QByteArray data(int(size), Qt::Uninitialized);
    quint32 x = seed * 2654435761u + 7;
    for (char &c : data) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = char(x >> 24);
    }
    return data;
}

#endif // AUDIOLIKE_H
