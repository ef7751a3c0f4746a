/*
 * Exercises PackageDescription's writer and reader on the compressed package description file.
 * PackageInfoFixture builds the uncompressed body byte by byte, and its raw fields let a case
 * replace a list, image or property map with forged bytes. qCompress wraps the body the way the
 * file is stored. Each case checks the status that read returns (Ok, EmptyEnvelope, UnknownVersion
 * or Truncated) and, on Ok, which fields came through. Cases cover round trips per format version,
 * broken envelopes, cuts after every byte, forged counts and lengths, and property maps whose
 * values the reader drops.
 */
#include "packagedescription.h"
#include "packageinfofixture.h"

#include <QBuffer>
#include <QDataStream>
#include <QImage>
#include <QPainter>
#include <QtEndian>
#include <QtTest>

// The description most cases start from; each case forges one field of it.
static PackageInfoFixture description()
{
    // The container sizes include one above 32 bits and a zero, and the two container paths use
    // different separators; malformedFields expects the paths back exactly as written.
    PackageInfoFixture f;
    f.title = QStringLiteral("Title");
    f.product = QStringLiteral("Grand Piano");
    f.installedSizeMB = 1234;
    f.agreement = QStringLiteral("<b>Agree</b>");
    f.discs = QStringList{ QStringLiteral("DVD 1"), QStringLiteral("DVD 2") };
    f.containers = QStringList{ QStringLiteral("data/a.dat"), QStringLiteral("data\\b.dat") };
    f.sizes = QList<qint64>{ 5000000000LL, 0 };
    f.unused = QStringList{ QStringLiteral("x") };
    f.properties = QVariantMap{ { QStringLiteral("type"), QStringLiteral("OrvikRoomPack") } };
    return f;
}

// QDataStream writes counts and lengths as big-endian 32-bit values by default, so forged ones are
// spliced in with this helper.
static QByteArray be32(quint32 v)
{
    QByteArray b(4, '\0');
    qToBigEndian(v, b.data());
    return b;
}

// A small real PNG, 17 by 9 pixels, transparent with a red square, so image fields carry valid
// image data instead of an empty array.
static QByteArray pngImage()
{
    QImage img(17, 9, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter(&img).fillRect(2, 2, 5, 5, Qt::red);
    QByteArray png;
    QBuffer b(&png);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "PNG");
    return png;
}

// Serializes with stream version 12, the same version the hand-built property bytes use. Callers
// drop the first 5 bytes, the 4-byte type id and the null flag, to get the bare value.
static QByteArray variant(const QVariant &v)
{
    QByteArray out;
    QDataStream s(&out, QIODevice::WriteOnly);
    s.setVersion(12);
    s << v;
    return out;
}

class TestPackageDescription : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
    void envelope_data();
    void envelope();
    void versions_data();
    void versions();
    void truncationAtEveryByte();
    void forgedByteAtEveryPosition();
    void malformedFields_data();
    void malformedFields();
    void properties_data();
    void properties();
};

void TestPackageDescription::roundTrip_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QVariantMap>("properties");
    QTest::addColumn<qint32>("closingFlag");

    const QVariantMap room{ { QStringLiteral("type"), QStringLiteral("orvikroompack") },
                            { QStringLiteral("revision"), 7 },
                            { QStringLiteral("tags"), QStringList{ QStringLiteral("a"), QStringLiteral("ü") } } };
    QTest::newRow("1.2") << "1.2" << QVariantMap() << 1;
    QTest::newRow("1.3 empty map") << "1.3" << QVariantMap() << 1;
    QTest::newRow("1.4 properties") << "1.4" << room << 1;
    QTest::newRow("closing flag 0") << "1.4" << room << 0;
}

