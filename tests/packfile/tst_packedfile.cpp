/*
 * Tests QPackedFile and QPackedScrambledFile, which write a packed member (a header, deflate data,
 * then a CRC-32 and length trailer) and read it back, pass unpacked files through as stored, and
 * in the scrambled variant transform the physical bytes with Scramble. Each test writes files into
 * one temporary directory and checks the devices against reference bytes from the fixtures,
 * chiefly packedMember and scrambled. The tests cover chunked round trips, exact output bytes,
 * optional header fields, concatenated members, damaged input, failing reads, seeking, ungetChar,
 * flushing, raw hooks, a full disk and counters past 2^31.
 */
#include "packfixtures.h"
#include "qpackedfile.h"
#include "qpackedscrambledfile.h"
#include "scramble.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <memory>

using namespace PackFixtures;

namespace {

// Returns either device behind the base pointer, so data-driven tests can run the same steps
// against both variants.
std::unique_ptr<QPackedFile> makeDevice(bool scrambled, const QString &path)
{
    if (scrambled)
        return std::unique_ptr<QPackedFile>(new QPackedScrambledFile(path));
    return std::unique_ptr<QPackedFile>(new QPackedFile(path));
}

// Takes the array by value, so the caller's bytes stay unchanged, and scrambles the copy starting
// at physical offset 0. The result is what the scrambled device should store for a whole file.
QByteArray scrambled(QByteArray bytes)
{
    Scramble::scramblePhysical(bytes.data(), bytes.size(), 0);
    return bytes;
}

// Fails every raw read after the first few, as a vanishing medium would.
class FailingReadFile : public QPackedFile
{
public:
    FailingReadFile(const QString &path, int goodReads) : QPackedFile(path), m_goodReads(goodReads) { }
    int rawRead(char *data, int len) override
    {
        // With goodReads 3, raw reads one to three pass through and the fourth and every later one
        // returns -1.
        if (m_goodReads-- <= 0)
            return -1;
        return QPackedFile::rawRead(data, len);
    }

private:
    int m_goodReads;
};

} // namespace

class tst_PackedFile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void roundTrip_data();
    void roundTrip();
    void writeSplitDoesNotChangeTheFile();
    void compressionLevels_data();
    void compressionLevels();
    void exactBytes_data();
    void exactBytes();
    void readsStreamsMadeByPlainZlib_data();
    void readsStreamsMadeByPlainZlib();
    void optionalHeaderFieldsAreSkipped();
    void transparentFiles_data();
    void transparentFiles();
    void concatenatedMembers_data();
    void concatenatedMembers();
    void damagedStreams_data();
    void damagedStreams();
    void failedRawReadIsAnError_data();
    void failedRawReadIsAnError();
    void seekWhileReading();
    void seekWhileWriting();
    void ungetChar();
    void sizeIsPhysicalPosIsUncompressed();
    void readWriteModeReads();
    void descriptorAndStdioOpens();
    void flushMakesWrittenBytesReadable_data();
    void flushMakesWrittenBytesReadable();
    void flushOnFullDiskFails();
    void rawHooksReachThePhysicalFile_data();
    void rawHooksReachThePhysicalFile();
    void fullDiskIsReported_data();
    void fullDiskIsReported();
    void streamsBeyondTwoGiB();

private:
    // Every file a test creates lives in m_dir, so each run starts with a directory no earlier run
    // has touched.
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
};

void tst_PackedFile::initTestCase()
{
    // Every test writes into m_dir, so the run stops here if it could not be created.
    QVERIFY(m_dir.isValid());
}

void tst_PackedFile::roundTrip_data()
{
    QTest::addColumn<bool>("scrambled");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("writeChunk");
    QTest::addColumn<int>("readChunk");

    // Sizes around the 16 KiB and 64 KiB buffers, one FLAC block (18432),
    // past a megabyte and past one FLAC decoder batch (2359296).
    const int sizes[] = { 0, 1, 3, 4, 10, 16383, 16384, 16385, 18431, 18433, 65535, 65537,
                          (1 << 20) + 3, 2359296 + 6 };
    const int writeChunks[] = { 1, 3, 5000 };
    const int readChunks[] = { 1, 7, 16384, 70000 };
    // r rotates through the four read chunks independently of the three write chunks, so each size
    // gets a shifted pairing instead of all twelve combinations. For example, plain size 0 gets
    // w1-r1, w3-r7 and w5000-r16384, and size 1 then starts at w1-r70000.
    int r = 0;
    for (bool scr : { false, true }) {
        for (int size : sizes) {
            for (int w : writeChunks) {
                const int rc = readChunks[r++ % 4];
                // Byte-by-byte reads of the two largest payloads are dropped to keep the run
                // short.
                if (size > 100000 && rc == 1)
                    continue;
                QTest::addRow("%s-%d-w%d-r%d", scr ? "scrambled" : "plain", size, w, rc)
                        << scr << size << w << rc;
            }
        }
    }
}

