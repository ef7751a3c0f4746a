/*
 * Tests the installer wizard's destination page: which folders it offers, how it checks the chosen
 * one and what the wizard leaves behind. The folder list comes from settings stores, and the
 * remembered destination picks the entry. When the list is empty, registry values or a Program
 * Files path give a suggestion, and room-pack packages use their own candidates. Platform
 * overrides send registry reads, special folders and free-space queries into a fresh temporary
 * folder per test, and ScriptedDialogs records and answers every dialog. validatePage is called
 * directly and its status signal carries the summary; the last tests run whole installs and read
 * the stores they update.
 */
#include "contentfolders.h"
#include "destinationpage.h"
#include "installerwizard.h"
#include "isolatedenvironment.h"
#include "licensepage.h"
#include "multiinstall.h"
#include "packagefixture.h"
#include "platform.h"
#include "scripteddialogs.h"
#include "volumefixture.h"
#include "wscantool.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

// Constructed before the test object and kept for the whole run.
static IsolatedEnvironment env;

namespace {

void setValue(const QString &application, const QString &key, const QVariant &value)
{
    // Writes to the user-scope ini store of the given application, under the organization every
    // store in this file shares.
    QSettings s(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("PXO"), application);
    s.setValue(key, value);
}

// The user's own value: without falling back to the all-users store, which the
// manager writes alongside.
QVariant value(const QString &application, const QString &key)
{
    QSettings s(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("PXO"), application);
    s.setFallbacksEnabled(false);
    return s.value(key);
}

void clearStores()
{
    // Both scopes of each store are cleared, so a value written by an earlier test in either
    // cannot reach the next one.
    for (const char *application : { "pxodirs_dwk", "pxofrontend", "Sarvok Orvik Pro",
                                     "Sarvok Rodedode Pro", "Sarvok Orvik", "pxodirs1" }) {
        for (QSettings::Scope scope : { QSettings::UserScope, QSettings::SystemScope }) {
            QSettings s(QSettings::IniFormat, scope, QStringLiteral("PXO"), QLatin1String(application));
            s.clear();
        }
    }
}

// Two uninstall entries the page reads for a suggested folder; the rows of
// emptyListSuggestsNewFolder show which value wins.
const QString innoKey = QStringLiteral(
    "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\"
    "dornwick-Sarvok-vavadezur_is1");
const QString locationKey = QStringLiteral(
    "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\"
    "{5B0E9C31-7A42-4D6E-8F13-2C9A71D4E650}");

void setRegistry(const QString &key, const QString &name, const QString &v)
{
    QSettings s(Platform::machineRegistryFile(), QSettings::IniFormat);
    // Drops the hive prefix and turns backslashes into slashes, so the key becomes a group path in
    // the file Platform::machineRegistryFile names.
    QString path = key.mid(QStringLiteral("HKEY_LOCAL_MACHINE\\").size());
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    s.beginGroup(path);
    // The value reaches the file when s is destroyed at the end of the function.
    s.setValue(name, v);
}

// Closes the content-folder manager as soon as it runs modally, after letting
// the test change it like a user would.
void closeManagerWhenShown(std::function<void(WScanTool *)> change, bool *shown)
{
    // Polls every 5 ms because the manager runs modally, and the click that opens it does not
    // return until it closes.
    auto *timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, change, shown] {
        WScanTool *tool = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            // Only a visible modal manager counts; hidden windows left from earlier tests are
            // skipped.
            if (auto *t = qobject_cast<WScanTool *>(w); t && t->isVisible() && t->isModal())
                tool = t;
        }
        if (tool) {
            *shown = true;
            if (change)
                change(tool);
            // Closing the manager is what lets the page's click return; the timer then deletes
            // itself.
            tool->close();
            timer->deleteLater();
        }
    });
    timer->start(5);
}

} // namespace

// Each private slot is a test; a _data slot supplies the rows for the slot of the same name.
class tst_DestinationPage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void sizeTexts_data();
    void sizeTexts();
    void emptyListSuggestsNewFolder_data();
    void emptyListSuggestsNewFolder();
    void rememberedSelection();
    void manageKeepsSelectionAndSuggestion();
    void roomPackCandidates();
    void browse_data();
    void browse();

    void sourceFolderRefused_data();
    void sourceFolderRefused();
    void destinationCheck_data();
    void destinationCheck();
    void repeatedCheckCreatesOnce();
    void abandonedFoldersRemoved_data();
    void abandonedFoldersRemoved();
    void freeSpace_data();
    void freeSpace();
    void summary();

    void completedInstallRegistersFolders();
    void completedRoomPackWritesCompanionSettings();

private:
    std::unique_ptr<InstallerWizard> makeWizard(int sizeMB = 0, const QString &type = QString(),
                                                const QString &components = QString());

    // A new temporary folder per test, holding the media folder Lib/Pack with a Sub folder inside.
    std::unique_ptr<QTemporaryDir> m_tmp;
    QString m_media;
    // Free bytes reported for any path: 1 << 40, about 1.1 trillion bytes, unless a test sets
    // less.
    qint64 m_free = qint64(1) << 40;
    // How many times the page asked for free space.
    int m_freeCalls = 0;
};

void tst_DestinationPage::initTestCase()
{
    // Installed once for the whole run; the lambda reads m_free at each call, so a test can change
    // it afterwards.
    Platform::setFreeDiskSpaceOverride([this](const QString &) {
        ++m_freeCalls;
        return m_free;
    });
}

