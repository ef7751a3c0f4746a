/*
 * Runs the program named by SHELFWARDEN_HARNESS as a child process, each time inside a fresh
 * Sandbox whose environment points home, the XDG folders, the all-users profile, the system-scope
 * stores and the working folder into one temporary directory. Each test seeds stores through
 * Sandbox::set or setNative, calls run with the command-line words, and then checks the exit code,
 * stdout and stderr, the dialog log lines ("kind", title, text and parent, tab-separated), and
 * what the stores hold on disk afterwards. Expected messages are built with the German catalogue
 * that initTestCase installs, so it must run before any test that compares text. Data-driven tests
 * take their rows from the matching _data slot, and exitCodesAndMessages swaps @-placeholders for
 * sandbox paths.
 */
#include "contentsettings.h"
#include "scramble.h"
#include "volumeheader.h"

#include <QtTest>

namespace {

// One isolated world for one run of Shelfwarden: its own home, XDG folders,
// all-users profile, system-scope stores and working folder.
class Sandbox
{
public:
    // Creates every folder that run points the child at, so the child finds each one already
    // there. m_dir is built before this body runs, so path() is valid here, and QTemporaryDir
    // removes the whole tree when the Sandbox is destroyed.
    Sandbox()
    {
        for (const char *sub : {"home", "config", "data", "cache", "runtime", "system", "allusers", "work"})
            QDir().mkpath(path(QLatin1String(sub)));
        // Qt checks that the runtime folder is owner-only and prints a warning on stderr when it
        // is not; several tests require stderr to be empty.
        QFile::setPermissions(path("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
#ifdef Q_OS_WIN
        // The native stores are the registry of this test's own Wine prefix,
        // shared by every run: each sandbox starts from none.
        QSettings(QStringLiteral("HKEY_CURRENT_USER\\Software\\PXO"), QSettings::NativeFormat).remove(QString());
#endif
    }

    // Joins with '/' and does not check that the sub-path exists, e.g. path("work") gives
    // "<temp>/work".
    QString path(const QString &sub) const { return m_dir.path() + QLatin1Char('/') + sub; }
    // User-scope stores live under config/PXO, because run sets XDG_CONFIG_HOME to config;
    // IniFormat stores end in ".ini".
    QString userIni(const QString &app) const { return path("config/PXO/") + app + ".ini"; }
    // On Unix a NativeFormat store is a ".conf" file in INI syntax, in the same folder as the
    // ".ini" stores.
    QString userNative(const QString &app) const { return path("config/PXO/") + app + ".conf"; }
    // A value of a user-scope native store: a file on Unix, the registry on Windows.
    QVariant nativeValue(const QString &app, const QString &key) const
    {
#ifdef Q_OS_WIN
        // Reads HKEY_CURRENT_USER\Software\PXO, which the constructor wipes at the start of each
        // sandbox.
        return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("PXO"), app).value(key);
#else
        // The .conf file has INI syntax, so the ordinary IniFormat reader works on it.
        return value(userNative(app), key);
#endif
    }
    // Seeds the native stores that migrate reads from, written through the same per-platform split
    // as nativeValue.
    void setNative(const QString &app, const QString &key, const QVariant &v) const
    {
#ifdef Q_OS_WIN
        QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("PXO"), app).setValue(key, v);
#else
        set(userNative(app), key, v);
#endif
    }
    // Under system/, the folder the harness installs as the SystemScope path for both INI and
    // native format.
    QString systemIni(const QString &app) const { return path("system/PXO/") + app + ".ini"; }

    // exitCode stays -1 on timeout, crash or sanitizer report, so any comparison with 0, 1 or 2
    // fails in those cases.
    struct Result
    {
        int exitCode = -1;
        QStringList log;
        QString out;
        QString err;
    };