void tst_PackedFile::roundTrip()
{
    QFETCH(bool, scrambled);
    QFETCH(int, size);
    QFETCH(int, writeChunk);
    QFETCH(int, readChunk);

    const QByteArray data = payload(size, quint32(size));
    const QString file = path("roundtrip.pk");
    {
        // The writer is destroyed at the end of this block, before the reader opens the same file.
        auto dev = makeDevice(scrambled, file);
        QVERIFY(dev->open(QIODevice::WriteOnly));
        QVERIFY(writeInChunks(*dev, data, writeChunk));
        // pos counts uncompressed bytes written, not bytes in the file.
        QCOMPARE(dev->pos(), qint64(size));
        QVERIFY2(dev->finish(), qPrintable(dev->errorString()));
    }
    auto dev = makeDevice(scrambled, file);
    QVERIFY(dev->open(QIODevice::ReadOnly));
    // Seeded with 1 so the later check for 0 proves readInChunks stored a final read that returned
    // a clean end rather than -1.
    qint64 last = 1;
    const QByteArray back = readInChunks(*dev, readChunk, &last);
    QCOMPARE(last, qint64(0));
    QCOMPARE(back.size(), data.size());
    QVERIFY(back == data);
    QVERIFY(dev->atEnd());
    QCOMPARE(dev->error(), QFileDevice::NoError);
}

void tst_PackedFile::writeSplitDoesNotChangeTheFile()
{
    // The output must not depend on how writes are split: 40000 putChar calls and one write must
    // give identical bytes. Buffering and compressor flushes therefore cannot follow call
    // boundaries.
    const QByteArray data = payload(40000, 3);
    QPackedScrambledFile whole(path("whole.pk"));
    QVERIFY(whole.open(QIODevice::WriteOnly));
    QCOMPARE(whole.write(data), qint64(data.size()));
    QVERIFY(whole.finish());

    QPackedScrambledFile bytes(path("bytes.pk"));
    QVERIFY(bytes.open(QIODevice::WriteOnly));
    for (char c : data)
        QVERIFY(bytes.putChar(c));
    QVERIFY(bytes.finish());

    QCOMPARE(readFile(path("bytes.pk")), readFile(path("whole.pk")));
}

void tst_PackedFile::compressionLevels_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<bool>("compresses");
    QTest::newRow("stored") << 0 << false;
    QTest::newRow("fastest") << 1 << true;
    QTest::newRow("best") << 9 << true;
    // The enum is cast to int so it can share the column with the numeric levels.
    QTest::newRow("huffman only") << int(QPackedFile::HuffmanOnly) << true;
}

void tst_PackedFile::compressionLevels()
{
    QFETCH(int, level);
    QFETCH(bool, compresses);

    // Text over several of the codec's 16 KiB buffers and zlib's 64 KiB stored blocks.
    QByteArray data;
    // Appends numbered lines until the text reaches at least 200000 bytes.
    for (int i = 0; data.size() < 200000; ++i)
        data += "line " + QByteArray::number(i) + " of a compressible text\n";
    // Each level is written twice, once in 1000-byte pieces and once as a single write.
    for (int chunk : { 1000, int(data.size()) }) {
        QPackedScrambledFile out(path("level.pk"));
        out.setCompressionLevel(level);
        QVERIFY(out.open(QIODevice::WriteOnly));
        QVERIFY(writeInChunks(out, data, chunk));
        QVERIFY2(out.finish(), qPrintable(out.errorString()));
        const qint64 physical = QFileInfo(path("level.pk")).size();
        // Compressed output must stay below three quarters of the input, roughly 150000 bytes for
        // this text.
        if (compresses)
            QVERIFY2(physical < data.size() * 3 / 4, qPrintable(QString::number(physical)));
        else
            QVERIFY2(physical > data.size(), qPrintable(QString::number(physical)));

        QPackedScrambledFile in(path("level.pk"));
        QVERIFY(in.open(QIODevice::ReadOnly));
        QVERIFY(in.readAll() == data);
        QCOMPARE(in.error(), QFileDevice::NoError);
    }
}

void tst_PackedFile::exactBytes_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("text") << QByteArray("The quick brown fox jumps over the lazy dog");
    QTest::newRow("100k") << payload(100000, 9);
}