void tst_DestinationPage::init()
{
    m_tmp.reset(new QTemporaryDir);
    QVERIFY(m_tmp->isValid());
    QDir root(m_tmp->path());
    QVERIFY(root.mkpath(QStringLiteral("Lib/Pack/Sub")));
    m_media = root.filePath(QStringLiteral("Lib/Pack"));
    // Registry, Program Files and common application data all resolve inside this test's temporary
    // folder.
    Platform::setMachineRegistryFile(root.filePath(QStringLiteral("registry.ini")));
    Platform::setSpecialFolderOverride(Platform::SpecialFolder::ProgramFiles,
                                       root.filePath(QStringLiteral("Programs")));
    Platform::setSpecialFolderOverride(Platform::SpecialFolder::CommonAppData,
                                       root.filePath(QStringLiteral("Common")));
    // Resets the free-space answer that a freeSpace row may have lowered.
    m_free = qint64(1) << 40;
    m_freeCalls = 0;
    clearStores();
}

void tst_DestinationPage::cleanup()
{
    // Hides windows a failed test left open, so the next test's poll for a modal manager cannot
    // find them.
    for (QWidget *w : QApplication::topLevelWidgets())
        w->hide();
}

// Builds a wizard with the package's size, type and component text set before reloadDirs, so the
// folder list is built for that package type.
std::unique_ptr<InstallerWizard> tst_DestinationPage::makeWizard(int sizeMB, const QString &type,
                                                                 const QString &components)
{
    auto w = std::make_unique<InstallerWizard>(nullptr);
    // The media folder is the source the page refuses to install into.
    w->mediaDir = m_media;
    DestinationPage *page = w->destinationPage;
    page->setComponentText(components);
    page->setInstalledSize(sizeMB);
    page->setPackageType(type);
    page->reloadDirs();
    return w;
}

void tst_DestinationPage::sizeTexts_data()
{
    QTest::addColumn<int>("megabytes");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("moduleSize");
    const QString unknown = QStringLiteral(
        "Warning: Installation package does not contain information about installed product "
        "size.\nPlease ensure that you have enough disk space to install this package.");
    // Sizes up to 1000 MB stay in MB; 1500 MB is shown as 1500 / 1000 = 1.50 GB, not 1500 / 1024.
    QTest::newRow("750") << 750 << QStringLiteral("At least 750.00 MB of free disk space is required")
                         << QStringLiteral("750.00 MB");
    QTest::newRow("1000") << 1000
                          << QStringLiteral("At least 1000.00 MB of free disk space is required")
                          << QStringLiteral("1000.00 MB");
    QTest::newRow("1500") << 1500 << QStringLiteral("At least 1.50 GB of free disk space is required")
                          << QStringLiteral("1.50 GB");
    // A size of zero or below gives the warning text, while the summary still prints the number.
    QTest::newRow("0") << 0 << unknown << QStringLiteral("0.00 MB");
    QTest::newRow("negative") << -3 << unknown << QStringLiteral("-3.00 MB");
}

void tst_DestinationPage::sizeTexts()
{
    QFETCH(int, megabytes);
    QFETCH(QString, label);
    QFETCH(QString, moduleSize);

    auto w = makeWizard(megabytes);
    QCOMPARE(w->destinationPage->labelSpace->text(), label);

    // The module size in the summary uses the same text; no size, no free-space test.
    ScriptedDialogs dialogs;
    QSignalSpy status(w->destinationPage, &DestinationPage::status);
    // Lib exists, so validation needs no folder creation and no dialog.
    w->destinationPage->radioNew->setChecked(true);
    w->destinationPage->leFolder->setText(m_tmp->filePath(QStringLiteral("Lib")));
    QVERIFY(w->destinationPage->validatePage());
    QVERIFY(dialogs.calls().isEmpty());
    // One status signal per successful check, carrying the summary.
    QCOMPARE(status.count(), 1);
    QVERIFY2(status.at(0).at(0).toString().contains(
                 QStringLiteral("Module size:\n        ") + moduleSize + QLatin1Char('\n')),
             qPrintable(status.at(0).at(0).toString()));
    // Free space is queried once for a positive size and not at all for zero or a negative size.
    QCOMPARE(m_freeCalls, megabytes > 0 ? 1 : 0);
}

void tst_DestinationPage::emptyListSuggestsNewFolder_data()
{
    QTest::addColumn<QString>("appPath");       // "-" for none
    QTest::addColumn<QString>("location");      // "-" for none
    QTest::addColumn<QString>("suggestion");    // $ = the temporary folder

    // The App Path value is trimmed and taken as it stands, and it wins over the install location
    // when both exist.
    QTest::newRow("Inno Setup path") << QStringLiteral("  $/Inno Lib  ") << QStringLiteral("-")
                                     << QStringLiteral("$/Inno Lib");
    QTest::newRow("Inno Setup path wins") << QStringLiteral("$/Inno Lib")
                                          << QStringLiteral("$/Vendor/Thing")
                                          << QStringLiteral("$/Inno Lib");
    // The install location is trimmed and its last folder is replaced by a fixed name, even when a
    // separator ends the value.
    QTest::newRow("install location") << QStringLiteral("-") << QStringLiteral(" $/Vendor/Thing ")
                                      << QStringLiteral("$/Vendor/dornwick-Sarvok-vavadezur");
    QTest::newRow("install location with separator")
        << QStringLiteral("-") << QStringLiteral("$/Vendor/Thing\\")
        << QStringLiteral("$/Vendor/dornwick-Sarvok-vavadezur");
    // With neither value, the suggestion is two fixed levels below the Program Files override.
    QTest::newRow("Program Files") << QStringLiteral("-") << QStringLiteral("-")
                                   << QStringLiteral("$/Programs/dornwick-software/dornwick-Sarvok-vavadezur");
}

