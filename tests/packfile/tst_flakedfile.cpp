/*
 * Checks QFlakedFile, which writes a byte payload as a FLAC stream inside a packed, scrambled
 * container and reads it back zero-padded to a multiple of 4 bytes. Payload bytes are taken as
 * interleaved 8-bit samples of 4 channels, so stock libFLAC encoders and decoders can produce and
 * check the same stream once its marker is exchanged. writeFlaked and flacStreamOf move between
 * payload, container file and bare stream. The tests cover round trips, the fixed stream header,
 * damaged streams, sequential-device state, write failures and opens from FILE* and descriptors.
 * streamHeaderBytes reads a file that tenBytesReadBackAsTwelve writes.
 */
#include "packfixtures.h"
#include "qflacio.h"
#include "qflakedfile.h"
#include "qpackedscrambledfile.h"
#include "scramble.h"

#include <FLAC++/decoder.h>
#include <FLAC++/encoder.h>

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <vector>

using namespace PackFixtures;

namespace {

// 4608 samples per block, each a frame of 4 channels of 8 bits, gives 18432 bytes.
constexpr int BlockBytes = 4608 * 4;          // one FLAC block of payload
// 128 blocks, 2359296 bytes; the largest roundTrip size runs 4002 bytes past one batch.
constexpr int BatchBytes = 128 * BlockBytes;  // one decoder batch

// Rounds up to a multiple of 4 with zero bytes, as reads return it: 10 bytes get (4 - 2) % 4 = 2
// zeros, while 8 get (4 - 0) % 4 = 0.
QByteArray padded(const QByteArray &data)
{
    return data + QByteArray((4 - data.size() % 4) % 4, '\0');
}

// The FLAC stream inside a container (unscrambled and inflated).
QByteArray flacStreamOf(const QString &container)
{
    // Opening the container with QPackedScrambledFile undoes the scrambling and the packing and
    // yields the bare FLAC stream. An empty array means the open failed.
    QPackedScrambledFile inner(container);
    return inner.open(QIODevice::ReadOnly) ? inner.readAll() : QByteArray();
}

// Packs and scrambles a FLAC stream into a container, as the device would.
bool writeContainer(const QString &path, const QByteArray &flacStream)
{
    QPackedScrambledFile inner(path);
    // finish must succeed as well, since it completes the packed stream after the last write.
    return inner.open(QIODevice::WriteOnly) && inner.write(flacStream) == flacStream.size()
            && inner.finish();
}

// A stock libFLAC encoder collecting its output: its own marker and vendor text.
class StockEncoder : public FLAC::Encoder::Stream
{
public:
    QByteArray out;