void tst_PackedFile::exactBytes()
{
    QFETCH(QByteArray, data);

    QPackedFile plain(path("exact.pk"));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    QCOMPARE(plain.write(data), qint64(data.size()));
    QVERIFY(plain.finish());
    const QByteArray onDisk = readFile(path("exact.pk"));

    // The first ten bytes must match the fixed header sequence byte for byte.
    QCOMPARE(onDisk.left(10), QByteArray("\x49\x44\x33\x03\x00\x00\x00\x00\x00\x03", 10));
    // The reference CRC comes from zlib's crc32. The trailer is that CRC followed by the length,
    // each as a little-endian 32-bit value.
    const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef *>(data.constData()), uInt(data.size())));
    QCOMPARE(onDisk.right(8), le32(crc) + le32(quint32(data.size())));
    QCOMPARE(onDisk, packedMember(data));
    // For empty input the file is 10 header bytes, 2 bytes for the empty block and 8 trailer
    // bytes, 20 in all.
    if (data.isEmpty()) {
        // Header, an empty final deflate block, CRC 0 and length 0.
        QCOMPARE(onDisk, QByteArray("\x49\x44\x33\x03\x00\x00\x00\x00\x00\x03\x03\x00"
                                    "\x00\x00\x00\x00\x00\x00\x00\x00", 20));
    }

    QPackedScrambledFile scr(path("exact.spk"));
    QVERIFY(scr.open(QIODevice::WriteOnly));
    QCOMPARE(scr.write(data), qint64(data.size()));
    QVERIFY(scr.finish());
    // The scrambled file equals the plain member scrambled from offset 0, so scrambling applies to
    // the physical bytes after packing.
    QCOMPARE(readFile(path("exact.spk")), scrambled(packedMember(data)));
}

void tst_PackedFile::readsStreamsMadeByPlainZlib_data()
{
    QTest::addColumn<bool>("scramble");
    QTest::addColumn<QByteArray>("data");
    QTest::newRow("plain-empty") << false << QByteArray();
    QTest::newRow("plain-200k") << false << payload(200000, 5);
    QTest::newRow("scrambled-1") << true << QByteArray("x");
    QTest::newRow("scrambled-200k") << true << payload(200000, 6);
}

void tst_PackedFile::readsStreamsMadeByPlainZlib()
{
    QFETCH(bool, scramble);
    QFETCH(QByteArray, data);

    const QByteArray member = packedMember(data);
    // The reference member is stored scrambled when the device under test unscrambles.
    QVERIFY(writeFile(path("zlib.pk"), scramble ? scrambled(member) : member));
    auto dev = makeDevice(scramble, path("zlib.pk"));
    QVERIFY(dev->open(QIODevice::ReadOnly));
    QCOMPARE(dev->readAll(), data);
    QVERIFY(dev->atEnd());
    QCOMPARE(dev->error(), QFileDevice::NoError);
}

void tst_PackedFile::optionalHeaderFieldsAreSkipped()
{
    const QByteArray data = payload(3000, 2);
    const QByteArray member = packedMember(data);
    // Flags (header CRC, extra, name, comment) stored XOR 0x03.
    QByteArray header("\x49\x44\x33", 3);
    header += char((0x02 | 0x04 | 0x08 | 0x10) ^ 0x03);
    // The six bytes after the flag byte are copied unchanged from the standard header.
    header += QByteArray("\x00\x00\x00\x00\x00\x03", 6);
    // The extra field is a two-byte little-endian length, here 5, followed by that many bytes.
    header += QByteArray("\x05\x00" "extra", 7);
    header += QByteArray("name.bin\0", 9);
    header += QByteArray("a comment\0", 10);
    // Two arbitrary bytes fill the header CRC slot; the test expects reading to succeed anyway.
    header += QByteArray("\xAB\xCD", 2);
    // mid(10) drops packedMember's own 10-byte header and keeps the deflate data and trailer.
    QVERIFY(writeFile(path("fields.pk"), header + member.mid(10)));

    QPackedFile dev(path("fields.pk"));
    QVERIFY(dev.open(QIODevice::ReadOnly));
    QCOMPARE(dev.readAll(), data);
}

void tst_PackedFile::transparentFiles_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::newRow("0 bytes") << QByteArray();
    // These rows hold short files and leading bytes that only partly match the packed header. Each
    // must still be returned exactly as stored.
    QTest::newRow("1 byte I") << QByteArray("I");
    QTest::newRow("1 byte") << QByteArray("z");
    QTest::newRow("n bytes") << QByteArray("plain text, not packed\n");
    QTest::newRow("I then not D") << QByteArray("IX and more");
    QTest::newRow("gzip magic") << QByteArray("\x1f\x8b\x08\x00", 4);
    QTest::newRow("100k") << payload(100000, 4);
}

