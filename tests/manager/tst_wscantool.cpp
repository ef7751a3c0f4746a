/*
 * Tests the scan-tool window by calling its slots and public methods directly, with a temporary
 * content folder per test and ScriptedDialogs recording each dialog the window opens and giving
 * back scripted answers. Volumes and other files are made with the VolumeFixture helpers, and
 * results are read back from the settings store through the small helpers in the anonymous
 * namespace, and from the legacy native store. init and cleanup bracket each test, so folders and
 * stored values don't carry from one test to the next. Many tests build the window in an inner
 * scope, because its destructor saves settings and may rescan, and the checks after that scope
 * look at what the destructor stored.
 */
#include "wscantool.h"

#include "contentsettings.h"
#include "volumeheader.h"
#include "platform.h"
#include "scripteddialogs.h"
#include "testenvironment.h"
#include "volumefixture.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QProgressDialog>
#include <QSettings>
#include <QTimer>
#include <QUrl>
#include <QtTest>

#include <memory>

#include <sys/stat.h>

namespace {

// Returns a heap QSettings that the caller must delete. It is in INI format, user scope, under the
// same names the window's store uses. A fresh object on each call means no cached copy is kept
// between reads.
QSettings *dirsStore()
{
    return new QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("PXO"),
                         QStringLiteral("pxodirs_dwk"));
}

// The unique_ptr deletes the settings object on return, so each read goes through a new object.
QVariant storedValue(const QString &key)
{
    std::unique_ptr<QSettings> s(dirsStore());
    return s->value(key);
}

// The QSettings destructor syncs on return, so the value is on disk before a window built
// afterwards reads it.
void storeValue(const QString &key, const QVariant &value)
{
    std::unique_ptr<QSettings> s(dirsStore());
    s->setValue(key, value);
}

// Keeps only Information dialogs, in the order they were recorded. Warnings, errors and folder
// pickers are skipped, so an empty result still allows those other dialogs.
QStringList informationTexts(const ScriptedDialogs &dialogs)
{
    QStringList texts;
    for (const Dialogs::Call &c : dialogs.calls()) {
        if (c.kind == Dialogs::Kind::Information)
            texts << c.text;
    }
    return texts;
}

// setFileTime works only on an open file, hence the ReadWrite open first. The result is false if
// either the open or the time change fails.
bool setModified(const QString &path, const QDateTime &when)
{
    QFile f(path);
    return f.open(QIODevice::ReadWrite) && f.setFileTime(when, QFileDevice::FileModificationTime);
}

} // namespace

// Each private slot is one test; a slot ending in _data supplies the rows for the test of the same
// name.
class tst_WScanTool : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void formAsBuilt();
    void drawersOpenOneAtATime();

    void scanListsOnlyVolumes();
    void scanOfNoFoldersWritesEmptyLists();
    void scanKeepsFolderOrder();
    void rescanMessages_data();
    void rescanMessages();
    void missingFolderInRedKeepsRescanButton();
    void rescanCannotBeStartedAgainWhileItRuns();
    void storeThatCannotBeWrittenIsReported();
    void overlongFolderStringsAreDropped();
    void addFolderButton();
    void addDirRecursiveWalksDepthFirst();
    void addDirRecursiveSurvivesLinkLoop();
    void removeDirAcceptsNativeForm();
    void drop_data();
    void drop();
    void dropCancelKeepsWhatWasAdded();
    void dragWithoutUrlsIsRefused();
    void removeSeveralRows();
    void removeWithoutSelection();
    void preloadSizeEditing();
    void cacheTrimDeletesOldestFirst();
    void neverShownWindowRescansOnce();
    void missingCustomFolderIsNotStored_data();
    void missingCustomFolderIsNotStored();
    void folderFieldsBrowseAndMark_data();
    void folderFieldsBrowseAndMark();
    void corruptStoredValuesReadAsEmpty_data();
    void corruptStoredValuesReadAsEmpty();
    void presetRoundTrip();

private:
    // Builds absolute paths with '/' under the test's temporary folder. Tests compare folderList
    // and the stored lists against these strings, so they expect the window to keep the '/' form.
    QString content(const QString &relative) const { return m_content->path() + QLatin1Char('/') + relative; }
    // A failing QVERIFY here returns only from this helper, but QtTest has already recorded the
    // failure.
    void mkdirs(const QStringList &relatives) const
    {
        for (const QString &r : relatives)
            QVERIFY(QDir().mkpath(content(r)));
    }

    // Recreated by init for each test; its folder is removed in cleanup.
    std::unique_ptr<QTemporaryDir> m_content;
};

void tst_WScanTool::init()
{
    // Stores are reset before the temporary folder is made, so a window built in the test starts
    // from the reset state and not from values an earlier test's window wrote as it was destroyed.
    TestEnvironment::resetStores();
    m_content = std::make_unique<QTemporaryDir>();
    QVERIFY(m_content->isValid());
}

void tst_WScanTool::cleanup()
{
    // Deleting the QTemporaryDir removes its folder and everything the test put in it.
    m_content.reset();
}