void tst_DestinationPage::emptyListSuggestsNewFolder()
{
    QFETCH(QString, appPath);
    QFETCH(QString, location);
    QFETCH(QString, suggestion);
    const QString base = m_tmp->path();
    // replace changes appPath in place, so the registry gets the real temporary path.
    if (appPath != QLatin1String("-"))
        setRegistry(innoKey, QStringLiteral("Inno Setup: App Path"), appPath.replace(QLatin1Char('$'), base));
    if (location != QLatin1String("-"))
        setRegistry(locationKey, QStringLiteral("InstallLocation"), location.replace(QLatin1Char('$'), base));

    auto w = makeWizard();
    DestinationPage *page = w->destinationPage;
    // No stored folders: the existing-folder choice is disabled and the new-folder field holds the
    // suggestion.
    QCOMPARE(page->comboDirs->count(), 0);
    QVERIFY(page->radioNew->isChecked());
    QVERIFY(!page->radioExisting->isEnabled());
    QVERIFY(!page->comboDirs->isEnabled());
    QVERIFY(page->leFolder->isEnabled());
    QVERIFY(page->btnBrowse->isEnabled());
    QCOMPARE(page->leFolder->text(), QDir::toNativeSeparators(suggestion.replace(QLatin1Char('$'), base)));
}

void tst_DestinationPage::rememberedSelection()
{
    const QString a = m_tmp->filePath(QStringLiteral("A"));
    const QString b = m_tmp->filePath(QStringLiteral("B"));
    const QString c = m_tmp->filePath(QStringLiteral("C"));
    // The duplicate b is kept, giving four entries.
    setValue(QStringLiteral("pxodirs_dwk"), QStringLiteral("bankdirs"), QStringList{ b, a, b, c });
    // The trailing separator still matches the stored b.
    setValue(QStringLiteral("pxofrontend"), QStringLiteral("lastInstallDir"), b + QLatin1Char('/'));

    auto w = makeWizard();
    DestinationPage *page = w->destinationPage;
    QCOMPARE(page->comboDirs->count(), 4);
    QCOMPARE(page->comboDirs->currentIndex(), 2);   // the last entry that matches
    QVERIFY(page->radioExisting->isChecked());
    QVERIFY(page->radioExisting->isEnabled());
    QVERIFY(page->comboDirs->isEnabled());
    QVERIFY(!page->leFolder->isEnabled());
    QVERIFY(!page->btnBrowse->isEnabled());

    // A stored string too long to be a folder is not offered.
    setValue(QStringLiteral("pxodirs_dwk"), QStringLiteral("bankdirs"),
             QStringList{ b, QLatin1Char('/') + QString(ContentFolders::MaxFolderLength, QLatin1Char('x')), c });
    // The middle entry, '/' plus MaxFolderLength x's, is one character too long and is dropped; b
    // and c remain.
    auto cleaned = makeWizard();
    QCOMPARE(cleaned->destinationPage->comboDirs->count(), 2);
    QCOMPARE(cleaned->destinationPage->comboDirs->currentText(), QDir::toNativeSeparators(b));
    // Restores the four-entry list for the checks below.
    setValue(QStringLiteral("pxodirs_dwk"), QStringLiteral("bankdirs"), QStringList{ b, a, b, c });

    // No remembered destination: the first entry.
    setValue(QStringLiteral("pxofrontend"), QStringLiteral("lastInstallDir"), QString());
    auto fresh = makeWizard();
    QCOMPARE(fresh->destinationPage->comboDirs->currentIndex(), 0);

    // Another remembered destination.
    setValue(QStringLiteral("pxofrontend"), QStringLiteral("lastInstallDir"), c);
    auto again = makeWizard();
    QCOMPARE(again->destinationPage->comboDirs->currentText(), QDir::toNativeSeparators(c));
}

void tst_DestinationPage::manageKeepsSelectionAndSuggestion()
{
    const QString a = m_tmp->filePath(QStringLiteral("A"));
    const QString b = m_tmp->filePath(QStringLiteral("B"));
    const QString d = m_tmp->filePath(QStringLiteral("D"));
    for (const QString &dir : { a, b, d })
        QVERIFY(QDir().mkpath(dir));
    setValue(QStringLiteral("pxodirs_dwk"), QStringLiteral("bankdirs"), QStringList{ a, b });

    auto w = makeWizard();
    DestinationPage *page = w->destinationPage;
    // Selects b before opening the manager.
    page->comboDirs->setCurrentIndex(1);
    ScriptedDialogs dialogs;
    bool shown = false;
    // While the manager is open the page is disabled and the manager usable; the added folder is
    // saved so the page sees it on return.
    closeManagerWhenShown([&](WScanTool *tool) {
        QVERIFY(!page->isEnabled());
        QVERIFY2(tool->isEnabled(), "the manager can be used while the page waits for it");
        tool->addDir(d);
        tool->saveSettings();
    }, &shown);
    // The click waits in the manager's modal loop until closeManagerWhenShown closes it.
    page->btnScantool->click();
    QVERIFY(shown);
    QVERIFY(page->isEnabled());
    // The added folder is listed and b stays selected.
    QVERIFY(page->comboDirs->findText(QDir::toNativeSeparators(d)) >= 0);
    QCOMPARE(page->comboDirs->currentText(), QDir::toNativeSeparators(b));

    // The list emptied in the manager: the suggestion replaces what was typed.
    setRegistry(innoKey, QStringLiteral("Inno Setup: App Path"), m_tmp->filePath(QStringLiteral("Suggested")));
    page->radioNew->setChecked(true);
    page->leFolder->setText(QStringLiteral("typed by the user"));
    shown = false;
    // resetAll empties the folder list in the manager.
    closeManagerWhenShown([](WScanTool *tool) { tool->resetAll(); }, &shown);
    page->btnScantool->click();
    QVERIFY(shown);
    QCOMPARE(page->comboDirs->count(), 0);
    QVERIFY(!page->radioExisting->isEnabled());
    // With the list empty, the typed text gives way to the suggestion.
    QCOMPARE(page->leFolder->text(),
             QDir::toNativeSeparators(m_tmp->filePath(QStringLiteral("Suggested"))));
}

