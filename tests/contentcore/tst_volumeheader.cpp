/*
 * Tests the volume header, the fixed block at the start of a volume file that is written in either
 * byte order and then scrambled. storedHeader builds those on-disk bytes from a VolumeHeader.
 * recognition writes them to a file and checks both isVolumeFile's answer and that the file is
 * left untouched. normalise is tested on headers already copied and descrambled: it must bring
 * every field to this machine's order and zero some fields, depending on the tag and the marker.
 * Paths that are not regular files must be refused.
 */
#include "scramble.h"
#include "volumeheader.h"

#include <QtTest>

#include <cstring>

#include <sys/stat.h>

Q_DECLARE_METATYPE(VolumeHeader)

namespace {

// A header as the installer leaves it on disk: optionally in the opposite
// byte order, then scrambled with the installed-file rule from position 0.
QByteArray storedHeader(const VolumeHeader &plain, bool swapped, bool scrambled = true)
{
    VolumeHeader h = plain;
    if (swapped)
        h.swapByteOrder();
    // Takes the struct's memory directly, VolumeHeader::Size bytes of it.
    QByteArray bytes(reinterpret_cast<const char *>(&h), VolumeHeader::Size);
    if (scrambled)
        Scramble::scrambleInstalled(bytes.data(), bytes.size(), 0);
    return bytes;
}

VolumeHeader withTag(const QByteArray &tag)
{
    VolumeHeader h;
    // Clears all 8 tag bytes so a short tag is zero-padded; "MFS1.04X" fills all 8 with no
    // terminator, and "" leaves them all zero. Other fields keep the constructor's values.
    std::memset(h.tag, 0, sizeof(h.tag));
    std::memcpy(h.tag, tag.constData(), size_t(qMin(tag.size(), 8)));
    return h;
}

} // namespace

class tst_VolumeHeader : public QObject
{
    Q_OBJECT

private slots:
    void defaults();
    void recognition_data();
    void recognition();
    void normaliseBringsFieldsToThisMachine_data();
    void normaliseBringsFieldsToThisMachine();
    void olderLayoutsAreCleared();
    void notRegularFilesAreNeverRead();

private:
    QTemporaryDir m_dir;
};

void tst_VolumeHeader::defaults()
{
    const VolumeHeader h;
    QCOMPARE(h.tagString(), QStringLiteral("MFS1.03"));
    QCOMPARE(h.byteOrderMark, 0x12345678u);
    QCOMPARE(h.field28, 0x00010000u);
    QCOMPARE(h.field32, 0x20000000u);
    QCOMPARE(h.field36, 29u);
    QCOMPARE(h.field300, 1u);
    QCOMPARE(QByteArray(h.marker, 8), QByteArray("V4LMASK\0", 8));
    // The remaining fields start at zero, checked in one comparison by OR-ing them.
    QCOMPARE(h.field12 | h.field24 | h.field304 | quint32(h.field16) | h.field40, 0u);
}

void tst_VolumeHeader::recognition_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("volume");

    // Each accepted tag from 1.00 to 1.04, in both byte orders.
    for (const char *tag : {"MFS1.00", "MFS1.01", "MFS1.02", "MFS1.03", "MFS1.04"}) {
        QTest::addRow("%s", tag) << storedHeader(withTag(tag), false) << true;
        QTest::addRow("%s, opposite byte order", tag) << storedHeader(withTag(tag), true) << true;
    }
    // The marker plays no part in recognition: a cleared marker and a junk one are both accepted.
    VolumeHeader noMarker = withTag("MFS1.04");
    std::memset(noMarker.marker, 0, 8);
    QTest::newRow("MFS1.04 without marker") << storedHeader(noMarker, false) << true;
    noMarker = withTag("MFS1.01");
    std::memcpy(noMarker.marker, "junkjun", 8);
    QTest::newRow("MFS1.01 with junk marker") << storedHeader(noMarker, true) << true;

    // Rejected: an unknown later tag, lower case, one character short, one extra character, empty,
    // and a trailing space that fills the eighth byte.
    for (const char *tag : {"MFS1.05", "mfs1.04", "MFS1.0", "MFS1.04X", "", "MFS1.03 "})
        QTest::addRow("tag \"%s\"", tag) << storedHeader(withTag(tag), false) << false;

    VolumeHeader badMark;
    // The last two hex digits exchanged, which equals the mark in neither byte order.
    badMark.byteOrderMark = 0x12345687;
    QTest::newRow("mark in neither order") << storedHeader(badMark, false) << false;
    // The 16-bit halves exchanged, which is neither the mark nor its full byte reversal
    // 0x78563412.
    badMark.byteOrderMark = 0x56781234;
    QTest::newRow("mark with swapped halves") << storedHeader(badMark, false) << false;

    // A writer that left field36 in its own order: the check sets it right
    // and the answer still follows the mark alone.
    VolumeHeader odd;
    odd.field36 = qbswap(quint32(29));
    QTest::newRow("field36 in the other order") << storedHeader(odd, false) << true;

    // VolumeHeader::Size bytes, which the next row names as 376; one byte fewer is refused, and
    // data behind the header is ignored.
    const QByteArray valid = storedHeader(VolumeHeader(), false);
    QTest::newRow("exactly 376 bytes") << valid << true;
    QTest::newRow("375 bytes") << valid.left(375) << false;
    QTest::newRow("with data behind") << valid + QByteArray(100000, 'x') << true;
    QTest::newRow("empty file") << QByteArray() << false;
    // Bytes left unscrambled are refused, as are bytes scrambled from position 1 instead of 0.
    QTest::newRow("not scrambled") << storedHeader(VolumeHeader(), false, false) << false;
    QByteArray otherPosition = storedHeader(VolumeHeader(), false, false);
    Scramble::scrambleInstalled(otherPosition.data(), otherPosition.size(), 1);
    QTest::newRow("scrambled from another position") << otherPosition << false;
    // A file of the right size holding only zeros is refused.
    QTest::newRow("zero bytes") << QByteArray(376, '\0') << false;
}