// Checks the window as constructed: title, key shortcuts, preset identifier, list headers, drop
// and selection settings, hidden drawers, button widths, preload choices, cache-limit defaults,
// the default custom folder and the tab order.
void tst_WScanTool::formAsBuilt()
{
    WScanTool w;
    QCOMPARE(w.windowTitle(), QStringLiteral("Sarvok Instruments Shelfwarden [Dornwick]"));
    QCOMPARE(w.btnAdd->shortcut(), QKeySequence(Qt::Key_Insert));
    QCOMPARE(w.btnRemove->shortcut(), QKeySequence(Qt::Key_Delete));
    QCOMPARE(w.btnRescan->shortcut(), QKeySequence(Qt::Key_F5));
    QCOMPARE(w.btnClose->shortcut(), QKeySequence(Qt::Key_Escape));
    QCOMPARE(w.presets->ident(), QStringLiteral("scantoolPresets"));
    QCOMPARE(w.dirlist->headerItem()->text(0), QStringLiteral("Directories"));
    QCOMPARE(w.dirlist->headerItem()->text(1), QStringLiteral("Preload Size"));
    QVERIFY(w.dirlist->isColumnHidden(1));
    QCOMPARE(w.dirlist->defaultDropAction(), Qt::CopyAction);
    QVERIFY(w.dirlist->viewport()->acceptDrops());
    QCOMPARE(w.dirlist->selectionMode(), QAbstractItemView::ExtendedSelection);

    // This build keeps the drawers and their buttons out of sight.
    for (QWidget *hidden : std::initializer_list<QWidget *>{w.btnPreload, w.btnStretchFolder, w.btnMore,
                                                           w.customDir, w.stretchDir, w.moreFrame,
                                                           w.moreFrame2, w.moreFramePreload})
        QVERIFY2(hidden->isHidden(), qPrintable(hidden->objectName()));
    // The braced list needs one element type; the cast works because presets is handled here as a
    // QPushButton.
    for (QPushButton *b : {w.btnAdd, w.btnRemove, w.btnRescan, static_cast<QPushButton *>(w.presets), w.btnClose})
        QCOMPARE(b->minimumWidth(), 100);

    QStringList items;
    for (int i = 0; i < w.comboPreload->count(); ++i)
        items << w.comboPreload->itemText(i);
    // Index 0 is the "(default)" entry. preloadSizeEditing relies on activating index 0 to clear a
    // folder's size.
    QCOMPARE(items, (QStringList{"(default)", "1536", "2048", "3172", "4096", "8192", "16384", "32768"}));
    QCOMPARE(w.spCacheLimit->maximum(), 100000);
    QCOMPARE(w.spCacheLimit->value(), 100);
    // The default custom folder is built from the environment's documents path and shown with
    // native separators.
    QCOMPARE(w.customDir->text(),
             QDir::toNativeSeparators(TestEnvironment::path("docs") + "/PXO Custom Data"));

    // The focus chain also holds inner widgets (viewports, the spin box's line edit).
    const QStringList tabOrder{"dirlist", "btnAdd", "btnRemove", "btnRescan", "presets", "btnPreload",
                               "btnStretchFolder", "btnMore", "btnClose", "comboPreload", "customDir",
                               "customBrowse", "stretchDir", "stretchBrowse", "spCacheLimit"};
    // Walks the focus ring from dirlist until it comes back to it, keeping only named widgets from
    // tabOrder. Comparing the result with tabOrder checks both the order and that each named
    // widget appears once in the ring.
    QStringList chain{"dirlist"};
    for (QWidget *widget = w.dirlist->nextInFocusChain(); widget != w.dirlist;
         widget = widget->nextInFocusChain()) {
        if (tabOrder.contains(widget->objectName()))
            chain << widget->objectName();
    }
    QCOMPARE(chain, tabOrder);
}

// setChecked emits toggled at once, so each check can follow straight on. Opening one drawer
// closes the open one and unchecks its button, and unchecking the last one leaves all three frames
// hidden.
void tst_WScanTool::drawersOpenOneAtATime()
{
    WScanTool w;
    w.btnMore->setChecked(true);
    QVERIFY(!w.moreFrame->isHidden());
    w.btnPreload->setChecked(true);
    QVERIFY(!w.moreFramePreload->isHidden());
    QVERIFY(w.moreFrame->isHidden());
    QVERIFY(!w.btnMore->isChecked());
    w.btnStretchFolder->setChecked(true);
    QVERIFY(!w.moreFrame2->isHidden());
    QVERIFY(w.moreFramePreload->isHidden());
    QVERIFY(!w.btnPreload->isChecked());
    w.btnStretchFolder->setChecked(false);
    QVERIFY(w.moreFrame->isHidden() && w.moreFrame2->isHidden() && w.moreFramePreload->isHidden());
}

// Fills one folder with a mix of entries and checks that the scan stores only readable,
// non-hidden, existing volume files, each listed once.
void tst_WScanTool::scanListsOnlyVolumes()
{
    using namespace VolumeFixture;
    mkdirs({QStringLiteral("lib/MFS1.03")});
    QVERIFY(writeVolume(content("lib/b.vol")));
    QVERIFY(writeVolume(content("lib/A.vol")));
    // lib/c has no extension but is still listed, so a volume is recognised by its content and not
    // by its name.
    QVERIFY(writeVolume(content("lib/c"), Header(), 0)); // exactly 376 bytes
    QVERIFY(writeVolume(content("lib/.hidden.vol")));
    QVERIFY(writeOtherFile(content("lib/notes.txt")));
    // This file holds the header cut one byte short of the 376 in the comment above, and it is
    // left out of the expected list.
    QVERIFY(writeInstalledFile(content("lib/short"), headerBytes().left(375)));
    // plain.vol is left out of expected, so the raw header alone does not make a volume.
    QFile plain(content("lib/plain.vol")); // a header that was never scrambled
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.write(headerBytes());
    plain.close();

    // Only regular files are read: a pipe would block an open for reading.
#ifdef Q_OS_UNIX
    QVERIFY(::mkfifo(QFile::encodeName(content("lib/pipe.vol")).constData(), 0600) == 0);
#endif
    // A link to a volume is a file like any other.
    QVERIFY(QFile::link(content("lib/b.vol"), content("lib/link.vol")));
    // The dangling link has no target to read and is left out, while link.vol, which points at
    // b.vol, is listed.
    QVERIFY(QFile::link(content("nowhere.vol"), content("lib/dangling.vol")));

    const QString lib = content("lib");
    // The folder is named twice, once with a trailing "/.", yet expected lists each volume once:
    // the scan merges the two names.
    storeValue(QStringLiteral("bankdirs"), QStringList{lib, lib + QStringLiteral("/.")});
    storeValue(QStringLiteral("preloadSizes"), QVariantHash{{lib, 4096}});
    {
        ScriptedDialogs dialogs;
        WScanTool w;
        w.rescan();
        // rescan() itself opens no dialog, unlike the button slot in rescanMessages, and it clears
        // both the pending state and the rescan button.
        QVERIFY(!w.isRescanPending());
        QVERIFY(w.btnRescan->isHidden());
        QVERIFY(dialogs.calls().isEmpty());
    }
    // Each volume path keeps the folder string as stored, in the order A.vol, b.vol, c, link.vol.
    // The pipe, the short file, plain.vol and the hidden file are left out.
    const QStringList expected{lib + "/A.vol", lib + "/b.vol", lib + "/c", lib + "/link.vol"};
    QCOMPARE(storedValue("volumes").toStringList(), expected);
    // The scan's own reading agrees with the single-file test.
    for (const QString &name : QDir(lib).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        const QString path = lib + QLatin1Char('/') + name;
        // .hidden.vol passes the single-file test but is missing from the stored list, so the scan
        // skips hidden entries on its own.
        QCOMPARE(isVolumeFile(path), expected.contains(path) || name == ".hidden.vol");
    }
    // Every volume takes its folder's preload size of 4096, and the preload keys use native
    // separators, unlike the volume list.
    QVariantHash preload;
    for (const QString &v : expected)
        preload.insert(QDir::toNativeSeparators(v), 4096);
    QCOMPARE(storedValue("volumesPreload").toHash(), preload);

    // The same list is also written to the legacy native-format store, as encodeLegacyList encodes
    // it.
    QSettings legacy(QSettings::NativeFormat, QSettings::UserScope, "PXO", "pxodirs1");
    QCOMPARE(legacy.value("volumes").toString(), encodeLegacyList(expected));
}