void TestPackageDescription::roundTrip()
{
    QFETCH(QString, version);
    QFETCH(QVariantMap, properties);
    QFETCH(qint32, closingFlag);

    PackageDescription d;
    d.formatVersion = version;
    d.title = QStringLiteral("Grand – Piano");
    d.productName = QStringLiteral("Dornwick Grand");
    d.installedSizeMB = 4321;
    d.agreementText = QStringLiteral("<p>Terms</p>");
    d.discNames = QStringList{ QStringLiteral("DVD 1"), QStringLiteral("DVD 2") };
    d.containerFiles = QStringList{ QStringLiteral("DVD1/a.dat"), QStringLiteral("DVD2/b.dat") };
    // 3 << 32 is 12884901888, which does not fit in 32 bits.
    d.containerSizes = QList<qint64>{ 3LL << 32, 17 };
    d.unused = QStringList{ QStringLiteral("u") };
    d.closingFlag = closingFlag;
    d.extraProperties = properties;

    const QByteArray file = d.write();
    // The installer undoes the envelope with qUncompress; it must accept ours.
    QVERIFY(!qUncompress(file).isEmpty());

    PackageDescription r;
    QCOMPARE(PackageDescription::read(file, &r), PackageDescription::Ok);
    QCOMPARE(r.formatVersion, d.formatVersion);
    QCOMPARE(r.title, d.title);
    QCOMPARE(r.productName, d.productName);
    QCOMPARE(r.installedSizeMB, d.installedSizeMB);
    QCOMPARE(r.agreementText, d.agreementText);
    QCOMPARE(r.discNames, d.discNames);
    QCOMPARE(r.containerFiles, d.containerFiles);
    QCOMPARE(r.containerSizes, d.containerSizes);
    QCOMPARE(r.unused, d.unused);
    QCOMPARE(r.closingFlag, closingFlag);
    // A 1.2 file carries no property map, so the map read back is empty whatever was set; 1.3 and
    // 1.4 keep it.
    QCOMPARE(r.extraProperties, version == QLatin1String("1.2") ? QVariantMap() : properties);
}

void TestPackageDescription::envelope_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("status");

    // qCompress output is a 4-byte big-endian uncompressed size followed by a zlib stream;
    // zlibOnly is that stream without the prefix, ready for a forged one.
    const QByteArray good = qCompress(description().body());
    const QByteArray zlibOnly = good.mid(4);
    QTest::newRow("empty file") << QByteArray() << int(PackageDescription::EmptyEnvelope);
    QTest::newRow("three bytes") << QByteArray("\0\0\1", 3) << int(PackageDescription::EmptyEnvelope);
    QTest::newRow("count only") << QByteArray(4, '\0') << int(PackageDescription::EmptyEnvelope);
    // Compressing an empty body still makes a well-formed envelope, yet it is reported as
    // EmptyEnvelope, like missing, short or corrupt input.
    QTest::newRow("empty body") << qCompress(QByteArray()) << int(PackageDescription::EmptyEnvelope);
    QTest::newRow("not zlib") << QByteArray("\0\0\0\x10garbagegarbage!!", 20) << int(PackageDescription::EmptyEnvelope);
    QTest::newRow("cut-off stream") << good.left(good.size() - 6) << int(PackageDescription::EmptyEnvelope);
    // XOR with 0x55 changes the middle byte of the compressed stream, and the result must be
    // reported as EmptyEnvelope, not read as a body.
    QTest::newRow("flipped byte") << QByteArray(good).replace(good.size() / 2, 1, QByteArray(1, char(good.at(good.size() / 2) ^ 0x55)))
                                  << int(PackageDescription::EmptyEnvelope);
    // The size prefix is a hint only: neither a forged huge nor a small one matters.
    QTest::newRow("forged huge count") << be32(0xFFFFFFF0u) + zlibOnly << int(PackageDescription::Ok);
    QTest::newRow("count too small") << be32(1) + zlibOnly << int(PackageDescription::Ok);
    // A forged prefix does not rescue a stream cut in half.
    QTest::newRow("forged count, cut stream") << be32(0x7FFFFFFFu) + zlibOnly.left(zlibOnly.size() / 2)
                                              << int(PackageDescription::EmptyEnvelope);
}