void tst_VolumeHeader::recognition()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, volume);
    // The tag as a file name, without the characters Windows names cannot hold.
    QString name = QString::fromLatin1(QTest::currentDataTag());
    for (const QChar c : QStringLiteral("/\\\":*?<>|"))
        name.replace(c, QLatin1Char('_'));
    const QString path = m_dir.filePath(name);
    QFile f(path);
    // Truncate makes the file hold exactly this row's bytes.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
    f.close();

    QCOMPARE(isVolumeFile(path), volume);
    // Reading never changes the file.
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), content);
}

void tst_VolumeHeader::normaliseBringsFieldsToThisMachine_data()
{
    QTest::addColumn<bool>("swapped");
    QTest::newRow("same order") << false;
    QTest::newRow("opposite order") << true;
}

void tst_VolumeHeader::normaliseBringsFieldsToThisMachine()
{
    QFETCH(bool, swapped);
    VolumeHeader plain = withTag("MFS1.04");
    // Distinct bytes go in each field, and the first and last array elements are set, so a field
    // left unswapped or swapped at the wrong width shows in the comparison.
    plain.field12 = 0x01020304;
    plain.field16 = Q_UINT64_C(0x0102030405060708);
    plain.field304 = 77;
    plain.field40 = 0xab;
    plain.block41[0] = 0x11;
    plain.block41[255] = 0x22;
    plain.fields308[6] = 0x0a0b0c0d;
    plain.fields336[7] = 0x0e0f1011;

    const QByteArray stored = storedHeader(plain, swapped);
    VolumeHeader h;
    // Copies the stored bytes into a header as a reader would, then undoes the scramble and the
    // byte order.
    std::memcpy(static_cast<void *>(&h), stored.constData(), VolumeHeader::Size);
    h.descramble();
    // normalise returns true in both rows, since the mark is valid in either order.
    QVERIFY(h.normalise());
    // Comparing hex dumps of the whole struct prints every byte on a mismatch, so the differing
    // position is visible.
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(&h), VolumeHeader::Size).toHex(),
             QByteArray(reinterpret_cast<const char *>(&plain), VolumeHeader::Size).toHex());
}

void tst_VolumeHeader::olderLayoutsAreCleared()
{
    struct Case {
        const char *tag;
        bool marker;
        bool clears12;
        bool clears336;
    };
    // MFS1.02 always zeroes field12 with fields308[0], and zeroes fields336[0] only without the
    // marker; MFS1.03 zeroes fields336[0] only without the marker; MFS1.04 zeroes nothing.
    const Case cases[] = {
        {"MFS1.02", true, true, false},
        {"MFS1.02", false, true, true},
        {"MFS1.03", false, false, true},
        {"MFS1.03", true, false, false},
        {"MFS1.04", false, false, false},
    };
    for (const Case &c : cases) {
        VolumeHeader h = withTag(c.tag);
        if (!c.marker)
            std::memcpy(h.marker, "V4LMASX", 8);
        h.field12 = 5;
        h.fields308[0] = 6;
        h.fields336[0] = 7;
        // These headers are never swapped or scrambled, so normalise sees them in this machine's
        // order.
        QVERIFY(h.normalise());
        // The loop has no data tags, so the message names the failing row.
        const QString what = QString::fromLatin1("%1 marker %2").arg(c.tag).arg(c.marker);
        QVERIFY2((h.field12 == 0 && h.fields308[0] == 0) == c.clears12, qPrintable(what));
        QVERIFY2((h.fields336[0] == 0) == c.clears336, qPrintable(what));
    }
}

void tst_VolumeHeader::notRegularFilesAreNeverRead()
{
    // A folder named like a volume, a pipe (which would block a read) and a
    // missing path are all simply not volumes.
    const QString folder = m_dir.filePath("folder.vol");
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(!isVolumeFile(folder));

#ifdef Q_OS_UNIX
    const QString fifo = m_dir.filePath("pipe.vol");
    // mkfifo returns 0 on success; a read on this pipe would wait for a writer.
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QVERIFY(!isVolumeFile(fifo));
#endif

    QVERIFY(!isVolumeFile(m_dir.filePath("missing.vol")));
    // An empty path is refused as well.
    QVERIFY(!isVolumeFile(QString()));

#ifdef Q_OS_UNIX
    // A link to a volume is read through. (Windows has shortcuts instead,
    // which are files of their own.)
    const QString target = m_dir.filePath("target.vol");
    QFile f(target);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(storedHeader(VolumeHeader(), false));
    f.close();
    // QFile::link makes a symbolic link here.
    QVERIFY(QFile::link(target, m_dir.filePath("link.vol")));
    QVERIFY(isVolumeFile(m_dir.filePath("link.vol")));
#endif
}

// No QApplication is created, because nothing in these tests uses widgets.
QTEST_GUILESS_MAIN(tst_VolumeHeader)
#include "tst_volumeheader.moc"
