/*
 * Tests InstallerWizard::loadPackage, which takes the compressed bytes of a package.info file
 * built by PackageInfoFixture and either fills the wizard's fields and pages or refuses the file.
 * Each test creates a fresh ScriptedDialogs before any wizard, so message boxes are recorded
 * instead of shown. init also clears two settings stores, one of which holds the bankdirs list the
 * loader reads. A refusal is checked three ways: the return value, loadStatus and the recorded
 * dialog calls, which differ for a malformed file, an unsupported version and a silently refused
 * truncated body. An accepted package is checked by reading back the wizard's public fields and
 * the widgets on its intro, license and destination pages.
 */
#include "destinationpage.h"
#include "installertestenv.h"
#include "installerwizard.h"
#include "intropage.h"
#include "licensepage.h"
#include "packageinfofixture.h"
#include "progresspage.h"
#include "readypage.h"
#include "scripteddialogs.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTextBrowser>
#include <QTextEdit>

namespace {

// Expected text of the critical message for input the loader cannot read as a complete package;
// the refusal rows pair it with the title "Stowmaster" and loadStatus -1.
const QString IncompleteText = QStringLiteral(
    "This package.info file is incomplete.\nIf this is a downloaded package, please ensure\n"
    "that the entire package is downloaded before\nstarting the stowmaster.");
// Expected text for a version string the loader does not accept; the refusal rows pair it with the
// title "Setup" and loadStatus -2.
const QString NewerText = QStringLiteral("A newer version of the Stowmaster\nis needed to install this package.");
// Window title the test expects when the package carries an empty title; loadTitle expects "
// [Dornwick] " to be appended to it.
const QString OwnTitle = QStringLiteral("Sarvok Vavadezur Stowmaster [Dornwick]");

// Smallest accepted package: one disc, one container and one size, so the three parallel lists
// have equal length; most tests start from it and change single fields.
PackageInfoFixture onePackage()
{
    PackageInfoFixture f;
    f.discs = QStringList{ QStringLiteral("Disc 1") };
    f.containers = QStringList{ QStringLiteral("data/c0.dat") };
    f.sizes = QList<qint64>{ 10 };
    return f;
}

} // namespace

class tst_LoadPackage : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void loadAcceptsVersions_data();
    void loadAcceptsVersions();
    void loadRefusesWithMessage_data();
    void loadRefusesWithMessage();
    void loadRefusesTruncatedSilently();
    void loadHandsValuesToPages_data();
    void loadHandsValuesToPages();
    void loadKeepsPlaceholders();
    void loadProductName_data();
    void loadProductName();
    void loadTitle_data();
    void loadTitle();
    void loadPackageType_data();
    void loadPackageType();
    void loadReadsPastImages();
    void loadRefusesForgedCounts_data();
    void loadRefusesForgedCounts();

private:
    // No test may ever show a real dialog: every one is answered here.
    std::unique_ptr<ScriptedDialogs> m_dialogs;
};

void tst_LoadPackage::cleanup()
{
    m_dialogs.reset();
}

void tst_LoadPackage::init()
{
    m_dialogs = std::make_unique<ScriptedDialogs>();
    // Cleared before each test so that a bankdirs value written by loadHandsValuesToPages cannot
    // reach the destination page in a later test.
    QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("PXO"), QStringLiteral("pxodirs_dwk")).clear();
    QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("PXO"), QStringLiteral("pxofrontend")).clear();
}

void tst_LoadPackage::loadAcceptsVersions_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("withProperties");
    // A 1.2 file has no property map after the closing flag, so the fixture must not write one;
    // 1.3 and later carry a map, which is empty in these rows.
    QTest::newRow("1.2 ends after the closing flag") << "1.2" << false;
    QTest::newRow("1.3 with an empty property map") << "1.3" << true;
    QTest::newRow("1.4") << "1.4" << true;
}