void TestPackageDescription::envelope()
{
    QFETCH(QByteArray, file);
    QFETCH(int, status);
    PackageDescription d;
    QCOMPARE(int(PackageDescription::read(file, &d)), status);
}

void TestPackageDescription::versions_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<int>("status");
    QTest::newRow("1.2") << "1.2" << int(PackageDescription::Ok);
    QTest::newRow("1.3") << "1.3" << int(PackageDescription::Ok);
    QTest::newRow("1.4") << "1.4" << int(PackageDescription::Ok);
    QTest::newRow("1.5") << "1.5" << int(PackageDescription::UnknownVersion);
    // Only the three listed strings load; 1.20, a leading blank, an empty string and a null string
    // all give UnknownVersion.
    QTest::newRow("1.20") << "1.20" << int(PackageDescription::UnknownVersion);
    QTest::newRow("leading blank") << " 1.2" << int(PackageDescription::UnknownVersion);
    QTest::newRow("empty") << "" << int(PackageDescription::UnknownVersion);
    QTest::newRow("null") << QString() << int(PackageDescription::UnknownVersion);
}

void TestPackageDescription::versions()
{
    QFETCH(QString, version);
    QFETCH(int, status);
    PackageInfoFixture b = description();
    b.version = version;
    PackageDescription d;
    QCOMPARE(int(PackageDescription::read(qCompress(b.body()), &d)), status);
}

void TestPackageDescription::truncationAtEveryByte()
{
    // A body with real images in it, cut after every byte: a cut inside the
    // version asks for a newer installer, a cut before the end of the closing
    // flag is refused, and a cut inside the property map still loads, without it.
    PackageInfoFixture b = description();
    // Real images make some cuts fall inside PNG data, not only inside counts and strings.
    b.image1 = pngImage();
    b.image2 = pngImage();
    const QByteArray full = b.body();
    b.writeProperties = false;
    // With writeProperties off, the body ends right after the closing flag, so its size is the
    // first cut length that reads as Ok.
    const int flagEnd = b.body().size();
    // The version comes first as a QString: a 4-byte length, then 3 UTF-16 characters of 2 bytes
    // each, 10 bytes in all. A cut at 9 gives UnknownVersion and a cut at 10 gives Truncated.
    const int versionEnd = 4 + 2 * 3;

    for (int cut = 1; cut <= full.size(); ++cut) {
        PackageDescription d;
        const auto status = PackageDescription::read(qCompress(full.left(cut)), &d);
        const auto expected = cut < versionEnd ? PackageDescription::UnknownVersion
            : cut < flagEnd                    ? PackageDescription::Truncated
                                               : PackageDescription::Ok;
        QVERIFY2(status == expected, qPrintable(QStringLiteral("cut at %1 of %2").arg(cut).arg(full.size())));
        if (status == PackageDescription::Ok) {
            QCOMPARE(d.containerSizes, (QList<qint64>{ 5000000000LL, 0 }));
            // Only the uncut body brings back the property map; every shorter cut that loads
            // leaves the map empty.
            QCOMPARE(d.extraProperties.isEmpty(), cut < full.size());
        }
    }
}

void TestPackageDescription::forgedByteAtEveryPosition()
{
    // Every count, length and marker in turn becomes huge or negative: the
    // reader must neither crash nor allocate by the forged value (ASan
    // reports an allocation beyond what the machine has).
    PackageInfoFixture b = description();
    b.image1 = pngImage();
    // mid(5) drops the map's own variant header, leaving the count, keys and values as the body
    // stores them.
    b.rawProperties = variant(QVariantMap{ { QStringLiteral("type"), QStringLiteral("x") },
                                        { QStringLiteral("list"), QVariantList{ 1, QStringLiteral("a") } } })
                       .mid(5);
    const QByteArray full = b.body();
    for (int i = 0; i < full.size(); ++i) {
        // 0xFF sets a byte of a count or length to its maximum, and in the top byte it also makes
        // a signed value negative; 0x7F gives a large value that stays positive.
        for (const char forged : { '\xFF', '\x7F' }) {
            QByteArray body = full;
            body[i] = forged;
            PackageDescription d;
            const auto status = PackageDescription::read(qCompress(body), &d);
            // qCompress always builds a sound envelope here, so any failure must be reported
            // against the body, not the envelope.
            QVERIFY(status != PackageDescription::EmptyEnvelope);
            // Each stored string takes at least its 4-byte length and each size takes 8 bytes, so
            // a longer list than these bounds could only come from believing a forged count.
            QVERIFY(d.discNames.size() <= body.size() / 4);
            QVERIFY(d.containerSizes.size() <= body.size() / 8);
        }
    }
}