// A scan with no folders replaces the stale list rather than leaving it. volumesPreload is stored
// as an empty hash, keeping its type, and the legacy store gets the literal checked below.
void tst_WScanTool::scanOfNoFoldersWritesEmptyLists()
{
    storeValue("volumes", QStringList{"/stale/a.vol"});
    {
        WScanTool w;
        w.rescan();
    }
    QVERIFY(storedValue("volumes").toStringList().isEmpty());
    QCOMPARE(storedValue("volumesPreload").userType(), int(QMetaType::QVariantHash));
    QVERIFY(storedValue("volumesPreload").toHash().isEmpty());
    QSettings legacy(QSettings::NativeFormat, QSettings::UserScope, "PXO", "pxodirs1");
    QCOMPARE(legacy.value("volumes").toString(), QStringLiteral("^0"));
}

// Folders f00 to f39 are stored in reverse order, but the result runs from f00 to f39 with A, b, c
// inside each. So the list is ordered by folder, whatever order the concurrent reads finish in.
void tst_WScanTool::scanKeepsFolderOrder()
{
    // Many folders, so that they are read concurrently; the list must still
    // come out folder by folder, and a folder named twice keeps the preload
    // size of the string that sorts first.
    QStringList folders;
    QStringList expected;
    for (int i = 0; i < 40; ++i) {
        const QString folder = content(QStringLiteral("f%1").arg(i, 2, 10, QLatin1Char('0')));
        folders << folder;
        for (const char *name : {"b.vol", "A.vol", "c.vol"})
            QVERIFY(VolumeFixture::writeVolume(folder + QLatin1Char('/') + QLatin1String(name)));
        for (const char *name : {"A.vol", "b.vol", "c.vol"})
            expected << folder + QLatin1Char('/') + QLatin1String(name);
    }
    // For example, content("f07") is a prefix of twice, so it sorts first and its 8192 applies to
    // f07's volumes instead of 4096.
    const QString twice = folders.at(7) + QStringLiteral("/.");
    std::reverse(folders.begin(), folders.end());
    // After the reverse, folders.last() is f00, which is where the 2048 for f00/c.vol comes from.
    storeValue("bankdirs", QStringList(folders) << twice);
    storeValue("preloadSizes",
               QVariantHash{{folders.last(), 2048}, {content("f07"), 8192}, {twice, 4096}});
    {
        WScanTool w;
        w.rescan();
    }
    QCOMPARE(storedValue("volumes").toStringList(), expected);
    const QVariantHash preload = storedValue("volumesPreload").toHash();
    // Only f00 and f07 have sizes, 3 volumes each, so 6 entries; volumes of folders with no size
    // get no entry at all.
    QCOMPARE(preload.size(), 6);
    QCOMPARE(preload.value(QDir::toNativeSeparators(content("f07/A.vol"))).toInt(), 8192);
    QCOMPARE(preload.value(QDir::toNativeSeparators(content("f00/c.vol"))).toInt(), 2048);
}

// One row per kind of change; an unchanged rescan must show no information dialog.
void tst_WScanTool::rescanMessages_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("message");
    const QString prefix = QStringLiteral("Scanning completed successfully.\n\nShelfwarden found ");
    QTest::newRow("new") << "new" << prefix + "new volumes.";
    QTest::newRow("removed") << "removed" << prefix + "some volumes were removed.";
    QTest::newRow("moved") << "moved" << prefix + "changes in volume locations.";
    QTest::newRow("unchanged") << "unchanged" << QString();
}

void tst_WScanTool::rescanMessages()
{
    QFETCH(QString, change);
    QFETCH(QString, message);
    using namespace VolumeFixture;
    mkdirs({"one", "two"});
    QVERIFY(writeVolume(content("one/a.vol")));
    QVERIFY(writeVolume(content("one/b.vol")));
    QVERIFY(writeVolume(content("two/c.vol")));
    storeValue("bankdirs", QStringList{content("one"), content("two")});

    ScriptedDialogs dialogs;
    WScanTool w;
    // The button slot, unlike rescan(), reports its findings in an information dialog.
    w.on_btnRescan_clicked(); // stored list was empty: everything is new
    QCOMPARE(informationTexts(dialogs),
             QStringList{"Scanning completed successfully.\n\nShelfwarden found new volumes."});
    // Cleared so the second rescan's message is checked alone.
    dialogs.clear();

    if (change == "new")
        QVERIFY(writeVolume(content("two/d.vol")));
    else if (change == "removed")
        QVERIFY(w.removeDir(content("one")));
    else if (change == "moved")
        QVERIFY(QFile::rename(content("one/b.vol"), content("two/b.vol")));
    w.on_btnRescan_clicked();

    QCOMPARE(informationTexts(dialogs), message.isEmpty() ? QStringList() : QStringList{message});
    // A message, when there is one, has the title "Information" and the window as its parent.
    if (!message.isEmpty()) {
        QCOMPARE(dialogs.calls().constFirst().title, QStringLiteral("Information"));
        QCOMPARE(dialogs.calls().constFirst().parent, &w);
    }
}

// A folder that does not exist stays listed in red, is counted by missingFolderCount and keeps the
// rescan button shown. The button is still shown even after a rescan, until the folder is removed.
void tst_WScanTool::missingFolderInRedKeepsRescanButton()
{
    mkdirs({"here"});
    const QString missing = content("gone");
    storeValue("bankdirs", QStringList{missing, content("here")});

    ScriptedDialogs dialogs;
    WScanTool w;
    QCOMPARE(w.dirlist->topLevelItemCount(), 2);
    QCOMPARE(w.missingFolderCount(), 1);
    // Sorted: ".../gone" before ".../here".
    QCOMPARE(w.dirlist->topLevelItem(0)->text(0), QDir::toNativeSeparators(missing));
    QCOMPARE(w.dirlist->topLevelItem(0)->foreground(0).color(), QColor(Qt::red));
    // Existing folders are drawn black.
    QCOMPARE(w.dirlist->topLevelItem(1)->foreground(0).color(), QColor(Qt::black));
    QVERIFY(!w.btnRescan->isHidden());

    w.on_btnRescan_clicked();
    QVERIFY(!w.isRescanPending());
    QVERIFY(!w.btnRescan->isHidden());
    QCOMPARE(w.folderList().size(), 2); // a missing folder stays listed

    QVERIFY(w.removeDir(missing));
    // refreshList runs before rescan so the list no longer holds the removed row when the button's
    // visibility is decided.
    w.refreshList();
    w.rescan();
    QVERIFY(w.btnRescan->isHidden());
}