void tst_PackedFile::transparentFiles()
{
    QFETCH(QByteArray, stored);

    for (bool scramble : { false, true }) {
        // The scrambled device unscrambles first: store the scrambled form.
        QVERIFY(writeFile(path("transparent"), scramble ? scrambled(stored) : stored));
        auto dev = makeDevice(scramble, path("transparent"));
        QVERIFY(dev->open(QIODevice::ReadOnly));
        // The 7-byte chunks make the stored bytes come back over many small reads.
        QCOMPARE(readInChunks(*dev, 7), stored);
        QVERIFY(dev->atEnd());
        // A transparent file has no compression, so the logical position equals the file size.
        QCOMPARE(dev->pos(), qint64(stored.size()));
        // Requiring more than two bytes keeps offset 1 away from the last byte, so after reading
        // it atEnd must be false. This shows that a backward seek clears the end state.
        if (stored.size() > 2) {
            QVERIFY(dev->seek(1));
            char c = 0;
            QVERIFY(dev->getChar(&c));
            QCOMPARE(c, stored.at(1));
            QVERIFY(!dev->atEnd());
        }
    }
}

void tst_PackedFile::concatenatedMembers_data()
{
    QTest::addColumn<QByteArray>("trailing");
    QTest::newRow("nothing") << QByteArray();
    QTest::newRow("one byte") << QByteArray("I");
    QTest::newRow("garbage") << QByteArray("garbage after the last member");
    QTest::newRow("zeros") << QByteArray(20000, '\0');
}

void tst_PackedFile::concatenatedMembers()
{
    QFETCH(QByteArray, trailing);

    const QByteArray a = payload(30000, 11);
    const QByteArray b = payload(5, 12);
    const QByteArray c = payload(70000, 13);
    // The stream holds four members, one of them empty, followed by bytes that are not a member.
    // The output must join the three payloads and treat the trailing bytes as neither data nor
    // error.
    QVERIFY(writeFile(path("members.pk"), packedMember(a) + packedMember(b) + packedMember(QByteArray())
                                                  + packedMember(c) + trailing));
    QPackedFile dev(path("members.pk"));
    QVERIFY(dev.open(QIODevice::ReadOnly));
    QCOMPARE(readInChunks(dev, 4096), a + b + c);
    QVERIFY(dev.atEnd());
    QCOMPARE(dev.error(), QFileDevice::NoError);

    // Rewinding after trailing bytes were seen still reads packed data.
    QVERIFY(dev.seek(0));
    QCOMPARE(dev.readAll(), a + b + c);
}

void tst_PackedFile::damagedStreams_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<bool>("exactPrefix");

    const QByteArray data = payload(5000, 21);
    const QByteArray good = packedMember(data);

    QByteArray badMethod = good;
    // Replacing byte 2 must make the device refuse the stream before delivering any data.
    badMethod[2] = 0x08;
    QTest::newRow("method byte") << badMethod << QByteArray() << true;
    for (int bit : { 0x20, 0x40, 0x80 }) {
        QByteArray reserved = good;
        // A single reserved bit is stored XOR 0x03, the same convention the flag byte uses. Each
        // such bit must be refused.
        reserved[3] = char(bit ^ 0x03);
        QTest::addRow("reserved flag %02x", bit) << reserved << QByteArray() << true;
    }
    QByteArray badCrc = good;
    // Flipping the low bit of the first CRC byte (size minus 8) leaves the data decodable. All
    // 5000 bytes must arrive before the mismatch is reported.
    badCrc[badCrc.size() - 8] = char(badCrc.at(badCrc.size() - 8) ^ 0x01);
    QTest::newRow("crc mismatch") << badCrc << data << true;
    // Six bytes is shorter than the 10-byte header.
    QTest::newRow("header cut") << good.left(6) << QByteArray() << true;
    // The exact prefix is not checked, because how much data comes out before the cut depends on
    // where it falls in the deflate data.
    QTest::newRow("deflate cut") << good.left(good.size() / 2) << data << false;
    // All data decodes, and the trailer missing its last 5 bytes is reported as an error.
    QTest::newRow("trailer cut") << good.left(good.size() - 5) << data << true;
    QByteArray secondBad = good + good;
    // The first member's data arrives whole. A bad header on a later member is an error, not
    // trailing bytes to be ignored.
    secondBad[good.size() + 2] = 0x08;
    QTest::newRow("second member method") << secondBad << data << true;
    QByteArray flipped = good;
    // Byte 40 lies inside the deflate data, past the 10-byte header. How much comes out depends on
    // where the decoder notices the damage.
    flipped[40] = char(flipped.at(40) ^ 0x55);
    QTest::newRow("deflate damaged") << flipped << data << false;
}