    // With closeAfterMs at 0 the harness starts no close timer, so a run that opens a window would
    // last until the 120-second limit.
    Result run(const QStringList &args, int closeAfterMs = 0)
    {
        // Starts from this process's environment so that PATH and library paths still reach the
        // child; only the variables below are replaced.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The offscreen platform lets the child create windows without a display.
        env.insert("QT_QPA_PLATFORM", "offscreen");
        // Makes the 8-bit argument encoding UTF-8, which folderNamesKeepTheirCharacters depends
        // on.
        env.insert("LC_ALL", "C.UTF-8");
        env.insert("HOME", path("home"));
        env.insert("XDG_CONFIG_HOME", path("config"));
        env.insert("XDG_DATA_HOME", path("data"));
        env.insert("XDG_CACHE_HOME", path("cache"));
        env.insert("XDG_RUNTIME_DIR", path("runtime"));
        // The harness exits with 99 when this or SHELFWARDEN_TEST_ROOT is empty; the program-path
        // file is also written here.
        env.insert("ALLUSERSPROFILE", path("allusers"));
        env.insert("SHELFWARDEN_TEST_ROOT", path("system"));
        env.insert("SHELFWARDEN_TEST_LOG", path("dialogs.log"));
        env.insert("SHELFWARDEN_TEST_CLOSE_MS", QString::number(closeAfterMs));
        // The harness appends to the log, so without this a second run in the same sandbox
        // (removeWithBackslashes runs twice) would also return the first run's lines.
        QFile::remove(path("dialogs.log"));

        QProcess p;
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(path("work"));
        // The arguments go as a list with no shell in between, so empty strings and embedded or
        // trailing spaces reach the child unchanged.
        p.start(QStringLiteral(SHELFWARDEN_HARNESS), args);
        Result r;
        // 120000 ms is two minutes. On timeout the child is killed and reaped, and the returned
        // Result keeps exitCode -1.
        if (!p.waitForFinished(120000)) {
            p.kill();
            p.waitForFinished();
            qWarning("Shelfwarden did not end");
            return r;
        }
        const QByteArray err = p.readAllStandardError();
        // A sanitizer report is printed and exitCode is left at -1, so the test fails even when
        // the child itself exited with 0.
        if (err.contains("Sanitizer") || err.contains("runtime error"))
            qWarning("%s", err.constData());
        else if (p.exitStatus() == QProcess::NormalExit)
            r.exitCode = p.exitCode();
        const QByteArray out = p.readAllStandardOutput();
#ifdef Q_OS_WIN
        // Text-mode streams in the system's 8-bit code page there.
        r.out = QString::fromLocal8Bit(out).remove(QLatin1Char('\r'));
        r.err = QString::fromLocal8Bit(err).remove(QLatin1Char('\r'));
#else
        // Decoded as UTF-8 to match LC_ALL=C.UTF-8 set above.
        r.out = QString::fromUtf8(out);
        r.err = QString::fromUtf8(err);
#endif
        // A missing log file means no dialog was shown, and r.log stays empty.
        QFile log(path("dialogs.log"));
        if (log.open(QIODevice::ReadOnly))
            r.log = QString::fromUtf8(log.readAll()).split('\n', Qt::SkipEmptyParts);
        return r;
    }

    // Each reader opens a new QSettings, so it sees what the child left on disk. It returns an
    // invalid QVariant when the key is absent.
    QVariant value(const QString &file, const QString &key) const
    {
        const QSettings s(file, QSettings::IniFormat);
        return s.value(key);
    }
    bool has(const QString &file, const QString &key) const
    {
        const QSettings s(file, QSettings::IniFormat);
        return s.contains(key);
    }
    QStringList list(const QString &file, const QString &key) const
    {
        const QSettings s(file, QSettings::IniFormat);
        // Reads through Stores::readStringList, not QSettings::value.
        return Stores::readStringList(s, key);
    }
    // The QSettings destructor writes the change to disk, so the value is in place before the next
    // run starts.
    void set(const QString &file, const QString &key, const QVariant &v) const
    {
        QSettings s(file, QSettings::IniFormat);
        s.setValue(key, v);
    }

    // A folder holding one volume and one ordinary file.
    QString contentFolder(const QString &name) const
    {
        // Under work, the child's working folder.
        const QString folder = path("work/") + name;
        QDir().mkpath(folder);
        // Copies the raw bytes of a default-constructed header, scrambled with scrambleInstalled,
        // as the start of the volume file.
        VolumeHeader h;
        QByteArray bytes(reinterpret_cast<const char *>(&h), VolumeHeader::Size);
        Scramble::scrambleInstalled(bytes.data(), bytes.size(), 0);
        QFile v(folder + "/sample.vol");
        v.open(QIODevice::WriteOnly);
        // Adds 1000 filler bytes after the header, so the file is longer than a bare header.
        v.write(bytes + QByteArray(1000, 'x'));
        QFile o(folder + "/readme.txt");
        o.open(QIODevice::WriteOnly);
        // Long enough to pass any length test, so tests that expect only sample.vol in "volumes"
        // show that a file is not taken as a volume because of its size.
        o.write("not a volume, although quite long enough to be one.................."
                "..............................................................................");
        return folder;
    }

private:
    QTemporaryDir m_dir;
};

// The user INI of Stores::dirs(), where the tests find bankdirs, volumes, customMatrixDir and
// stretchCacheLimit.
QString dirsIni(const Sandbox &s) { return s.userIni(Stores::dirs()); }

// Uses the "WScanTool" context of the catalogue installed in initTestCase; if no translation is
// found it returns the text unchanged.
QString de(const char *text) { return QCoreApplication::translate("WScanTool", text); }

} // namespace

