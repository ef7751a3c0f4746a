/*
 * Regression tests for stored values: presets decoded from a hex string, and INI stores cleaned by
 * Stores::repairStoreFile. Helpers build raw QDataStream bytes by hand: big-endian counts,
 * length-prefixed names, a preset map wrapped around one forged variant, and the @Variant( escape
 * form that QSettings writes. Forged rows must decode to nothing or lose only the forged key.
 * Round trips of later core types, of valid byte array lists and of nested variants must come back
 * equal.
 */
#include "contentsettings.h"
#include "isolatedenvironment.h"
#include "presetwidget.h"

#include <QByteArrayList>
#include <QDataStream>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QPolygon>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

// Stored values that once crashed a program: a stock QDataStream read trusts
// the counts inside them, or follows variants nested as deep as the value goes.

namespace {

// Before the application object exists, so nothing reaches the real user's folders.
IsolatedEnvironment isolation;

QByteArray be32(quint32 v)
{
    QByteArray b(4, Qt::Uninitialized);
    // Counts and type numbers in these streams are big-endian, as QDataStream writes them.
    qToBigEndian(v, b.data());
    return b;
}

QByteArray sized(const QByteArray &bytes)
{
    // A length prefix, then the bytes, which is the form a stream gives a byte array or a type
    // name.
    return be32(quint32(bytes.size())) + bytes;
}

// A count of 268435456 with no elements after it, so a reader that trusts it reserves space for,
// or loops over, far more than the stream holds.
constexpr quint32 HugeCount = 0x10000000;

// The presets value: one preset "p" whose map holds the key "k" with the
// variant given as stream bytes (type, null flag, value).
QString presetsHolding(const QByteArray &variant)
{
    // Preset count 1, then the name as a QString (byte length 2, UTF-16 big-endian), then a
    // one-entry map whose key is written the same way; the result is hex in upper case.
    return QString::fromLatin1((be32(1) + be32(2) + QByteArray("\0p", 2) + be32(1) + be32(2)
                                + QByteArray("\0k", 2) + variant)
                                   .toHex()
                                   .toUpper());
}

// An INI value of the QSettings variant form around stream bytes (a Qt 4.0
// stream: type, then the value without a null flag).
QByteArray iniVariant(const QByteArray &stream)
{
    QByteArray text = "@Variant(";
    // Each byte becomes a lower-case \x escape, so byte 10 becomes \x0a and any byte value
    // survives as INI text.
    for (const char c : stream)
        text += "\\x" + QByteArray::number(uchar(c), 16).rightJustified(2, '0');
    return text + ')';
}

} // namespace

class tst_FuzzContent : public QObject
{
    Q_OBJECT

private slots:
    void forgedPresets_data();
    void forgedPresets();
    void presetsKeepLaterCoreTypes_data();
    void presetsKeepLaterCoreTypes();
    void forgedStoreValues_data();
    void forgedStoreValues();
    void forgedValueWithoutKey();
    void storeKeepsValidByteArrayLists();
};

void tst_FuzzContent::forgedPresets_data()
{
    QTest::addColumn<QByteArray>("variant");

    // After the type and the null flag comes the element count, with none of the elements
    // following it.
    QTest::newRow("byte array list count") << be32(QMetaType::QByteArrayList) + '\0' + be32(HugeCount);
    QByteArray chain;
    // One hundred thousand nested variant headers of five bytes each sit above the Int 5 at the
    // bottom, so a decoder that recurses per level goes that deep.
    for (int i = 0; i < 100000; ++i)
        chain += be32(QMetaType::QVariant) + '\0';
    QTest::newRow("variant chain") << chain + be32(QMetaType::Int) + '\0' + be32(5);
}

void tst_FuzzContent::forgedPresets()
{
    QFETCH(QByteArray, variant);
    // Either forgery must reject the whole presets value rather than keep part of it.
    QVERIFY(PresetWidget::decodePresets(presetsHolding(variant)).isEmpty());
}

void tst_FuzzContent::presetsKeepLaterCoreTypes_data()
{
    // This stream version numbers them from 128 up.
    QTest::addColumn<QVariant>("value");
    QTest::newRow("float") << QVariant::fromValue(1.5f);
    QTest::newRow("char") << QVariant::fromValue(char('x'));
    QTest::newRow("signed char") << QVariant::fromValue<signed char>(-3);
    QTest::newRow("short") << QVariant::fromValue<short>(-300);
    QTest::newRow("unsigned short") << QVariant::fromValue<ushort>(60000);
    QTest::newRow("unsigned char") << QVariant::fromValue<uchar>(200);
    QTest::newRow("long") << QVariant::fromValue(-70000L);
    QTest::newRow("unsigned long") << QVariant::fromValue(70000UL);
    QTest::newRow("regular expression") << QVariant(QRegularExpression(QStringLiteral("a+")));
    QTest::newRow("json document") << QVariant(QJsonDocument::fromJson("[1, \"x\"]"));
}

void tst_FuzzContent::presetsKeepLaterCoreTypes()
{
    QFETCH(QVariant, value);
    QMap<QString, PresetMap> presets;
    presets.insert(QStringLiteral("p"), PresetMap{{QStringLiteral("v"), value}});
    // Encode, then decode; each value must come back with its type and content intact.
    const QMap<QString, PresetMap> back = PresetWidget::decodePresets(PresetWidget::encodePresets(presets));
    QCOMPARE(back.value(QStringLiteral("p")).value(QStringLiteral("v")), value);
}