    // Treats the payload as interleaved little-endian signed samples of the given width, dropping
    // bytes that do not fill a whole frame. With 4 x 8 bit all 400 bytes of a 400-byte payload are
    // kept; with 3 x 8 bit all 60000 of 60000.
    static QByteArray encode(const QByteArray &data, int channels, int bits, int blockSize = 4608)
    {
        StockEncoder e;
        e.set_channels(uint32_t(channels));
        e.set_bits_per_sample(uint32_t(bits));
        e.set_sample_rate(44100);
        e.set_blocksize(uint32_t(blockSize));
        // An empty result means libFLAC refused the settings; foreignFrameLayoutsAreNotMisread
        // checks for it.
        if (e.init() != FLAC__STREAM_ENCODER_INIT_STATUS_OK)
            return QByteArray();
        const int bytesPerSample = bits / 8;
        const int frameBytes = channels * bytesPerSample;
        std::vector<FLAC__int32> samples;
        const int usable = data.size() / frameBytes * frameBytes;
        for (int i = 0; i < usable; i += bytesPerSample) {
            quint32 u = 0;
            // Bytes are taken from the highest down, so 0x34 0x12 becomes 0x1234.
            for (int b = bytesPerSample - 1; b >= 0; --b)
                u = (u << 8) | static_cast<unsigned char>(data.at(i + b));
            const int shift = 32 - bits;
            // The sample moves to the top of the word and back, which copies its sign bit: the
            // 8-bit byte 0xFF becomes 0xFF000000, then -1.
            samples.push_back(qint32(u << shift) >> shift);   // sign-extend
        }
        // libFLAC counts interleaved frames, not samples. An empty payload skips processing and
        // yields only the stream's metadata.
        if (!samples.empty())
            e.process_interleaved(samples.data(), uint32_t(samples.size() / size_t(channels)));
        e.finish();
        return e.out;
    }

protected:
    ::FLAC__StreamEncoderWriteStatus write_callback(const FLAC__byte buffer[], size_t bytes, uint32_t,
                                                    uint32_t) override
    {
        // Every write libFLAC makes, metadata included, is appended to out in order.
        out.append(reinterpret_cast<const char *>(buffer), int(bytes));
        return FLAC__STREAM_ENCODER_WRITE_STATUS_OK;
    }
};

// A stock libFLAC decoder over a byte array, collecting 4x8-bit samples as bytes.
class StockDecoder : public FLAC::Decoder::Stream
{
public:
    explicit StockDecoder(const QByteArray &in) : m_in(in) { }
    QByteArray out;
    bool errors = false;

protected:
    ::FLAC__StreamDecoderReadStatus read_callback(FLAC__byte buffer[], size_t *bytes) override
    {
        // Feeds m_in in pieces as large as libFLAC asks for; at the end it reports end of stream
        // with *bytes set to 0.
        const size_t n = qMin(*bytes, size_t(m_in.size() - m_pos));
        memcpy(buffer, m_in.constData() + m_pos, n);
        m_pos += int(n);
        *bytes = n;
        return n ? FLAC__STREAM_DECODER_READ_STATUS_CONTINUE : FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM;
    }
    ::FLAC__StreamDecoderWriteStatus write_callback(const ::FLAC__Frame *frame,
                                                    const FLAC__int32 *const buffer[]) override
    {
        // Keeps the low 8 bits of each sample, channels interleaved, so the output equals the
        // payload only for 8-bit streams such as the ones QFlakedFile writes.
        for (uint32_t i = 0; i < frame->header.blocksize; ++i)
            for (uint32_t c = 0; c < frame->header.channels; ++c)
                out.append(char(buffer[c][i]));
        return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
    }
    void error_callback(::FLAC__StreamDecoderErrorStatus) override { errors = true; }

private:
    QByteArray m_in;
    int m_pos = 0;
};

// Exchanges the four-byte stream marker. QFLACIO::Marker makes stock output readable by
// QFlakedFile, and "fLaC" makes ours readable by stock decoders. Arrays shorter than 4 bytes are
// left as they are.
QByteArray withMarker(QByteArray stream, const char *marker)
{
    if (stream.size() >= 4)
        stream.replace(0, 4, QByteArray(marker, 4));
    return stream;
}

} // namespace

class tst_FlakedFile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void roundTrip_data();
    void roundTrip();
    void tenBytesReadBackAsTwelve();
    void emptyPayload();
    void streamHeaderBytes();
    void readsStockEncoderOutput_data();
    void readsStockEncoderOutput();
    void stockDecoderReadsOurStream();
    void stockCommandLineDecoderReadsOurStream();
    void foreignFrameLayoutsAreNotMisread_data();
    void foreignFrameLayoutsAreNotMisread();
    void damagedStreams_data();
    void damagedStreams();
    void entriesThroughDataStreams();
    void atEndPosSeekSize();
    void ungetChar();
    void fullDiskIsReported_data();
    void fullDiskIsReported();
    void notOpen();
    void descriptorAndStdioOpens();
    void rawHooksReachThePackedStream();

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QByteArray writeFlaked(const QString &file, const QByteArray &data, int chunk = 5000);
    QTemporaryDir m_dir;
};

void tst_FlakedFile::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

// Returns the container's bytes on disk, or an empty array if open, a write or finish failed. Even
// an empty payload gives a non-empty file, since the stream header is still written.
QByteArray tst_FlakedFile::writeFlaked(const QString &file, const QByteArray &data, int chunk)
{
    QFlakedFile f(file);
    if (!f.open(QIODevice::WriteOnly) || !writeInChunks(f, data, chunk) || !f.finish())
        return QByteArray();
    return readFile(file);
}