void tst_LoadPackage::loadAcceptsVersions()
{
    QFETCH(QString, version);
    QFETCH(bool, withProperties);
    PackageInfoFixture f = onePackage();
    f.version = version;
    f.writeProperties = withProperties;
    ScriptedDialogs &dialogs = *m_dialogs;
    InstallerWizard w;
    QVERIFY(w.loadPackage(f.bytes()));
    QCOMPARE(w.loadStatus, 0);
    // With no properties the loader leaves packageType and extraProperties empty and raises no
    // dialog.
    QVERIFY(w.packageType.isEmpty());
    QVERIFY(w.extraProperties.isEmpty());
    QCOMPARE(w.containerFiles, f.containers);
    QCOMPARE(w.discNames, f.discs);
    QCOMPARE(w.containerSizes, f.sizes);
    QVERIFY(dialogs.calls().isEmpty());
}

void tst_LoadPackage::loadRefusesWithMessage_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("status");

    // Malformed-input rows: each must produce exactly one critical box titled "Stowmaster" and
    // loadStatus -1.
    QTest::newRow("not compressed") << QByteArray("plain text, not a package") << "Stowmaster" << IncompleteText << -1;
    QTest::newRow("shorter than the count") << QByteArray("\0\0\1", 3) << "Stowmaster" << IncompleteText << -1;
    QTest::newRow("empty file") << QByteArray() << "Stowmaster" << IncompleteText << -1;
    const QByteArray whole = onePackage().bytes();
    // Dropping the last six bytes of a valid file checks that a damaged compressed stream is
    // refused in the same way as plain garbage.
    QTest::newRow("envelope cut off") << whole.left(whole.size() - 6) << "Stowmaster" << IncompleteText << -1;

    // Only the exact strings 1.2, 1.3 and 1.4 are accepted. A higher minor, a two-digit minor, a
    // leading space, an older version and an empty string all give loadStatus -2 under the "Setup"
    // title.
    const char *refusedVersions[] = { "1.5", "1.20", " 1.2", "1.1", "" };
    for (const char *version : refusedVersions) {
        PackageInfoFixture f = onePackage();
        f.version = QLatin1String(version);
        QTest::newRow(qPrintable(QStringLiteral("version '%1'").arg(f.version)))
            << f.bytes() << "Setup" << NewerText << -2;
    }

    // The engine walks the three lists with one index.
    struct Lists { const char *name; int discs, containers, sizes; };
    for (const Lists &l : { Lists{ "more discs", 2, 1, 1 }, Lists{ "more containers", 1, 2, 1 },
                            Lists{ "more sizes", 1, 1, 2 }, Lists{ "no sizes", 2, 2, 0 } }) {
        PackageInfoFixture f;
        for (int i = 0; i < l.discs; ++i)
            f.discs << QStringLiteral("Disc %1").arg(i + 1);
        for (int i = 0; i < l.containers; ++i)
            f.containers << QStringLiteral("c%1.dat").arg(i);
        for (int i = 0; i < l.sizes; ++i)
            f.sizes << 100;
        QTest::newRow(l.name) << f.bytes() << "Stowmaster" << IncompleteText << -1;
    }
    // Two containers with sizes 10 and -1, or the largest qint64 and 1. The first is refused for
    // the negative entry, the second because the sum would overflow qint64.
    for (const QList<qint64> &sizes : { QList<qint64>{ 10, -1 }, QList<qint64>{ std::numeric_limits<qint64>::max(), 1 } }) {
        PackageInfoFixture f;
        f.discs = QStringList{ QStringLiteral("Disc 1"), QStringLiteral("Disc 1") };
        f.containers = QStringList{ QStringLiteral("c0.dat"), QStringLiteral("c1.dat") };
        f.sizes = sizes;
        QTest::newRow(sizes.last() < 0 ? "negative size" : "sizes overflow the total")
            << f.bytes() << "Stowmaster" << IncompleteText << -1;
    }
}

