/*
 * Tests the content settings layer against the files it leaves on disk. It covers the
 * caret-encoded legacy folder lists and INI stores that must stay readable by Qt 4 programs:
 * ASCII-only escapes, and variant streams in the Qt 4.0 layout. It also covers repair of damaged
 * values before a store is opened, migration from native stores to INI, the writable-folder probe,
 * the manager path file and special-folder defaults. Every test shares one IsolatedEnvironment
 * whose stores init() empties first. The helpers read raw INI text and undo its escapes without
 * QSettings, so checks can look at the bytes themselves.
 */
#include "contentsettings.h"
#include "isolatedenvironment.h"

#include <QtTest>

// Shared by every test function; its paths (iniFile, nativeFile, allUsersDir, root) are where the
// code under test puts the stores and files the checks below read back.
static IsolatedEnvironment env;

namespace {

// Creates missing parent folders first. A failed QVERIFY here records the failure and returns from
// this helper only, so the calling test goes on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A missing or unreadable file reads as empty, so a comparison against an empty array cannot tell
// the two apart.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

// The value of one key of an INI file, as the raw text after "key=".
QByteArray rawIniValue(const QString &file, const QByteArray &key)
{
    // Splits on '\n' only; the '\r' a CRLF file leaves at the end is removed by trimmed(). The
    // first line starting with "key=" wins, whatever its section.
    const QList<QByteArray> lines = readFile(file).split('\n');
    for (const QByteArray &line : lines) {
        if (line.startsWith(key + '='))
            return line.mid(key.size() + 1).trimmed();
    }
    return QByteArray();
}

// Reads an INI value's escapes the way any INI reader of the Qt 4 era does.
QByteArray unescapeIni(const QByteArray &s)
{
    QByteArray out;
    for (int i = 0; i < s.size(); ++i) {
        // Plain characters, and a lone backslash at the very end, are copied unchanged.
        if (s[i] != '\\' || i + 1 == s.size()) {
            out.append(s[i]);
            continue;
        }
        const char c = s[++i];
        // \x takes every hex digit that follows, with no limit, and char() keeps the low 8 bits.
        // "\xdf\x65" gives 0xdf then 'e'; written as "\xdfe" it would read as one value 0xdfe.
        if (c == 'x') {
            int value = 0;
            while (i + 1 < s.size() && isxdigit(uchar(s[i + 1])))
                value = value * 16 + QByteArray(1, s[++i]).toInt(nullptr, 16);
            out.append(char(value));
        } else if (c >= '0' && c <= '7') {
            int value = c - '0';
            while (i + 1 < s.size() && s[i + 1] >= '0' && s[i + 1] <= '7')
                value = value * 8 + (s[++i] - '0');
            out.append(char(value));
        } else {
            // Letter escapes map through this table. Any other escaped character, such as a
            // backslash or a quote, stands for itself.
            static const QByteArray from = "abfnrtv";
            static const QByteArray to = "\a\b\f\n\r\t\v";
            const int k = from.indexOf(c);
            out.append(k >= 0 ? to[k] : c);
        }
    }
    return out;
}

} // namespace

// Data-driven cases take their rows from the matching _data function, one run per row.
class tst_ContentSettings : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void encodeLegacyList_data();
    void encodeLegacyList();
    void decodeLegacyList_data();
    void decodeLegacyList();
    void savedListsSurviveDecoding_data();
    void savedListsSurviveDecoding();

    void umlautsAsQt4WritesThem();
    void hashIsReadableByQt4();
    void corruptValuesReadAsEmpty_data();
    void corruptValuesReadAsEmpty();
    void repairKeepsWhatQtWrote();

    void migrate_data();
    void migrate();
    void migrateLeavesNativeStoresAlone();

    void probeWritableFolder();
    void probeFailsWithoutCreatingAnything_data();
    void probeFailsWithoutCreatingAnything();

    void managerPathFile();
    void managerPathFileName();
    void managerPathFileInMissingFolderIsIgnored();

    void specialFolderDefaults();
};

// QtTest calls this before every test function and data row, so no stored setting carries over
// between them.
void tst_ContentSettings::init()
{
    env.clearStores();
}