class tst_Shelfwarden : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void addTwoFolders();
    void addNothingStillRescans();
    void folderNamesKeepTheirCharacters();
    void removeWithBackslashes();
    void resetInCapitals();
    void setFolderSplitOverArguments();
    void setFolderCreatesParents();
    void setFolderThatCannotBeUsed_data();
    void setFolderThatCannotBeUsed();
    void setFolderWithoutArgumentUsesWorkingFolder();
    void setFolderSys_data();
    void setFolderSys();
    void migrate();
    void rescanIgnoresFurtherArguments_data();
    void rescanIgnoresFurtherArguments();
    void otherWordsShowTheWindow_data();
    void otherWordsShowTheWindow();
    void unwritableStoreRefuses();
    void damagedStoreIsRepaired();
    void helpListsEveryAction_data();
    void helpListsEveryAction();
    void exitCodesAndMessages_data();
    void exitCodesAndMessages();
    void overlongFoldersAreDropped();

private:
    // Must live as long as the test object, since installTranslator keeps only a pointer to it.
    QTranslator m_catalogue;
};

void tst_Shelfwarden::initTestCase()
{
    // Shelfwarden always speaks through its German catalogue; expect what it shows.
    QVERIFY(m_catalogue.load(QStringLiteral(":/stowkit_de.qm")));
    // Affects only this test process; the child does its own translating.
    QCoreApplication::installTranslator(&m_catalogue);
}

void tst_Shelfwarden::addTwoFolders()
{
    // An exit code of 0 together with an empty log means the run showed no dialog at all.
    Sandbox box;
    const QString a = box.contentFolder("A");
    const QString b = box.contentFolder("B b");
    // b is given before a. bankdirs keeps the argument order, while "volumes" below comes out
    // sorted by folder: "A" sorts before "B b".
    const auto r = box.run({"-add", b, a});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.log, QStringList());

    QCOMPARE(box.list(dirsIni(box), "bankdirs"), (QStringList{b, a}));
    // The same list is also written to the system-scope store.
    QCOMPARE(box.list(box.systemIni(Stores::dirs()), "bankdirs"), (QStringList{b, a}));
    // The rescan ran, over the sorted list.
    QCOMPARE(box.list(dirsIni(box), "volumes"), (QStringList{a + "/sample.vol", b + "/sample.vol"}));
    // The legacy native store gets the same volumes as one value encoded by encodeLegacyList.
    QCOMPARE(box.nativeValue(Stores::legacyDirs(), "volumes").toString(),
             encodeLegacyList({a + "/sample.vol", b + "/sample.vol"}));

    // Start-up records where the program lies, in both forms.
    const QString program = QFileInfo(QStringLiteral(SHELFWARDEN_HARNESS)).absoluteFilePath();
    // The frontend store gets the absolute path of the started program.
    QCOMPARE(box.value(box.userIni(Stores::frontend()), "scantool_dornwick").toString(), program);
    QFile pathFile(box.path("allusers/.pxoscantool_dornwick_path"));
    QVERIFY(pathFile.open(QIODevice::ReadOnly));
    const QByteArray raw = pathFile.readAll();
    // The file is read as UTF-16 with raw.size()/2 code units and must equal the path with native
    // separators exactly, e.g. with backslashes on Windows.
    QCOMPARE(QString::fromUtf16(reinterpret_cast<const char16_t *>(raw.constData()), raw.size() / 2),
             QDir::toNativeSeparators(program));
    // And the window object's life: constructed ("dummy") and destroyed ("stretchCacheLimit").
    QCOMPARE(box.value(box.userIni(Stores::presets()), "dummy").toInt(), 0);
    // 100 is the value the tests expect the window object to store when it is destroyed.
    QCOMPARE(box.value(dirsIni(box), "stretchCacheLimit").toInt(), 100);
}

void tst_Shelfwarden::addNothingStillRescans()
{
    Sandbox box;
    const QString a = box.contentFolder("A");
    box.set(dirsIni(box), "bankdirs", QStringList{a});
    // The slash form in capitals is accepted too. With no folders named the list stays as it was,
    // and "volumes" is rebuilt from it.
    QCOMPARE(box.run({"/ADD"}).exitCode, 0);
    QCOMPARE(box.list(dirsIni(box), "bankdirs"), QStringList{a});
    QCOMPARE(box.list(dirsIni(box), "volumes"), QStringList{a + "/sample.vol"});
}