void tst_PackedFile::damagedStreams()
{
    QFETCH(QByteArray, stored);
    QFETCH(QByteArray, expected);
    QFETCH(bool, exactPrefix);

    QVERIFY(writeFile(path("damaged.pk"), stored));
    QPackedFile dev(path("damaged.pk"));
    QVERIFY(dev.open(QIODevice::ReadOnly));

    // The read that meets the damage returns what came before it, every later read -1.
    QByteArray got;
    char buf[1000];
    qint64 n;
    int reads = 0;
    // The loop stops on 0 or -1 and is capped at 100 reads (100000 bytes). The cap prevents a
    // device that never reports the damage from looping forever; the 5000-byte payload never
    // reaches it.
    while ((n = dev.read(buf, sizeof buf)) > 0 && ++reads < 100)
        got.append(buf, int(n));
    // Damage must end the loop with -1, not a clean 0.
    QCOMPARE(n, qint64(-1));
    QCOMPARE(dev.read(buf, sizeof buf), qint64(-1));
    QVERIFY(expected.startsWith(got));
    if (exactPrefix)
        QCOMPARE(got, expected);
    QVERIFY(dev.atEnd());
    QCOMPARE(dev.error(), QFileDevice::ReadError);
    QVERIFY(!dev.errorString().isEmpty());
    // The error persists: even a rewind is refused.
    QVERIFY(!dev.seek(0));
}

void tst_PackedFile::failedRawReadIsAnError_data()
{
    QTest::addColumn<bool>("packed");
    QTest::newRow("packed") << true;
    QTest::newRow("transparent") << false;
}

void tst_PackedFile::failedRawReadIsAnError()
{
    QFETCH(bool, packed);

    QByteArray data(300000, Qt::Uninitialized);
    quint32 x = 99;
    // The pseudo-random bytes barely compress, so the packed file stays about 300000 bytes. That
    // keeps the end of the data beyond the three reads allowed to succeed.
    for (char &c : data)
        c = char((x = x * 1103515245u + 12345u) >> 24);
    QVERIFY(writeFile(path("failing"), packed ? packedMember(data) : data));

    FailingReadFile dev(path("failing"), 3);
    QVERIFY(dev.open(QIODevice::ReadOnly));
    qint64 last = 0;
    const QByteArray got = readInChunks(dev, 10000, &last);
    // The final read must report the failure as -1, not as end of file.
    QCOMPARE(last, qint64(-1));
    QVERIFY(got.size() < data.size());
    QVERIFY(data.startsWith(got));
    QCOMPARE(dev.error(), QFileDevice::ReadError);
    QVERIFY(dev.atEnd());
}

void tst_PackedFile::seekWhileReading()
{
    const QByteArray data = payload(200000, 31);
    QVERIFY(writeFile(path("seek.spk"), scrambled(packedMember(data))));
    QPackedScrambledFile dev(path("seek.spk"));
    QVERIFY(dev.open(QIODevice::ReadOnly));

    QCOMPARE(dev.read(100), data.left(100));
    // Rewinds after 100 bytes were read.
    QVERIFY(dev.seek(0));
    QCOMPARE(dev.pos(), qint64(0));
    QCOMPARE(dev.read(5000), data.left(5000));
    // Seeks forward far past everything decoded so far.
    QVERIFY(dev.seek(150000));
    QCOMPARE(dev.pos(), qint64(150000));
    QCOMPARE(dev.read(10), data.mid(150000, 10));
    QVERIFY(dev.seek(20));
    QCOMPARE(dev.read(10), data.mid(20, 10));
    // Seeking exactly to the end is allowed, and the read there is empty.
    QVERIFY(dev.seek(data.size()));
    QCOMPARE(dev.read(10), QByteArray());
    QVERIFY(dev.atEnd());
    // Seeking back from the end clears atEnd.
    QVERIFY(dev.seek(7));
    QVERIFY(!dev.atEnd());
    QCOMPARE(dev.read(3), data.mid(7, 3));
    QVERIFY(!dev.seek(data.size() + 1));
    QVERIFY(!dev.seek(-1));
}

