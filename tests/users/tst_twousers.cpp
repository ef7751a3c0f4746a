/*
 * Runs two users' sessions of one machine by starting this same program again as child processes,
 * one per session, each with a home and per-user XDG folders of its own, while the system-scope
 * settings, the machine registry file and the program, common-data and documents folders all point
 * into one shared temporary root. A "register" session adds a content folder through the manager
 * and writes a custom data folder to the user's store and its system copy. A "report" session
 * prints "name=value" lines of what the destination page and the manager show. The test registers
 * as A, checks the shared system copy, then expects B to see none of A's folders and A to still
 * see them.
 */
#include "contentsettings.h"
#include "destinationpage.h"
#include "installerwizard.h"
#include "isolatedenvironment.h"
#include "platform.h"
#include "wscantool.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <cstring>

// Two users of one machine: each run of this program as "--as-user" is one
// user's session, with a home and settings folder of its own; the
// system-scope stores and the all-users folders are shared between them.

namespace {

// The parent puts the shared root into this variable for each child, and runAsUser reads it back,
// so both sides depend on the same name.
const char *const SharedRootVariable = "STOWKIT_TEST_SHARED_ROOT";

// One user's session: registers a content folder as an install does, or
// reports what the destination page and the manager show this user.
int runAsUser(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString shared = qEnvironmentVariable(SharedRootVariable);
    // Both formats are redirected so system-scope settings land in the shared folder whichever
    // format a store uses; this must run before any store or widget below is built.
    QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, shared + QStringLiteral("/system"));
    QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope, shared + QStringLiteral("/system"));
    Platform::setMachineRegistryFile(shared + QStringLiteral("/registry.ini"));
    Platform::setSpecialFolderOverride(Platform::SpecialFolder::ProgramFiles, shared + QStringLiteral("/programs"));
    Platform::setSpecialFolderOverride(Platform::SpecialFolder::CommonAppData, shared + QStringLiteral("/common"));
    Platform::setSpecialFolderOverride(Platform::SpecialFolder::CommonDocuments, shared + QStringLiteral("/docs"));

    // main only ensures argv[2] exists; "register" also reads argv[3] (the folder) and argv[4]
    // (the custom data folder), as the test passes them.
    const QString action = QString::fromLocal8Bit(argv[2]);
    if (action == QLatin1String("register")) {
        const QString folder = QString::fromLocal8Bit(argv[3]);
        {
            // The braces end the manager's life before the direct store writes below, so those
            // writes come after anything it does on destruction.
            WScanTool manager;
            manager.addDir(folder);
            manager.saveSettings();
            manager.refreshList();
            manager.rescan();
        }
        // What Shelfwarden's -setfoldersys leaves: the user's value and its system copy.
        const QString custom = QString::fromLocal8Bit(argv[4]);
        Stores::UserStore(Stores::dirs()).setValue(Keys::customMatrixDir(), custom);
        QSettings system(QSettings::IniFormat, QSettings::SystemScope, Stores::organization(), Stores::dirs());
        system.setValue(Keys::customMatrixDir(), custom);
        {
            // Only this user's frontend store gets lastInstallDir, so another user's destination
            // page never starts from this folder.
            Stores::UserStore frontend(Stores::frontend());
            frontend.setValue(QStringLiteral("lastInstallDir"), folder);
        }
        return 0;
    }

    // "report": one line per thing the user sees.
    QStringList lines;
    {
        InstallerWizard wizard;
        DestinationPage *page = wizard.destinationPage;
        // The page is reloaded before its combo box is read, so the list reflects the stores as
        // this session sees them.
        page->reloadDirs();
        QStringList listed;
        // Items are joined with '|'; an empty combo box gives an empty value, which the test
        // compares with QString().
        for (int i = 0; i < page->comboDirs->count(); ++i)
            listed << page->comboDirs->itemText(i);
        lines << QStringLiteral("destination list=") + listed.join(QLatin1Char('|'))
              << QStringLiteral("existing choice=") + (page->radioExisting->isEnabled() ? "on" : "off")
              << QStringLiteral("new folder=") + page->leFolder->text();
    }
    {
        WScanTool manager;
        lines << QStringLiteral("manager list=") + manager.folderList().join(QLatin1Char('|'))
              << QStringLiteral("custom data folder=") + QDir::fromNativeSeparators(manager.customDir->text());
    }
    // The report is written to stdout in one piece with a final newline; the parent reads it only
    // after the child has exited.
    std::fputs(qPrintable(lines.join(QLatin1Char('\n')) + QLatin1Char('\n')), stdout);
    return 0;
}

class Machine
{
public:
    Machine()
    {
        // Shared folders plus one home per user; "A/Library" is the folder user A registers,
        // "B/Library" is never registered.
        for (const char *sub : { "system", "programs", "common", "docs", "allusers", "A", "B", "A/Library", "B/Library" })
            QDir().mkpath(m_root.filePath(QLatin1String(sub)));
    }

    QString path(const QString &sub) const { return m_root.filePath(sub); }

