/*
 * Exercises VariantStreamReader against bytes written by QDataStream at the Qt_4_0 and Qt_4_8
 * versions, which differ in whether a variant head carries the null flag. streamed produces the
 * bytes, head writes a hand-made variant head for the forged cases, and read wraps a fresh stream
 * and reader around them. Genuine values must come back unchanged. Forged counts, truncation, deep
 * nesting and unknown types must make readVariant return false. Opaque values pass only under
 * AcceptOpaqueAtTopLevel and only where nothing follows them. readList must check its count
 * against the bytes left.
 */
#include "variantstreamreader.h"

#include <QByteArrayList>
#include <QDataStream>
#include <QDate>
#include <QtTest>

// The bounded reader behind package.info, presets and the stores' @Variant
// values: what it reads back, and the forged streams it refuses without
// allocating what they announce.
class tst_VariantStreamReader : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
    void refusesForgedStreams_data();
    void refusesForgedStreams();
    void opaqueValuesEndTheWalkOnlyWhereNothingFollows_data();
    void opaqueValuesEndTheWalkOnlyWhereNothingFollows();
    void fixedSizeListCountChecked();
};

namespace {

// Forged heads announce this count and never back it with data; it is 16 below the largest qint32,
// so a reader that reserved room before reading elements would ask for a huge allocation.
constexpr quint32 HugeCount = 0x7FFFFFF0;

// The version is set before write runs, so version-dependent fields such as the null flag are laid
// out as read will expect them.
QByteArray streamed(int version, const std::function<void(QDataStream &)> &write)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(version);
    write(out);
    return bytes;
}

// A variant's head: its type number and, from Qt 4.2 on, the null flag.
void head(QDataStream &out, quint32 number)
{
    out << number;
    // Qt_4_0 rows get no flag byte; writing one there would shift every later field and make the
    // forged rows fail for the wrong reason.
    if (out.version() >= QDataStream::Qt_4_2)
        out << qint8(0);
}

// A fresh stream per call reads from the first byte; the refusal rows rely on the RefuseOpaque
// default.
bool read(const QByteArray &bytes, int version, QVariant *value,
          VariantStreamReader::OpaqueValues opaque = VariantStreamReader::RefuseOpaque)
{
    QDataStream in(bytes);
    in.setVersion(version);
    return VariantStreamReader(in, opaque).readVariant(value);
}

} // namespace

void tst_VariantStreamReader::roundTrip_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<QVariant>("value");
    // A list, a string list with a null string, a leap-day date, a byte array list and a float in
    // one map, which the hash rows below nest again.
    const QVariantMap nested{
        {QStringLiteral("list"), QVariantList{1, QStringLiteral("zwei"), 3.5}},
        {QStringLiteral("strings"), QStringList{QStringLiteral("a"), QString()}},
        {QStringLiteral("date"), QDate(2024, 2, 29)},
        {QStringLiteral("bytes"), QVariant::fromValue(QByteArrayList{"x", "yz"})},
        {QStringLiteral("float"), QVariant::fromValue(1.5f)},
    };
    for (int version : {int(QDataStream::Qt_4_0), int(QDataStream::Qt_4_8)}) {
        const QByteArray v = QByteArray::number(version);
        QTest::newRow(("int " + v).constData()) << version << QVariant(42);
        QTest::newRow(("string " + v).constData()) << version << QVariant(QStringLiteral("Grüße"));
        QTest::newRow(("nested map " + v).constData()) << version << QVariant(nested);
        QVariantHash hash;
        hash.insert(QStringLiteral("k"), QVariantList{QVariant(nested)});
        QTest::newRow(("hash " + v).constData()) << version << QVariant(hash);
    }
}

void tst_VariantStreamReader::roundTrip()
{
    QFETCH(int, version);
    QFETCH(QVariant, value);
    // Encoded by QDataStream's own operator<<, not by head, so the reader meets the real layout of
    // each version.
    const QByteArray bytes = streamed(version, [&](QDataStream &out) { out << value; });
    QVariant back;
    QVERIFY(read(bytes, version, &back));
    // QCOMPARE on QVariant also fails on a changed type, so the float and the byte array list must
    // keep theirs.
    QCOMPARE(back, value);
}