void TestPackageDescription::malformedFields_data()
{
    QTest::addColumn<QByteArray>("image1");
    QTest::addColumn<QByteArray>("discNames");
    QTest::addColumn<QByteArray>("containerSizes");
    QTest::addColumn<int>("status");

    const QByteArray none; // "no image"
    const QByteArray png = pngImage();
    // IEND is preceded by its 4-byte length, so cutting there drops the whole final chunk.
    const int iend = png.lastIndexOf("IEND") - 4;
    QByteArray hugeChunk = png;
    // Byte 8 is just past the 8-byte PNG signature and starts the first chunk's length; 0x7FFFFFF0
    // is far more than the input holds.
    hugeChunk.replace(8, 4, be32(0x7FFFFFF0u));
    QByteArray overLimitChunk = png;
    // 0x80000010 has the top bit set, above the 2^31 - 1 that PNG allows for a chunk length.
    overLimitChunk.replace(8, 4, be32(0x80000010u));

    QTest::newRow("real png") << png << QByteArray() << QByteArray() << int(PackageDescription::Ok);
    QTest::newRow("png without IEND") << png.left(iend) << QByteArray() << QByteArray()
                                      << int(PackageDescription::Truncated);
    QTest::newRow("not a png") << QByteArray("GIF89a....") << QByteArray() << QByteArray()
                               << int(PackageDescription::Truncated);
    QTest::newRow("png chunk longer than input") << hugeChunk << QByteArray() << QByteArray()
                                                 << int(PackageDescription::Truncated);
    QTest::newRow("png chunk length over limit") << overLimitChunk << QByteArray() << QByteArray()
                                                 << int(PackageDescription::Truncated);
    // The count claims 0xFFFFFFFF strings, but only one follows: a 2-byte length and a single
    // UTF-16 A.
    QTest::newRow("forged string list count") << none << be32(0xFFFFFFFFu) + be32(2) + QByteArray("\0A", 2)
                                              << QByteArray() << int(PackageDescription::Truncated);
    QTest::newRow("forged string length") << none << be32(1) + be32(0x7FFFFFFEu) + QByteArray("\0A", 2)
                                          << QByteArray() << int(PackageDescription::Truncated);
    // 0x40000000 sizes of 8 bytes each would take 8 GiB; only one size is present.
    QTest::newRow("forged size list count") << none << QByteArray() << be32(0x40000000u) + QByteArray(8, '\1')
                                            << int(PackageDescription::Truncated);
}

void TestPackageDescription::malformedFields()
{
    QFETCH(QByteArray, image1);
    QFETCH(QByteArray, discNames);
    QFETCH(QByteArray, containerSizes);
    QFETCH(int, status);

    PackageInfoFixture b = description();
    b.image1 = image1;
    b.rawDiscs = discNames;
    b.rawSizes = containerSizes;
    PackageDescription d;
    QCOMPARE(int(PackageDescription::read(qCompress(b.body()), &d)), status);
    if (status == PackageDescription::Ok) {
        // On Ok, the image must have been consumed exactly, so the fields after it and the
        // property map still read correctly.
        QCOMPARE(d.containerFiles, (QStringList{ QStringLiteral("data/a.dat"), QStringLiteral("data\\b.dat") }));
        QCOMPARE(d.extraProperties.value(QStringLiteral("type")).toString(), QStringLiteral("OrvikRoomPack"));
    }
}