// Shows that a scan still lets events through while it keeps the window disabled, ignores every
// way to start a second scan, and scans only the folder list it started with.
void tst_WScanTool::rescanCannotBeStartedAgainWhileItRuns()
{
    using namespace VolumeFixture;
    mkdirs({"one", "two"});
    QVERIFY(writeVolume(content("one/a.vol")));
    QVERIFY(writeVolume(content("two/b.vol")));
    storeValue("bankdirs", QStringList{content("one")});

    ScriptedDialogs dialogs;
    WScanTool w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));

    // Events get through while the scan runs: try everything that would
    // start another one, or change the list being scanned.
    int attempts = 0;
    bool enabledMeanwhile = false;
    QString dialogTitle;
    QTimer poke;
    // Interval 0 fires on every turn of the event loop inside the scan. Each tick notes whether
    // anything was enabled, records the progress dialog's title and tries all four entry points.
    poke.setInterval(0);
    connect(&poke, &QTimer::timeout, &w, [&] {
        ++attempts;
        enabledMeanwhile = enabledMeanwhile || w.isEnabled() || w.btnRescan->isEnabled();
        if (auto *progress = w.findChild<QProgressDialog *>())
            dialogTitle = progress->windowTitle();
        w.btnRescan->click();
        w.on_btnRescan_clicked();
        w.rescan();
        // addDir is not refused during the scan: the folder joins the list but is not scanned
        // until a later rescan.
        w.addDir(content("two"));
    });
    poke.start();
    w.on_btnRescan_clicked();
    poke.stop();

    // Without at least one tick the other checks would prove nothing about events during the scan.
    QVERIFY(attempts > 0);
    QVERIFY(!enabledMeanwhile);
    QVERIFY(w.isEnabled());
    // The progress dialog carries the window's title.
    QCOMPARE(dialogTitle, w.windowTitle());
    // One scan, one message: nothing ran inside it.
    QCOMPARE(informationTexts(dialogs),
             QStringList{"Scanning completed successfully.\n\nShelfwarden found new volumes."});
    // The scan saw the list as it was when it began; the folder added
    // meanwhile is listed and owes a rescan of its own.
    QCOMPARE(storedValue("volumes").toStringList(), QStringList{content("one/a.vol")});
    QVERIFY(w.folderList().contains(content("two")));
    QVERIFY(w.isRescanPending());
}

// A folder is put where the store's file belongs so that every write fails. Each failed save then
// shows one critical "Error" dialog naming the file: one from saveSettings, one from rescan and
// one from the destructor, so the count goes 1, 2, 3.
void tst_WScanTool::storeThatCannotBeWrittenIsReported()
{
    mkdirs({"one"});
    ScriptedDialogs dialogs;
    const QString store = TestEnvironment::configHome() + "/PXO/pxodirs_dwk.ini";
    const QString expected = "The settings could not be saved to " + QDir::toNativeSeparators(store) + '.';
    const auto errors = [&] {
        QStringList texts;
        for (const Dialogs::Call &c : dialogs.calls()) {
            if (c.kind == Dialogs::Kind::Critical && c.title == "Error" && c.text == expected)
                texts << c.text;
        }
        return texts.size();
    };
    {
        WScanTool w;
        // Constructing the window reports nothing.
        QCOMPARE(errors(), 0);
        // A folder where the store's file belongs: every write to it is lost.
        QFile::remove(store);
        QVERIFY(QDir().mkpath(store + "/in-the-way"));
        w.addDir(content("one"));
        w.saveSettings();
        QCOMPARE(errors(), 1);
        w.rescan();
        QCOMPARE(errors(), 2);
        // The error dialog is parented to the window.
        QCOMPARE(dialogs.calls().constLast().parent, &w);
    }
    // Going, the window stores the cache limit: that is lost too, and said.
    QCOMPARE(errors(), 3);
    // The blocking folder lies outside the temporary content folder, so it is removed here by
    // hand.
    QDir(store).removeRecursively();
}

// The length limit is inclusive. "/" plus MaxFolderLength-1 characters is exactly MaxFolderLength
// long and is kept, while "/" plus MaxFolderLength characters is one longer and is dropped, both
// when read from the store and when loaded from a preset, with no dialog either way.
void tst_WScanTool::overlongFolderStringsAreDropped()
{
    mkdirs({"one"});
    // The kept strings stay in their stored order once the overlong one is removed.
    const QString longest = "/" + QString(ContentFolders::MaxFolderLength - 1, 'y');
    const QString overlong = "/" + QString(ContentFolders::MaxFolderLength, 'x');
    storeValue("bankdirs", QStringList{overlong, content("one"), longest});

    ScriptedDialogs dialogs;
    WScanTool w;
    QCOMPARE(w.folderList(), (QStringList{content("one"), longest}));
    QCOMPARE(w.dirlist->topLevelItemCount(), 2);
    // The store lost it too, so no later write carries it along.
    QCOMPARE(storedValue("bankdirs").toStringList(), (QStringList{content("one"), longest}));

    // A preset holding one drops it the same way.
    PresetMap preset;
    preset.insert("bankdirs", QStringList{content("one"), overlong});
    // The preset slot is called directly, with no sender.
    w.on_presets_requestLoad(nullptr, preset);
    QCOMPARE(w.folderList(), QStringList{content("one")});
    QVERIFY(dialogs.calls().isEmpty());
}