void tst_Shelfwarden::folderNamesKeepTheirCharacters()
{
    // Arguments arrive in the system's 8-bit encoding, here UTF-8, and must
    // reach the store as the folder's own name.
    Sandbox box;
    // The folder name contains non-ASCII letters, which must survive the UTF-8 argument path.
    const QString folder = box.contentFolder(QString::fromUtf8("M\u00fcller \u00c4rger"));
    QCOMPARE(box.run({"-add", folder}).exitCode, 0);
    QCOMPARE(box.list(dirsIni(box), "bankdirs"), QStringList{folder});
    QCOMPARE(box.list(dirsIni(box), "volumes"), QStringList{folder + "/sample.vol"});
}

void tst_Shelfwarden::removeWithBackslashes()
{
    // Folders are listed as entered, with "/"; a name given in the system's
    // native form ("\\" on Windows) removes the listed folder all the same.
    Sandbox box;
    box.set(dirsIni(box), "bankdirs", QStringList{"C:/Samples/A", "C:/Samples/B", "C:/Samples/C"});
    // "C:/Not/Listed" is not in the list; it is skipped without a dialog, and the run still exits
    // with 0.
    QCOMPARE(box.run({"-remove", QDir::toNativeSeparators("C:/Samples/A"), "C:/Samples/C", "C:/Not/Listed"}).exitCode, 0);
    QCOMPARE(box.list(dirsIni(box), "bankdirs"), QStringList{"C:/Samples/B"});
    // "/DEL" also removes folders.
    QCOMPARE(box.run({"/DEL", QDir::toNativeSeparators("C:/Samples/B")}).exitCode, 0);
    QCOMPARE(box.list(dirsIni(box), "bankdirs"), QStringList());
}

void tst_Shelfwarden::resetInCapitals()
{
    Sandbox box;
    const QString a = box.contentFolder("A");
    const QString b = box.path("work/New one");
    const QString c = box.path("work/Other");
    QDir().mkpath(b);
    QDir().mkpath(c);
    box.set(dirsIni(box), "bankdirs", QStringList{"C:/Old", a});
    // The whole list is replaced by the arguments, in argument order. "C:/Old" and a go, and
    // neither c nor b holds a volume, so "volumes" ends up empty.
    QCOMPARE(box.run({"-RESET", c, b}).exitCode, 0);
    QCOMPARE(box.list(dirsIni(box), "bankdirs"), (QStringList{c, b}));
    QCOMPARE(box.list(dirsIni(box), "volumes"), QStringList());

    // Reset with no folders empties the list.
    QCOMPARE(box.run({"-Reset"}).exitCode, 0);
    QCOMPARE(box.list(dirsIni(box), "bankdirs"), QStringList());
}

void tst_Shelfwarden::setFolderSplitOverArguments()
{
    Sandbox box;
    // The folder name has two spaces between "My" and "Custom".
    const QString folder = box.path("work/My  Custom");
    QDir().mkpath(folder + " Data");
    // Split by the shell at the spaces, and a second space lost on the way.
    QCOMPARE(box.run({"-SetFolder", box.path("work/My"), "", "Custom", "Data  "}).exitCode, 0);
    QCOMPARE(box.value(dirsIni(box), "customMatrixDir").toString(), folder + " Data");
    // The plain form writes only the user store.
    QVERIFY(!box.value(box.systemIni(Stores::dirs()), "customMatrixDir").isValid());
}

void tst_Shelfwarden::setFolderCreatesParents()
{
    Sandbox box;
    const QString folder = box.path("work/new/deeper/Custom Data");
    // None of new/deeper/Custom Data exists beforehand. The whole chain is created, and no dialog
    // is shown.
    const auto r = box.run({"/setdir", box.path("work/new/deeper/Custom"), "Data"});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.log, QStringList());
    QVERIFY(QFileInfo(folder).isDir());
    QCOMPARE(box.value(dirsIni(box), "customMatrixDir").toString(), folder);
}

void tst_Shelfwarden::setFolderThatCannotBeUsed_data()
{
    QTest::addColumn<QString>("action");
    // Three spellings of the set-folder action, user-only and user-plus-system, all expected to
    // fail the same way.
    QTest::newRow("user") << "-setfolder";
    QTest::newRow("user and system") << "-setfoldersys";
    QTest::newRow("user and system, short") << "/SETDIRSYS";
}