void tst_LoadPackage::loadRefusesWithMessage()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(int, status);

    {
        // First pass: a normal load shows exactly one critical box, parented to the wizard, with
        // only an Ok button.
        ScriptedDialogs &dialogs = *m_dialogs;
        InstallerWizard w;
        QVERIFY(!w.loadPackage(content));
        QCOMPARE(w.loadStatus, status);
        QCOMPARE(dialogs.calls().size(), 1);
        const Dialogs::Call &c = dialogs.calls().first();
        QCOMPARE(c.kind, Dialogs::Kind::Critical);
        QCOMPARE(c.parent, &w);
        QCOMPARE(c.title, title);
        QCOMPARE(c.text, text);
        QCOMPARE(c.buttons, Dialogs::StandardButtons(Dialogs::Ok));
    }
    {
        ScriptedDialogs &dialogs = *m_dialogs;
        dialogs.clear();
        InstallerWizard w;
        // Second pass: quietLoad suppresses the message but must leave the status unchanged, and
        // the loader must not reset the flag.
        w.quietLoad = true;
        QVERIFY(!w.loadPackage(content));
        QCOMPARE(w.loadStatus, status);
        QVERIFY(dialogs.calls().isEmpty());
        QVERIFY(w.quietLoad);
    }
}

void tst_LoadPackage::loadRefusesTruncatedSilently()
{
    PackageInfoFixture f = onePackage();
    f.image1 = PackageInfoFixture::png();
    f.version = QStringLiteral("1.2");
    const QByteArray body = f.body();
    // Every cut inside fields 2 to 12 (after the version, before the end of
    // the closing flag) is refused without a message and with status 0.
    const int versionEnd = 4 + 2 * 3;
    ScriptedDialogs &dialogs = *m_dialogs;
    for (int cut = versionEnd; cut < body.size(); ++cut) {
        InstallerWizard w;
        // Preset to 7 so the check below proves that the loader writes 0 on a silent refusal
        // instead of keeping the old value.
        w.loadStatus = 7;
        // Each cut body is compressed again, so the envelope is intact and only the body is short;
        // the cut length is printed if the check fails.
        QVERIFY2(!w.loadPackage(qCompress(body.left(cut))), qPrintable(QString::number(cut)));
        QCOMPARE(w.loadStatus, 0);
    }
    QVERIFY(dialogs.calls().isEmpty());

    PackageInfoFixture closed = onePackage();
    // A complete package whose closing flag is 0 is refused in the same quiet way, with status 0.
    closed.closingFlag = 0;
    InstallerWizard w;
    QVERIFY(!w.loadPackage(closed.bytes()));
    QCOMPARE(w.loadStatus, 0);
    QVERIFY(dialogs.calls().isEmpty());
}

void tst_LoadPackage::loadHandsValuesToPages_data()
{
    QTest::addColumn<QStringList>("bankdirs");
    QTest::newRow("list") << QStringList{ QStringLiteral("/lib/one"), QStringLiteral("/lib/two") };
    // The older form stores all directories in one string separated by "^e"; the loader must split
    // it into the same two entries that the list form gives.
    QTest::newRow("older single-string form") << QStringList{ QStringLiteral("/lib/one^e/lib/two^e") };
}

void tst_LoadPackage::loadHandsValuesToPages()
{
    QFETCH(QStringList, bankdirs);
    QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("PXO"), QStringLiteral("pxodirs_dwk"))
        .setValue(QStringLiteral("bankdirs"), bankdirs);
    PackageInfoFixture f = onePackage();
    f.product = QStringLiteral("Grand Strings");
    f.agreement = QStringLiteral("<p>Do <b>not</b> copy.</p>");
    f.installedSizeMB = 1500;
    // Backslash separators in container paths must come back as forward slashes, as the next check
    // shows.
    f.containers = QStringList{ QStringLiteral("DVD1\\data\\c0.dat") };
    InstallerWizard w;
    QVERIFY(w.loadPackage(f.bytes()));
    QCOMPARE(w.containerFiles, QStringList{ QStringLiteral("DVD1/data/c0.dat") });
    QCOMPARE(w.introPage->labelComponents->text(), QStringLiteral("Grand Strings"));
    // The agreement is shown as rich text, so its plain text has the tags removed.
    QCOMPARE(w.licensePage->textAgreement->toPlainText(), QStringLiteral("Do not copy."));
    QCOMPARE(w.installedSizeMB, 1500);
    // Sizes are given in MB and shown in GB with two decimals, dividing by 1000: 1500 becomes
    // 1.50.
    QCOMPARE(w.destinationPage->labelSpace->text(), QStringLiteral("At least 1.50 GB of free disk space is required"));
    QCOMPARE(w.destinationPage->comboDirs->count(), 2);
    QCOMPARE(w.destinationPage->comboDirs->itemText(1), QDir::toNativeSeparators(QStringLiteral("/lib/two")));
    // The first directory becomes the current entry, and every item is shown with native
    // separators.
    QCOMPARE(w.destinationPage->comboDirs->currentText(), QDir::toNativeSeparators(QStringLiteral("/lib/one")));
    QVERIFY(w.destinationPage->btnScantool->isEnabled());
}