void tst_DestinationPage::roomPackCandidates()
{
    const QString x = m_tmp->filePath(QStringLiteral("Rooms"));
    const QString y = m_tmp->filePath(QStringLiteral("Data"));
    // The default room-pack folder, under the common application data override.
    const QString def = m_tmp->filePath(QStringLiteral("Common/PXO/Sarvok Orvik Pro"));

    // Nothing set: the default folder only, created.
    {
        // A room-pack package may not open the content-folder manager.
        auto w = makeWizard(10, QStringLiteral("OrvikRoomPack"));
        DestinationPage *page = w->destinationPage;
        QVERIFY(!page->btnScantool->isEnabled());
        QCOMPARE(page->comboDirs->count(), 1);
        QCOMPARE(page->comboDirs->itemText(0), QDir::toNativeSeparators(def));
        // The default folder is created as soon as it is offered.
        QVERIFY(QFileInfo(def).isDir());
    }

    // Two stores hold the same folder x; a third store and the room-pack remembered key hold y;
    // the general remembered key holds x; the content list holds only the media folder.
    setValue(QStringLiteral("Sarvok Orvik Pro"), QStringLiteral("orvik/roompackFolder"), x);
    setValue(QStringLiteral("Sarvok Rodedode Pro"), QStringLiteral("orvik/roompackFolder"), x);
    setValue(QStringLiteral("Sarvok Orvik"), QStringLiteral("DataFolder"), y);
    setValue(QStringLiteral("pxofrontend"), QStringLiteral("lastOrvikRoomPackInstallDir"), y);
    setValue(QStringLiteral("pxofrontend"), QStringLiteral("lastInstallDir"), x);
    setValue(QStringLiteral("pxodirs_dwk"), QStringLiteral("bankdirs"), QStringList{ m_media });
    // The type is matched without regard to case.
    auto w = makeWizard(10, QStringLiteral("orvikroompack"));
    DestinationPage *page = w->destinationPage;
    QStringList items;
    for (int i = 0; i < page->comboDirs->count(); ++i)
        items << page->comboDirs->itemText(i);
    // x appears once though stored twice, y follows, the default comes last, and the media folder
    // from the content list is not offered.
    QCOMPARE(items, (QStringList{ QDir::toNativeSeparators(x), QDir::toNativeSeparators(y),
                                  QDir::toNativeSeparators(def) }));
    // Chosen by the room-pack remembered key, not by lastInstallDir.
    QCOMPARE(page->comboDirs->currentText(), QDir::toNativeSeparators(y));

    // The check remembers a room pack's destination under its own key.
    ScriptedDialogs dialogs;
    // y must exist so that QDir(y).canonicalPath() below is not empty.
    QVERIFY(QDir().mkpath(y));
    QVERIFY(page->validatePage());
    QCOMPARE(value(QStringLiteral("pxofrontend"), QStringLiteral("lastOrvikRoomPackInstallDir")).toString(),
             QDir(y).canonicalPath());
    // The general remembered destination is left as it was.
    QCOMPARE(value(QStringLiteral("pxofrontend"), QStringLiteral("lastInstallDir")).toString(), x);

    // An ordinary package may open the manager.
    auto plain = makeWizard(10, QStringLiteral("library"));
    QVERIFY(plain->destinationPage->btnScantool->isEnabled());
}

void tst_DestinationPage::browse_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("after");
    // The dialog starts at the typed folder, or at the current list entry when nothing is typed;
    // an empty answer means cancelled and keeps the text.
    QTest::newRow("starts at the typed folder") << QStringLiteral("/typed") << QStringLiteral("/picked")
                                                << QStringLiteral("/typed") << QStringLiteral("/picked");
    QTest::newRow("starts at the listed folder") << QString() << QStringLiteral("/picked")
                                                 << QStringLiteral("/listed") << QStringLiteral("/picked");
    QTest::newRow("cancelled") << QStringLiteral("/typed") << QString() << QStringLiteral("/typed")
                               << QStringLiteral("/typed");
}

void tst_DestinationPage::browse()
{
    QFETCH(QString, typed);
    QFETCH(QString, answer);
    QFETCH(QString, start);
    QFETCH(QString, after);
    // A list entry exists, so the page starts with the existing-folder choice, and the test
    // switches to a new folder.
    setValue(QStringLiteral("pxodirs_dwk"), QStringLiteral("bankdirs"), QStringList{ QStringLiteral("/listed") });
    auto w = makeWizard();
    DestinationPage *page = w->destinationPage;
    page->radioNew->setChecked(true);
    page->leFolder->setText(typed);

    ScriptedDialogs dialogs;
    dialogs.answerText(answer);
    page->btnBrowse->click();
    QCOMPARE(dialogs.calls().size(), 1);
    QCOMPARE(dialogs.calls().at(0).kind, Dialogs::Kind::GetExistingDirectory);
    QCOMPARE(dialogs.calls().at(0).title, QStringLiteral("Select a destination folder..."));
    QCOMPARE(dialogs.calls().at(0).value, start);
    QCOMPARE(dialogs.calls().at(0).parent, page);
    // The picked folder is written with native separators, and the new-folder choice stays
    // selected.
    QCOMPARE(page->leFolder->text(), QDir::toNativeSeparators(after));
    QVERIFY(page->radioNew->isChecked());
}