void tst_PackedFile::seekWhileWriting()
{
    QPackedFile dev(path("pad.pk"));
    QVERIFY(dev.open(QIODevice::WriteOnly));
    QCOMPARE(dev.write("head"), qint64(4));
    // A forward seek while writing pads with zero bytes, here 39996 of them between "head" and
    // "tail".
    QVERIFY(dev.seek(40000));
    QCOMPARE(dev.pos(), qint64(40000));
    // Backward seeks are refused while writing, and the position stays at 40000.
    QVERIFY(!dev.seek(100));
    QCOMPARE(dev.write("tail"), qint64(4));
    QVERIFY(dev.finish());

    QPackedFile in(path("pad.pk"));
    QVERIFY(in.open(QIODevice::ReadOnly));
    QCOMPARE(in.readAll(), QByteArray("head") + QByteArray(40000 - 4, '\0') + QByteArray("tail"));
}

void tst_PackedFile::ungetChar()
{
    const QByteArray data("abcdef");
    QVERIFY(writeFile(path("unget.pk"), packedMember(data)));
    QPackedFile dev(path("unget.pk"));
    QVERIFY(dev.open(QIODevice::ReadOnly));

    char c = 0;
    QVERIFY(dev.getChar(&c));
    QCOMPARE(c, 'a');
    // A byte other than the one read may be pushed back. The position goes back to 0, and 'X'
    // comes out in place of 'a'.
    QVERIFY(dev.ungetChar('X'));
    QVERIFY(!dev.ungetChar('Y'));      // only one byte can be pending
    QCOMPARE(dev.pos(), qint64(0));
    QCOMPARE(dev.read(3), QByteArray("Xbc"));
    QCOMPARE(dev.readAll(), QByteArray("def"));
    QVERIFY(dev.atEnd());

    // A byte pushed back at the end is delivered, then the end again.
    QVERIFY(dev.ungetChar('Z'));
    // After all 6 bytes, pushing 'Z' moves the position back to 5.
    QCOMPARE(dev.pos(), qint64(5));
    QCOMPARE(dev.read(10), QByteArray("Z"));
    QCOMPARE(dev.read(10), QByteArray());

    // A pending byte counts as one byte of a forward seek.
    QVERIFY(dev.seek(2));
    QVERIFY(dev.ungetChar('Q'));
    // ungetChar moved the position to 1 with 'Q' pending, so this one-byte forward seek consumes
    // 'Q' and lands on 'c'.
    QVERIFY(dev.seek(2));
    QCOMPARE(dev.read(2), QByteArray("cd"));

    QPackedFile writer(path("unget-w.pk"));
    QVERIFY(writer.open(QIODevice::WriteOnly));
    // A writer refuses ungetChar.
    QVERIFY(!writer.ungetChar('a'));
}

void tst_PackedFile::sizeIsPhysicalPosIsUncompressed()
{
    const QByteArray data(500000, 'a');
    QPackedFile dev(path("size.pk"));
    QVERIFY(dev.open(QIODevice::WriteOnly));
    QCOMPARE(dev.write(data), qint64(data.size()));
    QVERIFY(dev.finish());
    const qint64 physical = QFileInfo(path("size.pk")).size();
    // 500000 identical bytes pack into under 5000.
    QVERIFY(physical < 5000);
    // After finish, size() is the physical file size, not the 500000 bytes written.
    QCOMPARE(dev.size(), physical);

    // The same object is reopened for reading.
    QVERIFY(dev.open(QIODevice::ReadOnly));
    QCOMPARE(dev.size(), physical);
    QCOMPARE(dev.read(1234).size(), 1234);
    QCOMPARE(dev.pos(), qint64(1234));
    dev.close();
    // close resets pos to 0, while size still reports the file.
    QCOMPARE(dev.pos(), qint64(0));
    QCOMPARE(dev.size(), physical);
}

void tst_PackedFile::readWriteModeReads()
{
    const QByteArray data = payload(1000, 8);
    QVERIFY(writeFile(path("rw.pk"), packedMember(data)));
    QPackedFile dev(path("rw.pk"));
    QVERIFY(dev.open(QIODevice::ReadWrite));
    QCOMPARE(dev.readAll(), data);
    dev.close();
    // The file is unchanged after a ReadWrite open and close, so opening read-write neither
    // truncated nor rewrote it.
    QCOMPARE(readFile(path("rw.pk")), packedMember(data));
}