// answerText queues the reply to the next folder picker, and an empty string stands for Cancel. A
// cancel adds nothing and leaves the rescan button hidden. A chosen folder is added with its
// subfolders, stored, and marks a rescan due.
void tst_WScanTool::addFolderButton()
{
    mkdirs({"pick/inner"});
    ScriptedDialogs dialogs;
    WScanTool w;
    w.rescan();
    dialogs.answerText(QString()); // cancelled
    w.on_btnAdd_clicked();
    QVERIFY(w.folderList().isEmpty());
    QVERIFY(w.btnRescan->isHidden());

    dialogs.answerText(content("pick"));
    w.on_btnAdd_clicked();
    QCOMPARE(w.folderList(), (QStringList{content("pick"), content("pick/inner")}));
    QCOMPARE(storedValue("bankdirs").toStringList(), w.folderList());
    QVERIFY(!w.btnRescan->isHidden());

    dialogs.answerText(QString());
    w.on_btnAdd_clicked(); // the next dialog starts where the last one ended
    // All three pickers are recorded, the cancelled ones included.
    QCOMPARE(dialogs.calls().size(), 3);
    const Dialogs::Call &last = dialogs.calls().constLast();
    QCOMPARE(last.kind, Dialogs::Kind::GetExistingDirectory);
    QCOMPARE(last.title, QStringLiteral("Select folder to add..."));
    QCOMPARE(last.value, content("pick"));
    QCOMPARE(last.parent, &w);
}

// The top folder is kept exactly as given, trailing slash included. Its subfolders are then added
// depth first, A before b and b/deep right after b, skipping the hidden folder and the plain file.
void tst_WScanTool::addDirRecursiveWalksDepthFirst()
{
    mkdirs({"top/b/deep", "top/A", "top/.hidden", "other"});
    QVERIFY(VolumeFixture::writeOtherFile(content("top/file")));
    WScanTool w;
    const QString top = content("top") + QStringLiteral("/"); // kept as given
    w.addDirRecursive(top);
    QCOMPARE(w.folderList(),
             (QStringList{top, content("top/A"), content("top/b"), content("top/b/deep")}));

    // The same string again adds nothing new; a missing folder adds nothing.
    w.addDirRecursive(top);
    w.addDirRecursive(content("nothing-here"));
    QCOMPARE(w.folderList().size(), 4);
    QVERIFY(!w.addDir(top));
    QVERIFY(w.addDir(content("other")));
}

// Links that lead back into folders already being walked are skipped, so the walk ends. A link to
// a folder outside is listed under the link's own path along with its contents, and the target's
// real path is never listed.
void tst_WScanTool::addDirRecursiveSurvivesLinkLoop()
{
    mkdirs({"top/sub", "elsewhere/inner"});
    QVERIFY(QFile::link(content("top"), content("top/sub/back-to-top")));
    QVERIFY(QFile::link(content("top/sub"), content("top/sub/itself")));
    QVERIFY(QFile::link(content("elsewhere"), content("top/sub/away")));

    WScanTool w;
    w.addDirRecursive(content("top"));
    // Links back into the folders being walked are dropped; a link to a
    // folder outside is walked like any other folder.
    QCOMPARE(w.folderList(), (QStringList{content("top"), content("top/sub"),
                                          content("top/sub/away"), content("top/sub/away/inner")}));
}

// The folders need not exist. removeDir matches an entry whether it was added or removed in '/' or
// native form, returns false when nothing matches, and compares case-sensitively. The entry added
// in native form is gone from the store after removal in '/' form.
void tst_WScanTool::removeDirAcceptsNativeForm()
{
    WScanTool w;
    w.addDir("C:/Samples/Piano");
    w.addDir("D:/Keep");
    w.addDir(QDir::toNativeSeparators("E:/Strings"));
    QVERIFY(!w.removeDir("C:/Samples/Other"));
    QVERIFY(w.removeDir(QDir::toNativeSeparators("C:/Samples/Piano")));
    QVERIFY(w.removeDir("E:/Strings"));
    QCOMPARE(storedValue("bankdirs").toStringList(), QStringList{"D:/Keep"});
    QVERIFY(!w.removeDir("D:/keep")); // case matters
}

// Paths are relative to the content folder. A dropped file is accepted but adds nothing. Names
// ending in the listed extensions, in any letter case, are refused when they are all that was
// dropped, and are skipped when mixed with a folder.
void tst_WScanTool::drop_data()
{
    QTest::addColumn<QStringList>("dropped");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("two folders") << QStringList{"a", "b"} << true
                                 << QStringList{"a", "a/x", "a/x/y", "b"};
    QTest::newRow("a file") << QStringList{"a/readme.txt"} << true << QStringList();
    QTest::newRow("ignored extensions") << QStringList{"pack.ZiP", "setup.Exe", "v.ViUpdate",
                                                       "x.update", "y.APP"}
                                        << false << QStringList();
    QTest::newRow("ignored and a folder") << QStringList{"pack.zip", "b"} << true
                                          << QStringList{"b"};
}

// Sends the full drag sequence to dirlist's viewport, then checks that the folders are added only
// once events are processed, and stored in the same order.
void tst_WScanTool::drop()
{
    QFETCH(QStringList, dropped);
    QFETCH(bool, accepted);
    QFETCH(QStringList, expected);
    // Folders named like ignored files are ignored too: only the name counts.
    mkdirs({"a/x/y", "b", "pack.ZiP", "setup.Exe", "v.ViUpdate", "x.update", "y.APP", "pack.zip"});
    QVERIFY(VolumeFixture::writeOtherFile(content("a/readme.txt")));

    ScriptedDialogs dialogs;
    WScanTool w;
    // A rescan first clears the pending state, so the pending checks below reflect only the drop.
    w.rescan();
    QVERIFY(w.btnRescan->isHidden());

    QMimeData mime;
    QList<QUrl> urls;
    for (const QString &d : dropped)
        urls << QUrl::fromLocalFile(content(d));
    mime.setUrls(urls);
    // The full sequence: Qt delivers a drop only to the widget that took the drag.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.dirlist->viewport(), &enter);
    QVERIFY(enter.isAccepted());
    QDragMoveEvent move(QPoint(6, 6), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.dirlist->viewport(), &move);
    QVERIFY(move.isAccepted());
    QDropEvent event(QPointF(6, 6), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.dirlist->viewport(), &event);
    QCOMPARE(event.isAccepted(), accepted);
    // The folders are walked after the drop has returned.
    QVERIFY(w.folderList().isEmpty());
    QCoreApplication::processEvents();

    QStringList absolute;
    for (const QString &e : expected)
        absolute << content(e);
    QCOMPARE(w.folderList(), absolute);
    QCOMPARE(storedValue("bankdirs").toStringList(), absolute);
    QCOMPARE(w.dirlist->topLevelItemCount(), absolute.size());
    // An accepted drop marks a rescan due even when, as with a lone file, no folder was added.
    QCOMPARE(w.isRescanPending(), accepted);
    QCOMPARE(!w.btnRescan->isHidden(), accepted);
    QVERIFY(w.isEnabled());
    QVERIFY(dialogs.calls().isEmpty());
}