void tst_VariantStreamReader::refusesForgedStreams_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<QByteArray>("bytes");
    for (int version : {int(QDataStream::Qt_4_0), int(QDataStream::Qt_4_8)}) {
        const QByteArray v = " " + QByteArray::number(version);
        // A head for the given type number followed only by HugeCount, with none of the elements
        // it announces.
        auto forgedCount = [version](quint32 number) {
            return streamed(version, [number](QDataStream &out) {
                head(out, number);
                out << HugeCount;
            });
        };
        QTest::newRow(("list count" + v).constData()) << version << forgedCount(9);
        QTest::newRow(("map count" + v).constData()) << version << forgedCount(8);
        QTest::newRow(("hash count" + v).constData()) << version << forgedCount(28);
        QTest::newRow(("string list count" + v).constData()) << version << forgedCount(11);
        // The byte array list, by its Qt 4 number, by its Qt 5 number (which a
        // stream of this era reads as the same type) and by name.
        QTest::newRow(("byte array list count" + v).constData()) << version << forgedCount(146);
        QTest::newRow(("byte array list count, Qt 5 number" + v).constData()) << version << forgedCount(49);
        // Type number 127, then the type's name, then the null flag where the version has one,
        // then the forged count.
        QTest::newRow(("byte array list count by name" + v).constData()) << version << streamed(version, [](QDataStream &out) {
            out << quint32(127) << QByteArray("QByteArrayList");
            if (out.version() >= QDataStream::Qt_4_2)
                out << qint8(0);
            out << HugeCount;
        });
        QTest::newRow(("polygon" + v).constData()) << version << forgedCount(71);
        // Announces 1000 bytes of string data but supplies only two.
        QTest::newRow(("truncated string" + v).constData()) << version << streamed(version, [](QDataStream &out) {
            head(out, 10);
            out << quint32(1000) << quint16(0x41);
        });
        // 100000 nested heads before a valid int: refused although the stream is complete, so the
        // nesting the reader follows has a bound.
        QTest::newRow(("variant chain" + v).constData()) << version << streamed(version, [](QDataStream &out) {
            for (int i = 0; i < 100000; ++i)
                head(out, 138);
            head(out, 2);
            out << qint32(5);
        });
        QTest::newRow(("deep lists" + v).constData()) << version << streamed(version, [](QDataStream &out) {
            for (int i = 0; i < 100000; ++i) {
                head(out, 9);
                out << quint32(1);
            }
            head(out, 2);
            out << qint32(5);
        });
        QTest::newRow(("unknown name" + v).constData()) << version << streamed(version, [](QDataStream &out) {
            out << quint32(127) << QByteArray("NoSuchType");
            if (out.version() >= QDataStream::Qt_4_2)
                out << qint8(0);
        });
        // A zero count follows, so this row is refused for its type, not for a forged count.
        QTest::newRow(("image" + v).constData()) << version << streamed(version, [](QDataStream &out) {
            head(out, 70);
            out << quint32(0);
        });
    }
}

void tst_VariantStreamReader::refusesForgedStreams()
{
    QFETCH(int, version);
    QFETCH(QByteArray, bytes);
    QVariant value(1);
    QVERIFY(!read(bytes, version, &value));
}

void tst_VariantStreamReader::opaqueValuesEndTheWalkOnlyWhereNothingFollows_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("accepted");
    const int version = QDataStream::Qt_4_0;
    QTest::newRow("top level") << streamed(version, [](QDataStream &out) { out << quint32(67); }) << true;
    QTest::newRow("wrapped in a variant")
        << streamed(version, [](QDataStream &out) { out << quint32(138) << quint32(67); }) << true;
    QTest::newRow("in a list")
        << streamed(version, [](QDataStream &out) { out << quint32(9) << quint32(1) << quint32(67); }) << false;
    QTest::newRow("unbounded at top level")
        << streamed(version, [](QDataStream &out) { out << quint32(77) << HugeCount; }) << false;
}

void tst_VariantStreamReader::opaqueValuesEndTheWalkOnlyWhereNothingFollows()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, accepted);
    QVariant value;
    QCOMPARE(read(bytes, QDataStream::Qt_4_0, &value, VariantStreamReader::AcceptOpaqueAtTopLevel), accepted);
    // The default mode refuses every row, the accepted ones included.
    QVERIFY(!read(bytes, QDataStream::Qt_4_0, &value));
}

void tst_VariantStreamReader::fixedSizeListCountChecked()
{
    // Written and read at the same raw version number, so the count has the same width on both
    // sides.
    const QByteArray good = streamed(12, [](QDataStream &out) { out << QList<qint64>{1, -2, 3}; });
    QDataStream in(good);
    in.setVersion(12);
    QList<qint64> list;
    QVERIFY(VariantStreamReader(in).readList(&list));
    QCOMPARE(list, (QList<qint64>{1, -2, 3}));

    // Three elements need 24 bytes: 23 make the count a lie.
    QDataStream cut(good.left(good.size() - 1));
    cut.setVersion(12);
    QVERIFY(!VariantStreamReader(cut).readList(&list));
}

// Nothing here needs a GUI, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(tst_VariantStreamReader)
#include "tst_variantstreamreader.moc"