void tst_DestinationPage::sourceFolderRefused_data()
{
    QTest::addColumn<QString>("entered");   // below the temporary folder; media is Lib/Pack
    QTest::addColumn<bool>("refused");
    // The media folder, or anything below it, is refused whether or not it exists, in any letter
    // case and with a trailing separator.
    QTest::newRow("the media folder") << QStringLiteral("Lib/Pack") << true;
    QTest::newRow("inside, other case, missing") << QStringLiteral("lib/pack/Sub") << true;
    QTest::newRow("inside, existing") << QStringLiteral("Lib/Pack/Sub") << true;
    QTest::newRow("upper case with separator") << QStringLiteral("LIB/PACK/") << true;
    // Only whole path components count: Lib/Package begins like Lib/Pack but is a sibling, and the
    // parent Lib is allowed.
    QTest::newRow("name that only begins alike") << QStringLiteral("Lib/Package") << false;
    QTest::newRow("the parent") << QStringLiteral("Lib") << false;
}

void tst_DestinationPage::sourceFolderRefused()
{
    QFETCH(QString, entered);
    QFETCH(bool, refused);
    auto w = makeWizard();
    DestinationPage *page = w->destinationPage;
    page->radioNew->setChecked(true);
    const QString path = QDir::toNativeSeparators(m_tmp->path() + QLatin1Char('/') + entered);
    // Leading spaces are typed before the path.
    page->leFolder->setText(QStringLiteral("  ") + path);

    ScriptedDialogs dialogs;
    QCOMPARE(page->validatePage(), !refused);
    // Validation trims the field, whether or not it refuses.
    QCOMPARE(page->leFolder->text(), path);
    if (refused) {
        QCOMPARE(dialogs.calls().size(), 1);
        QCOMPARE(dialogs.calls().at(0).kind, Dialogs::Kind::Warning);
        QCOMPARE(dialogs.calls().at(0).title, QStringLiteral("Invalid Destination"));
        QCOMPARE(dialogs.calls().at(0).text,
                 QStringLiteral("Cannot install to source directory. Please choose a different "
                                "destination folder."));
        // A refused path is left selected so the user can retype it, and no folder was created.
        QCOMPARE(page->leFolder->selectedText(), path);
        QVERIFY(w->createdDirs.isEmpty());
    } else {
        QVERIFY(dialogs.calls().isEmpty());
        // An accepted path is stored in the canonical form of the folder.
        QCOMPARE(w->destinationDir, QFileInfo(path).canonicalFilePath());
    }
}

void tst_DestinationPage::destinationCheck_data()
{
    QTest::addColumn<bool>("existingChoice");
    QTest::addColumn<QString>("entered");     // below the temporary folder; "<blank>" for spaces,
                                              // "<as is>..." for a text taken as it stands
    QTest::addColumn<QString>("message");     // empty: accepted
    QTest::addColumn<QStringList>("created"); // folders that appear, in createdDirs order

    const QString relative = QStringLiteral("Please enter the full path of the folder, not only its name.");
    QTest::newRow("new folder in an existing one")
        << false << QStringLiteral("Lib/New") << QString() << QStringList{ "Lib/New" };
    QTest::newRow("existing folder, new choice") << false << QStringLiteral("Lib") << QString() << QStringList();
    // A listed folder that was deleted is made again when its parent exists; with its parent
    // missing, a listed folder is refused instead.
    QTest::newRow("deleted content folder recreated")
        << true << QStringLiteral("Lib/Gone") << QString() << QStringList{ "Lib/Gone" };
    QTest::newRow("two missing levels, new choice")
        << false << QStringLiteral("Company/New") << QString() << QStringList{ "Company", "Company/New" };
    // Missing levels are created one by one and listed parent first: Lib/A/B/C gives Lib/A,
    // Lib/A/B, Lib/A/B/C.
    QTest::newRow("three missing levels below an existing one")
        << false << QStringLiteral("Lib/A/B/C") << QString() << QStringList{ "Lib/A", "Lib/A/B", "Lib/A/B/C" };
    QTest::newRow("missing parent, existing choice")
        << true << QStringLiteral("Missing/New") << QStringLiteral("This folder is not available.") << QStringList();
    // A trailing separator leaves no last name to create.
    QTest::newRow("trailing separator names no folder")
        << false << QStringLiteral("Lib/NotThere/")
        << QStringLiteral("Folders can only be created inside existing folders.") << QStringList();
    // A file named like the folder, or standing where a missing level should be, blocks creation.
    QTest::newRow("a file in the way")
        << false << QStringLiteral("Lib/file.txt") << QStringLiteral("Cannot create a new folder.") << QStringList();
    QTest::newRow("a file in the way of a missing level")
        << false << QStringLiteral("Lib/file.txt/Sub/New") << QStringLiteral("Cannot create a new folder.")
        << QStringList();
    QTest::newRow("nothing entered")
        << false << QStringLiteral("<blank>")
        << QStringLiteral("You have to browse to a folder before continuing.") << QStringList();
    // Relative names are refused, with or without a backslash, whether typed or stored in the
    // list.
    QTest::newRow("relative name, new choice")
        << false << QStringLiteral("<as is>Meine Bibliothek") << relative << QStringList();
    QTest::newRow("relative path, new choice")
        << false << QStringLiteral("<as is>Libraries\\Meine Bibliothek") << relative << QStringList();
    QTest::newRow("relative entry in the folder list")
        << true << QStringLiteral("<as is>Meine Bibliothek") << relative << QStringList();
}