// Cancelling a recursive drop keeps the folders walked so far, stores them, skips the folders not
// yet reached and leaves the window enabled.
void tst_WScanTool::dropCancelKeepsWhatWasAdded()
{
    // The second folder is big enough that the cancel lands while it is walked.
    mkdirs({"first/sub", "third"});
    // 3000 subfolders make the walk of "second" long enough for the 1 ms timer to fire during it.
    for (int i = 0; i < 3000; ++i)
        QVERIFY(QDir().mkpath(content(QStringLiteral("second/%1").arg(i))));

    WScanTool w;
    QTimer canceller;
    canceller.setInterval(1);
    connect(&canceller, &QTimer::timeout, &w, [&w] {
        for (QProgressDialog *d : w.findChildren<QProgressDialog *>()) {
            // Waiting for a progress value of at least 1 lets the first folder finish before the
            // cancel.
            if (d->value() >= 1 && !d->wasCanceled())
                d->cancel();
        }
    });
    canceller.start();
    w.processDrop({content("first"), content("second"), content("third")}, {});
    canceller.stop();

    const QStringList dirs = w.folderList();
    // "first" and its subfolder are kept, and "second" was listed before the cancel; "third" is
    // never reached.
    QVERIFY(dirs.contains(content("first")));
    QVERIFY(dirs.contains(content("first/sub")));
    QVERIFY(dirs.contains(content("second")));
    QVERIFY(!dirs.contains(content("third")));
    QCOMPARE(storedValue("bankdirs").toStringList(), dirs);
    QVERIFY(w.isEnabled());
    w.resetAll(); // spares the closing rescan of thousands of folders
}

// Text alone, with no URLs, is refused as early as the drag enter.
void tst_WScanTool::dragWithoutUrlsIsRefused()
{
    WScanTool w;
    QMimeData mime;
    mime.setText(content("a"));
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.dirlist->viewport(), &enter);
    QVERIFY(!enter.isAccepted());
}

// Rows follow the stored order a, b, c, d. Removing rows 0, 2 and 3 leaves only b, in the list and
// in the store, opens no dialog and marks a rescan due.
void tst_WScanTool::removeSeveralRows()
{
    mkdirs({"a", "b", "c", "d"});
    const QStringList all{content("a"), content("b"), content("c"), content("d")};
    storeValue("bankdirs", all);

    ScriptedDialogs dialogs;
    WScanTool w;
    w.rescan();
    for (int row : {0, 2, 3})
        w.dirlist->topLevelItem(row)->setSelected(true);
    w.on_btnRemove_clicked();

    QCOMPARE(w.folderList(), QStringList{content("b")});
    QCOMPARE(storedValue("bankdirs").toStringList(), QStringList{content("b")});
    QCOMPARE(w.dirlist->topLevelItemCount(), 1);
    QCOMPARE(w.dirlist->topLevelItem(0)->text(0), QDir::toNativeSeparators(content("b")));
    QVERIFY(w.isRescanPending());
    QVERIFY(!w.btnRescan->isHidden());
    QVERIFY(dialogs.calls().isEmpty());
}

// Both the current item and the selection are cleared, so no row is named in any way. The slot
// then shows "No folder was selected." and removes nothing.
void tst_WScanTool::removeWithoutSelection()
{
    storeValue("bankdirs", QStringList{content("a")});
    ScriptedDialogs dialogs;
    WScanTool w;
    w.dirlist->setCurrentItem(nullptr);
    w.dirlist->clearSelection();
    w.on_btnRemove_clicked();
    QCOMPARE(informationTexts(dialogs), QStringList{"No folder was selected."});
    QCOMPARE(dialogs.calls().constFirst().title, QStringLiteral("Information"));
    QCOMPARE(w.folderList().size(), 1);
}

// A folder's preload size shows in column 1 and in the combo when its row is clicked. Activating a
// size applies it to every selected row, and activating index 0 removes the size. All of this is
// stored.
void tst_WScanTool::preloadSizeEditing()
{
    mkdirs({"a", "b", "c"});
    storeValue("bankdirs", QStringList{content("a"), content("b"), content("c")});
    storeValue("preloadSizes", QVariantHash{{content("a"), 4096}, {content("b"), 1000}});
    WScanTool w;
    w.rescan();
    QCOMPARE(w.dirlist->topLevelItem(0)->text(1), QStringLiteral("4096"));

    // The slot is called by hand after setting the current item, since no mouse event is sent.
    const auto click = [&w](int row) {
        w.dirlist->setCurrentItem(w.dirlist->topLevelItem(row));
        w.on_dirlist_clicked(w.dirlist->model()->index(row, 0));
    };
    click(0);
    QCOMPARE(w.comboPreload->currentText(), QStringLiteral("4096"));
    click(1); // 1000 is no item of the list: the combo stays where it was
    QCOMPARE(w.comboPreload->currentText(), QStringLiteral("4096"));
    click(2);
    // A folder with no size selects index 0, "(default)".
    QCOMPARE(w.comboPreload->currentIndex(), 0);
    QVERIFY(w.comboPreload->isEnabled());
    // An invalid index disables the combo.
    w.on_dirlist_clicked(QModelIndex());
    QVERIFY(!w.comboPreload->isEnabled());

    // A size for two selected rows at once, then back to the default for one.
    w.dirlist->topLevelItem(1)->setSelected(true);
    w.dirlist->topLevelItem(2)->setSelected(true);
    w.on_comboPreload_activated(w.comboPreload->findText("16384"));
    QCOMPARE(w.folderPreloadSizes().value(content("b")), 16384);
    QCOMPARE(w.folderPreloadSizes().value(content("c")), 16384);
    QCOMPARE(w.dirlist->topLevelItem(2)->text(1), QStringLiteral("16384"));
    QVERIFY(w.isRescanPending());
    w.dirlist->clearSelection();
    w.dirlist->topLevelItem(0)->setSelected(true);
    w.on_comboPreload_activated(0);
    QVERIFY(!w.folderPreloadSizes().contains(content("a")));
    QVERIFY(w.dirlist->topLevelItem(0)->text(1).isEmpty());
    QCOMPARE(storedValue("preloadSizes").toHash(),
             (QVariantHash{{content("b"), 16384}, {content("c"), 16384}}));
}