void tst_PackedFile::descriptorAndStdioOpens()
{
    const QByteArray data = payload(100000, 17);
    {
        FILE *fh = std::fopen(QFile::encodeName(path("stdio.spk")).constData(), "wb");
        QVERIFY(fh);
        // The constructor's path is a placeholder; the data must go through fh.
        QPackedScrambledFile dev(path("ignored"));
        QVERIFY(dev.open(fh, QIODevice::WriteOnly));
        QVERIFY(writeInChunks(dev, data, 5000));
        // finish comes before fclose because the device writes through the handle, which the test
        // closes itself.
        QVERIFY(dev.finish());
        std::fclose(fh);
    }
    QCOMPARE(readFile(path("stdio.spk")), scrambled(packedMember(data)));
    {
        FILE *fh = std::fopen(QFile::encodeName(path("stdio.spk")).constData(), "rb");
        QVERIFY(fh);
        QPackedScrambledFile dev(path("ignored"));
        QVERIFY(dev.open(fh, QIODevice::ReadOnly));
        QCOMPARE(dev.readAll(), data);
        dev.close();
        std::fclose(fh);
    }
    {
        QFile raw(path("stdio.spk"));
        QVERIFY(raw.open(QIODevice::ReadOnly));
        QPackedScrambledFile dev(path("ignored"));
        // raw stays open for the whole read, so its descriptor remains valid.
        QVERIFY(dev.open(raw.handle(), QIODevice::ReadOnly));
        QCOMPARE(readInChunks(dev, 333), data);
    }
}

void tst_PackedFile::flushMakesWrittenBytesReadable_data()
{
    QTest::addColumn<bool>("scrambled");
    QTest::newRow("plain") << false;
    QTest::newRow("scrambled") << true;
}

void tst_PackedFile::flushMakesWrittenBytesReadable()
{
    QFETCH(bool, scrambled);
    const QByteArray first = payload(70000, 3);
    const QByteArray second = payload(5000, 4);
    auto writer = makeDevice(scrambled, path("flush.pk"));
    QVERIFY(writer->open(QIODevice::WriteOnly));
    QCOMPARE(writer->write(first), qint64(first.size()));
    // Flushing pushes everything written so far into the file without ending the member.
    QVERIFY(writer->flush());
    {
        // All that was written is in the file, though the stream is unfinished.
        auto reader = makeDevice(scrambled, path("flush.pk"));
        QVERIFY(reader->open(QIODevice::ReadOnly));
        QCOMPARE(readInChunks(*reader, 4096), first);
    }
    // And the stream goes on as one.
    QCOMPARE(writer->write(second), qint64(second.size()));
    QVERIFY2(writer->finish(), qPrintable(writer->errorString()));
    auto reader = makeDevice(scrambled, path("flush.pk"));
    QVERIFY(reader->open(QIODevice::ReadOnly));
    // Reading without error shows that the trailer written at finish covers both parts.
    QCOMPARE(reader->readAll(), first + second);
    QCOMPARE(reader->error(), QFileDevice::NoError);
}

void tst_PackedFile::flushOnFullDiskFails()
{
    // The test needs a device on which every write fails for lack of space.
    if (!QFile::exists("/dev/full"))
        QSKIP("needs /dev/full");
    QPackedFile dev("/dev/full");
    QVERIFY(dev.open(QIODevice::WriteOnly));
    // The write succeeds because the bytes are only buffered; the failure surfaces at flush.
    QCOMPARE(dev.write("abc"), qint64(3));
    QVERIFY(!dev.flush());
    QCOMPARE(dev.error(), QFileDevice::WriteError);
    // errorString carries the system's message for the failed write.
    QVERIFY2(dev.errorString().contains(QLatin1String("No space left on device")), qPrintable(dev.errorString()));
    // finish fails too, and the error stays WriteError.
    QVERIFY(!dev.finish());
    QCOMPARE(dev.error(), QFileDevice::WriteError);
    QVERIFY2(dev.errorString().contains(QLatin1String("No space left on device")), qPrintable(dev.errorString()));
}

void tst_PackedFile::rawHooksReachThePhysicalFile_data()
{
    QTest::addColumn<bool>("scrambled");
    QTest::newRow("plain") << false;
    QTest::newRow("scrambled") << true;
}

void tst_PackedFile::rawHooksReachThePhysicalFile()
{
    QFETCH(bool, scrambled);
    QByteArray bytes = payload(1000, 9);
    // The leading 'x' keeps the file from being taken as packed.
    bytes[0] = 'x'; // not packed: read as stored
    QVERIFY(writeFile(path("raw.bin"), bytes));
    auto dev = makeDevice(scrambled, path("raw.bin"));
    QVERIFY(dev->open(QIODevice::ReadOnly));

    QByteArray expected = bytes.mid(10, 4);
    // rawRead on the scrambled device returns unscrambled bytes, so the expected bytes are
    // unscrambled at the same offset, 10.
    if (scrambled)
        Scramble::unscramblePhysical(expected.data(), expected.size(), 10);
    char buf[4];
    // rawSeek takes whence 0, 1 or 2 (from start, current, end) and returns the new position.
    QCOMPARE(dev->rawSeek(10, 0), 10);
    QCOMPARE(dev->rawRead(buf, 4), 4);
    QCOMPARE(QByteArray(buf, 4), expected);
    QCOMPARE(dev->rawPos(), 14);
    // 14 plus 6 gives 20; the next call goes back 20 to 0.
    QCOMPARE(dev->rawSeek(6, 1), 20);
    QCOMPARE(dev->rawSeek(-20, 1), 0);
    QCOMPARE(dev->rawSeek(123, 2), 1000); // whence 2 ignores the offset
    // At the end of the 1000-byte file, rawRead returns 0.
    QCOMPARE(dev->rawRead(buf, 4), 0);
    // rawFlush returns 0 on success.
    QCOMPARE(dev->rawFlush(), 0);
}