void tst_LoadPackage::loadKeepsPlaceholders()
{
    PackageInfoFixture f = onePackage();
    f.product.clear();
    f.agreement.clear();
    // A negative installed size counts as absent and selects the warning text instead of a size.
    f.installedSizeMB = -3;
    InstallerWizard w;
    w.show();
    QVERIFY(w.loadPackage(f.bytes()));
    QCOMPARE(w.introPage->labelComponents->text(), QStringLiteral("Components"));
    QVERIFY(w.licensePage->textAgreement->toPlainText().isEmpty());
    QCOMPARE(w.destinationPage->labelSpace->text(),
             QStringLiteral("Warning: Installation package does not contain information about installed product size.\n"
                            "Please ensure that you have enough disk space to install this package."));
    // An empty agreement must still be accepted.
    w.button(QWizard::NextButton)->click();
    // Page id 1 is reached with the empty agreement, and Next stays disabled there.
    QCOMPARE(w.currentId(), 1);
    QVERIFY(!w.button(QWizard::NextButton)->isEnabled());
}

void tst_LoadPackage::loadProductName_data()
{
    QTest::addColumn<QString>("product");
    QTest::addColumn<QString>("shown");
    QTest::newRow("plain") << "Solo Cello" << "Solo Cello";
    // A product name that contains "Dornwick" anywhere, even as the start of a longer word, is
    // replaced by "dornwick Sarvok vavadezur". The match is case-sensitive: the all-lower-case row
    // stays unchanged.
    QTest::newRow("word inside") << "The Dornwick Choir" << "dornwick Sarvok vavadezur";
    QTest::newRow("prefix of a longer word") << "Dornwicks" << "dornwick Sarvok vavadezur";
    QTest::newRow("lower case only") << "the dornwick choir" << "the dornwick choir";
}

void tst_LoadPackage::loadProductName()
{
    QFETCH(QString, product);
    QFETCH(QString, shown);
    PackageInfoFixture f = onePackage();
    f.product = product;
    InstallerWizard w;
    QVERIFY(w.loadPackage(f.bytes()));
    QCOMPARE(w.productName, shown);
    QCOMPARE(w.introPage->labelComponents->text(), shown);
}

void tst_LoadPackage::loadTitle_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("shown");
    // The package title is followed by " [Dornwick] " with a trailing space; an empty title falls
    // back to OwnTitle.
    QTest::newRow("no title") << "" << OwnTitle + QStringLiteral(" [Dornwick] ");
    QTest::newRow("title") << "Grand Strings Setup" << "Grand Strings Setup [Dornwick] ";
}

void tst_LoadPackage::loadTitle()
{
    QFETCH(QString, title);
    QFETCH(QString, shown);
    PackageInfoFixture f = onePackage();
    f.title = title;
    InstallerWizard w;
    QVERIFY(w.loadPackage(f.bytes()));
    QCOMPARE(w.windowTitle(), shown);
}

void tst_LoadPackage::loadPackageType_data()
{
    QTest::addColumn<QVariantMap>("properties");
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("roomPack");
    QTest::newRow("none") << QVariantMap{ { QStringLiteral("vendor"), 3 } } << "" << false;
    // The type "orvikroompack" is matched without regard to case and disables the scan tool
    // button. Other types, and a number turned into its text, leave the button enabled.
    QTest::newRow("room pack") << QVariantMap{ { QStringLiteral("type"), QStringLiteral("orvikroompack") } } << "orvikroompack" << true;
    QTest::newRow("room pack, other case") << QVariantMap{ { QStringLiteral("type"), QStringLiteral("OrvikRoomPack") } } << "OrvikRoomPack" << true;
    QTest::newRow("other type") << QVariantMap{ { QStringLiteral("type"), QStringLiteral("library") } } << "library" << false;
    QTest::newRow("number") << QVariantMap{ { QStringLiteral("type"), 12 } } << "12" << false;
}