// In the encoding each element ends in "^e", a caret is doubled to "^^", and an empty list is
// "^0". {"C:/a", "D:/b^c"} becomes "C:/a^e" followed by "D:/b^^c^e".
void tst_ContentSettings::encodeLegacyList_data()
{
    QTest::addColumn<QStringList>("list");
    QTest::addColumn<QString>("encoded");
    QTest::newRow("empty") << QStringList() << "^0";
    QTest::newRow("two, caret doubled") << QStringList{"C:/a", "D:/b^c"} << "C:/a^eD:/b^^c^e";
    QTest::newRow("one empty element") << QStringList{""} << "^e";
    QTest::newRow("carets at the ends") << QStringList{"^x^"} << "^^x^^^e";
}

void tst_ContentSettings::encodeLegacyList()
{
    QFETCH(QStringList, list);
    QFETCH(QString, encoded);
    QCOMPARE(::encodeLegacyList(list), encoded);
}

// The rows show that decoding touches only a list of exactly one string that holds "^e" or equals
// "^0". Two-element lists, strings without the marker and "^E" stay as they are. Empty elements
// are dropped, and "a^eb" still yields "b".
void tst_ContentSettings::decodeLegacyList_data()
{
    QTest::addColumn<QStringList>("list");
    QTest::addColumn<QStringList>("decoded");
    QTest::newRow("two elements") << QStringList{"C:/a^eD:/b^^c^e"} << QStringList{"C:/a", "D:/b^c"};
    QTest::newRow("empty list marker") << QStringList{"^0"} << QStringList();
    QTest::newRow("one empty string is not legacy") << QStringList{""} << QStringList{""};
    QTest::newRow("empty elements dropped") << QStringList{"a^e^e^eb^e"} << QStringList{"a", "b"};
    QTest::newRow("no terminator on the last") << QStringList{"a^eb"} << QStringList{"a", "b"};
    QTest::newRow("two-element list untouched") << QStringList{"a^e", "b^e"} << QStringList{"a^e", "b^e"};
    QTest::newRow("plain one-element list untouched") << QStringList{"C:/x^y"} << QStringList{"C:/x^y"};
    QTest::newRow("case-sensitive marker") << QStringList{"a^Eb"} << QStringList{"a^Eb"};
    QTest::newRow("^0 inside a longer string") << QStringList{"^0x"} << QStringList{"^0x"};
    QTest::newRow("empty list") << QStringList() << QStringList();
}

void tst_ContentSettings::decodeLegacyList()
{
    QFETCH(QStringList, list);
    QFETCH(QStringList, decoded);
    ::decodeLegacyList(list);
    QCOMPARE(list, decoded);
}

// A list written by QSettings and read back must come through decoding unchanged. "C:/b^e" is safe
// inside a three-element list, but a single folder holding the marker is taken for a legacy
// encoding.
void tst_ContentSettings::savedListsSurviveDecoding_data()
{
    QTest::addColumn<QStringList>("list");
    QTest::addColumn<bool>("unchanged");
    QTest::newRow("several folders") << QStringList{"C:/a", "C:/b^e", "D:\\c"} << true;
    QTest::newRow("one folder") << QStringList{"C:/Samples"} << true;
    QTest::newRow("none") << QStringList() << true;
    QTest::newRow("one folder holding the marker") << QStringList{"C:/x^ey"} << false;
}

void tst_ContentSettings::savedListsSurviveDecoding()
{
    QFETCH(QStringList, list);
    QFETCH(bool, unchanged);
    {
        // The scope ends this writer, which flushes the value to the INI file before the second
        // instance reads it.
        QSettings s(QSettings::IniFormat, QSettings::UserScope, Stores::organization(), Stores::dirs());
        s.setValue(Keys::bankDirs(), list);
    }
    const QSettings s(QSettings::IniFormat, QSettings::UserScope, Stores::organization(), Stores::dirs());
    QStringList back = Stores::readStringList(s, Keys::bankDirs());
    ::decodeLegacyList(back);
    QCOMPARE(back == list, unchanged);
}

