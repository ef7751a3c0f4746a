/*
 * Checks that the machine-registry lookup reads plain INI values back as strings, and that it
 * yields an invalid value when the file carries the forged variant payload in any of the spellings
 * and places listed. initTestCase points Platform at one file under the isolated root. Each row
 * then rewrites that file and looks up the same registry value.
 */
#include "isolatedenvironment.h"
#include "platform.h"

#include <QFile>
#include <QSettings>
#include <QtTest>

// The machine registry's stand-in, as the destination page reads it: a
// forged data-stream value must not reach QSettings' stream reader.
class tst_FuzzPlatform : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void registryValues_data();
    void registryValues();

private:
    QString m_file;
};

// Built on first call and kept until the program ends, so the root that holds the registry file
// stays the same for every row.
static IsolatedEnvironment *environment()
{
    static IsolatedEnvironment env;
    return &env;
}

void tst_FuzzPlatform::initTestCase()
{
    m_file = environment()->root() + QStringLiteral("/machine-registry.ini");
    Platform::setMachineRegistryFile(m_file);
}

void tst_FuzzPlatform::registryValues_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QVariant>("expected");
    const QByteArray key = "[Software]\nVendor\\Product\\InstallLocation=";
    const QVariant none;
    QTest::newRow("path") << key + "C:\\\\Program Files\\\\Sarvok B\\xe4nke\n"
                          << QVariant(QStringLiteral("C:\\Program Files\\Sarvok B\u00e4nke"));
    // The quotes keep the comma inside one string; unquoted, QSettings would read the value as a
    // list, which the list row below relies on.
    QTest::newRow("quoted, with a comma") << key + "\"D:\\\\Libs, old\"\n" << QVariant(QStringLiteral("D:\\Libs, old"));
    // QStringList, 0x7FFFFFFF elements: a stock reader reserves them all.
    QTest::newRow("forged list count") << key + "@Variant(\\0\\0\\0\\v\\x7f\\xff\\xff\\xff)\n" << none;
    QTest::newRow("tag spelt with escapes") << key + "\\x40Variant(\\0\\0\\0\\v\\x7f\\xff\\xff\\xff)\n" << none;
    QTest::newRow("second element of a list") << key + "a, @Variant(\\0\\0\\0\\v\\x7f\\xff\\xff\\xff)\n" << none;
    QTest::newRow("continued line") << key + "@Vari\\\nant(\\0\\0\\0\\v\\x7f\\xff\\xff\\xff)\n" << none;
    // The forged value sits under another key, yet the test expects the lookup of the plain key to
    // come back invalid as well.
    QTest::newRow("in another value") << "[Other]\nx=@Variant(\\0\\0\\0\\v\\x7f\\xff\\xff\\xff)\n" + key + "C:\\\\A\n" << none;
}

void tst_FuzzPlatform::registryValues()
{
    QFETCH(QByteArray, file);
    QFETCH(QVariant, expected);
    QFile f(m_file);
    // Truncate drops the previous row's content before the new file is written.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(file);
    f.close();
    const QVariant value = Platform::machineRegistryValue(
        QStringLiteral("HKEY_LOCAL_MACHINE\\Software\\Vendor\\Product"), QStringLiteral("InstallLocation"));
    // Both checks are needed, because an invalid value and an empty string give the same
    // toString().
    QCOMPARE(value.toString(), expected.toString());
    QCOMPARE(value.isValid(), expected.isValid());
}

QTEST_GUILESS_MAIN(tst_FuzzPlatform)
#include "tst_fuzzplatform.moc"