// Three sparse files of 1, 2 and 1 GiB are aged 300, 200 and 100 seconds, plus a 10-byte keep.dat.
// The result fits a limit of 2 GiB trimmed oldest first: removing a.bin leaves 3 GiB, still over,
// and removing b.bin leaves 1 GiB plus 10 bytes, so trimming stops there.
void tst_WScanTool::cacheTrimDeletesOldestFirst()
{
    constexpr qint64 GB = qint64(1) << 30;
    mkdirs({"cache"});
    const QDateTime now = QDateTime::currentDateTime();
    const struct { const char *name; qint64 size; int age; } files[] = {
        {"a.bin", GB, 300}, {"b.bin", 2 * GB, 200}, {"c.bin", GB, 100}};
    for (const auto &f : files) {
        QFile file(content(QStringLiteral("cache/") + f.name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // resize makes the file that size without writing data, so the test uses no real disk
        // space.
        QVERIFY(file.resize(f.size)); // sparse: only the size counts
        file.close();
        QVERIFY(setModified(file.fileName(), now.addSecs(-f.age)));
    }
    QVERIFY(VolumeFixture::writeOtherFile(content("cache/keep.dat"), 10));
    storeValue("stretchCacheDir", content("cache"));
    storeValue("stretchCacheLimit", 2);
    {
        WScanTool w;
        QCOMPARE(w.spCacheLimit->value(), 2);
    }
    QCOMPARE(QDir(content("cache")).entryList(QDir::Files, QDir::Name),
             (QStringList{"c.bin", "keep.dat"}));
    // The limit is written back unchanged when the window goes.
    QCOMPARE(storedValue("stretchCacheLimit").toLongLong(), 2);
}

// A window that is never shown and never rescanned still owes a rescan, and runs it as it is
// destroyed, also storing the default cache limit of 100.
void tst_WScanTool::neverShownWindowRescansOnce()
{
    mkdirs({"lib"});
    QVERIFY(VolumeFixture::writeVolume(content("lib/a.vol")));
    storeValue("bankdirs", QStringList{content("lib")});
    {
        WScanTool w;
        QVERIFY(w.isRescanPending());
    }
    QCOMPARE(storedValue("volumes").toStringList(), QStringList{content("lib/a.vol")});
    QCOMPARE(storedValue("stretchCacheLimit").toInt(), 100);
    {
        QSettings presets(QSettings::IniFormat, QSettings::UserScope, "PXO", "appPresets");
        // The presets store's dummy key is checked to read 0.
        QCOMPARE(presets.value("dummy").toInt(), 0);
    }

    // A window that has rescanned owes nothing: its destruction scans no more.
    {
        WScanTool w;
        w.rescan();
        // The volume written after the rescan is absent from the stored list, showing that
        // destruction did not scan again.
        QVERIFY(VolumeFixture::writeVolume(content("lib/b.vol")));
    }
    QCOMPARE(storedValue("volumes").toStringList(), QStringList{content("lib/a.vol")});
}

// For each folder field, a missing folder draws one warning with the field's own text, and an
// existing one draws none.
void tst_WScanTool::missingCustomFolderIsNotStored_data()
{
    QTest::addColumn<bool>("custom");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QString>("warning");
    QTest::newRow("custom missing")
        << true << false << "Custom Data directory doesn't exist\nand therefore it will not be updated.";
    QTest::newRow("custom exists") << true << true << QString();
    QTest::newRow("stretch missing")
        << false << false << "Time Stretch cache folder doesn't exist\nand therefore it will not be updated.";
    QTest::newRow("stretch exists") << false << true << QString();
}

// The field's text is padded with spaces and given in native form. When the window is destroyed,
// the key gets the canonical path if the folder exists, or an empty string if it doesn't, after a
// warning titled "Warning".
void tst_WScanTool::missingCustomFolderIsNotStored()
{
    QFETCH(bool, custom);
    QFETCH(bool, exists);
    QFETCH(QString, warning);
    const QString folder = content("chosen");
    if (exists)
        mkdirs({"chosen"});
    const QString key = custom ? "customMatrixDir" : "stretchCacheDir";

    ScriptedDialogs dialogs;
    {
        WScanTool w;
        QLineEdit *field = custom ? w.customDir : w.stretchDir;
        field->setText(QStringLiteral("  ") + QDir::toNativeSeparators(folder) + QStringLiteral(" "));
    }
    QStringList warnings;
    for (const Dialogs::Call &c : dialogs.calls()) {
        if (c.kind == Dialogs::Kind::Warning) {
            QCOMPARE(c.title, QStringLiteral("Warning"));
            warnings << c.text;
        }
    }
    QCOMPARE(warnings, warning.isEmpty() ? QStringList() : QStringList{warning});
    QCOMPARE(storedValue(key).toString(), exists ? QFileInfo(folder).canonicalFilePath() : QString());
}

void tst_WScanTool::folderFieldsBrowseAndMark_data()
{
    QTest::addColumn<bool>("custom");
    QTest::addColumn<QString>("title");
    QTest::newRow("custom matrix folder") << true << QStringLiteral("Select custom matrix folder...");
    QTest::newRow("time stretch cache folder") << false << QStringLiteral("Select time stretch cache data folder...");
}

// Shared by both folder fields: the custom field is checked on editingFinished, the stretch field
// on Return. A missing folder is shown trimmed and in red. A browsed folder is shown in native
// canonical form in the list's text colour, and a cancelled browse leaves the field unchanged.
void tst_WScanTool::folderFieldsBrowseAndMark()
{
    QFETCH(bool, custom);
    QFETCH(QString, title);
    mkdirs({"picked"});
    ScriptedDialogs dialogs;
    WScanTool w;
    QLineEdit *field = custom ? w.customDir : w.stretchDir;
    const auto browse = [&] { custom ? w.on_customBrowse_clicked() : w.on_stretchBrowse_clicked(); };
    const auto textColor = [&] { return field->palette().color(QPalette::Active, QPalette::Text); };

    // A folder that is not there shows in red, trimmed (after editing or Return alike).
    field->setText(QStringLiteral("  ") + content("missing") + QStringLiteral(" "));
    custom ? w.on_customDir_editingFinished() : w.on_stretchDir_returnPressed();
    QCOMPARE(field->text(), content("missing"));
    QCOMPARE(textColor(), QColor(255, 0, 0));

    // A chosen one replaces it, in native and canonical form, in the list's colours.
    dialogs.answerText(content("picked/../picked"));
    browse();
    QCOMPARE(dialogs.calls().size(), 1);
    const Dialogs::Call &call = dialogs.calls().constLast();
    QCOMPARE(call.kind, Dialogs::Kind::GetExistingDirectory);
    QCOMPARE(call.title, title);
    // The picker opens at the field's current text.
    QCOMPARE(call.value, content("missing"));
    QCOMPARE(call.parent, &w);
    QCOMPARE(field->text(), QDir::toNativeSeparators(QFileInfo(content("picked")).canonicalFilePath()));
    QCOMPARE(textColor(), w.dirlist->palette().color(QPalette::Active, QPalette::Text));

    // Cancelled: the field stays as it was.
    const QString chosen = field->text();
    dialogs.answerText(QString());
    browse();
    QCOMPARE(dialogs.calls().size(), 2);
    QCOMPARE(field->text(), chosen);
}

// Each row gives either values stored with the wrong types through QSettings, or raw INI lines
// written straight into the store file; only one of the two is used per row.
void tst_WScanTool::corruptStoredValuesReadAsEmpty_data()
{
    QTest::addColumn<QVariantMap>("values");
    QTest::addColumn<QByteArray>("raw");
    // Values as another program (or a broken disk) might leave them.
    QTest::newRow("hash as folder list")
        << QVariantMap{{"bankdirs", QVariantHash{{"x", 1}}}, {"volumes", QVariantHash{{"y", 2}}}}
        << QByteArray();
    QTest::newRow("list as hash")
        << QVariantMap{{"bankdirs", "/nowhere"},
                       {"preloadSizes", QStringList{"/nowhere", "2048"}},
                       {"volumesPreload", 7}}
        << QByteArray();
    QTest::newRow("number as list") << QVariantMap{{"bankdirs", 5}, {"volumes", 2.5}} << QByteArray();
    QTest::newRow("hash with text size")
        << QVariantMap{{"bankdirs", "/nowhere"}, {"preloadSizes", QVariantHash{{"/nowhere", "xy"}}}}
        << QByteArray();
    QTest::newRow("truncated variants")
        << QVariantMap()
        << QByteArray("bankdirs=@Variant(\\0\\0\\0\\xb\\0\\0\\0\\x3\\0\\0)\n"
                      "preloadSizes=@Variant(\\0\\0\\0\\x1c\\x7f\\xff\\xff\\xff)\n"
                      "volumesPreload=@Variant(\\0\\0\\0\\x1c\\0\\0\\0\\x1\\0\\0)\n");
    QTest::newRow("impossible list counts")
        << QVariantMap()
        << QByteArray("bankdirs=@Variant(\\0\\0\\0\\xb\\xff\\xff\\xff\\xff\\0\\0)\n"
                      "volumes=@Variant(\\0\\0\\0\\t\\x7f\\xff\\xff\\xff\\0\\0\\0\\x2)\n");
    QTest::newRow("unknown variant type")
        << QVariantMap() << QByteArray("bankdirs=@Variant(\\0\\0\\xff\\xff\\0)\nvolumes=@Variant()\n");
}

// Raw lines are written under [General] before the window is built, so it reads them on start. The
// window must then read the bad values as empty: no preload sizes, an empty stored volume list
// after a rescan, and no information dialog.
void tst_WScanTool::corruptStoredValuesReadAsEmpty()
{
    QFETCH(QVariantMap, values);
    QFETCH(QByteArray, raw);
    if (!raw.isEmpty()) {
        const QString file = TestEnvironment::configHome() + QStringLiteral("/PXO/pxodirs_dwk.ini");
        QVERIFY(QDir().mkpath(QFileInfo(file).absolutePath()));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[General]\n" + raw);
    }
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        storeValue(it.key(), it.value());

    ScriptedDialogs dialogs;
    WScanTool w;
    for (const QString &d : w.folderList())
        QCOMPARE(d, QStringLiteral("/nowhere")); // only a plain string reads as a folder
    QVERIFY(w.folderPreloadSizes().isEmpty());
    w.on_btnRescan_clicked();
    QVERIFY(storedValue("volumes").toStringList().isEmpty());
    QVERIFY(informationTexts(dialogs).isEmpty());
}

// Checks presets both through the preset button's save and load and through the request slots.
// Loading restores the folder list and sizes, stores them and marks a rescan due. Saving writes
// bankdirs and a preloadSizes hash, and an empty preset clears everything.
void tst_WScanTool::presetRoundTrip()
{
    mkdirs({"a", "b"});
    WScanTool w;
    w.addDir(content("a"));
    w.addDir(content("b"));
    w.refreshList();

    // Through the preset button, whose signals reach the window by name.
    w.presets->savePreset(QStringLiteral("Both"));
    QVERIFY(w.removeDir(content("a")));
    // The rescan clears the pending state, so the check after loading shows that the load set it
    // again.
    w.rescan();
    w.presets->loadPreset(QStringLiteral("Both"));
    QCOMPARE(w.folderList(), (QStringList{content("a"), content("b")}));
    QCOMPARE(w.dirlist->topLevelItemCount(), 2);
    QVERIFY(w.isRescanPending());
    QVERIFY(!w.btnRescan->isHidden());

    PresetMap preset;
    w.on_presets_requestSave(nullptr, preset);
    QCOMPARE(preset.value("bankdirs").toStringList(), (QStringList{content("a"), content("b")}));
    // preloadSizes is saved as a hash even when no folder has a size.
    QCOMPARE(preset.value("preloadSizes").userType(), int(QMetaType::QVariantHash));

    preset["preloadSizes"] = QVariantHash{{content("b"), 8192}, {content("zzz"), 2048}};
    preset["bankdirs"] = QStringList{content("b"), content("zzz")};
    w.on_presets_requestLoad(nullptr, preset);
    QCOMPARE(w.folderList(), (QStringList{content("b"), content("zzz")}));
    QCOMPARE(w.folderPreloadSizes().value(content("b")), 8192);
    // The missing "zzz" folder still loads, shown in red.
    QCOMPARE(w.dirlist->topLevelItem(1)->foreground(0).color(), QColor(Qt::red));
    QCOMPARE(storedValue("bankdirs").toStringList(), w.folderList());

    PresetMap empty;
    w.on_presets_requestLoad(nullptr, empty);
    QVERIFY(w.folderList().isEmpty());
    QVERIFY(w.folderPreloadSizes().isEmpty());
    QVERIFY(storedValue("bankdirs").toStringList().isEmpty());
}

// The test class is declared with Q_OBJECT in this source file, so its generated moc file is
// included here at the end.
TESTENVIRONMENT_MAIN(tst_WScanTool)
#include "tst_wscantool.moc"