void tst_ContentSettings::umlautsAsQt4WritesThem()
{
    const QString mueller = QString::fromUtf8("C:/Programme/M\u00fcller Stra\u00dfe");
    const QString aerger = QString::fromUtf8("D:/\u00c4rger/\u00f6l");
    // As a Qt 4 program leaves it: pure ASCII, Latin-1 code points as \xNN,
    // and a hex digit right after an escape escaped as well.
    writeFile(env.iniFile(Stores::dirs()),
              "[General]\r\nbankdirs=C:/Programme/M\\xfcller Stra\\xdf\\x65, D:/\\xc4rger/\\xf6l\r\n"
              "customMatrixDir=E:/Gro\\xdf\r\n");
    {
        const QSettings s(QSettings::IniFormat, QSettings::UserScope, Stores::organization(), Stores::dirs());
        // readStringList splits the comma-separated value into two folders; "Stra\xdf\x65" reads
        // as "Straße".
        QCOMPARE(Stores::readStringList(s, Keys::bankDirs()), (QStringList{mueller, aerger}));
        QCOMPARE(s.value(Keys::customMatrixDir()).toString(), QString::fromUtf8("E:/Gro\u00df"));
    }

    // Written back, it must stay in that form for the Qt 4 readers.
    env.clearStores();
    {
        QSettings s(QSettings::IniFormat, QSettings::UserScope, Stores::organization(), Stores::dirs());
        // Written into a store that clearStores() has just emptied, so the file holds only what
        // this write produced.
        s.setValue(Keys::bankDirs(), QStringList{mueller, aerger});
    }
    const QByteArray raw = readFile(env.iniFile(Stores::dirs()));
    // Every byte must be below 0x80: neither raw UTF-8 nor raw Latin-1 may reach the file.
    for (const char c : raw)
        QVERIFY2(uchar(c) < 0x80, raw.constData());
    // Read independently of QSettings, the value is both folders as Latin-1, joined by ", " the
    // way a string list is stored.
    QCOMPARE(unescapeIni(rawIniValue(env.iniFile(Stores::dirs()), "bankdirs")),
             mueller.toLatin1() + ", " + aerger.toLatin1());
    const QSettings s(QSettings::IniFormat, QSettings::UserScope, Stores::organization(), Stores::dirs());
    QCOMPARE(Stores::readStringList(s, Keys::bankDirs()), (QStringList{mueller, aerger}));
}

void tst_ContentSettings::hashIsReadableByQt4()
{
    const QString folder = QString::fromUtf8("C:/M\u00fc");
    {
        QSettings s(QSettings::IniFormat, QSettings::UserScope, Stores::organization(), Stores::dirs());
        QHash<QString, QVariant> h;
        h.insert(folder, 512);
        s.setValue(Keys::preloadSizes(), h);
    }
    // A hash is stored as "@Variant(...)" holding escaped binary data.
    QByteArray raw = rawIniValue(env.iniFile(Stores::dirs()), "preloadSizes");
    QVERIFY2(raw.startsWith("@Variant(") && raw.endsWith(')'), raw.constData());
    // Drops the 9 characters of "@Variant(" and the closing ')', then undoes the escapes.
    raw = unescapeIni(raw.mid(9, raw.size() - 10));

    // What a Qt 4.0 QVariant stream of a QVariantHash holds: type 28, no null
    // flag (that arrived with 4.2), the count, then key and int variant per entry.
    QByteArray expected;
    QDataStream out(&expected, QIODevice::WriteOnly);
    // The string length counts bytes in UTF-16: "C:/Mü" has 5 characters, so 10. Each character
    // follows as a big-endian quint16, QDataStream's default.
    out << quint32(28) << quint32(1) << quint32(folder.size() * 2);
    for (const QChar c : folder)
        out << quint16(c.unicode());
    out << quint32(2) << qint32(512);
    // Compared as spaced hex so a mismatch shows which byte differs.
    QCOMPARE(raw.toHex(' '), expected.toHex(' '));

    const QSettings s(QSettings::IniFormat, QSettings::UserScope, Stores::organization(), Stores::dirs());
    QCOMPARE(Stores::readIntHash(s, Keys::preloadSizes()), (QHash<QString, int>{{folder, 512}}));
}