void tst_FlakedFile::roundTrip_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("writeChunk");
    QTest::addColumn<int>("readChunk");

    // Sizes sit at the edges of one block, just past 1 MiB, and past one decoder batch.
    const int sizes[] = { 0, 1, 3, 4, 10, BlockBytes - 1, BlockBytes, BlockBytes + 1,
                          (1 << 20) + 5, BatchBytes + 4 * 1000 + 2 };
    const int writeChunks[] = { 1, 3, 5000 };
    const int readChunks[] = { 1, 5, 4096, 1 << 20, 3 << 20 };
    int r = 0;
    for (int size : sizes) {
        for (int w : writeChunks) {
            // Read chunks cycle through the five values across rows: size 0 gets 1, 5 and 4096,
            // and size 1 gets 1 << 20, 3 << 20 and 1. For payloads over 100000 bytes, chunks under
            // 4096 are raised to 65537.
            int rc = readChunks[r++ % 5];
            if (size > 100000 && rc < 4096)
                rc = 65537;
            QTest::addRow("%d-w%d-r%d", size, w, rc) << size << w << rc;
        }
    }
}

void tst_FlakedFile::roundTrip()
{
    QFETCH(int, size);
    QFETCH(int, writeChunk);
    QFETCH(int, readChunk);

    // Seeded by size, so every size gets different content.
    const QByteArray data = audioLike(size, quint32(size));
    QVERIFY(!writeFlaked(path("rt.flk"), data, writeChunk).isEmpty());

    QFlakedFile f(path("rt.flk"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    qint64 last = 1;
    const QByteArray back = readInChunks(f, readChunk, &last);
    // The last read must return 0, an end of data and not a failure.
    QCOMPARE(last, qint64(0));
    QCOMPARE(back.size(), padded(data).size());
    QVERIFY(back == padded(data));
    QVERIFY(f.atEnd());
    QCOMPARE(f.error(), QFileDevice::NoError);
}

void tst_FlakedFile::tenBytesReadBackAsTwelve()
{
    QVERIFY(!writeFlaked(path("ten.flk"), "0123456789").isEmpty());
    QFlakedFile f(path("ten.flk"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The two zero bytes come from padding the payload to a multiple of 4.
    QCOMPARE(f.readAll(), QByteArray("0123456789\0\0", 12));
}

void tst_FlakedFile::emptyPayload()
{
    QVERIFY(!writeFlaked(path("empty.flk"), QByteArray()).isEmpty());
    // With no payload the FLAC stream is exactly the fixed stream header, and no frame follows it.
    QCOMPARE(flacStreamOf(path("empty.flk")), QFLACIO::streamHeader());

    QFlakedFile f(path("empty.flk"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    char c;
    QCOMPARE(f.read(&c, 1), qint64(0));
    QVERIFY(f.atEnd());
}

void tst_FlakedFile::streamHeaderBytes()
{
    // QtTest runs slots in declaration order, which is what makes ten.flk present here.
    const QByteArray stream = flacStreamOf(path("ten.flk"));
    const QByteArray expected = QByteArray::fromHex(
            "49443303"
            "00000022" "12001200" "000000" "000000" "0AC4467000000000" "00000000000000000000000000000000"
            "84000036" "2E000000"
            "21765449543220202016202020")
            + QByteArray("MP3 Sample Compression") + QByteArray("TPE1") + QByteArray(7, ' ')
            + QByteArray(4, '\0');
    // The header is 100 bytes whatever the payload, and QFLACIO::streamHeader must give the same
    // bytes.
    QCOMPARE(expected.size(), 100);
    QCOMPARE(stream.left(100), expected);
    QCOMPARE(QFLACIO::streamHeader(), expected);
    // The first frame follows at once: FLAC frame sync code.
    QCOMPARE(quint8(stream.at(100)), quint8(0xFF));
    // The mask drops the lowest bit, so both 0xF8 and 0xF9 pass as the second sync byte.
    QCOMPARE(quint8(stream.at(101)) & 0xFE, 0xF8);
}

void tst_FlakedFile::readsStockEncoderOutput_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("blockSize");
    QTest::newRow("empty") << 0 << 4608;
    QTest::newRow("one short block") << 400 << 4608;
    QTest::newRow("several blocks") << 300000 << 4608;
    QTest::newRow("other block size") << 100000 << 1152;
}

void tst_FlakedFile::readsStockEncoderOutput()
{
    QFETCH(int, size);
    QFETCH(int, blockSize);

    // Stock libFLAC output has "fLaC" and libFLAC's own vendor text; with the
    // marker exchanged it must read exactly, whatever the vendor says.
    const QByteArray data = payload(size, 77);
    const QByteArray stock = StockEncoder::encode(data, 4, 8, blockSize);
    QVERIFY(stock.startsWith("fLaC"));
    QVERIFY(writeContainer(path("stock.flk"), withMarker(stock, QFLACIO::Marker)));

    QFlakedFile f(path("stock.flk"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(readInChunks(f, 10000), data);
    QVERIFY(f.atEnd());
    QCOMPARE(f.error(), QFileDevice::NoError);
}

void tst_FlakedFile::stockDecoderReadsOurStream()
{
    const QByteArray data = audioLike(BlockBytes * 3 + 8);
    QVERIFY(!writeFlaked(path("ours.flk"), data).isEmpty());
    // The payload, 3 blocks plus 8 bytes, is a multiple of 4, so the stock decoder's output must
    // equal it byte for byte.
    StockDecoder d(withMarker(flacStreamOf(path("ours.flk")), "fLaC"));
    QCOMPARE(int(d.init()), int(FLAC__STREAM_DECODER_INIT_STATUS_OK));
    QVERIFY(d.process_until_end_of_stream());
    QVERIFY(!d.errors);
    QCOMPARE(d.out, data);
}

void tst_FlakedFile::stockCommandLineDecoderReadsOurStream()
{
    const QString flac = QStandardPaths::findExecutable("flac");
    if (flac.isEmpty())
        QSKIP("the flac command is not installed");
    const QByteArray data = audioLike(BlockBytes * 5 + 100);
    QVERIFY(!writeFlaked(path("cli.flk"), data).isEmpty());
    QVERIFY(writeFile(path("cli.flac"), withMarker(flacStreamOf(path("cli.flk")), "fLaC")));

    QProcess p;
    // Decodes silently to stdout as raw little-endian signed samples; with 8-bit samples that raw
    // output is the payload itself.
    p.start(flac, { "-d", "-s", "-c", "--force-raw-format", "--endian=little", "--sign=signed",
                    path("cli.flac") });
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 0);
    QCOMPARE(p.readAllStandardOutput(), data);
}

void tst_FlakedFile::foreignFrameLayoutsAreNotMisread_data()
{
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("bits");
    QTest::newRow("2 x 16 bit") << 2 << 16;
    QTest::newRow("1 x 8 bit") << 1 << 8;
    QTest::newRow("3 x 8 bit") << 3 << 8;
    QTest::newRow("4 x 16 bit") << 4 << 16;
}

void tst_FlakedFile::foreignFrameLayoutsAreNotMisread()
{
    QFETCH(int, channels);
    QFETCH(int, bits);

    // Frames of another layout: never read past the channels they have
    // (AddressSanitizer watches), and say the stream is not usable.
    const QByteArray stock = StockEncoder::encode(payload(60000, 3), channels, bits);
    QVERIFY(!stock.isEmpty());
    QVERIFY(writeContainer(path("foreign.flk"), withMarker(stock, QFLACIO::Marker)));

    QFlakedFile f(path("foreign.flk"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(readInChunks(f, 4096), QByteArray());
    QVERIFY(f.atEnd());
    QCOMPARE(f.error(), QFileDevice::ReadError);
}

void tst_FlakedFile::damagedStreams_data()
{
    QTest::addColumn<QString>("damage");
    QTest::newRow("frame byte flipped") << "flip";
    QTest::newRow("frame cut") << "cut";
    QTest::newRow("header only") << "header";
    QTest::newRow("metadata cut") << "metadata";
    QTest::newRow("wrong marker") << "marker";
    QTest::newRow("garbage after header") << "garbage";
    QTest::newRow("container crc") << "crc";
}

void tst_FlakedFile::damagedStreams()
{
    QFETCH(QString, damage);

    const QByteArray data = audioLike(BlockBytes * 6);
    QVERIFY(!writeFlaked(path("good.flk"), data).isEmpty());
    QByteArray stream = flacStreamOf(path("good.flk"));
    // Long enough that the flip in the middle and the 300-byte cut both land after the 100-byte
    // header.
    QVERIFY(stream.size() > 1000);

    bool expectError = true;
    if (damage == "flip") {
        // Flips bit 4 of the middle byte, inside the frame data; this must surface as ReadError.
        stream[stream.size() / 2] = char(stream.at(stream.size() / 2) ^ 0x10);
    } else if (damage == "cut") {
        stream.truncate(stream.size() - 300);
        expectError = false;     // a cut stream just ends early
    } else if (damage == "header") {
        // A stream cut right after the header, or at byte 60 inside it, gives no data and no
        // error.
        stream.truncate(100);
        expectError = false;
    } else if (damage == "metadata") {
        stream.truncate(60);
        expectError = false;
    } else if (damage == "marker") {
        // A changed marker byte makes the stream unusable and must give an error.
        stream[1] = 'X';
    } else if (damage == "garbage") {
        QByteArray junk(5000, Qt::Uninitialized);
        quint32 x = 1;
        for (char &c : junk)
            c = char((x = x * 1103515245u + 12345u) >> 24);
        // Keeps the 100-byte header and follows it with 5000 pseudo-random bytes in place of
        // frames.
        stream = stream.left(100) + junk;
    }
    if (damage == "crc") {
        // The packed form is made without scrambling so its trailer is within reach. The bit
        // flipped 8 bytes from the end falls in the CRC-32, as packedMember lays out the trailer,
        // and scrambling the bytes afterwards with offset 0 gives the file its container form.
        QPackedFile packed(path("crc.pk"));
        QVERIFY(packed.open(QIODevice::WriteOnly));
        QCOMPARE(packed.write(stream), qint64(stream.size()));
        QVERIFY(packed.finish());
        QByteArray bytes = readFile(path("crc.pk"));
        bytes[bytes.size() - 8] = char(bytes.at(bytes.size() - 8) ^ 0x01);
        Scramble::scramblePhysical(bytes.data(), bytes.size(), 0);
        QVERIFY(writeFile(path("bad.flk"), bytes));
    } else {
        QVERIFY(writeContainer(path("bad.flk"), stream));
    }

    QFlakedFile f(path("bad.flk"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray got = readInChunks(f, 7000);
    // Damage may shorten what is read but never lengthen it; except after the flip, whatever
    // arrives must be a true prefix of the payload.
    QVERIFY(got.size() <= data.size());
    QVERIFY(f.atEnd());
    if (damage != "flip")
        QVERIFY(data.startsWith(got));
    if (expectError) {
        QCOMPARE(f.error(), QFileDevice::ReadError);
        QVERIFY(!f.errorString().isEmpty());
    }
    f.close();
    // A read error survives close; streams that merely end early must have none.
    QCOMPARE(f.error(), expectError ? QFileDevice::ReadError : QFileDevice::NoError);
}

void tst_FlakedFile::entriesThroughDataStreams()
{
    // The container layout: QDataStream (version 12) entry headers, each
    // followed by its data, read back with small header reads between big
    // data reads.
    const QByteArray first = audioLike(3 * BlockBytes + 7);
    const QByteArray second = payload(1000, 5);
    {
        QFlakedFile f(path("entries.flk"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        QDataStream out(&f);
        out.setVersion(12);
        out << QString("Samples/first.vmi") << qint64(first.size());
        out.writeRawData(first.constData(), first.size());
        out << QString("second.vmi") << qint64(second.size());
        out.writeRawData(second.constData(), second.size());
        out << QString("empty") << qint64(0);
        QCOMPARE(out.status(), QDataStream::Ok);
        QVERIFY(f.finish());
    }
    QFlakedFile f(path("entries.flk"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QDataStream in(&f);
    in.setVersion(12);
    QString name;
    qint64 size = -1;
    in >> name >> size;
    QCOMPARE(name, QString("Samples/first.vmi"));
    QCOMPARE(size, qint64(first.size()));
    // Data is read straight from the file between QDataStream header reads; QDataStream takes from
    // the device only the bytes each value needs.
    QCOMPARE(f.read(size), first);
    in >> name >> size;
    QCOMPARE(name, QString("second.vmi"));
    QCOMPARE(f.read(size), second);
    in >> name >> size;
    QCOMPARE(name, QString("empty"));
    QCOMPARE(size, qint64(0));
    QCOMPARE(in.status(), QDataStream::Ok);
    QVERIFY(f.read(100).size() < 4);    // only the padding is left
}

void tst_FlakedFile::atEndPosSeekSize()
{
    const QByteArray data = audioLike(100000);
    QVERIFY(!writeFlaked(path("state.flk"), data).isEmpty());

    QFlakedFile f(path("state.flk"));
    QVERIFY(f.atEnd());
    // Before open, size is that of the container file on disk, not of the payload.
    QCOMPARE(f.size(), QFileInfo(path("state.flk")).size());
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY(!f.atEnd());
    QCOMPARE(f.read(data.size()), data);
    // Reading is sequential: pos stays 0 and every seek fails, even seek(0).
    QCOMPARE(f.pos(), qint64(0));
    QVERIFY(!f.seek(0));
    QVERIFY(!f.seek(10));
    QVERIFY(!f.atEnd());     // the read was not short
    QCOMPARE(f.read(10), QByteArray());
    // Only a read that returns nothing sets atEnd.
    QVERIFY(f.atEnd());
    QCOMPARE(f.size(), QFileInfo(path("state.flk")).size());

    // A new open starts from the beginning again.
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY(!f.atEnd());
    QCOMPARE(f.read(5), data.left(5));
}

void tst_FlakedFile::ungetChar()
{
    QVERIFY(!writeFlaked(path("unget.flk"), "abcdefgh").isEmpty());
    QFlakedFile f(path("unget.flk"));
    // ungetChar needs an open device.
    QVERIFY(!f.ungetChar('x'));
    QVERIFY(f.open(QIODevice::ReadOnly));
    // A byte pushed back before the first decode is read ahead of the payload.
    QVERIFY(f.ungetChar('0'));           // before anything was decoded
    char c = 0;
    QVERIFY(f.getChar(&c));
    QCOMPARE(c, '0');
    QVERIFY(f.getChar(&c));
    QCOMPARE(c, 'a');
    QVERIFY(f.ungetChar('A'));
    QVERIFY(f.ungetChar('B'));
    // Pushed bytes come back last in, first out, so B comes before A.
    QCOMPARE(f.read(4), QByteArray("BAbc"));
    QCOMPARE(f.readAll(), QByteArray("defgh"));
}

void tst_FlakedFile::fullDiskIsReported_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("flushFirst");
    QTest::addColumn<bool>("failsBeforeClose");
    // Size decides where the failure shows: 3 MiB fails during the writes, 3 bytes only at finish,
    // and 4 bytes at an explicit flush.
    QTest::newRow("large, while writing") << (3 << 20) << false << true;
    // Even a tiny payload fails at close, where the stream is finished.
    QTest::newRow("tiny, at close") << 3 << false << false;
    QTest::newRow("tiny, at flush") << 4 << true << true;
}

void tst_FlakedFile::fullDiskIsReported()
{
    QFETCH(int, size);
    QFETCH(bool, flushFirst);
    QFETCH(bool, failsBeforeClose);
    // /dev/full accepts the open, but every write to it fails with no space left on device.
    if (!QFile::exists("/dev/full"))
        QSKIP("needs /dev/full");
    // Pseudo-random bytes barely compress, so the 3 MiB case still produces megabytes of output.
    QByteArray data(size, Qt::Uninitialized);
    quint32 x = 17;
    for (char &c : data)
        c = char((x = x * 1103515245u + 12345u) >> 24);

    QFlakedFile f("/dev/full");
    QVERIFY(f.open(QIODevice::WriteOnly));
    qint64 result = 0;
    // Writes 64 KiB at a time and stops at the first negative result.
    for (int pos = 0; pos < data.size() && result >= 0; pos += 65536)
        result = f.write(data.constData() + pos, qMin(65536, data.size() - pos));
    // Megabytes meet the full disk while they are written; a few bytes do not.
    QCOMPARE(result, size > 65536 ? qint64(-1) : qint64(size));
    if (flushFirst)
        QVERIFY(!f.flush());
    // Before finish, an error is set only where a write or flush has already failed.
    QCOMPARE(f.error() == QFileDevice::WriteError, failsBeforeClose);
    // finish fails in every row and leaves WriteError.
    QVERIFY(!f.finish());
    QCOMPARE(f.error(), QFileDevice::WriteError);
    // The system's own reason, carried up from the physical file.
    QVERIFY2(f.errorString().contains(QLatin1String("No space left on device")), qPrintable(f.errorString()));
}

void tst_FlakedFile::notOpen()
{
    QFlakedFile f(path("does-not-exist.flk"));
    QVERIFY(!f.open(QIODevice::ReadOnly));
    // A missing file gives OpenError; the device then reports atEnd and refuses getChar and
    // putChar.
    QCOMPARE(f.error(), QFileDevice::OpenError);
    QVERIFY(f.atEnd());
    char c;
    QVERIFY(!f.getChar(&c));
    QVERIFY(!f.putChar('a'));
    const QString why = f.errorString();
    QVERIFY(!why.isEmpty());
    f.close();
    QCOMPARE(f.error(), QFileDevice::OpenError);
    // close keeps both the error and its text.
    QCOMPARE(f.errorString(), why);

    // The next open forgets it.
    QVERIFY(!writeFlaked(path("does-not-exist.flk"), "abcd").isEmpty());
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The same object, opened again once the file exists, starts with no error.
    QCOMPARE(f.error(), QFileDevice::NoError);
    QCOMPARE(f.readAll(), QByteArray("abcd"));
}

void tst_FlakedFile::descriptorAndStdioOpens()
{
    const QByteArray data = audioLike(50000, 5);
    {
        FILE *fh = std::fopen(QFile::encodeName(path("stdio.flk")).constData(), "wb");
        QVERIFY(fh);
        // With a FILE*, the name given to the constructor is not used; the caller still closes the
        // handle, and only after finish.
        QFlakedFile f(path("ignored"));
        QVERIFY(f.open(fh, QIODevice::WriteOnly));
        QVERIFY(writeInChunks(f, data, 5000));
        QVERIFY2(f.finish(), qPrintable(f.errorString()));
        std::fclose(fh);
    }
    {
        FILE *fh = std::fopen(QFile::encodeName(path("stdio.flk")).constData(), "rb");
        QVERIFY(fh);
        QFlakedFile f(path("ignored"));
        QVERIFY(f.open(fh, QIODevice::ReadOnly));
        QVERIFY(f.readAll() == data);
        f.close();
        std::fclose(fh);
    }
    {
        QFile raw(path("stdio.flk"));
        QVERIFY(raw.open(QIODevice::ReadOnly));
        QFlakedFile f(path("ignored"));
        // raw stays open for the whole read, since f works on its descriptor.
        QVERIFY(f.open(raw.handle(), QIODevice::ReadOnly));
        QVERIFY(readInChunks(f, 333) == data);
        QCOMPARE(f.error(), QFileDevice::NoError);
    }
    // Qt takes any descriptor at open; one that is not open is a failed read
    // that delivers nothing, never an empty payload.
    QFlakedFile bad(path("ignored"));
    // Opening with -1 succeeds; the failure appears at the first read.
    QVERIFY(bad.open(-1, QIODevice::ReadOnly));
    qint64 last = 0;
    QCOMPARE(readInChunks(bad, 100, &last), QByteArray());
    QCOMPARE(last, qint64(-1));
    QCOMPARE(bad.error(), QFileDevice::ReadError);
    QVERIFY(!bad.errorString().isEmpty());
}

void tst_FlakedFile::rawHooksReachThePackedStream()
{
    // The hooks read the FLAC stream, unpacked and unscrambled, with the
    // positions of the packed device below.
    QVERIFY(!writeFlaked(path("hooks.flk"), "abcdefgh").isEmpty());
    const QByteArray stream = flacStreamOf(path("hooks.flk"));
    QVERIFY(stream.size() > 43);
    QFlakedFile f(path("hooks.flk"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    char buf[4];
    // Raw positions count bytes of the FLAC stream, not of the payload.
    QCOMPARE(f.rawRead(buf, 4), 4);
    QCOMPARE(QByteArray(buf, 4), stream.left(4));
    QCOMPARE(f.rawPos(), 4);
    // Whence 1 counts from the current position, 4 + 38 = 42, and whence 0 from the start. The
    // stream is longer than 43 bytes, so byte 42 exists.
    QCOMPARE(f.rawSeek(38, 1), 42);
    QCOMPARE(f.rawRead(buf, 1), 1);
    QCOMPARE(buf[0], stream.at(42));
    QCOMPARE(f.rawSeek(0, 0), 0);
    QCOMPARE(f.rawRead(buf, 4), 4);
    QCOMPARE(QByteArray(buf, 4), stream.left(4));
}

QTEST_GUILESS_MAIN(tst_FlakedFile)
#include "tst_flakedfile.moc"