void tst_DestinationPage::destinationCheck()
{
    QFETCH(bool, existingChoice);
    QFETCH(QString, entered);
    QFETCH(QString, message);
    QFETCH(QStringList, created);

    // The file that the "a file in the way" rows run into.
    QVERIFY(PackageFixture::writeFile(m_tmp->filePath(QStringLiteral("Lib/file.txt")), "x"));
    const QString asIs = QStringLiteral("<as is>");
    QString path;
    if (entered == QLatin1String("<blank>"))
        path = QStringLiteral("   ");
    else if (entered.startsWith(asIs))
        path = entered.mid(asIs.size());
    else
        path = QDir::toNativeSeparators(m_tmp->path() + QLatin1Char('/') + entered);
    // The path becomes the only list entry, so it is selected by default.
    if (existingChoice)
        setValue(QStringLiteral("pxodirs_dwk"), QStringLiteral("bankdirs"), QStringList{ path });
    auto w = makeWizard();
    DestinationPage *page = w->destinationPage;
    if (existingChoice) {
        QVERIFY(page->radioExisting->isChecked());
        QCOMPARE(page->comboDirs->currentText(), path);
    } else {
        page->radioNew->setChecked(true);
        page->leFolder->setText(path);
    }

    // A relative name must not be made in whatever folder the program runs in.
    QTemporaryDir workingDir;
    const QString before = QDir::currentPath();
    // Validation runs in an empty working folder, which is checked afterwards to be still empty.
    QVERIFY(QDir::setCurrent(workingDir.path()));
    ScriptedDialogs dialogs;
    QSignalSpy status(page, &DestinationPage::status);
    // validatePage is the check QWizard runs on Next; calling it directly sends its dialogs to
    // ScriptedDialogs.
    const bool passed = page->validatePage();
    // Restored right after validation, before any check that could end the test early with the
    // working folder changed.
    QVERIFY(QDir::setCurrent(before));
    QCOMPARE(QDir(workingDir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());

    QCOMPARE(passed, message.isEmpty());
    if (message.isEmpty()) {
        QVERIFY(dialogs.calls().isEmpty());
        QCOMPARE(status.count(), 1);
        QCOMPARE(w->destinationDir, QFileInfo(path).canonicalFilePath());
        // No checkwrite.tmp is left in the destination.
        QVERIFY(!QFileInfo::exists(w->destinationDir + QLatin1String("/checkwrite.tmp")));
        // An accepted check remembers the canonical destination.
        QCOMPARE(value(QStringLiteral("pxofrontend"), QStringLiteral("lastInstallDir")).toString(),
                 w->destinationDir);
    } else {
        QCOMPARE(dialogs.calls().size(), 1);
        QCOMPARE(dialogs.calls().at(0).title, QStringLiteral("Validation"));
        QCOMPARE(dialogs.calls().at(0).text, message);
        QCOMPARE(dialogs.calls().at(0).parent, page);
        QCOMPARE(status.count(), 0);
        // A refused check remembers nothing.
        QVERIFY(!value(QStringLiteral("pxofrontend"), QStringLiteral("lastInstallDir")).isValid());
    }
    QStringList expected;
    // Expected folders are built on the canonical temporary path, matching the canonical paths in
    // createdDirs.
    for (const QString &folder : qAsConst(created))
        expected << QDir(m_tmp->path()).canonicalPath() + QLatin1Char('/') + folder;
    QCOMPARE(w->createdDirs, expected);
    for (const QString &folder : qAsConst(expected))
        QVERIFY(QFileInfo(folder).isDir());

    // The created folders go again with a wizard that never installed.
    w.reset();
    for (const QString &folder : qAsConst(expected))
        QVERIFY2(!QFileInfo::exists(folder), qPrintable(folder));
}

void tst_DestinationPage::repeatedCheckCreatesOnce()
{
    auto w = makeWizard();
    DestinationPage *page = w->destinationPage;
    page->radioNew->setChecked(true);
    page->leFolder->setText(m_tmp->filePath(QStringLiteral("Lib/Twice")));
    ScriptedDialogs dialogs;
    QVERIFY(page->validatePage());
    // The second check finds the folder already there and records nothing new.
    QVERIFY(page->validatePage());
    QCOMPARE(w->createdDirs.size(), 1);
}

void tst_DestinationPage::abandonedFoldersRemoved_data()
{
    QTest::addColumn<QString>("first");     // below the temporary folder: chosen, then Back
    QTest::addColumn<QString>("second");    // chosen next and installed into
    QTest::addColumn<bool>("fillFirst");    // the user puts a file into the first meanwhile
    QTest::addColumn<QStringList>("gone");  // removed when the wizard ends
    QTest::addColumn<QStringList>("kept");

    // The first folder is removed when the install went elsewhere.
    QTest::newRow("another name") << "First" << "Second" << false << QStringList{ "First" }
                                  << QStringList{ "Second" };
    // Company stays because the installed folder B is inside it; only A goes.
    QTest::newRow("a sibling below a new company folder")
        << "Company/A" << "Company/B" << false << QStringList{ "Company/A" } << QStringList{ "Company", "Company/B" };
    // Both new levels go when the install lands outside them.
    QTest::newRow("elsewhere after two new levels")
        << "Company/A" << "Other" << false << QStringList{ "Company/A", "Company" } << QStringList{ "Other" };
    // Choosing the same folder again, or one inside the first, removes nothing.
    QTest::newRow("the same folder again") << "Same" << "Same" << false << QStringList() << QStringList{ "Same" };
    QTest::newRow("a folder inside the first")
        << "Outer" << "Outer/Inner" << false << QStringList() << QStringList{ "Outer", "Outer/Inner" };
    // A folder the user has put a file into is kept.
    QTest::newRow("what the user put there stays")
        << "Used" << "Second" << true << QStringList() << QStringList{ "Used/mine.txt", "Second" };
}

void tst_DestinationPage::abandonedFoldersRemoved()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(bool, fillFirst);
    QFETCH(QStringList, gone);
    QFETCH(QStringList, kept);

    const QString packageDir = m_tmp->filePath(QStringLiteral("Media/Piano"));
    // A package of one 3000-byte file, so the install is quick and leaves one file to check.
    const QString error = PackageFixture::build(packageDir, QStringLiteral("Piano"),
                                                { { QStringLiteral("Keys/piano.txt"), QByteArray(3000, 'p') } });
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QFile info(packageDir + QLatin1String("/package.info"));
    QVERIFY(info.open(QIODevice::ReadOnly));

    const QString root = QDir(m_tmp->path()).canonicalPath() + QLatin1Char('/');
    ScriptedDialogs dialogs;
    auto w = std::make_unique<InstallerWizard>(nullptr);
    w->quietLoad = true; // the completed install ends the event loop below
    w->mediaDir = packageDir;
    QVERIFY(w->loadPackage(info.readAll()));
    w->licensePage->radioAccept->setChecked(true);
    w->show();
    // Two steps reach the destination page from the first page.
    w->next();
    w->next();
    QCOMPARE(w->currentId(), int(InstallerWizard::DestinationPageId));
    w->destinationPage->radioNew->setChecked(true);
    w->destinationPage->leFolder->setText(QDir::toNativeSeparators(root + first));
    // Moving on runs the check, which creates the first folder.
    w->next();
    QCOMPARE(w->currentId(), int(InstallerWizard::ReadyPageId));
    if (fillFirst)
        QVERIFY(PackageFixture::writeFile(root + first + QLatin1String("/mine.txt"), "mine"));
    // Back to the destination page to pick the second folder.
    w->back();
    w->destinationPage->leFolder->setText(QDir::toNativeSeparators(root + second));
    w->next();
    QCOMPARE(w->currentId(), int(InstallerWizard::ReadyPageId));
    // From the ready page, next starts the install.
    w->next();
    QTimer guard; // a hung install fails the test instead of hanging it
    guard.setSingleShot(true);
    connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(-1); });
    guard.start(60000);
    // The test expects the install to end the event loop with exit code 10; the guard ends it with
    // -1 instead.
    QCOMPARE(QApplication::exec(), 10);
    QVERIFY2(dialogs.calls().isEmpty(), dialogs.calls().isEmpty() ? "" : qPrintable(dialogs.calls().at(0).text));
    QVERIFY(QFileInfo::exists(root + second + QLatin1String("/Keys/piano.txt")));

    // Destroying the wizard removes what was abandoned.
    w.reset();
    for (const QString &folder : qAsConst(gone))
        QVERIFY2(!QFileInfo::exists(root + folder), qPrintable(folder));
    for (const QString &path : qAsConst(kept))
        QVERIFY2(QFileInfo::exists(root + path), qPrintable(path));
    // The installed file survives that cleanup.
    QVERIFY(QFileInfo::exists(root + second + QLatin1String("/Keys/piano.txt")));
}