// listEmpty and hashEmpty tell whether the value reads as an empty list and as an empty hash.
// dropped tells whether repairStores removes the line. Values that parse but have the wrong type
// stay in the file; truncated streams and forged counts are removed.
void tst_ContentSettings::corruptValuesReadAsEmpty_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("listEmpty");
    QTest::addColumn<bool>("hashEmpty");
    QTest::addColumn<bool>("dropped");
    QTest::newRow("hash where a list belongs")
        << QByteArray("v=@Variant(\\0\\0\\0\\x1c\\0\\0\\0\\x1\\0\\0\\0\\x2\\0\\x61\\0\\0\\0\\x2\\0\\0\\0\\x5)") << true << false << false;
    QTest::newRow("plain string where a hash belongs") << QByteArray("v=C:/folder") << false << true << false;
    QTest::newRow("list where a hash belongs") << QByteArray("v=a, b") << false << true << false;
    // Another Qt program may store the same values as a variant list or map.
    QTest::newRow("strings in a variant list")
        << QByteArray("v=@Variant(\\0\\0\\0\\t\\0\\0\\0\\x1\\0\\0\\0\\n\\0\\0\\0\\x2\\0\\x61)") << false << true << false;
    QTest::newRow("a number in a list") << QByteArray("v=a, @Variant(\\0\\0\\0\\x2\\0\\0\\0\\x5)") << true << true << false;
    QTest::newRow("map where a hash belongs")
        << QByteArray("v=@Variant(\\0\\0\\0\\b\\0\\0\\0\\x1\\0\\0\\0\\x2\\0\\x61\\0\\0\\0\\x2\\0\\0\\0\\x5)") << true << false << false;
    QTest::newRow("byte array") << QByteArray("v=@ByteArray(\\xff\\0)") << true << true << false;
    QTest::newRow("rectangle") << QByteArray("v=@Rect(1 2 3 4)") << true << true << false;
    QTest::newRow("truncated variant") << QByteArray("v=@Variant(\\0\\0\\0\\x1c\\0\\0)") << true << true << true;
    QTest::newRow("hash with a forged count")
        << QByteArray("v=@Variant(\\0\\0\\0\\x1c\\x7f\\xff\\xff\\xff\\0\\0\\0\\x2\\0\\x61)") << true << true << true;
    QTest::newRow("list with a forged count")
        << QByteArray("v=@Variant(\\0\\0\\0\\v\\x7f\\xff\\xff\\xff\\0\\0\\0\\x2\\0\\x61)") << true << true << true;
    QTest::newRow("quoted list with a forged count")
        << QByteArray("v=\"@Variant(\\0\\0\\0\\v\\x10\\0\\0\\0)\"") << true << true << true;
    QTest::newRow("forged count in a list of variants")
        << QByteArray("v=a, @Variant(\\0\\0\\0\\t\\0\\0\\0\\x1\\0\\0\\0\\v\\x7f\\xff\\xff\\xff)") << true << true << true;
    QTest::newRow("unknown variant type") << QByteArray("v=@Variant(\\0\\0\\x7f\\xff\\0\\0)") << true << true << false;
    QTest::newRow("unterminated variant") << QByteArray("v=@Variant(\\0\\0\\0\\x1c") << true << true << true;
}

void tst_ContentSettings::corruptValuesReadAsEmpty()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, listEmpty);
    QFETCH(bool, hashEmpty);
    QFETCH(bool, dropped);
    // A valid plain value and a valid hash share the section, to show that repair removes only the
    // damaged line and that the others still read correctly.
    const QByteArray other = "[General]\nkeep=C:/kept\nsizes=@Variant(\\0\\0\\0\\x1c\\0\\0\\0\\x1\\0\\0\\0\\x2\\0\\x61\\0\\0\\0\\x2\\0\\0\\0\\x5)\n";
    writeFile(env.iniFile(Stores::dirs()), other + line + '\n');

    // QSettings reads every value of the section as soon as one is asked for:
    // damaged values must be gone before the store is opened at all.
    QCOMPARE(Stores::repairStores(), dropped ? 1 : 0);
    if (dropped)
        QCOMPARE(readFile(env.iniFile(Stores::dirs())), other);

    const QSettings s(QSettings::IniFormat, QSettings::UserScope, Stores::organization(), Stores::dirs());
    QCOMPARE(Stores::readStringList(s, QStringLiteral("v")).isEmpty(), listEmpty);
    QCOMPARE(Stores::readHash(s, QStringLiteral("v")).isEmpty(), hashEmpty);
    QCOMPARE(Stores::readIntHash(s, QStringLiteral("v")).isEmpty(), hashEmpty);
    // A key that is not there reads as an empty list.
    QVERIFY(Stores::readStringList(s, QStringLiteral("absent")).isEmpty());
    QCOMPARE(s.value("keep").toString(), QStringLiteral("C:/kept"));
    QCOMPARE(Stores::readIntHash(s, QStringLiteral("sizes")), (QHash<QString, int>{{"a", 5}}));
}