void tst_PackedFile::fullDiskIsReported_data()
{
    QTest::addColumn<int>("size");
    QTest::newRow("nothing written") << 0;
    QTest::newRow("small") << 100;
    QTest::newRow("large") << 2000000;
}

void tst_PackedFile::fullDiskIsReported()
{
    QFETCH(int, size);
    if (!QFile::exists("/dev/full"))
        QSKIP("needs /dev/full");

    QByteArray data(size, Qt::Uninitialized);
    quint32 x = 5;
    for (char &c : data)
        c = char((x = x * 1103515245u + 12345u) >> 24);

    for (bool scramble : { false, true }) {
        auto dev = makeDevice(scramble, "/dev/full");
        QVERIFY(dev->open(QIODevice::WriteOnly));
        const qint64 written = dev->write(data);
        // Two million incompressible bytes overflow the buffers, so the write itself meets the
        // full device and comes up short. Smaller sizes may sit entirely in buffers, so their
        // write result is not checked.
        if (size > 1000000)
            QVERIFY(written < data.size());
        // finish fails even for size 0, because the header and trailer still have to be written.
        QVERIFY(!dev->finish());
        QCOMPARE(dev->error(), QFileDevice::WriteError);
        QVERIFY(!dev->errorString().isEmpty());
        // A new open starts clean.
        QVERIFY(dev->open(QIODevice::WriteOnly));
        QCOMPARE(dev->error(), QFileDevice::NoError);
        dev->close();
    }
}

void tst_PackedFile::streamsBeyondTwoGiB()
{
    // Counters past 2^31: a packed stream of 2 GiB + a few bytes, written by
    // padding (cheap to compress), and a transparent file as large (sparse).
    constexpr qint64 Far = (qint64(1) << 31) + 5;
    {
        QPackedFile dev(path("big.pk"));
        QVERIFY(dev.open(QIODevice::WriteOnly));
        // Seeking past 2^31 pads 2147483653 zero bytes, which compress cheaply.
        QVERIFY(dev.seek(Far));
        QCOMPARE(dev.write("tail"), qint64(4));
        QCOMPARE(dev.pos(), Far + 4);
        QVERIFY(dev.finish());
    }
    const QByteArray onDisk = readFile(path("big.pk"));
    // The length field holds Far + 4 = 2147483657, which still fits in 32 bits.
    QCOMPARE(onDisk.right(4), le32(quint32(Far + 4)));
    {
        QPackedFile dev(path("big.pk"));
        QVERIFY(dev.open(QIODevice::ReadOnly));
        QVERIFY(dev.seek(Far - 2));
        // Two padding zeros then "tail": 6 bytes, though 100 were asked for.
        QCOMPARE(dev.read(100), QByteArray("\0\0tail", 6));
        QCOMPARE(dev.pos(), Far + 4);
        QVERIFY(dev.atEnd());
        QCOMPARE(dev.error(), QFileDevice::NoError);
    }
    {
        QFile sparse(path("big.raw"));
        QVERIFY(sparse.open(QIODevice::WriteOnly));
        // QFile pads the seek gap itself, so the file reaches past 2^31 without writing the gap
        // from the test.
        QVERIFY(sparse.seek(Far));
        QCOMPARE(sparse.write("tail"), qint64(4));
        sparse.close();
        QPackedScrambledFile dev(path("big.raw"));
        QVERIFY(dev.open(QIODevice::ReadOnly));
        QVERIFY(dev.seek(Far));
        QByteArray expected("tail");
        // The expected bytes are unscrambled at physical offset Far, passed as a 64-bit value.
        Scramble::unscramblePhysical(expected.data(), 4, quint64(Far));
        QCOMPARE(dev.read(10), expected);
        QCOMPARE(dev.pos(), Far + 4);
    }
}

// Creates a console application and runs every private slot. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(tst_PackedFile)
#include "tst_packedfile.moc"
