// The system services behind platform/: built natively and, for Windows,
// cross-built and run under Wine, where the registry, the special folders and
// the error texts are the system's own.

#include "isolatedenvironment.h"
#include "platform.h"

#include <QtTest>

static IsolatedEnvironment env;

Q_DECLARE_METATYPE(Platform::SpecialFolder)

namespace {

const QString TestKey = QStringLiteral("HKEY_LOCAL_MACHINE\\Software\\StowKitPlatformTest");

// Writes a machine-wide value where machineRegistryValue() reads it: the
// registry on Windows, the INI stand-in elsewhere.
void writeMachineValue(const QString &subKey, const QString &name, const QVariant &value)
{
#ifdef Q_OS_WIN
    QSettings s(TestKey + QLatin1Char('\\') + subKey, QSettings::NativeFormat);
    s.setValue(name, value);
#else
    QSettings s(Platform::machineRegistryFile(), QSettings::IniFormat);
    s.beginGroup(QStringLiteral("Software/StowKitPlatformTest/") + subKey);
    s.setValue(name, value);
#endif
}

} // namespace

class tst_Platform : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void specialFolders_data();
    void specialFolders();
    void freeSpace();
    void freeSpaceOfMissingVolume();
    void registryValues_data();
    void registryValues();
    void unreadableFileCarriesSystemText();
    void readFileHead();
};

void tst_Platform::initTestCase()
{
    // The isolated environment overrides some folders; these tests ask the system.
    Platform::clearSpecialFolderOverrides();
#ifndef Q_OS_WIN
    Platform::setMachineRegistryFile(env.root() + QStringLiteral("/machine-registry.ini"));
#endif
}

void tst_Platform::cleanupTestCase()
{
#ifdef Q_OS_WIN
    QSettings(TestKey, QSettings::NativeFormat).remove(QString());
#endif
}

void tst_Platform::specialFolders_data()
{
    QTest::addColumn<Platform::SpecialFolder>("which");
    QTest::newRow("AppData") << Platform::SpecialFolder::AppData;
    QTest::newRow("CommonAppData") << Platform::SpecialFolder::CommonAppData;
    QTest::newRow("CommonDocuments") << Platform::SpecialFolder::CommonDocuments;
    QTest::newRow("ProgramFiles") << Platform::SpecialFolder::ProgramFiles;
}

void tst_Platform::specialFolders()
{
    QFETCH(Platform::SpecialFolder, which);
    const QString folder = Platform::specialFolder(which);
    QVERIFY2(!folder.isEmpty(), qPrintable(Platform::lastError()));
    QVERIFY2(!folder.contains(QLatin1Char('\\')), qPrintable(folder));
    QVERIFY2(QDir::isAbsolutePath(folder), qPrintable(folder));
#ifdef Q_OS_WIN
    // Every one of them exists on a Windows system (Wine creates them with the prefix).
    QVERIFY2(QFileInfo(folder).isDir(), qPrintable(folder));
#endif

    Platform::setSpecialFolderOverride(which, QStringLiteral("/elsewhere"));
    QCOMPARE(Platform::specialFolder(which), QStringLiteral("/elsewhere"));
    Platform::clearSpecialFolderOverrides();
    QCOMPARE(Platform::specialFolder(which), folder);
}

void tst_Platform::freeSpace()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const qint64 free = Platform::freeDiskSpace(dir.path());
    QVERIFY2(free > 0, qPrintable(Platform::lastError()));
    // A folder that does not exist yet counts as the volume it would be created on.
    QVERIFY(Platform::freeDiskSpace(dir.filePath(QStringLiteral("not/yet"))) > 0);
}

void tst_Platform::freeSpaceOfMissingVolume()
{
#ifdef Q_OS_WIN
    // A drive letter Wine (and almost every Windows machine) leaves unassigned.
    QCOMPARE(Platform::freeDiskSpace(QStringLiteral("Q:/missing")), qint64(-1));
    // The call, then the system's own words.
    const QString error = Platform::lastError();
    QVERIFY2(error.startsWith(QStringLiteral("GetDiskFreeSpaceExW(Q:")), qPrintable(error));
    QVERIFY2(error.section(QStringLiteral("): "), 1).size() > 3, qPrintable(error));
#else
    QSKIP("every path of a Unix system lies on some volume");
#endif
}

void tst_Platform::registryValues_data()
{
    QTest::addColumn<QString>("subKey");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariant>("written");
    QTest::newRow("string") << "Product" << "InstallDir" << QVariant(QStringLiteral("C:/Samples/Grand"));
    QTest::newRow("umlaut") << "Produkt Größe" << "Ort" << QVariant(QStringLiteral("D:/Klänge"));
    QTest::newRow("number") << "Product" << "Version" << QVariant(7);
    QTest::newRow("missing value") << "Product" << "Nothing" << QVariant();
    QTest::newRow("missing key") << "NoSuchKey" << "InstallDir" << QVariant();
}

void tst_Platform::registryValues()
{
    QFETCH(QString, subKey);
    QFETCH(QString, name);
    QFETCH(QVariant, written);
    if (written.isValid())
        writeMachineValue(subKey, name, written);
    const QVariant read = Platform::machineRegistryValue(TestKey + QLatin1Char('\\') + subKey, name);
    QCOMPARE(read.isValid(), written.isValid());
    if (written.isValid())
        QCOMPARE(read.toString(), written.toString());
}

void tst_Platform::unreadableFileCarriesSystemText()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString missing = dir.filePath(QStringLiteral("missing.bin"));
    char buffer[16];
    QCOMPARE(Platform::readFileHead(missing, buffer, sizeof buffer), qint64(-1));
    const QString error = Platform::lastError();
    // The path, then the system's own words after it.
    QVERIFY2(error.contains(QStringLiteral("missing.bin")), qPrintable(error));
    QVERIFY2(error.size() > QDir::toNativeSeparators(missing).size() + 2, qPrintable(error));
}

void tst_Platform::readFileHead()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("head.bin"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("0123456789");
    f.close();
    char buffer[32] = {};
    QCOMPARE(Platform::readFileHead(path, buffer, 4), qint64(4));
    QCOMPARE(QByteArray(buffer, 4), QByteArray("0123"));
    QCOMPARE(Platform::readFileHead(path, buffer, sizeof buffer), qint64(10));
    QCOMPARE(Platform::readFileHead(dir.path(), buffer, sizeof buffer), qint64(-1));
}

QTEST_MAIN(tst_Platform)
#include "tst_platform.moc"