void tst_ContentSettings::repairKeepsWhatQtWrote()
{
    // Everything QSettings itself writes passes untouched, however it escapes.
    QHash<QString, QVariant> sizes;
    QStringList folders;
    // 300 folders mixing umlauts, quotes, commas, "\x" and semicolons, each with a size of i*257,
    // so QSettings has to use all its kinds of escaping.
    for (int i = 0; i < 300; ++i) {
        const QString f = QString::fromUtf8("C:/F\u00fc\u00df \"%1\", \\x%1;").arg(i);
        folders.append(f);
        sizes.insert(f, i * 257);
    }
    {
        QSettings s(QSettings::IniFormat, QSettings::UserScope, Stores::organization(), Stores::dirs());
        s.setValue(Keys::bankDirs(), folders);
        s.setValue(Keys::preloadSizes(), sizes);
        // Text that merely looks like a damaged variant to a careless reader.
        const QString forged = QStringLiteral("@Variant(") + QString(3, QChar(0)) + QChar(11) + QChar(0x7f)
                               + QChar(0xff) + QChar(0xff) + QChar(0xff) + QLatin1Char(')');
        // The look-alike stands alone, after other text and after a space, as elements of a plain
        // string list.
        s.setValue("text", QStringList{"C:/x" + forged, forged, " " + forged});
        // A nested variant list with a map of lists and a byte array holding NUL, comma and quote.
        s.setValue("nested", QVariantList{QVariantMap{{"x", QStringList{"a", "b,c"}}}, QByteArray("\0,\"", 3)});
    }
    const QByteArray before = readFile(env.iniFile(Stores::dirs()));
    // Repair must find nothing to do and leave every byte of the file as QSettings wrote it.
    QCOMPARE(Stores::repairStores(), 0);
    QCOMPARE(readFile(env.iniFile(Stores::dirs())), before);
}

void tst_ContentSettings::migrate_data()
{
    // Each row: the store, the key, the native value, the INI value before
    // (invalid: absent) and the INI value after.
    QTest::addColumn<QString>("application");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("native");
    QTest::addColumn<QVariant>("iniBefore");
    QTest::addColumn<QVariant>("iniAfter");
    const QVariant absent;
    QTest::newRow("daemon copied") << "pxofrontend" << "daemon" << QVariant("C:/d.exe") << absent << QVariant("C:/d.exe");
    QTest::newRow("daemon over empty") << "pxofrontend" << "daemon" << QVariant("C:/d.exe") << QVariant("") << QVariant("C:/d.exe");
    QTest::newRow("daemon kept") << "pxofrontend" << "daemon" << QVariant("C:/d.exe") << QVariant("C:/other.exe") << QVariant("C:/other.exe");
    QTest::newRow("no native daemon") << "pxofrontend" << "daemon" << absent << absent << absent;
    QTest::newRow("presets copied") << "appPresets" << "scantoolPresets" << QVariant("0A0B") << absent << QVariant("0A0B");
    QTest::newRow("custom folder copied") << "pxodirs1" << "customMatrixDir" << QVariant("E:/Custom") << absent << QVariant("E:/Custom");
    // Scalar keys are copied when the INI value is absent or empty and kept otherwise. The folder
    // list is copied only over an existing empty list, never over an absent key, and a legacy
    // string is copied as a one-element list without decoding.
    QTest::newRow("folders not copied over an absent key")
        << "pxodirs1" << "bankdirs" << QVariant(QStringList{"C:/a", "C:/b"}) << absent << absent;
    QTest::newRow("folders copied over an empty list")
        << "pxodirs1" << "bankdirs" << QVariant(QStringList{"C:/a", "C:/b"}) << QVariant(QStringList())
        << QVariant(QStringList{"C:/a", "C:/b"});
    QTest::newRow("folders kept")
        << "pxodirs1" << "bankdirs" << QVariant(QStringList{"C:/a", "C:/b"}) << QVariant(QStringList{"C:/z"})
        << QVariant(QStringList{"C:/z"});
    QTest::newRow("legacy string copied as it is")
        << "pxodirs1" << "bankdirs" << QVariant("C:/a^eC:/b^e") << QVariant(QStringList())
        << QVariant(QStringList{"C:/a^eC:/b^e"});
}