void tst_DestinationPage::freeSpace_data()
{
    QTest::addColumn<qint64>("free");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("passes");
    QTest::addColumn<QString>("text");   // %1 = destination

    // 100 MB in bytes: 100 × 1048576 = 104857600.
    const qint64 needed = qint64(100) * 1048576;
    const QString text = QStringLiteral(
        "The destination directory doesn't have\nenough free space for the installation.\n"
        "    %1 (%2 free, needed %3 more)\n\nPlease press Ok and specify a different directory.");
    QTest::newRow("exactly enough") << needed << int(Dialogs::Ok) << true << QString();
    // arg with several strings fills %1, %2 and %3 in one pass, so the inserted "%1" stays for the
    // destination filled in later. One byte short, 104857599 bytes show as 100.00 MB free and 0.00
    // MB more.
    QTest::newRow("one byte short, Ok") << needed - 1 << int(Dialogs::Ok) << false
                                        << text.arg(QStringLiteral("%1"), QStringLiteral("100.00 MB"),
                                                    QStringLiteral("0.00 MB"));
    // Ignore accepts the folder despite the warning.
    QTest::newRow("one byte short, Ignore") << needed - 1 << int(Dialogs::Ignore) << true
                                            << text.arg(QStringLiteral("%1"), QStringLiteral("100.00 MB"),
                                                        QStringLiteral("0.00 MB"));
    // 26214400 bytes free is 25.00 MB, so 100 − 25 = 75.00 MB more are needed.
    QTest::newRow("a quarter") << needed / 4 << int(Dialogs::Ok) << false
                               << text.arg(QStringLiteral("%1"), QStringLiteral("25.00 MB"),
                                           QStringLiteral("75.00 MB"));
    // An unknown amount of -1 counts as 0 free, so all 100 MB are missing.
    QTest::newRow("unknown counts as none") << qint64(-1) << int(Dialogs::Ok) << false
                                            << text.arg(QStringLiteral("%1"), QStringLiteral("0.00 MB"),
                                                        QStringLiteral("100.00 MB"));
}

void tst_DestinationPage::freeSpace()
{
    QFETCH(qint64, free);
    QFETCH(int, answer);
    QFETCH(bool, passes);
    QFETCH(QString, text);

    m_free = free;
    auto w = makeWizard(100);
    DestinationPage *page = w->destinationPage;
    page->radioNew->setChecked(true);
    page->leFolder->setText(m_tmp->filePath(QStringLiteral("Lib")));
    ScriptedDialogs dialogs;
    dialogs.answerButton(Dialogs::StandardButton(answer));
    QSignalSpy status(page, &DestinationPage::status);
    // Ok refuses and Ignore accepts; the status signal follows only when the folder is accepted.
    QCOMPARE(page->validatePage(), passes);
    QCOMPARE(status.count(), passes ? 1 : 0);
    if (text.isEmpty()) {
        QVERIFY(dialogs.calls().isEmpty());
        return;
    }
    QCOMPARE(dialogs.calls().size(), 1);
    const Dialogs::Call &c = dialogs.calls().at(0);
    QCOMPARE(c.kind, Dialogs::Kind::Warning);
    QCOMPARE(c.title, QStringLiteral("Attention"));
    // The warning names the destination with native separators.
    QCOMPARE(c.text, text.arg(QDir::toNativeSeparators(w->destinationDir)));
    QCOMPARE(c.buttons, Dialogs::Ok | Dialogs::Ignore);
}

