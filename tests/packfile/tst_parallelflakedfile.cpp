#include "packfixtures.h"
#include "parallelflakedfile.h"
#include "qflakedfile.h"
#include "qpackedscrambledfile.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace PackFixtures;

// The parallel reader must be indistinguishable from QFlakedFile: the same
// bytes, the same last result (0 or -1) and the same error text, for sound,
// damaged and cut streams alike.
class tst_ParallelFlakedFile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void readsWhatWasWritten_data();
    void readsWhatWasWritten();
    void damageAsQFlakedFile_data();
    void damageAsQFlakedFile();
    void cutStreamIsDamage();
    void largeMetadataIsReadSerially();
    void closeWhileDecoding();

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QString writeContainer(const QString &name, const QByteArray &data, int level);

    QTemporaryDir m_dir;
};

namespace {

struct Outcome
{
    QByteArray bytes;
    qint64 last = 0;
    QString error;
};

template <typename Device>
Outcome readAll(Device &device, int chunk)
{
    Outcome o;
    if (!device.open(QIODevice::ReadOnly)) {
        o.last = -2;
        return o;
    }
    o.bytes = readInChunks(device, chunk, &o.last);
    // Once at the end, a device stays there.
    char c;
    if (device.read(&c, 1) != o.last)
        o.last = 99;
    o.error = device.errorString();
    device.close();
    return o;
}

// The FLAC stream inside a container, and a container made from a stream.
QByteArray flacStream(const QString &container)
{
    QPackedScrambledFile f(container);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeStream(const QString &container, const QByteArray &stream)
{
    QPackedScrambledFile f(container);
    f.setCompressionLevel(0);
    return f.open(QIODevice::WriteOnly) && f.write(stream) == stream.size() && f.finish();
}

} // namespace

QString tst_ParallelFlakedFile::writeContainer(const QString &name, const QByteArray &data, int level)
{
    QFlakedFile f(path(name));
    f.setCompressionLevel(level);
    if (!f.open(QIODevice::WriteOnly) || !writeInChunks(f, data, 70000) || !f.finish())
        return QString();
    return path(name);
}

void tst_ParallelFlakedFile::readsWhatWasWritten_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("threads");
    QTest::addColumn<int>("chunk");

    // Empty, less than a group of four, one frame (18432 bytes) and around it,
    // one run of frames (16 x 18432) and around it, two runs, several runs
    // (more than the runs a device keeps, so that their buffers are used again).
    const int sizes[] = { 0, 3, 18431, 18432, 18433, 294911, 294912, 294916, 589824, 2 * 1024 * 1024 + 5 };
    int i = 0;
    for (int size : sizes) {
        for (int level : { 0, 9 }) {
            const int threads = 1 + i % 4;
            const int chunk = (i % 3 == 0) ? 7 : (i % 3 == 1) ? 65536 : 1 << 20;
            if (size > 100000 && chunk == 7)
                continue;
            QTest::addRow("%d-level%d-t%d-r%d", size, level, threads, chunk) << size << level << threads << chunk;
            ++i;
        }
    }
}

void tst_ParallelFlakedFile::readsWhatWasWritten()
{
    QFETCH(int, size);
    QFETCH(int, level);
    QFETCH(int, threads);
    QFETCH(int, chunk);

    const QByteArray data = size % 2 ? payload(size, quint32(size)) : audioLike(size, quint32(size));
    const QString file = writeContainer(QStringLiteral("sound.dat"), data, level);
    QVERIFY(!file.isEmpty());

    FrameDecoderPool pool(threads);
    ParallelFlakedFile parallel(file, &pool);
    const Outcome got = readAll(parallel, chunk);
    QCOMPARE(got.last, qint64(0));
    QByteArray expected = data;
    expected.append(QByteArray((4 - size % 4) % 4, '\0'));
    QCOMPARE(got.bytes.size(), expected.size());
    QVERIFY(got.bytes == expected);
    QCOMPARE(parallel.error(), QFileDevice::NoError);
    QCOMPARE(parallel.size(), QFileInfo(file).size());
}

void tst_ParallelFlakedFile::damageAsQFlakedFile_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<double>("where");
    QTest::addColumn<bool>("sameBytes");

    // Offsets as fractions of the FLAC stream; 0 is its first byte.
    QTest::newRow("marker") << "flip" << 0.0 << true;
    QTest::newRow("first frame") << "flip" << 0.001 << true;
    QTest::newRow("a frame in the middle") << "flip" << 0.5 << true;
    QTest::newRow("two frames") << "flip2" << 0.3 << true;
    QTest::newRow("last frame") << "flip" << 0.9999 << true;
    QTest::newRow("cut in the metadata") << "cut" << 0.0001 << true;
    QTest::newRow("bytes appended") << "append" << 1.0 << true;
    QTest::newRow("packed trailer wrong") << "trailer" << 1.0 << true;
    QTest::newRow("physical file cut") << "physical-cut" << 0.7 << true;
}