void tst_ContentSettings::migrate()
{
    QFETCH(QString, application);
    QFETCH(QString, key);
    QFETCH(QVariant, native);
    QFETCH(QVariant, iniBefore);
    QFETCH(QVariant, iniAfter);
    // Each store is written in its own scope, so it is flushed before migrateSettings reads it.
    if (native.isValid()) {
        QSettings s(QSettings::NativeFormat, QSettings::UserScope, Stores::organization(), application);
        s.setValue(key, native);
    }
    if (iniBefore.isValid()) {
        QSettings s(QSettings::IniFormat, QSettings::UserScope, Stores::organization(), application);
        s.setValue(key, iniBefore);
    }

    migrateSettings();

    const QSettings s(QSettings::IniFormat, QSettings::UserScope, Stores::organization(), application);
    // The key exists afterwards exactly when it existed before or the row expects a value.
    QCOMPARE(s.contains(key), iniAfter.isValid() || iniBefore.isValid());
    // List rows are compared as lists and all others as strings.
    if (iniAfter.userType() == QMetaType::QStringList)
        QCOMPARE(s.value(key).toStringList(), iniAfter.toStringList());
    else if (iniAfter.isValid())
        QCOMPARE(s.value(key).toString(), iniAfter.toString());
    // The folder list goes to the older INI store only, never to the current one.
    QVERIFY(!QFile::exists(env.iniFile(Stores::dirs())));
}

// The native legacy store must keep its bytes, and the frontend and presets INI stores must not be
// created.
void tst_ContentSettings::migrateLeavesNativeStoresAlone()
{
    {
        QSettings s(QSettings::NativeFormat, QSettings::UserScope, Stores::organization(), Stores::legacyDirs());
        s.setValue(Keys::customMatrixDir(), "E:/Custom");
        s.setValue(Keys::volumes(), "^0");
    }
    const QByteArray before = readFile(env.nativeFile(Stores::legacyDirs()));
    migrateSettings();
    QCOMPARE(readFile(env.nativeFile(Stores::legacyDirs())), before);
    QVERIFY(!QFile::exists(env.iniFile(Stores::frontend())));
    QVERIFY(!QFile::exists(env.iniFile(Stores::presets())));
}

void tst_ContentSettings::probeWritableFolder()
{
    QTemporaryDir dir;
    // The probe succeeds on a writable folder and leaves it empty, hidden entries included.
    QVERIFY(::probeWritableFolder(dir.path()));
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());

    // An existing test file (say from a crash) is reused, not an obstacle.
    writeFile(dir.path() + "/.testfile", "left over");
    QVERIFY(::probeWritableFolder(dir.path()));
    // The leftover ".testfile" is gone afterwards, so the probe removes its test file even when it
    // was already there.
    QVERIFY(!QFile::exists(dir.path() + "/.testfile"));
}

void tst_ContentSettings::probeFailsWithoutCreatingAnything_data()
{
    QTest::addColumn<QString>("sub");
    QTest::newRow("missing folder") << "missing/deeper";
    // Tests run as root, which ignores permission bits: a "folder" below a
    // regular file cannot be written by anyone.
    QTest::newRow("below a regular file") << "file/folder";
    QTest::newRow("a regular file") << "file";
}