void tst_Shelfwarden::setFolderThatCannotBeUsed()
{
    QFETCH(QString, action);
    Sandbox box;
    // Below a regular file no folder can be made or written, not even by root.
    QFile file(box.path("work/file"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    const QString folder = box.path("work/file/Custom");
    const auto r = box.run({action, folder});
    // Exit code 1, a message on stderr with the "shelfwarden: " prefix, and a critical "Error" box
    // with no parent window.
    QCOMPARE(r.exitCode, 1);
    const QString text = QCoreApplication::translate("WScanTool", "Cannot change Custom Data Folder to %1.")
                             .arg(QDir::toNativeSeparators(folder));
    QCOMPARE(r.err, "shelfwarden: " + text + '\n');
    QCOMPARE(r.log, QStringList{"critical\t" + QCoreApplication::translate("WScanTool", "Error") + '\t'
                                + text + "\tno parent"});
    // After the failure neither the user store nor the system store holds the key.
    QVERIFY(!box.value(dirsIni(box), "customMatrixDir").isValid());
    QVERIFY(!box.value(box.systemIni(Stores::dirs()), "customMatrixDir").isValid());
}

void tst_Shelfwarden::setFolderWithoutArgumentUsesWorkingFolder()
{
    Sandbox box;
    // With no folder given, the working folder (work) is used.
    QCOMPARE(box.run({"-setdir"}).exitCode, 0);
    QCOMPARE(box.value(dirsIni(box), "customMatrixDir").toString(), box.path("work"));
}

void tst_Shelfwarden::setFolderSys_data()
{
    QTest::addColumn<QVariant>("before");
    QTest::addColumn<bool>("keepsBefore");
    // No value, a blank value, and a value that is already set.
    QTest::newRow("none set") << QVariant() << false;
    // Only spaces count as unset, so the new folder is written.
    QTest::newRow("blank") << QVariant("   ") << false;
    // An existing user value wins over the argument, and the system store receives that same kept
    // value.
    QTest::newRow("already set") << QVariant("D:/Existing Custom") << true;
}

void tst_Shelfwarden::setFolderSys()
{
    QFETCH(QVariant, before);
    QFETCH(bool, keepsBefore);
    Sandbox box;
    if (before.isValid())
        box.set(dirsIni(box), "customMatrixDir", before);
    const QString folder = box.path("work/Custom");
    QDir().mkpath(folder);

    QCOMPARE(box.run({"-setfoldersys", folder}).exitCode, 0);
    const QString expected = keepsBefore ? before.toString() : folder;
    QCOMPARE(box.value(dirsIni(box), "customMatrixDir").toString(), expected);
    QCOMPARE(box.value(box.systemIni(Stores::dirs()), "customMatrixDir").toString(), expected);
}

void tst_Shelfwarden::migrate()
{
    Sandbox box;
    box.setNative(Stores::frontend(), "daemon", "C:/daemon.exe");
    box.setNative(Stores::legacyDirs(), "customMatrixDir", "E:/Custom");
    box.setNative(Stores::legacyDirs(), "bankdirs", QStringList{"C:/a", "C:/b"});
    // An empty INI list, which migrate fills from the native store.
    box.set(box.userIni(Stores::legacyDirs()), "bankdirs", QStringList());
    box.setNative(Stores::presets(), "scantoolPresets", "00000000");
    box.set(box.userIni(Stores::presets()), "scantoolPresets", "0000000100");

    QCOMPARE(box.run({"/Migrate"}).exitCode, 0);
    QCOMPARE(box.value(box.userIni(Stores::frontend()), "daemon").toString(), QStringLiteral("C:/daemon.exe"));
    QCOMPARE(box.value(box.userIni(Stores::legacyDirs()), "customMatrixDir").toString(), QStringLiteral("E:/Custom"));
    QCOMPARE(box.list(box.userIni(Stores::legacyDirs()), "bankdirs"), (QStringList{"C:/a", "C:/b"}));
    QCOMPARE(box.value(box.userIni(Stores::presets()), "scantoolPresets").toString(), QStringLiteral("0000000100"));
    // The current folder list is not touched, but the run still rescans.
    QCOMPARE(box.list(dirsIni(box), "bankdirs"), QStringList());
    QVERIFY(box.has(dirsIni(box), "volumes"));
}

void tst_Shelfwarden::rescanIgnoresFurtherArguments_data()
{
    QTest::addColumn<QString>("action");
    // All four words behave as a rescan here: the extra folder argument is ignored.
    QTest::newRow("-rescan") << "-rescan";
    QTest::newRow("/RESCAN") << "/RESCAN";
    QTest::newRow("-init") << "-init";
    QTest::newRow("/exit") << "/exit";
}

void tst_Shelfwarden::rescanIgnoresFurtherArguments()
{
    QFETCH(QString, action);
    Sandbox box;
    const QString a = box.contentFolder("A");
    const QString b = box.contentFolder("B");
    box.set(dirsIni(box), "bankdirs", QStringList{a});
    QCOMPARE(box.run({action, b}).exitCode, 0);
    QCOMPARE(box.list(dirsIni(box), "bankdirs"), QStringList{a});
    QCOMPARE(box.list(dirsIni(box), "volumes"), QStringList{a + "/sample.vol"});
}

void tst_Shelfwarden::otherWordsShowTheWindow_data()
{
    QTest::addColumn<QStringList>("args");
    // None of these is an action word, so the window opens. "--add" with two dashes is not taken
    // as add, and "-help" with one dash is not taken as help (see helpListsEveryAction).
    QTest::newRow("no argument") << QStringList();
    QTest::newRow("reset without dash") << QStringList{"reset", "C:/x"};
    QTest::newRow("double dash") << QStringList{"--add", "C:/x"};
    QTest::newRow("unknown word") << QStringList{"-frobnicate"};
    QTest::newRow("help, one dash") << QStringList{"-help"};
}

void tst_Shelfwarden::otherWordsShowTheWindow()
{
    QFETCH(QStringList, args);
    Sandbox box;
    box.set(dirsIni(box), "bankdirs", QStringList{"C:/Listed"});
    // The harness logs each visible top-level window after 300 ms and then closes them all.
    const auto r = box.run(args, 300);
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.log.size(), 1);
    // The log line is "window", class name and title; only one window may be open.
    QVERIFY2(r.log.constFirst().startsWith("window\tWScanTool\t")
                 && r.log.constFirst().endsWith(" [Dornwick]"),
             qPrintable(r.log.constFirst()));
    // Showing the window does not change the folder list.
    QCOMPARE(box.list(dirsIni(box), "bankdirs"), QStringList{"C:/Listed"});
    // Closing the window destroyed it: it rescanned once and stored the limit.
    QVERIFY(box.has(dirsIni(box), "volumes"));
    QCOMPARE(box.value(dirsIni(box), "stretchCacheLimit").toInt(), 100);
}

void tst_Shelfwarden::unwritableStoreRefuses()
{
    Sandbox box;
    // A regular file where the stores' folder belongs: nothing can be written.
    QDir().mkpath(box.path("config"));
    // config/PXO is created as a regular file, so no store file can be created under it.
    QFile blocker(box.path("config/PXO"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString a = box.contentFolder("A");

    const auto r = box.run({"-add", a});
    QCOMPARE(r.exitCode, 1);
    // Here the run ends with exit code 1 and a "Information" box, not a critical one.
    QVERIFY2(r.err.contains(de("Administrator account is required to run Shelfwarden.")), qPrintable(r.err));
    QCOMPARE(r.log, QStringList{"information\t" + QCoreApplication::translate("WScanTool", "Information") + '\t'
                                + QCoreApplication::translate("WScanTool", "Administrator account is required to run Shelfwarden.")
                                + "\tno parent"});
    // The system store is either never created or holds no folders.
    QVERIFY(!QFile::exists(box.systemIni(Stores::dirs())) || box.list(box.systemIni(Stores::dirs()), "bankdirs").isEmpty());
}

void tst_Shelfwarden::damagedStoreIsRepaired()
{
    Sandbox box;
    const QString a = box.contentFolder("A");
    QDir().mkpath(box.path("config/PXO"));
    QFile store(dirsIni(box));
    QVERIFY(store.open(QIODevice::WriteOnly));
    // A folder list whose element count is forged far beyond its bytes.
    store.write("[General]\nbankdirs=@Variant(\\0\\0\\0\\v\\x7f\\xff\\xff\\xff\\0\\0\\0\\x2\\0\\x61)\n"
                "customMatrixDir=D:/Custom\n");
    store.close();

    // The damaged list does not fail the run: it ends up as just a, and the other key in the same
    // file survives the rewrite.
    QCOMPARE(box.run({"-add", a}).exitCode, 0);
    QCOMPARE(box.list(dirsIni(box), "bankdirs"), QStringList{a});
    QCOMPARE(box.value(dirsIni(box), "customMatrixDir").toString(), QStringLiteral("D:/Custom"));
}

void tst_Shelfwarden::helpListsEveryAction_data()
{
    QTest::addColumn<QString>("word");
    QTest::newRow("--help") << "--help";
    QTest::newRow("-h") << "-h";
    QTest::newRow("/?") << "/?";
}

void tst_Shelfwarden::helpListsEveryAction()
{
    QFETCH(QString, word);
    Sandbox box;
    // Help wins over the actions that follow it: "-add /" is not carried out.
    const auto r = box.run({word, "-add", "/"});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.err, QString());
    QCOMPARE(r.log, QStringList());
    const QStringList lines = r.out.split('\n');
    for (const char *action : {"-add", "-remove", "-reset", "-rescan", "-init", "-migrate", "-setfolder",
                               "-setfoldersys"}) {
        const auto described = std::count_if(lines.cbegin(), lines.cend(), [&](const QString &line) {
            // Each action must start exactly one line, as two spaces, the word and a space. The
            // trailing space keeps "-setfolder" from also matching the "-setfoldersys" line.
            return line.startsWith(QLatin1String("  ") + QLatin1String(action) + QLatin1Char(' '));
        });
        QVERIFY2(described == 1, action);
    }
    // Asking for help changes nothing: no store, no program path, no rescan.
    QVERIFY(!QFileInfo::exists(box.path("config/PXO")));
    QVERIFY(!QFileInfo::exists(box.path("allusers/.pxoscantool_dornwick_path")));
}

void tst_Shelfwarden::exitCodesAndMessages_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("blocked");   // store whose file cannot be written
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");   // on stderr and in a critical box; "" for none
    QTest::addColumn<QString>("messageArg"); // its %1
    QTest::addColumn<QStringList>("listed"); // the folder list afterwards

    // @A is a content folder, @file a regular file, @none a folder that is not there.
    const QStringList before{"@A"};
    QTest::newRow("add") << QStringList{"-add", "@B"} << "" << 0 << "" << "" << QStringList{"@A", "@B"};
    // Exit code 2 marks bad arguments: the valid @B is not added either, because the relative "B"
    // rejects the whole command.
    QTest::newRow("add relative") << QStringList{"-add", "@B", "B"} << "" << 2
                                  << "Cannot add %1: give the folder with its full path." << "B" << before;
    // The first bad folder is the one named, even with a valid @B after it.
    QTest::newRow("add missing") << QStringList{"/ADD", "@none", "@B"} << "" << 2
                                 << "Cannot add %1: there is no such folder." << "@none" << before;
    QTest::newRow("add a file") << QStringList{"-add", "@file"} << "" << 2
                                << "Cannot add %1: there is no such folder." << "@file" << before;
    // An empty argument is called relative, and %1 in the message is then empty.
    QTest::newRow("add empty") << QStringList{"-add", ""} << "" << 2
                               << "Cannot add %1: give the folder with its full path." << "" << before;
    // Reset reports a bad folder with the same "Cannot add" text.
    QTest::newRow("reset relative") << QStringList{"-reset", "."} << "" << 2
                                    << "Cannot add %1: give the folder with its full path." << "." << before;
    // Removing an unlisted folder is not an error: exit code 0 and no message.
    QTest::newRow("remove unlisted") << QStringList{"-remove", "@none"} << "" << 0 << "" << "" << before;
    // Exit code 1 marks a store that could not be written; the message names that store's file.
    QTest::newRow("add, list unwritable") << QStringList{"-add", "@B"} << "pxodirs_dwk" << 1
                                          << "The settings could not be saved to %1." << "@store" << before;
    QTest::newRow("remove, list unwritable") << QStringList{"-del", "@A"} << "pxodirs_dwk" << 1
                                             << "The settings could not be saved to %1." << "@store" << before;
    QTest::newRow("rescan, list unwritable") << QStringList{"-rescan"} << "pxodirs_dwk" << 1
                                             << "The settings could not be saved to %1." << "@store" << before;
    QTest::newRow("setfolder, list unwritable") << QStringList{"-setfolder", "@B"} << "pxodirs_dwk" << 1
                                                << "The settings could not be saved to %1." << "@store" << before;
    QTest::newRow("rescan, legacy store unwritable") << QStringList{"-rescan"} << "pxodirs1" << 1
                                                     << "The settings could not be saved to %1." << "@store" << before;
    // -init writes the presets store as well, so blocking it fails the run.
    QTest::newRow("presets store unwritable") << QStringList{"-init"} << "appPresets" << 1
                                              << "The settings could not be saved to %1." << "@store" << before;
}

void tst_Shelfwarden::exitCodesAndMessages()
{
    QFETCH(QStringList, args);
    QFETCH(QString, blocked);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    QFETCH(QString, messageArg);
    QFETCH(QStringList, listed);

#ifdef Q_OS_WIN
    // On Windows the legacy store is in the registry, so no folder can block it.
    if (blocked == Stores::legacyDirs())
        QSKIP("The native store is the registry here: no file can stand in its way");
#endif
    Sandbox box;
    // Placeholder names and their sandbox paths. "@store" is added below once the blocked file is
    // known.
    QMap<QString, QString> names{{"@A", box.contentFolder("A")},
                                 {"@B", box.contentFolder("B")},
                                 {"@none", box.path("work/none")},
                                 {"@file", box.path("work/A/readme.txt")}};
    // The legacy store is the native one: a .conf file here.
    const QString storeFile = blocked == Stores::legacyDirs() ? box.userNative(blocked) : box.userIni(blocked);
    names.insert("@store", QDir::toNativeSeparators(storeFile));
    // Swaps each placeholder for its path with native separators, as the messages show paths.
    const auto expand = [&](QString s) {
        for (auto it = names.cbegin(); it != names.cend(); ++it)
            s.replace(it.key(), QDir::toNativeSeparators(it.value()));
        return s;
    };
    // Turns the separators back into '/', which the arguments and stored lists use.
    const auto expandAll = [&](QStringList l) {
        for (QString &s : l)
            s = expand(s).replace('\\', '/');
        return l;
    };
    // Seeded before the store is blocked, so the list is already on disk.
    box.set(dirsIni(box), "bankdirs", expandAll({"@A"}));
    // A folder where a store's file belongs: the store reads as empty and
    // takes every write without complaint, but nothing reaches the disk.
    if (!blocked.isEmpty()) {
        // When the blocked store is the list store itself, its file is deleted first, so the
        // seeded list is gone and the list check at the end is skipped.
        if (blocked == Stores::dirs())
            QFile::remove(storeFile); // it goes, the list with it: the folder takes its place
        QDir().mkpath(storeFile + "/in-the-way");
    }
    const auto r = box.run(expandAll(args));
    QCOMPARE(r.exitCode, exitCode);
    if (message.isEmpty()) {
        QCOMPARE(r.err, QString());
        QCOMPARE(r.log, QStringList());
    } else {
        // The message is looked up in the catalogue and then %1 is filled, e.g. for "add relative"
        // %1 becomes "B".
        const QString text = de(message.toUtf8().constData()).arg(expand(messageArg));
        QVERIFY2(r.err.contains("shelfwarden: " + text), qPrintable(r.err));
        // Checked with contains, so other dialog lines may be logged alongside this one.
        QVERIFY2(r.log.contains("critical\t" + de("Error") + '\t' + text + "\tno parent"),
                 qPrintable(r.log.join('\n')));
    }
    // Skipped when the list store was blocked, since its seeded file was deleted.
    if (blocked != Stores::dirs())
        QCOMPARE(box.list(dirsIni(box), "bankdirs"), expandAll(listed));
}

void tst_Shelfwarden::overlongFoldersAreDropped()
{
    // The longest folder string a path can be is 32,767 UTF-16 units; a
    // longer stored one is damage. It goes from the store at the first load.
    Sandbox box;
    const QString a = box.contentFolder("A");
    // "/" plus 32766 characters is 32767 units, exactly the limit, so it is kept.
    const QString longest = "/" + QString(32766, 'y');
    // 3 + 8388608 units, far over the limit, so it is dropped.
    const QString overlong = "C:/" + QString(8 * 1024 * 1024, 'x');
    box.set(dirsIni(box), "bankdirs", QStringList{overlong, a, longest});
    // preloadSizes is keyed by folder, and the entry for the dropped folder goes as well.
    box.set(dirsIni(box), "preloadSizes", QVariantHash{{overlong, 2048}, {a, 4096}});

    const auto r = box.run({"-rescan"});
    QCOMPARE(r.exitCode, 0);
    // The remaining folders keep their stored order.
    QCOMPARE(box.list(dirsIni(box), "bankdirs"), (QStringList{a, longest}));
    QCOMPARE(box.value(dirsIni(box), "preloadSizes").toHash(), (QVariantHash{{a, 4096}}));
    QCOMPARE(box.list(dirsIni(box), "volumes"), QStringList{a + "/sample.vol"});
    // The file is under 100000 bytes only if the 8-million-character string is gone from disk, not
    // just from the loaded list.
    QVERIFY(QFileInfo(dirsIni(box)).size() < 100000);
}

// The test process needs no GUI; the child creates its windows on the offscreen platform.
QTEST_GUILESS_MAIN(tst_Shelfwarden)
#include "tst_shelfwarden.moc"