void TestPackageDescription::properties_data()
{
    QTest::addColumn<QByteArray>("map");
    QTest::addColumn<QVariantMap>("expected");

    // Removing the 4-byte type id and the null flag leaves the key as it appears inside a map.
    const QByteArray typeKey = variant(QStringLiteral("type")).mid(5); // the bare QString
    QVariantMap nested{ { QStringLiteral("type"), QStringLiteral("sampler") },
                        { QStringLiteral("list"), QVariantList{ 1, QStringLiteral("two"), 3.5, QVariant() } },
                        { QStringLiteral("hash"), QVariantHash{ { QStringLiteral("k"), true } } },
                        { QStringLiteral("bytes"), QByteArray("\0\1", 2) },
                        { QStringLiteral("url"), QUrl(QStringLiteral("https://example.com/ü")) },
                        { QStringLiteral("size"), QSize(3, 4) },
                        { QStringLiteral("when"), QDateTime(QDate(2024, 2, 29), QTime(13, 5), Qt::UTC) } };
    QByteArray nestedBytes;
    {
        QDataStream s(&nestedBytes, QIODevice::WriteOnly);
        s.setVersion(12);
        s << nested;
    }

    QTest::newRow("empty map") << be32(0) << QVariantMap();
    QTest::newRow("nested values") << nestedBytes << nested;
    // From here on, each row builds a one-entry map by hand: the count, the type key, then a value
    // header of a 4-byte type id and a zero null flag, followed by forged contents. Every such row
    // still loads as Ok, only with an empty map.
    QTest::newRow("forged map count") << be32(0xFFFFFFFFu) + typeKey + variant(QStringLiteral("x")) << QVariantMap();
    QTest::newRow("forged list count in value")
        << be32(1) + typeKey + be32(9) + QByteArray(1, '\0') + be32(0x7FFFFFFFu) << QVariantMap();
    QTest::newRow("forged string list in value")
        << be32(1) + typeKey + be32(11) + QByteArray(1, '\0') + be32(0x7FFFFFFFu) << QVariantMap();
    // A bit array's stock reader sizes itself from its count.
    QTest::newRow("bit array value") << be32(1) + typeKey + be32(13) + QByteArray(1, '\0') + be32(0xFFFFFFF0u)
                                     << QVariantMap();
    // Image and user-type values also leave the map empty.
    QTest::newRow("image value") << be32(1) + typeKey + be32(70) + QByteArray(1, '\0') + be32(1) + pngImage()
                                 << QVariantMap();
    QTest::newRow("user type") << be32(1) + typeKey + be32(127) + QByteArray(1, '\0') + be32(4) + QByteArray("Foo\0", 4)
                               << QVariantMap();
    // 100000 list headers nested one inside another, each claiming one element; the reader must
    // still return Ok with an empty map.
    QByteArray deep = be32(1) + typeKey;
    for (int i = 0; i < 100000; ++i)
        deep += be32(9) + QByteArray(1, '\0') + be32(1);
    QTest::newRow("deep nesting") << deep << QVariantMap();
}

void TestPackageDescription::properties()
{
    QFETCH(QByteArray, map);
    QFETCH(QVariantMap, expected);
    PackageInfoFixture b = description();
    // 1.3 carries a property map, so the raw map bytes are read.
    b.version = QStringLiteral("1.3");
    b.rawProperties = map;
    PackageDescription d;
    QCOMPARE(PackageDescription::read(qCompress(b.body()), &d), PackageDescription::Ok);
    // A closing flag of 1 shows that every field before the map was read in step.
    QCOMPARE(d.closingFlag, 1);
    QCOMPARE(d.extraProperties, expected);
}

QTEST_GUILESS_MAIN(TestPackageDescription)
#include "tst_packagedescription.moc"