void tst_ContentSettings::probeFailsWithoutCreatingAnything()
{
    QFETCH(QString, sub);
    QTemporaryDir dir;
    // "file" is the regular file that the "file/folder" row lies below and the "file" row names
    // directly.
    writeFile(dir.path() + "/file", "x");
    // Besides failing, the probe must leave only "file" in the folder with its content unchanged:
    // no folders created, nothing truncated.
    QVERIFY(!::probeWritableFolder(dir.path() + '/' + sub));
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"file"});
    QCOMPARE(readFile(dir.path() + "/file"), QByteArray("x"));
}

void tst_ContentSettings::managerPathFile()
{
    const QString target = env.allUsersDir() + "/.pxoscantool_dornwick_path";
    writeFile(target, QByteArray(4096, 'x')); // replaced, not appended to
    writeManagerPathFile();

    const QString program = QDir::toNativeSeparators(QCoreApplication::applicationFilePath());
    QByteArray expected;
    // Expected bytes are the native program path in UTF-16 little-endian, low byte first, with no
    // byte-order mark and no terminator. 'C' (0x43) gives 43 00.
    for (const QChar c : program)
        expected.append(char(c.unicode() & 0xff)).append(char(c.unicode() >> 8));
    // An exact match also proves that the 4096 earlier bytes were replaced, not appended to.
    QCOMPARE(readFile(target), expected);
}

void tst_ContentSettings::managerPathFileName()
{
    // The file name is built under ALLUSERSPROFILE, which the environment points at allUsersDir.
    QCOMPARE(::managerPathFileName(), env.allUsersDir() + "/.pxoscantool_dornwick_path");
    // Without the variable the file belongs in the root folder; only the name
    // is checked here, nothing may be written there by a test.
    const QByteArray saved = qgetenv("ALLUSERSPROFILE");
    qunsetenv("ALLUSERSPROFILE");
    const QString unset = ::managerPathFileName();
    // Restored before comparing, because a failing QCOMPARE returns at once and would leave the
    // variable unset for the tests that follow.
    qputenv("ALLUSERSPROFILE", saved);
    // With the variable unset the prefix is empty, leaving "/" plus the name.
    QCOMPARE(unset, QStringLiteral("/.pxoscantool_dornwick_path"));
}

void tst_ContentSettings::managerPathFileInMissingFolderIsIgnored()
{
    const QByteArray saved = qgetenv("ALLUSERSPROFILE");
    qputenv("ALLUSERSPROFILE", QFile::encodeName(env.root() + "/no such folder"));
    writeManagerPathFile();
    // Restored before the check, for the same reason as above.
    qputenv("ALLUSERSPROFILE", saved);
    // The missing folder is not created, so writing the file into it does nothing.
    QVERIFY(!QFileInfo::exists(env.root() + "/no such folder"));
}

void tst_ContentSettings::specialFolderDefaults()
{
    // Special folders resolve under the environment's root, here "docs" for the common documents
    // folder.
    QCOMPARE(specialFolder(CSIDL_COMMON_DOCUMENTS), env.root() + "/docs");
    QCOMPARE(defaultCustomMatrixDir(), env.root() + "/docs/PXO Custom Data");
    QCOMPARE(defaultStretchCacheDir(), env.root() + "/appdata/PXO/Sarvok Instruments Pro/stretch");
    // An id with no known folder yields an empty string.
    QCOMPARE(specialFolder(0x7777), QString());

    // A folder the system cannot name leaves the bare suffix.
    Platform::setSpecialFolderOverride(Platform::SpecialFolder::AppData, QString());
    // With an empty AppData folder only the suffix is left.
    QCOMPARE(defaultStretchCacheDir(), QStringLiteral("/PXO/Sarvok Instruments Pro/stretch"));
    // Restores the AppData override, because the environment is shared by every test that runs
    // after this one.
    Platform::setSpecialFolderOverride(Platform::SpecialFolder::AppData, env.root() + "/appdata");
}

// Runs with a QCoreApplication and no GUI; managerPathFile needs the application instance for
// applicationFilePath().
QTEST_GUILESS_MAIN(tst_ContentSettings)
#include "tst_contentsettings.moc"
