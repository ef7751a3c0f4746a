#include "scramble.h"

#include <QtTest>

class tst_Scramble : public QObject
{
    Q_OBJECT

private slots:
    void tableIsFixed();
    void roundTrip_data();
    void roundTrip();
    void blockBoundariesDoNotMatter();
    void physicalIndexIgnoresHighBits();
};

void tst_Scramble::tableIsFixed()
{
    // Installed content and packages on existing media depend on these bytes.
    const auto &t = Scramble::table();
    quint32 sum = 0;
    for (quint8 b : t)
        sum = sum * 31 + b;
    QCOMPARE(t[0], quint8(13));
    QCOMPARE(sum, 2211102990u);
}

void tst_Scramble::roundTrip_data()
{
    QTest::addColumn<quint64>("offset");
    QTest::addColumn<int>("length");
    QTest::newRow("start") << quint64(0) << 100;
    QTest::newRow("across 64 KiB") << quint64(65500) << 200;
    QTest::newRow("past 4 GiB") << quint64(0x100000000ull - 7) << 30;
}

void tst_Scramble::roundTrip()
{
    QFETCH(quint64, offset);
    QFETCH(int, length);
    QByteArray plain(length, Qt::Uninitialized);
    for (int i = 0; i < length; ++i)
        plain[i] = char(i * 7 + 3);

    QByteArray a = plain;
    Scramble::scramblePhysical(a.data(), a.size(), offset);
    QVERIFY(a != plain);
    Scramble::unscramblePhysical(a.data(), a.size(), offset);
    QCOMPARE(a, plain);

    QByteArray b = plain;
    Scramble::scrambleInstalled(b.data(), b.size(), offset);
    QVERIFY(b != plain);
    Scramble::unscrambleInstalled(b.data(), b.size(), offset);
    QCOMPARE(b, plain);
}

void tst_Scramble::blockBoundariesDoNotMatter()
{
    QByteArray plain(70000, 'x');
    QByteArray whole = plain;
    Scramble::scrambleInstalled(whole.data(), whole.size(), 0);
    QByteArray pieces = plain;
    for (int i = 0; i < pieces.size(); i += 4999)
        Scramble::scrambleInstalled(pieces.data() + i, qMin(4999, pieces.size() - i), quint64(i));
    QCOMPARE(pieces, whole);

    // The physical rule by hand for every byte of a stretch over several 64 KiB
    // boundaries and the points where the table index wraps.
    QByteArray physical(3 * 65536 + 100, 'y');
    const quint64 start = 0x2FFFF - 50000;
    Scramble::scramblePhysical(physical.data(), physical.size(), start);
    for (int i = 0; i < physical.size(); ++i) {
        const quint32 p = quint32(start + quint64(i));
        const quint32 index = (p + ((p >> 16) ^ Scramble::C)) & 0xFFFF;
        if (quint8(physical[i]) != quint8(Scramble::swapNibbles('y') ^ Scramble::table()[index]))
            QFAIL(qPrintable(QStringLiteral("byte %1 of the physical scrambling").arg(i)));
    }

    // The installed rule by hand for one byte: swap nibbles, table at P + K, mask.
    const quint8 expected = Scramble::swapNibbles('x') ^ Scramble::table()[(1234 + Scramble::K) & 0xFFFF] ^ Scramble::M;
    QCOMPARE(quint8(whole[1234]), expected);
}

void tst_Scramble::physicalIndexIgnoresHighBits()
{
    // The format defines the index in 32-bit arithmetic; offsets past 4 GiB wrap the same way.
    for (quint64 p : {quint64(0), quint64(65535), quint64(65536), quint64(0x12345678), quint64(0xFFFFFFFF)}) {
        const quint32 p32 = quint32(p);
        const quint32 expected = (p32 + ((p32 >> 16) ^ Scramble::C)) & 0xFFFF;
        QCOMPARE(Scramble::physicalIndex(p), expected);
        QCOMPARE(Scramble::physicalIndex(p + 0x100000000ull), expected);
    }
}

QTEST_APPLESS_MAIN(tst_Scramble)
#include "tst_scramble.moc"
