// The read-ahead under every container: the source's bytes, order and end
// unchanged, a failure carried through as a failure with its reason, and a
// worker that stops when it is told to, whatever it is waiting for.

#include "readahead.h"

#include <QtTest>

#include <atomic>

namespace {

QByteArray pattern(int size)
{
    QByteArray data(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        data[i] = char(i * 31 + (i >> 8));
    return data;
}

// Hands out at most `piece` bytes per call; fails (-1) once `failAt` bytes
// were delivered, when failAt is not negative.
struct Source
{
    QByteArray data;
    int piece = 1 << 20;
    int failAt = -1;
    int pos = 0;
    std::atomic<int> calls{0};

    int operator()(char *out, int len)
    {
        ++calls;
        if (failAt >= 0 && pos >= failAt)
            return -1;
        int n = qMin(qMin(len, piece), data.size() - pos);
        if (failAt >= 0)
            n = qMin(n, failAt - pos);
        memcpy(out, data.constData() + pos, size_t(n));
        pos += n;
        return n;
    }
};

// Reads until the end or a failure; the last result in *last.
QByteArray drain(ReadAhead &ahead, int request, int *last)
{
    QByteArray all;
    QByteArray buffer(request, Qt::Uninitialized);
    int n = 0;
    while ((n = ahead.read(buffer.data(), request)) > 0)
        all.append(buffer.constData(), n);
    *last = n;
    return all;
}

} // namespace

class tst_ReadAhead : public QObject
{
    Q_OBJECT

private slots:
    void deliversTheSourceUnchanged_data();
    void deliversTheSourceUnchanged();
    void failureIsCarriedThrough_data();
    void failureIsCarriedThrough();
    void stoppedWhileTheWorkerWaits();
};

void tst_ReadAhead::deliversTheSourceUnchanged_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("block");
    QTest::addColumn<int>("piece");
    QTest::addColumn<int>("request");
    QTest::addColumn<bool>("threaded");

    for (bool threaded : { true, false }) {
        const char *mode = threaded ? "threaded" : "in the caller";
        QTest::addRow("empty, %s", mode) << 0 << 64 << 64 << 10 << threaded;
        QTest::addRow("one byte, %s", mode) << 1 << 64 << 64 << 10 << threaded;
        QTest::addRow("block - 1, %s", mode) << 63 << 64 << 64 << 64 << threaded;
        QTest::addRow("block, %s", mode) << 64 << 64 << 64 << 64 << threaded;
        QTest::addRow("block + 1, %s", mode) << 65 << 64 << 64 << 64 << threaded;
        QTest::addRow("small requests, %s", mode) << 10000 << 64 << 1000 << 7 << threaded;
        QTest::addRow("requests span blocks, %s", mode) << 10000 << 64 << 1000 << 1000 << threaded;
        QTest::addRow("source in small pieces, %s", mode) << 10000 << 1024 << 5 << 333 << threaded;
    }
}

void tst_ReadAhead::deliversTheSourceUnchanged()
{
    QFETCH(int, size);
    QFETCH(int, block);
    QFETCH(int, piece);
    QFETCH(int, request);
    QFETCH(bool, threaded);

    Source source;
    source.data = pattern(size);
    source.piece = piece;
    ReadAhead ahead([&](char *d, int n) { return source(d, n); }, {}, block, 2);
    if (threaded)
        QVERIFY(ahead.start());
    int last = 1;
    QCOMPARE(drain(ahead, request, &last), source.data);
    QCOMPARE(last, 0);
    // The end stays the end.
    char c;
    QCOMPARE(ahead.read(&c, 1), 0);
}

void tst_ReadAhead::failureIsCarriedThrough_data()
{
    QTest::addColumn<int>("failAt");
    QTest::addColumn<bool>("threaded");
    for (bool threaded : { true, false }) {
        const char *mode = threaded ? "threaded" : "in the caller";
        QTest::addRow("at once, %s", mode) << 0 << threaded;
        QTest::addRow("inside a block, %s", mode) << 1000 << threaded;
        QTest::addRow("at a block's end, %s", mode) << 1024 << threaded;
    }
}

void tst_ReadAhead::failureIsCarriedThrough()
{
    QFETCH(int, failAt);
    QFETCH(bool, threaded);

    Source source;
    source.data = pattern(3000);
    source.piece = 100;
    source.failAt = failAt;
    ReadAhead ahead([&](char *d, int n) { return source(d, n); },
                    [] { return QStringLiteral("Input/output error"); }, 256, 2);
    if (threaded)
        QVERIFY(ahead.start());
    int last = 0;
    // Every byte before the failure, then the failure (not an end), every time.
    QCOMPARE(drain(ahead, 300, &last), source.data.left(failAt));
    QCOMPARE(last, -1);
    QCOMPARE(ahead.errorString(), QStringLiteral("Input/output error"));
    char c;
    QCOMPARE(ahead.read(&c, 1), -1);
}

void tst_ReadAhead::stoppedWhileTheWorkerWaits()
{
    // The queue is full and the worker waits for room; stopping (or deleting)
    // must end it before the source goes away, and reads then see the end.
    for (int consumed : { 0, 10, 5000 }) {
        Source source;
        source.data = pattern(100000);
        source.piece = 4096;
        auto ahead = std::make_unique<ReadAhead>([&](char *d, int n) { return source(d, n); },
                                                 ReadAhead::Reason(), 512, 2);
        QVERIFY(ahead->start());
        QByteArray buffer(consumed, Qt::Uninitialized);
        if (consumed) {
            int got = 0;
            while (got < consumed)
                got += ahead->read(buffer.data() + got, consumed - got);
            QCOMPARE(buffer, source.data.left(consumed));
        }
        QTRY_VERIFY(source.calls.load() > 0);
        ahead->stop();
        const int calls = source.calls.load();
        char c;
        QCOMPARE(ahead->read(&c, 1), 0);
        QCOMPARE(source.calls.load(), calls);
        ahead.reset();
    }
}

QTEST_GUILESS_MAIN(tst_ReadAhead)
#include "tst_readahead.moc"
