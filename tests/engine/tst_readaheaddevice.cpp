/*
 * Tests ReadAheadDevice, which takes ownership of a source device and serves reads from blocks a
 * worker reads ahead of the caller. A scripted sequential source controls how many bytes each
 * source read yields and when it fails. A position-dependent byte pattern makes any lost, repeated
 * or misplaced block show in the comparison. The cases check unchanged delivery across block and
 * request sizes, that a source error ends the stream after the data already read, and that
 * destruction stops a worker that is still waiting.
 */
#include "readaheaddevice.h"

#include <QtTest>

namespace {

// A source that hands out at most `piece` bytes per read and fails (-1)
// once `failAt` bytes were delivered.
class SourceDevice : public QIODevice
{
public:
    SourceDevice(const QByteArray &data, qint64 piece, qint64 failAt = -1)
        : m_data(data), m_piece(piece), m_failAt(failAt)
    {
        // Unbuffered keeps QIODevice from adding its own buffer, so every read reaches readData
        // and the piece limit holds.
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *out, qint64 max) override
    {
        // Once failAt bytes are out, every further read fails; with piece 100 and failAt 1000 this
        // gives ten reads of 100 bytes, then -1. With the data exhausted and no failure set, the
        // read returns 0, the end of the stream.
        if (m_failAt >= 0 && m_pos >= m_failAt)
            return -1;
        qint64 n = qMin(qMin(max, m_piece), qint64(m_data.size()) - m_pos);
        if (m_failAt >= 0)
            n = qMin(n, m_failAt - m_pos);
        memcpy(out, m_data.constData() + m_pos, size_t(n));
        m_pos += n;
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_data;
    qint64 m_piece;
    qint64 m_failAt;
    qint64 m_pos = 0;
};

QByteArray pattern(int size)
{
    QByteArray b(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        b[i] = char(i * 7 + i / 251);
    return b;
}

QByteArray readAll(QIODevice &device, qint64 request)
{
    QByteArray all;
    QByteArray buffer(int(request), Qt::Uninitialized);
    for (;;) {
        const qint64 n = device.read(buffer.data(), request);
        // Both the end (0) and an error (-1) stop the loop, so a failed stream still returns what
        // came before the failure.
        if (n <= 0)
            break;
        all.append(buffer.constData(), int(n));
    }
    return all;
}

} // namespace

class tst_ReadAheadDevice : public QObject
{
    Q_OBJECT

private slots:
    void deliversTheSourceUnchanged_data();
    void deliversTheSourceUnchanged();
    void sourceErrorEndsTheStream();
    void destroyedWhileTheWorkerWaits();
};

void tst_ReadAheadDevice::deliversTheSourceUnchanged_data()
{
    // Sizes probe block boundaries with 63, 64 and 65 bytes against a 64-byte block. Later rows
    // make requests much smaller or larger than a block, or use a source that returns 5 bytes at a
    // time against 1024-byte blocks.
    QTest::addColumn<int>("size");
    QTest::addColumn<qint64>("block");
    QTest::addColumn<qint64>("piece");
    QTest::addColumn<qint64>("request");

    QTest::newRow("empty") << 0 << qint64(64) << qint64(64) << qint64(10);
    QTest::newRow("one byte") << 1 << qint64(64) << qint64(64) << qint64(10);
    QTest::newRow("block - 1") << 63 << qint64(64) << qint64(64) << qint64(64);
    QTest::newRow("block") << 64 << qint64(64) << qint64(64) << qint64(64);
    QTest::newRow("block + 1") << 65 << qint64(64) << qint64(64) << qint64(64);
    QTest::newRow("many blocks, small requests") << 10000 << qint64(64) << qint64(1000) << qint64(7);
    QTest::newRow("requests span blocks") << 10000 << qint64(64) << qint64(1000) << qint64(1000);
    QTest::newRow("source in small pieces") << 10000 << qint64(1024) << qint64(5) << qint64(333);
}

void tst_ReadAheadDevice::deliversTheSourceUnchanged()
{
    QFETCH(int, size);
    QFETCH(qint64, block);
    QFETCH(qint64, piece);
    QFETCH(qint64, request);
    const QByteArray data = pattern(size);
    ReadAheadDevice device(std::make_unique<SourceDevice>(data, piece), block, 2);
    QCOMPARE(readAll(device, request), data);
    // After the last byte the device must report its end and give nothing more.
    QVERIFY(device.atEnd());
    QCOMPARE(device.read(1), QByteArray());
}

void tst_ReadAheadDevice::sourceErrorEndsTheStream()
{
    const QByteArray data = pattern(3000);
    ReadAheadDevice device(std::make_unique<SourceDevice>(data, 100, 1000), 256, 2);
    // The source holds 3000 bytes but fails at 1000, which is three 256-byte blocks plus 232
    // bytes; exactly those 1000 bytes come out, and then the stream ends.
    QCOMPARE(readAll(device, 300), data.left(1000));
    QVERIFY(device.atEnd());
}

void tst_ReadAheadDevice::destroyedWhileTheWorkerWaits()
{
    // The queue is full and the worker is blocked on it; deleting the device
    // must stop it before the source goes away.
    const QByteArray data = pattern(100000);
    for (int consumed : {0, 10, 5000}) {
        auto device = std::make_unique<ReadAheadDevice>(std::make_unique<SourceDevice>(data, 4096), 512, 2);
        if (consumed)
            QCOMPARE(device->read(consumed), data.left(consumed));
        // Wait until at least one whole 512-byte block is buffered, so the worker is running with
        // most of the 100000 bytes still unread when reset destroys the device.
        QTRY_VERIFY(device->bytesAvailable() >= 512);
        device.reset();
    }
}

QTEST_GUILESS_MAIN(tst_ReadAheadDevice)
#include "tst_readaheaddevice.moc"