void tst_FuzzContent::forgedStoreValues_data()
{
    QTest::addColumn<QByteArray>("value"); // as it stands in the file

    // The Qt 4.0 form has no null flag, so the count follows the type number directly.
    const QByteArray huge = be32(HugeCount);
    const QByteArray list = be32(QMetaType::QByteArrayList) + huge;
    QTest::newRow("byte array list") << iniVariant(list);
    QTest::newRow("byte array list, Qt 4 extended number") << iniVariant(be32(QMetaType::QByteArrayList + 97) + huge);
    // The by-name rows give the type as a length-prefixed name after 127 instead of a type number.
    QTest::newRow("byte array list by name") << iniVariant(be32(127) + sized("QByteArrayList") + huge);
    QTest::newRow("variant list by name") << iniVariant(be32(127) + sized("QVariantList") + huge);
    QTest::newRow("polygon") << iniVariant(be32(QMetaType::QPolygon) + huge);
    // This name is ten bytes: the nine letters and a terminating zero byte.
    QTest::newRow("polygon by name") << iniVariant(be32(127) + sized(QByteArray("QPolygonF", 10)) + huge);
    // The polygon is nested one level down, inside a list of one variant.
    QTest::newRow("list holding a polygon")
        << iniVariant(be32(QMetaType::QVariantList) + be32(1) + be32(QMetaType::QPolygon) + huge);
    QByteArray chain;
    for (int i = 0; i < 100000; ++i)
        chain += be32(QMetaType::QVariant);
    QTest::newRow("variant chain") << iniVariant(chain + be32(QMetaType::Int) + be32(5));

    // Spellings that QSettings unescapes into the same data.
    QByteArray escapedTag = iniVariant(list);
    escapedTag.replace("@Variant(", "\\x40Vari\\x61nt(");
    QTest::newRow("tag spelt with escapes") << escapedTag;
    QByteArray unknownEscape = iniVariant(list);
    // sizeof counts the terminating zero, so the offset minus one is 9, the point right after the
    // tag. The later offsets of +8 and +12 skip two and three \x escapes of the type number.
    unknownEscape.insert(int(sizeof "@Variant(") - 1, "\\q");
    QTest::newRow("unknown escape before the data") << unknownEscape;
    QByteArray noDigits = iniVariant(be32(QMetaType::QPolygonF + 97) + huge);
    noDigits.insert(int(sizeof "@Variant(") - 1 + 12, "\\x");
    QTest::newRow("hex escape without digits") << noDigits;
    QByteArray continued = iniVariant(list);
    continued.insert(int(sizeof "@Variant(") - 1 + 8, "\\\n");
    QTest::newRow("value continued on the next line") << continued;
    // replace changes continued in place after the previous row has taken its copy, so both line
    // endings get tested.
    QTest::newRow("continued after CR") << continued.replace("\\\n", "\\\r\n");
}

void tst_FuzzContent::forgedStoreValues()
{
    QFETCH(QByteArray, value);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("store.ini"));
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The forged key sits between the section header and a valid key.
        f.write("[General]\nbad=" + value + "\ngood=1\n");
    }

    // The test expects 1 for the single forged entry; the neighbouring good key must keep its
    // value.
    QCOMPARE(Stores::repairStoreFile(path), 1);
    const QSettings settings(path, QSettings::IniFormat);
    QVERIFY(!settings.contains(QStringLiteral("bad")));
    QCOMPARE(settings.value(QStringLiteral("good")).toInt(), 1);
}

void tst_FuzzContent::forgedValueWithoutKey()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("store.ini"));
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // An empty key stands under a second group; after repair only the key from [General] may
        // remain.
        f.write("[General]\ngood=1\n[group]\n="
                + iniVariant(be32(QMetaType::QVariantList) + be32(HugeCount)) + "\n");
    }

    QCOMPARE(Stores::repairStoreFile(path), 1);
    const QSettings settings(path, QSettings::IniFormat);
    QCOMPARE(settings.allKeys(), QStringList{QStringLiteral("good")});
}

void tst_FuzzContent::storeKeepsValidByteArrayLists()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("store.ini"));
    const QByteArrayList list{"a", "bc"};
    const QVariant inner(QStringLiteral("x"));
    {
        // The block ends before the repair, so QSettings writes the file when it is destroyed.
        QSettings settings(path, QSettings::IniFormat);
        settings.setValue(QStringLiteral("list"), QVariant::fromValue(list));
        // A variant holding a variant, which is stored nested.
        settings.setValue(QStringLiteral("nested"), QVariant(QMetaType::QVariant, &inner));
        settings.setValue(QStringLiteral("polygon"), QPolygon(QVector<QPoint>{QPoint(1, 2)}));
    }
    // A polygon has no place in these stores and goes, whatever it holds.
    QCOMPARE(Stores::repairStoreFile(path), 1);
    const QSettings settings(path, QSettings::IniFormat);
    // Valid byte array lists and nested variants pass the repair unchanged; only the polygon is
    // removed.
    QCOMPARE(settings.value(QStringLiteral("list")).value<QByteArrayList>(), list);
    QCOMPARE(settings.value(QStringLiteral("nested")).value<QVariant>(), inner);
    QVERIFY(!settings.contains(QStringLiteral("polygon")));
}

QTEST_MAIN(tst_FuzzContent)
#include "tst_fuzzcontent.moc"