    // Runs one session of user "A" or "B"; its standard output.
    QString session(const QString &user, const QStringList &arguments)
    {
        const QString home = path(user);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Each variable points into the user's own home, which keeps the per-user stores of A and
        // B apart.
        const struct { const char *name; const char *sub; } own[] = {
            { "HOME", "home" }, { "XDG_CONFIG_HOME", "config" }, { "XDG_DATA_HOME", "data" },
            { "XDG_CACHE_HOME", "cache" }, { "XDG_RUNTIME_DIR", "runtime" },
        };
        for (const auto &v : own) {
            QDir().mkpath(home + QLatin1Char('/') + QLatin1String(v.sub));
            env.insert(QLatin1String(v.name), home + QLatin1Char('/') + QLatin1String(v.sub));
        }
        // The runtime folder is restricted to its owner, since Qt warns about an XDG_RUNTIME_DIR
        // with other permissions.
        QFile::setPermissions(home + QStringLiteral("/runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        env.insert(QStringLiteral("XDG_CONFIG_DIRS"), path(QStringLiteral("system")));
        env.insert(QStringLiteral("ALLUSERSPROFILE"), path(QStringLiteral("allusers")));
        env.insert(QLatin1String(SharedRootVariable), m_root.path());
        // Offscreen lets the child build widgets without a display.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

        QProcess p;
        p.setProcessEnvironment(env);
        // Re-runs this executable; main sees "--as-user" and hands over to runAsUser.
        p.start(QCoreApplication::applicationFilePath(), QStringList{ QStringLiteral("--as-user") } + arguments);
        // After a 120-second timeout, a crash or a nonzero exit, the error is kept and an empty
        // string is returned; m_error is never cleared, so a later error() check still reports the
        // first failure.
        if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            m_error = QStringLiteral("session of %1 failed: %2").arg(user, QString::fromLocal8Bit(p.readAllStandardError()));
            return QString();
        }
        return QString::fromLocal8Bit(p.readAllStandardOutput());
    }
    QString error() const { return m_error; }

private:
    QTemporaryDir m_root;
    QString m_error;
};

// Returns what follows "name=" on the first matching line; "<missing>" keeps an absent line apart
// from an empty value, e.g. "manager list=" gives "" but no such line gives "<missing>".
QString line(const QString &report, const QString &name)
{
    for (const QString &l : report.split(QLatin1Char('\n'))) {
        if (l.startsWith(name + QLatin1Char('=')))
            return l.mid(name.size() + 1);
    }
    return QStringLiteral("<missing>");
}

} // namespace

class tst_TwoUsers : public QObject
{
    Q_OBJECT

private slots:
    void secondUserSeesOnlyOwnFolders();
};

void tst_TwoUsers::secondUserSeesOnlyOwnFolders()
{
    Machine machine;
    const QString libraryA = machine.path(QStringLiteral("A/Library"));
    const QString customA = machine.path(QStringLiteral("docs"));
    machine.session(QStringLiteral("A"), { QStringLiteral("register"), libraryA, customA });
    QVERIFY2(machine.error().isEmpty(), qPrintable(machine.error()));

    // The first user's folders did reach the shared system copy...
    const QSettings system(machine.path(QStringLiteral("system/PXO/pxodirs_dwk.ini")), QSettings::IniFormat);
    // The registered folder list reached the system-scope copy inside the shared "system" folder.
    QCOMPARE(system.value(QStringLiteral("bankdirs")).toStringList(), QStringList{ libraryA });

    // ...yet the second user, who has never registered a folder, sees none of them.
    const QString reportB = machine.session(QStringLiteral("B"), { QStringLiteral("report") });
    QVERIFY2(machine.error().isEmpty(), qPrintable(machine.error()));
    QCOMPARE(line(reportB, QStringLiteral("destination list")), QString());
    QCOMPARE(line(reportB, QStringLiteral("existing choice")), QStringLiteral("off"));
    // With no folder of its own, B is offered a default below the shared programs folder, shown
    // with native separators.
    QCOMPARE(line(reportB, QStringLiteral("new folder")),
             QDir::toNativeSeparators(machine.path(QStringLiteral("programs/dornwick-software/dornwick-Sarvok-vavadezur"))));
    QCOMPARE(line(reportB, QStringLiteral("manager list")), QString());
    // B's custom data folder falls back to a default below the shared documents folder, not to
    // customA, although A wrote customA into the system scope.
    QCOMPARE(line(reportB, QStringLiteral("custom data folder")), machine.path(QStringLiteral("docs/PXO Custom Data")));

    // The first user still sees what was registered.
    const QString reportA = machine.session(QStringLiteral("A"), { QStringLiteral("report") });
    QVERIFY2(machine.error().isEmpty(), qPrintable(machine.error()));
    // The combo box shows native separators, whereas the manager list keeps libraryA as written.
    QCOMPARE(line(reportA, QStringLiteral("destination list")), QDir::toNativeSeparators(libraryA));
    QCOMPARE(line(reportA, QStringLiteral("existing choice")), QStringLiteral("on"));
    QCOMPARE(line(reportA, QStringLiteral("manager list")), libraryA);
    QCOMPARE(line(reportA, QStringLiteral("custom data folder")), customA);
}

int main(int argc, char **argv)
{
    // argc >= 3 guarantees argv[2], the action, exists before runAsUser reads it.
    if (argc >= 3 && std::strcmp(argv[1], "--as-user") == 0)
        return runAsUser(argc, argv);
    // The test's own process keeps away from every real store too.
    static IsolatedEnvironment env;
    QApplication app(argc, argv);
    tst_TwoUsers test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_twousers.moc"