void tst_DestinationPage::summary()
{
    // Component lines are separated by CRLF.
    auto w = makeWizard(1500, QString(), QStringLiteral("Grand Piano\r\nString Ensemble"));
    DestinationPage *page = w->destinationPage;
    page->radioNew->setChecked(true);
    page->leFolder->setText(m_tmp->filePath(QStringLiteral("Lib")));
    ScriptedDialogs dialogs;
    QSignalSpy status(page, &DestinationPage::status);
    QVERIFY(page->validatePage());
    QCOMPARE(status.count(), 1);
    // Each component gets its own line, indented by eight spaces like the other values.
    QCOMPARE(status.at(0).at(0).toString(),
             QStringLiteral("Destination location:\n        %1\n\n"
                            "Module size:\n        1.50 GB\n\n"
                            "Installed components:\n        Grand Piano\n        String Ensemble\n")
                 .arg(QDir::toNativeSeparators(QDir(m_tmp->filePath(QStringLiteral("Lib"))).canonicalPath())));
}

void tst_DestinationPage::completedInstallRegistersFolders()
{
    const QString packageDir = m_tmp->filePath(QStringLiteral("Media/Piano"));
    // A valid header followed by 2000 bytes, used for both volume files.
    const QByteArray volume = VolumeFixture::headerBytes() + QByteArray(2000, 'v');
    const QString error = PackageFixture::build(
        packageDir, QStringLiteral("Piano"),
        { { QStringLiteral("top.vol"), volume },
          { QStringLiteral("Keys/Soft/soft.vol"), volume },
          { QStringLiteral("Keys/readme.txt"), QByteArray("not a volume") } });
    QVERIFY2(error.isEmpty(), qPrintable(error));

    const QString earlier = m_tmp->filePath(QStringLiteral("Earlier"));
    QVERIFY(QDir().mkpath(earlier));
    // An earlier content folder must survive the install's update.
    setValue(QStringLiteral("pxodirs_dwk"), QStringLiteral("bankdirs"), QStringList{ earlier });
    const QString destination = m_tmp->filePath(QStringLiteral("Library"));
    QVERIFY(QDir().mkpath(destination));

    ScriptedDialogs dialogs;
    // The destination exists beforehand.
    QVERIFY(installOnePackage(packageDir + QLatin1String("/package.info"), destination));
    QVERIFY2(dialogs.calls().isEmpty(), dialogs.calls().isEmpty() ? "" : qPrintable(dialogs.calls().at(0).text));

    const QString dest = QDir(destination).canonicalPath();
    QStringList dirs = value(QStringLiteral("pxodirs_dwk"), QStringLiteral("bankdirs")).toStringList();
    // Both sides are sorted because the stored order is not checked.
    dirs.sort();
    // The earlier folder stays, and the destination and both folders below it are added.
    QStringList expected{ earlier, dest, dest + QLatin1String("/Keys"), dest + QLatin1String("/Keys/Soft") };
    expected.sort();
    QCOMPARE(dirs, expected);
    QStringList volumes = value(QStringLiteral("pxodirs_dwk"), QStringLiteral("volumes")).toStringList();
    volumes.sort();
    // Only the two volume files are listed; the text file is not.
    QCOMPARE(volumes, (QStringList{ dest + QLatin1String("/Keys/Soft/soft.vol"), dest + QLatin1String("/top.vol") }));
    // An ordinary package leaves the room-pack setting unset.
    QVERIFY(!value(QStringLiteral("Sarvok Orvik Pro"), QStringLiteral("orvik/roompackFolder")).isValid());
}

void tst_DestinationPage::completedRoomPackWritesCompanionSettings()
{
    const QString packageDir = m_tmp->filePath(QStringLiteral("Media/Rooms"));
    const QString error = PackageFixture::build(
        packageDir, QStringLiteral("Rooms"),
        { { QStringLiteral("Hall/hall.vol"), VolumeFixture::headerBytes() } },
        QStringLiteral("OrvikRoomPack"));
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // The destination is not created beforehand.
    const QString destination = m_tmp->filePath(QStringLiteral("RoomFolder"));

    ScriptedDialogs dialogs;
    QVERIFY(installOnePackage(packageDir + QLatin1String("/package.info"), destination));
    // Taken after the install, when the folder exists and so has a canonical path.
    const QString dest = QDir(destination).canonicalPath();
    QCOMPARE(value(QStringLiteral("Sarvok Orvik Pro"), QStringLiteral("orvik/roompackFolder")).toString(), dest);
    QCOMPARE(value(QStringLiteral("Sarvok Rodedode Pro"), QStringLiteral("orvik/roompackFolder")).toString(), dest);
    // All three companion stores point at the room-pack destination.
    QCOMPARE(value(QStringLiteral("Sarvok Orvik"), QStringLiteral("DataFolder")).toString(), dest);
    QVERIFY(!value(QStringLiteral("pxodirs_dwk"), QStringLiteral("bankdirs")).isValid());
    // A room pack writes neither the content-folder list nor the volume list.
    QVERIFY(!value(QStringLiteral("pxodirs_dwk"), QStringLiteral("volumes")).isValid());
}

// QTEST_MAIN creates a QApplication, which the wizard windows and the exec call above need.
QTEST_MAIN(tst_DestinationPage)
#include "tst_destinationpage.moc"