void tst_ParallelFlakedFile::damageAsQFlakedFile()
{
    QFETCH(QString, damage);
    QFETCH(double, where);
    QFETCH(bool, sameBytes);

    const QByteArray data = audioLike(1500000, 3);
    const QString sound = writeContainer(QStringLiteral("base.dat"), data, 0);
    QVERIFY(!sound.isEmpty());
    QByteArray stream = flacStream(sound);
    QVERIFY(stream.size() > 100000);

    const int at = qBound(0, int(where * stream.size()), stream.size() - 1);
    const QString file = path(QStringLiteral("damaged.dat"));
    if (damage == QLatin1String("flip")) {
        stream[at] = char(stream[at] ^ 0x5A);
    } else if (damage == QLatin1String("flip2")) {
        stream[at] = char(stream[at] ^ 0x21);
        stream[at + 40000] = char(stream[at + 40000] ^ 0x80);
    } else if (damage == QLatin1String("cut")) {
        stream.truncate(at);
    } else if (damage == QLatin1String("append")) {
        stream.append(QByteArray(5000, '\x11'));
    }
    QVERIFY(writeStream(file, stream));
    if (damage == QLatin1String("trailer") || damage == QLatin1String("physical-cut")) {
        QByteArray physical = readFile(file);
        if (damage == QLatin1String("trailer"))
            physical[physical.size() - 6] = char(physical[physical.size() - 6] ^ 1);
        else
            physical.truncate(int(where * physical.size()));
        QVERIFY(writeFile(file, physical));
    }

    QFlakedFile serial(file);
    const Outcome expected = readAll(serial, 65536);
    for (int threads : { 1, 3 }) {
        FrameDecoderPool pool(threads);
        ParallelFlakedFile parallel(file, &pool);
        const Outcome got = readAll(parallel, 65536);
        QCOMPARE(got.last, expected.last);
        QCOMPARE(got.error, expected.error);
        if (sameBytes) {
            QCOMPARE(got.bytes.size(), expected.bytes.size());
            QVERIFY(got.bytes == expected.bytes);
        }
    }
    // The cases damage the stream; a reader that does not notice would pass the
    // comparison above with both wrong.
    if (damage != QLatin1String("append"))
        QVERIFY2(expected.last < 0 || expected.bytes != data, qPrintable(damage));
}

// A FLAC stream that stops inside a frame (in a packed layer that is sound, so
// only a forged file) lost data: QFlakedFile's decoder drops the frame
// quietly, this reader reports it after the whole frames before it.
void tst_ParallelFlakedFile::cutStreamIsDamage()
{
    const QString sound = writeContainer(QStringLiteral("whole.dat"), audioLike(600000, 5), 0);
    QByteArray stream = flacStream(sound);
    stream.chop(3000);
    const QString file = path(QStringLiteral("cut.dat"));
    QVERIFY(writeStream(file, stream));
    FrameDecoderPool pool(2);
    ParallelFlakedFile parallel(file, &pool);
    const Outcome got = readAll(parallel, 65536);
    QCOMPARE(got.last, qint64(-1));
    QCOMPARE(got.error, QStringLiteral("The compressed stream is damaged"));
    QVERIFY(got.bytes.size() < 600000);
}

// Every run is decoded behind a copy of the stream's metadata: a stream whose
// metadata is larger than this format ever writes (here a padding block of
// 100 KB) is read by one decoder instead, to the same bytes.
void tst_ParallelFlakedFile::largeMetadataIsReadSerially()
{
    const QByteArray data = audioLike(700000, 11);
    QByteArray stream = flacStream(writeContainer(QStringLiteral("plain.dat"), data, 0));
    QVERIFY(stream.size() > 100000);
    // Past the marker, the metadata blocks; the last one's flag moves to the padding.
    int at = 4;
    for (;;) {
        QVERIFY(at + 4 <= stream.size());
        const auto flags = quint8(stream.at(at));
        const int length = (quint8(stream.at(at + 1)) << 16) | (quint8(stream.at(at + 2)) << 8) | quint8(stream.at(at + 3));
        if (flags & 0x80) {
            stream[at] = char(flags & 0x7F);
            at += 4 + length;
            break;
        }
        at += 4 + length;
    }
    const int padding = 100000;
    QByteArray block(4 + padding, '\0');
    block[0] = char(0x80 | 1);
    block[1] = char(padding >> 16);
    block[2] = char((padding >> 8) & 0xFF);
    block[3] = char(padding & 0xFF);
    stream.insert(at, block);
    const QString file = path(QStringLiteral("padded.dat"));
    QVERIFY(writeStream(file, stream));

    QFlakedFile serial(file);
    const Outcome expected = readAll(serial, 65536);
    QCOMPARE(expected.last, qint64(0));
    FrameDecoderPool pool(3);
    ParallelFlakedFile parallel(file, &pool);
    const Outcome got = readAll(parallel, 65536);
    QCOMPARE(got.last, qint64(0));
    QVERIFY(got.bytes == expected.bytes);
    QVERIFY(got.bytes.startsWith(data));
}

void tst_ParallelFlakedFile::closeWhileDecoding()
{
    const QString file = writeContainer(QStringLiteral("long.dat"), audioLike(4 * 1024 * 1024, 9), 0);
    QVERIFY(!file.isEmpty());
    FrameDecoderPool pool(3);
    for (int round = 0; round < 3; ++round) {
        ParallelFlakedFile f(file, &pool);
        QVERIFY(f.open(QIODevice::ReadOnly));
        char buf[1000];
        QCOMPARE(f.read(buf, sizeof buf), qint64(sizeof buf));
        // Destroyed while the reader and the pool are busy with the rest.
    }
    ParallelFlakedFile f(file, &pool);
    QVERIFY(!f.open(QIODevice::WriteOnly));
    ParallelFlakedFile missing(path(QStringLiteral("none.dat")), &pool);
    QVERIFY(!missing.open(QIODevice::ReadOnly));
    QCOMPARE(missing.error(), QFileDevice::OpenError);
}

QTEST_GUILESS_MAIN(tst_ParallelFlakedFile)
#include "tst_parallelflakedfile.moc"
