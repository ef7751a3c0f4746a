#include "packagedescription.h"

#include "variantstreamreader.h"

#include <QBuffer>
#include <QDataStream>

#include <zlib.h>

#include <cstring>

namespace {

constexpr int StreamVersion = 12; // Qt 4.8's data stream format

// A package.info is a few kilobytes; anything that inflates beyond this is
// not a package description but an attempt to exhaust memory.
constexpr qint64 MaxBodySize = 256 * 1024 * 1024;

// Undoes qCompress without trusting its 4-byte size prefix: the output grows
// only as inflate actually produces bytes. Like qUncompress, an incomplete or
// damaged stream yields nothing.
QByteArray inflateEnvelope(const QByteArray &envelope)
{
    if (envelope.size() <= 4)
        return QByteArray();

    const uchar *p = reinterpret_cast<const uchar *>(envelope.constData());
    const quint32 announced = (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | p[3];

    z_stream zs;
    std::memset(&zs, 0, sizeof zs);
    if (inflateInit(&zs) != Z_OK)
        return QByteArray();

    QByteArray out;
    // The announced size is only a hint for the first allocation, and even then
    // it may not exceed what the input could plausibly inflate to.
    qint64 capacity = qBound<qint64>(1024, qint64(announced), 64 * 1024);
    out.resize(int(capacity));

    zs.next_in = const_cast<Bytef *>(p + 4);
    zs.avail_in = uInt(envelope.size() - 4);
    qint64 produced = 0;
    int rc = Z_OK;
    for (;;) {
        if (produced == capacity) {
            if (capacity >= MaxBodySize) {
                rc = Z_MEM_ERROR;
                break;
            }
            capacity = qMin(capacity * 2, MaxBodySize);
            out.resize(int(capacity));
        }
        zs.next_out = reinterpret_cast<Bytef *>(out.data() + produced);
        zs.avail_out = uInt(capacity - produced);
        rc = inflate(&zs, Z_NO_FLUSH);
        produced = capacity - zs.avail_out;
        if (rc == Z_STREAM_END)
            break;
        if (rc != Z_OK)
            break; // Z_BUF_ERROR here means the input ran out: a cut-off file
        if (zs.avail_in == 0 && zs.avail_out != 0) {
            rc = Z_BUF_ERROR;
            break;
        }
    }
    inflateEnd(&zs);
    if (rc != Z_STREAM_END)
        return QByteArray();
    out.resize(int(produced));
    return out;
}

bool streamOk(const QDataStream &s) { return s.status() == QDataStream::Ok; }

qint64 remaining(const QDataStream &s)
{
    const QIODevice *d = s.device();
    return d->size() - d->pos();
}

quint32 bigEndian32(const char *p)
{
    const uchar *u = reinterpret_cast<const uchar *>(p);
    return (quint32(u[0]) << 24) | (quint32(u[1]) << 16) | (quint32(u[2]) << 8) | u[3];
}

// The stream form of a QPixmap: a 32-bit marker, and unless it is 0 a PNG file
// whose length is not stored. The PNG is walked chunk by chunk to IEND so the
// next field can be found without decoding the image (and without a GUI).
bool skipImage(QDataStream &s)
{
    qint32 marker = 0;
    s >> marker;
    if (!streamOk(s))
        return false;
    if (marker == 0)
        return true;

    static const char signature[8] = { '\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\n' };
    char head[8];
    if (s.readRawData(head, 8) != 8 || std::memcmp(head, signature, 8) != 0)
        return false;
    for (;;) {
        char chunk[8];
        if (s.readRawData(chunk, 8) != 8)
            return false;
        const quint32 length = bigEndian32(chunk);
        // PNG limits chunk lengths to 2^31 - 1; the data and its CRC must be there.
        if (length > 0x7FFFFFFFu || qint64(length) + 4 > remaining(s))
            return false;
        if (s.skipRawData(int(length) + 4) != int(length) + 4)
            return false;
        if (std::memcmp(chunk + 4, "IEND", 4) == 0)
            return true;
    }
}

} // namespace

PackageDescription::ReadStatus PackageDescription::read(const QByteArray &fileContent, PackageDescription *out)
{
    *out = PackageDescription();
    out->closingFlag = 0;

    QByteArray body = inflateEnvelope(fileContent);
    if (body.isEmpty())
        return EmptyEnvelope;

    QBuffer buffer(&body);
    buffer.open(QIODevice::ReadOnly);
    QDataStream s(&buffer);
    s.setVersion(StreamVersion);

    s >> out->formatVersion;
    if (!streamOk(s) || !isKnownVersion(out->formatVersion))
        return UnknownVersion;

    s >> out->title >> out->productName >> out->installedSizeMB >> out->agreementText;
    if (!streamOk(s))
        return Truncated;
    if (!skipImage(s) || !skipImage(s))
        return Truncated;
    VariantStreamReader reader(s);
    if (!reader.readStringList(&out->discNames) || !reader.readStringList(&out->containerFiles)
        || !reader.readList(&out->containerSizes) || !reader.readStringList(&out->unused))
        return Truncated;
    s >> out->closingFlag;
    if (!streamOk(s)) {
        out->closingFlag = 0;
        return Truncated;
    }

    if (out->formatVersion != QLatin1String("1.2")) {
        if (!reader.readVariantMap(&out->extraProperties))
            out->extraProperties.clear();
    }
    return Ok;
}

QByteArray PackageDescription::write() const
{
    QByteArray body;
    {
        QBuffer buffer(&body);
        buffer.open(QIODevice::WriteOnly);
        QDataStream s(&buffer);
        s.setVersion(StreamVersion);
        s << formatVersion << title << productName << installedSizeMB << agreementText;
        s << qint32(0) << qint32(0); // both pictures: "no image"
        s << discNames << containerFiles << containerSizes << unused;
        s << closingFlag;
        if (formatVersion != QLatin1String("1.2"))
            s << extraProperties;
    }
    return qCompress(body);
}

bool PackageDescription::isKnownVersion(const QString &version)
{
    return version == QLatin1String("1.2") || version == QLatin1String("1.3")
        || version == QLatin1String("1.4");
}