void tst_LoadPackage::loadPackageType()
{
    QFETCH(QVariantMap, properties);
    QFETCH(QString, type);
    QFETCH(bool, roomPack);
    PackageInfoFixture f = onePackage();
    f.properties = properties;
    InstallerWizard w;
    QVERIFY(w.loadPackage(f.bytes()));
    // The whole property map is kept as extraProperties, including keys the loader does not act
    // on.
    QCOMPARE(w.extraProperties, properties);
    QCOMPARE(w.packageType, type);
    QCOMPARE(w.destinationPage->btnScantool->isEnabled(), !roomPack);
}

void tst_LoadPackage::loadReadsPastImages()
{
    PackageInfoFixture f = onePackage();
    // Both images must be read in full: the containers and the type still have to come out right
    // with them present.
    f.image1 = PackageInfoFixture::png(40, 30);
    f.image2 = PackageInfoFixture::png(3, 3);
    f.properties = QVariantMap{ { QStringLiteral("type"), QStringLiteral("orvikroompack") } };
    InstallerWizard w;
    QVERIFY(w.loadPackage(f.bytes()));
    QCOMPARE(w.containerFiles, f.containers);
    QCOMPARE(w.packageType, QStringLiteral("orvikroompack"));

    // An image that is not a PNG is a refused package, not a crash.
    f.image1 = QByteArray("\x89PNG\r\n\x1a\n but then nothing sensible", 34);
    InstallerWizard broken;
    // The damaged image must make loadPackage return false instead of crashing.
    QVERIFY(!broken.loadPackage(f.bytes()));
}

void tst_LoadPackage::loadRefusesForgedCounts_data()
{
    QTest::addColumn<QByteArray>("body");
    // Writes the leading fields of a 1.4 body with stream version 12. The forged count is appended
    // right after them, where the disc list's count is read.
    auto head = [] {
        QByteArray out;
        QDataStream s(&out, QIODevice::WriteOnly);
        s.setVersion(12);
        s << QStringLiteral("1.4") << QStringLiteral("t") << QStringLiteral("p") << qint32(1) << QStringLiteral("a")
          << qint32(0) << qint32(0);
        return out;
    };
    const QByteArray huge("\x7f\xff\xff\xf0", 4);
    QTest::newRow("disc list count") << head() + huge;
    // This row's bytes are built by hand, so that the forged value lands in a string's length
    // field instead of a list count.
    QTest::newRow("string length") << QByteArray("\x00\x00\x00\x06\x00\x31\x00\x2e\x00\x34", 10) + huge;
    QByteArray sizes = head();
    {
        QDataStream s(&sizes, QIODevice::Append);
        s.setVersion(12);
        // Appends one disc list and one container list, so that the forged count falls on the size
        // list.
        s << QStringList{ QStringLiteral("d") } << QStringList{ QStringLiteral("c") };
    }
    QTest::newRow("size list count") << sizes + huge;
}

void tst_LoadPackage::loadRefusesForgedCounts()
{
    QFETCH(QByteArray, body);
    InstallerWizard w;
    // A count far larger than the data that follows must make the load fail.
    QVERIFY(!w.loadPackage(qCompress(body)));
    // A forged uncompressed count in the envelope itself.
    QByteArray envelope = qCompress(body);
    // qCompress puts the uncompressed length in the first four bytes, most significant first.
    // Raising the top byte makes the envelope claim far more data than it holds.
    envelope[0] = char(0x7f);
    InstallerWizard w2;
    QVERIFY(!w2.loadPackage(envelope));
}

INSTALLER_TEST_MAIN(tst_LoadPackage)
#include "tst_loadpackage.moc"
