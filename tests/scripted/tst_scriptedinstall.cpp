// Runs the real stowmaster program, as a script on a studio machine would:
// silent installs, exit codes, the install log, verify and repair.
#include "installedfiles.h"
#include "isolatedenvironment.h"
#include "packagebuilder.h"
#include "packagedescription.h"

#include <QDateTime>
#include <QDirIterator>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

#include <memory>

// Constructed at file scope, so it is in place before the application object and before any test
// runs; defaultLog, contentFolders and the ini files below are all found through it.
static IsolatedEnvironment isolated;

namespace {

using FileMap = QMap<QString, QByteArray>;

// The program under test, its path fixed at build time by STOWMASTER_BINARY.
const QString Binary = QStringLiteral(STOWMASTER_BINARY);

// Deterministic pseudo-random bytes: the seed is mixed into a 32-bit state, three xor-shifts
// advance it per byte and the top eight bits become the byte. Seed 0 still starts from 7, not from
// the all-zero state in which the shifts would give only zeros, and the same seed gives the same
// bytes on every call.
QByteArray noise(int size, int seed)
{
    QByteArray b(size, Qt::Uninitialized);
    quint32 x = quint32(seed) * 2654435761u + 7;
    for (int i = 0; i < size; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b[i] = char(x >> 24);
    }
    return b;
}

// Creates the parent folders first; returns true only if the file opened and every byte was
// written.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// An unreadable file gives an empty array, the same as an empty file.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every file below root, relative, sorted.
QStringList filesBelow(const QString &root)
{
    // Hidden files count but folders do not, so an empty folder never shows; the sort puts the
    // list in the order of a FileMap's keys for direct comparison.
    QStringList out;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(root).relativeFilePath(it.next());
    out.sort();
    return out;
}

struct Run
{
    // The defaults stand for a program that never started: stowmaster returns them unchanged in
    // that case, and VERIFY_RUN rejects a crash exit.
    int exitCode = -1;
    QProcess::ExitStatus status = QProcess::CrashExit;
    QString out;
    QString err;
};

// A text as the program shows it, from the same German catalogue.
QString de(const char *context, const char *text)
{
    // Looks the text up through the installed translators, so after initTestCase it gives the
    // German wording the program prints and logs.
    return QCoreApplication::translate(context, text);
}

// A package built from files; media is the folder of its package.info.
struct Package
{
    // The folder of package.info, which may lie below output; for the two-disc package output also
    // holds a DVD2 folder.
    QString media;
    QString output;
    // The source files by relative path: the contents an install must reproduce.
    FileMap files;
};

} // namespace

class tst_ScriptedInstall : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Runs before each test, giving it a fresh work folder, emptied stores and no default log.
    void init();

    void silentInstallTwoDiscs();
    void windowsSpellings();
    void refusedWithoutAgreement();
    void missingSecondDisc();
    void notEnoughSpace_data();
    void notEnoughSpace();
    void exitCodes_data();
    void exitCodes();
    void helpListsOptions();
    void cancelledBySignalRollsBack();
    void wizardRunStillStartsTheWizard();
    void verify();
    void repairFixesOnlyDamagedFiles();
    void repairOfIntactLibraryChangesNothing();
    void multiFolderIndex_data();
    void multiFolderIndex();
    void verifyAndRepairMultiFolderIndex();

private:
    // Runs the program with args and collects its exit and both output streams; whileRunning, if
    // given, gets the live process once it has started.
    Run stowmaster(const QStringList &args, const std::function<void(QProcess &)> &whileRunning = {});
    Package build(const QString &name, const FileMap &files, const QString &agreement, qint64 containerLimit,
                  qint64 discCapacity);
    // Paths below the work folder, which init replaces for every test.
    QString destination(const QString &name) const { return m_work->filePath(name); }
    QString defaultLog() const { return isolated.root() + QStringLiteral("/data/PXO/stowmaster.log"); }
    QStringList contentFolders() const;

    // Lives for the whole test case and holds every built package, unlike m_work.
    QTemporaryDir m_packages;
    Package m_twoDisc;
    // A pointer so that init can replace it, which deletes the previous test's folder with
    // everything installed there.
    std::unique_ptr<QTemporaryDir> m_work;
    // A member, so the translator outlives its installation in initTestCase.
    QTranslator m_translator;
};

void tst_ScriptedInstall::initTestCase()
{
    // The program always speaks German; the expected texts are taken from
    // the same catalogue.
    QVERIFY(m_translator.load(QStringLiteral(":/stowkit_de.qm")));
    QCoreApplication::installTranslator(&m_translator);

    // Three files of 100000 bytes, one of 5000 and a short text.
    FileMap files{ { QStringLiteral("Piano/1.wav"), noise(100000, 1) },
                   { QStringLiteral("Piano/2.wav"), noise(100000, 2) },
                   { QStringLiteral("Piano/Release/3.wav"), noise(100000, 3) },
                   { QStringLiteral("Piano/Release/4.wav"), noise(5000, 4) },
                   { QStringLiteral("readme.txt"), QByteArray("Grand piano\n") } };
    // A container limit of 100000 bytes and a disc capacity of 150000 spread these files over
    // several containers and more than one disc, which the next line and missingSecondDisc rely
    // on.
    m_twoDisc = build(QStringLiteral("twodisc"), files, QStringLiteral("<p>Terms</p>"), 100000, 150000);
    QVERIFY(QFileInfo(m_twoDisc.output + QStringLiteral("/DVD2")).isDir());
}

void tst_ScriptedInstall::init()
{
    m_work = std::make_unique<QTemporaryDir>();
    // Earlier tests register folders; the emptiness checks on contentFolders in later tests need
    // this.
    isolated.clearStores();
    // The default log is appended to across runs, so each test starts without it and reads only
    // its own lines; windowsSpellings checks that it stays absent.
    QFile::remove(defaultLog());
}

Package tst_ScriptedInstall::build(const QString &name, const FileMap &files, const QString &agreement,
                                   qint64 containerLimit, qint64 discCapacity)
{
    Package p;
    p.files = files;
    // Source and output folders are named after name inside m_packages, which lasts the whole test
    // case, so each call needs its own name; notEnoughSpace and multiFolderIndex add a
    // row-specific part for this.
    const QString source = m_packages.filePath(name + QStringLiteral("-src"));
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        writeFile(source + QLatin1Char('/') + it.key(), it.value());
    PackageOptions o;
    o.sourceDir = source;
    o.outputDir = m_packages.filePath(name);
    o.title = QStringLiteral("Package ") + name;
    o.productName = name;
    o.agreementText = agreement;
    o.containerLimit = containerLimit;
    o.discCapacity = discCapacity;
    PackageBuilder builder(o);
    // A failed build only warns here; the test then fails later, when the program finds no
    // package.
    if (!builder.build())
        qWarning("%s", qPrintable(builder.errorString()));
    p.output = o.outputDir;
    // The folder where package.info ended up, which is what --media is given.
    p.media = builder.packageInfoFolder();
    return p;
}

Run tst_ScriptedInstall::stowmaster(const QStringList &args, const std::function<void(QProcess &)> &whileRunning)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Command-line runs need no display and no platform chosen for them.
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    process.setProcessEnvironment(env);
    process.start(Binary, args);
    Run r;
    // If the program cannot start, the default Run is returned, which every VERIFY_RUN rejects.
    if (!process.waitForStarted())
        return r;
    // Called before waiting, so it acts on the running process; cancelledBySignalRollsBack sends
    // its signal from here.
    if (whileRunning)
        whileRunning(process);
    // Up to ten minutes for the run; exit code and status are read afterwards either way.
    process.waitForFinished(600000);
    r.exitCode = process.exitCode();
    r.status = process.exitStatus();
    // Both streams are decoded with the local 8-bit encoding.
    r.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(process.readAllStandardError());
    return r;
}

QStringList tst_ScriptedInstall::contentFolders() const
{
    // The registered content folders: the bankdirs list in the pxodirs_dwk ini file of the
    // isolated environment.
    QSettings s(isolated.iniFile(QStringLiteral("pxodirs_dwk")), QSettings::IniFormat);
    return s.value(QStringLiteral("bankdirs")).toStringList();
}

// Passes only on a normal exit with the expected code; on failure it shows the code and both
// output streams, which carry the program's reason.
#define VERIFY_RUN(run, code)                                                                          \
    QVERIFY2((run).status == QProcess::NormalExit && (run).exitCode == (code),                         \
             qPrintable(QStringLiteral("exit %1\nstdout:\n%2\nstderr:\n%3")                            \
                            .arg((run).exitCode).arg((run).out, (run).err)))

void tst_ScriptedInstall::silentInstallTwoDiscs()
{
    const QString dest = destination(QStringLiteral("Library"));
    // A silent install from the first disc's media, with the package's agreement accepted on the
    // command line.
    const Run r = stowmaster({ QStringLiteral("--silent"), QStringLiteral("--dir"), dest, QStringLiteral("--media"),
                               m_twoDisc.media, QStringLiteral("--accept-agreement") });
    VERIFY_RUN(r, 0);

    // Byte for byte, after undoing the installed files' scrambling.
    QCOMPARE(filesBelow(dest), QStringList(m_twoDisc.files.keys()));
    // The file list must match the source exactly, and each file's content is compared after
    // readInstalledFile.
    for (auto it = m_twoDisc.files.cbegin(); it != m_twoDisc.files.cend(); ++it)
        QVERIFY2(readInstalledFile(dest + QLatin1Char('/') + it.key()) == it.value(), qPrintable(it.key()));

    // One progress line per container, and nothing about single files.
    PackageDescription d;
    QCOMPARE(PackageDescription::read(readFile(m_twoDisc.media + QStringLiteral("/package.info")), &d),
             PackageDescription::Ok);
    // The limits set in initTestCase make at least three containers.
    QVERIFY(d.containerFiles.size() >= 3);
    for (const QString &container : qAsConst(d.containerFiles))
        QCOMPARE(r.out.count(container), 1);
    // The name of a single file must not appear on stdout.
    QVERIFY(!r.out.contains(QStringLiteral("1.wav")));

    // Registered as after a wizard install.
    const QStringList folders = contentFolders();
    // Compared by canonical path, the form the folder is expected in; the failure message lists
    // what was registered.
    QVERIFY2(folders.contains(QFileInfo(dest).canonicalFilePath()), qPrintable(folders.join(QLatin1Char(','))));
    QSettings frontend(isolated.iniFile(QStringLiteral("pxofrontend")), QSettings::IniFormat);
    // The frontend's last install folder is set to the same canonical path.
    QCOMPARE(frontend.value(QStringLiteral("lastInstallDir")).toString(), QFileInfo(dest).canonicalFilePath());

    // The log: start, package, media, destination, containers, files, outcome, time.
    const QString log = QString::fromUtf8(readFile(defaultLog()));
    // Each expected log line is the German text, filled in the way the program fills it.
    QVERIFY2(log.contains(de("InstallLog", "Installing: %1").arg(QStringLiteral("Package twodisc"))), qPrintable(log));
    QVERIFY(log.contains(de("InstallLog", "Media: %1").arg(QDir::toNativeSeparators(m_twoDisc.media))));
    QVERIFY(log.contains(de("InstallLog", "Destination: %1").arg(QDir::toNativeSeparators(dest))));
    for (const QString &container : qAsConst(d.containerFiles))
        QVERIFY(log.contains(container));
    // Every file has its own Writing line, with native separators.
    for (const QString &file : m_twoDisc.files.keys())
        QVERIFY2(log.contains(de("InstallerWizard", "Writing %1...").arg(QDir::toNativeSeparators(file))), qPrintable(file));
    QVERIFY(log.contains(de("InstallLog", "Result: installation completed")));
    // Turns the translated template into a pattern: escape renders each % as \%, so \%1 becomes
    // any number of digits and \%2 and \%3 two digits each; an elapsed time such as 0:00:03 in the
    // template's layout then matches.
    QString elapsed = QRegularExpression::escape(de("InstallLog", "Elapsed time: %1:%2:%3"));
    elapsed.replace(QStringLiteral("\\%1"), QStringLiteral("\\d+")).replace(QStringLiteral("\\%2"), QStringLiteral("\\d\\d"))
        .replace(QStringLiteral("\\%3"), QStringLiteral("\\d\\d"));
    QVERIFY2(log.contains(QRegularExpression(elapsed)), qPrintable(elapsed));
    // The destination page's registration step is logged in a silent run too.
    QVERIFY(log.contains(de("DestinationPage", "Adding path to repository...")));
}

void tst_ScriptedInstall::windowsSpellings()
{
    const QString dest = destination(QStringLiteral("Win"));
    const QString logFile = m_work->filePath(QStringLiteral("logs/setup.log"));
    // Upper-case /SILENT and /DIR=, a lower-case /log= and a --media= form, mixed in one command
    // line.
    const Run r = stowmaster({ QStringLiteral("/SILENT"), QStringLiteral("/DIR=") + dest, QStringLiteral("/log=") + logFile,
                               QStringLiteral("--media=") + m_twoDisc.media, QStringLiteral("--accept-agreement") });
    VERIFY_RUN(r, 0);
    QCOMPARE(filesBelow(dest), QStringList(m_twoDisc.files.keys()));
    // The log goes to the /log= file and not to the default place.
    QVERIFY(readFile(logFile).contains("readme.txt"));
    QVERIFY(!QFile::exists(defaultLog()));
}

void tst_ScriptedInstall::refusedWithoutAgreement()
{
    const QString dest = destination(QStringLiteral("Refused"));
    const Run r = stowmaster({ QStringLiteral("--silent"), QStringLiteral("--dir"), dest, QStringLiteral("--media"),
                               m_twoDisc.media });
    // Exit 2 is a refusal; the error names the option that would allow the install.
    VERIFY_RUN(r, 2);
    QVERIFY(r.err.contains(QStringLiteral("--accept-agreement")));
    // Refused before anything is created or registered.
    QVERIFY(!QFileInfo::exists(dest));
    QVERIFY(contentFolders().isEmpty());

    // A package without an agreement text needs no acceptance.
    const Package plain = build(QStringLiteral("plain"), { { QStringLiteral("a.bin"), noise(100, 5) } }, QString(), 0, 0);
    // No agreement text and no limits, so this install runs without --accept-agreement.
    const Run ok = stowmaster({ QStringLiteral("--silent"), QStringLiteral("--dir"), dest, QStringLiteral("--media"), plain.media });
    VERIFY_RUN(ok, 0);
    // first() is the single file's content.
    QCOMPARE(readInstalledFile(dest + QStringLiteral("/a.bin")), plain.files.first());
}

void tst_ScriptedInstall::missingSecondDisc()
{
    // Only the top-level files of the first disc's media are copied into a folder named DVD1, so
    // the containers on the second disc cannot be found.
    QTemporaryDir copy;
    const QString disc1 = copy.filePath(QStringLiteral("DVD1"));
    QDir().mkpath(disc1);
    for (const QString &name : QDir(m_twoDisc.media).entryList(QDir::Files))
        QVERIFY(QFile::copy(m_twoDisc.media + QLatin1Char('/') + name, disc1 + QLatin1Char('/') + name));
    PackageDescription d;
    PackageDescription::read(readFile(disc1 + QStringLiteral("/package.info")), &d);

    const QString dest = destination(QStringLiteral("Short"));
    const Run r = stowmaster({ QStringLiteral("--silent"), QStringLiteral("--dir"), dest, QStringLiteral("--media"), disc1,
                               QStringLiteral("--accept-agreement") });
    VERIFY_RUN(r, 1);
    // The message names the disc and the container; nothing was asked.
    int firstOnDisc2 = 0;
    // Finds the first container whose disc name differs from the first one's; discNames runs
    // parallel to containerFiles, and the DVD2 folder checked in initTestCase means such an entry
    // exists.
    while (d.discNames.at(firstOnDisc2) == d.discNames.first())
        ++firstOnDisc2;
    QVERIFY2(r.err.contains(d.discNames.at(firstOnDisc2)) && r.err.contains(d.containerFiles.at(firstOnDisc2)), qPrintable(r.err));
    // Rolled back: the folder the run created is gone with everything in it.
    QVERIFY2(!QFileInfo::exists(dest), qPrintable(filesBelow(dest).join(QLatin1Char(','))));
    QVERIFY(contentFolders().isEmpty());

    const QString log = QString::fromUtf8(readFile(defaultLog()));
    // A silent run cannot ask, but the log records where input would have been needed.
    QVERIFY(log.contains(de("InstallLog", "Input requested")));
    QVERIFY(log.contains(de("ProgressPage", "Deleting installed files...")));
    // The deletion is logged per file with its absolute native path; Piano/1.wav was written
    // before the failure.
    QVERIFY(log.contains(de("ProgressPage", "Deleting %1...")
                             .arg(QDir::toNativeSeparators(QFileInfo(dest).absoluteFilePath() + QStringLiteral("/Piano/1.wav")))));
    // The outcome line is the failure text, never the completed one.
    QVERIFY(log.contains(de("InstallLog", "Result: installation failed; the files written are deleted")));
    QVERIFY(!log.contains(de("InstallLog", "Result: installation completed")));
}

void tst_ScriptedInstall::notEnoughSpace_data()
{
    QTest::addColumn<bool>("ignoreSpace");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("refused") << false << 1;
    QTest::newRow("--ignore-space") << true << 0;
}

void tst_ScriptedInstall::notEnoughSpace()
{
    QFETCH(bool, ignoreSpace);
    QFETCH(int, exitCode);

    // A package that claims two petabytes: no disk has room for it.
    const Package p = build(QStringLiteral("huge") + QString::number(ignoreSpace),
                            { { QStringLiteral("a.bin"), noise(100, 6) } }, QString(), 0, 0);
    const QString info = p.media + QStringLiteral("/package.info");
    PackageDescription d;
    QCOMPARE(PackageDescription::read(readFile(info), &d), PackageDescription::Ok);
    // Only the claimed size changes; the description is written back over package.info with write.
    d.installedSizeMB = 2000000000;
    QVERIFY(writeFile(info, d.write()));

    const QString dest = destination(QStringLiteral("Full"));
    QStringList args{ QStringLiteral("--silent"), QStringLiteral("--dir"), dest, QStringLiteral("--media"), p.media };
    if (ignoreSpace)
        args << QStringLiteral("--ignore-space");
    const Run r = stowmaster(args);
    VERIFY_RUN(r, exitCode);
    // In both rows stderr names the absolute native destination, whether the run is refused or
    // goes on.
    QVERIFY2(r.err.contains(QDir::toNativeSeparators(QFileInfo(dest).absoluteFilePath())), qPrintable(r.err));
    // With --ignore-space the file is installed despite the claimed size.
    QCOMPARE(QFileInfo::exists(dest + QStringLiteral("/a.bin")), ignoreSpace);
    // The folder the check created is not left behind when nothing is installed.
    QCOMPARE(QFileInfo::exists(dest), ignoreSpace);
}

// exitCodes replaces the upper-case words with paths: MEDIA with the two-disc media, DEST with a
// folder not yet created, WORK with the test's work folder and GARBAGE with a folder whose
// package.info is not a package.
void tst_ScriptedInstall::exitCodes_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");

    const QString media = QStringLiteral("MEDIA");
    const QString dir = QStringLiteral("DEST");
    // Help in each spelling exits with 0.
    QTest::newRow("--help") << QStringList{ QStringLiteral("--help") } << 0;
    QTest::newRow("/?") << QStringList{ QStringLiteral("/?") } << 0;
    QTest::newRow("-h") << QStringList{ QStringLiteral("-h") } << 0;
    QTest::newRow("install") << QStringList{ QStringLiteral("--silent"), QStringLiteral("--dir"), dir, QStringLiteral("--media"), media, QStringLiteral("--accept-agreement") } << 0;
    // WORK exists but holds no installed library, so verify fails with 1 rather than being
    // refused.
    QTest::newRow("verify of nothing installed") << QStringList{ QStringLiteral("--verify"), QStringLiteral("--dir"), QStringLiteral("WORK"), QStringLiteral("--media"), media } << 1;
    QTest::newRow("unknown option") << QStringList{ QStringLiteral("--bogus") } << 2;
    // An argument that is no option is refused.
    QTest::newRow("stray argument") << QStringList{ QStringLiteral("--silent"), QStringLiteral("--dir"), dir, QStringLiteral("extra") } << 2;
    QTest::newRow("--silent without --dir") << QStringList{ QStringLiteral("--silent"), QStringLiteral("--media"), media } << 2;
    QTest::newRow("two modes") << QStringList{ QStringLiteral("--silent"), QStringLiteral("--verify"), QStringLiteral("--dir"), dir } << 2;
    QTest::newRow("--dir without a mode") << QStringList{ QStringLiteral("--dir"), dir } << 2;
    QTest::newRow("--dir twice") << QStringList{ QStringLiteral("--silent"), QStringLiteral("--dir"), dir, QStringLiteral("--dir"), dir } << 2;
    QTest::newRow("--only with --verify") << QStringList{ QStringLiteral("--verify"), QStringLiteral("--dir"), dir, QStringLiteral("--only"), QStringLiteral("x") } << 2;
    // WORK has no package.info at its top, so there is no package to install.
    QTest::newRow("no package") << QStringList{ QStringLiteral("--silent"), QStringLiteral("--dir"), dir, QStringLiteral("--media"), QStringLiteral("WORK") } << 2;
    QTest::newRow("package.info garbage") << QStringList{ QStringLiteral("--silent"), QStringLiteral("--dir"), dir, QStringLiteral("--media"), QStringLiteral("GARBAGE") } << 2;
    // DEST is never created, and verifying a folder that does not exist is refused rather than
    // failed.
    QTest::newRow("verify of missing folder") << QStringList{ QStringLiteral("--verify"), QStringLiteral("--dir"), dir, QStringLiteral("--media"), media } << 2;
    // WORK is a folder, so no log file can be opened there.
    QTest::newRow("log that cannot be written") << QStringList{ QStringLiteral("--silent"), QStringLiteral("--dir"), dir, QStringLiteral("--media"), media, QStringLiteral("--accept-agreement"), QStringLiteral("--log"), QStringLiteral("WORK") } << 2;
    // A destination below the media ends with 1, not with the 2 of the refusals above.
    QTest::newRow("destination inside the media") << QStringList{ QStringLiteral("--silent"), QStringLiteral("--dir"), QStringLiteral("MEDIA/sub"), QStringLiteral("--media"), media, QStringLiteral("--accept-agreement") } << 1;
    // 3 (cancelled): cancelledBySignalRollsBack.
}

void tst_ScriptedInstall::exitCodes()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);

    const QString garbage = m_work->filePath(QStringLiteral("garbage"));
    // Written for every row, so GARBAGE names an existing package.info that cannot be read as a
    // package.
    QVERIFY(writeFile(garbage + QStringLiteral("/package.info"), QByteArray("\0\0\0\x10not a package", 17)));
    // Substitutes the paths in each argument, including inside MEDIA/sub.
    for (QString &a : args) {
        a.replace(QStringLiteral("MEDIA"), m_twoDisc.media);
        a.replace(QStringLiteral("DEST"), destination(QStringLiteral("Dest")));
        a.replace(QStringLiteral("WORK"), m_work->path());
        a.replace(QStringLiteral("GARBAGE"), garbage);
    }
    const Run r = stowmaster(args);
    VERIFY_RUN(r, exitCode);
    if (exitCode == 2)
        QVERIFY2(!r.err.trimmed().isEmpty(), "a refusal says why");
    // No failing or refused run may leave the destination behind.
    if (exitCode != 0)
        QVERIFY(!QFileInfo::exists(destination(QStringLiteral("Dest"))));
}

void tst_ScriptedInstall::helpListsOptions()
{
    const Run r = stowmaster({ QStringLiteral("--help") });
    VERIFY_RUN(r, 0);
    // Each long option and each Windows spelling must appear; the ten long options in this list
    // each start a line with two spaces, as counted below.
    for (const char *option : { "--silent", "--dir", "--accept-agreement", "--media", "--ignore-space", "--only",
                                "--log", "--verify", "--repair", "--help", "/SILENT", "/DIR=", "/LOG=", "/?" }) {
        QVERIFY2(r.out.contains(QLatin1String(option)), option);
    }
    // One line per option.
    QCOMPARE(r.out.split(QLatin1Char('\n')).filter(QRegularExpression(QStringLiteral("^  --"))).size(), 10);
    QVERIFY(r.err.isEmpty());
}

void tst_ScriptedInstall::cancelledBySignalRollsBack()
{
#ifndef Q_OS_UNIX
    QSKIP("SIGTERM is a Unix signal");
#else
    // Large enough that the install is still running when the signal arrives.
    FileMap files;
    // Four 16 MiB files with an 8 MiB container limit give many containers.
    for (int i = 0; i < 4; ++i)
        files.insert(QStringLiteral("Big/%1.wav").arg(i), noise(16 * 1024 * 1024, 10 + i));
    const Package big = build(QStringLiteral("big"), files, QString(), 8 * 1024 * 1024, 0);
    const QString dest = destination(QStringLiteral("Cancelled"));
    const Run r = stowmaster({ QStringLiteral("--silent"), QStringLiteral("--dir"), dest, QStringLiteral("--media"), big.media },
                             [](QProcess &p) {
                                 // The first container line: the engine is copying.
                                 while (!p.canReadLine() && p.waitForReadyRead(60000)) {
                                 }
                                 // Sent once a complete line has arrived, or after 60 s without
                                 // output; on Unix terminate delivers SIGTERM.
                                 p.terminate();
                             });
    // 3 is the exit code of a cancelled run.
    VERIFY_RUN(r, 3);
    // The rollback removes the destination, which the run created, with everything in it.
    QVERIFY2(!QFileInfo::exists(dest), qPrintable(filesBelow(dest).join(QLatin1Char(','))));
    QVERIFY(contentFolders().isEmpty());
    const QString log = QString::fromUtf8(readFile(defaultLog()));
    QVERIFY2(log.contains(de("InstallLog", "Result: installation cancelled; the files written are deleted")), qPrintable(log));
#endif
}

void tst_ScriptedInstall::wizardRunStillStartsTheWizard()
{
    // Qt's own options are still the application's; no option of ours means
    // the wizard, which here finds no package beside the program and asks
    // for one. Offscreen, with a timeout: only its start is checked.
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Offscreen, so the wizard can start without a display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(env);
    // -style fusion is a Qt option, not the program's, so the program still starts the wizard.
    process.start(Binary, { QStringLiteral("-style"), QStringLiteral("fusion") });
    QVERIFY(process.waitForStarted());
    // The wizard's message boxes are logged as well: the first one is the
    // request to locate package.info, which then waits for an answer.
    const QString expected = de("InstallLog", "Message") + QStringLiteral(" \"") + de("InstallerWizard", "Setup") + QLatin1Char('"');
    QTRY_VERIFY_WITH_TIMEOUT(QString::fromUtf8(readFile(defaultLog())).contains(expected), 60000);
    // Still running: the message box waits for an answer that never comes, so the process is
    // killed.
    QCOMPARE(process.state(), QProcess::Running);
    process.kill();
    process.waitForFinished();
}

void tst_ScriptedInstall::verify()
{
    const QString dest = destination(QStringLiteral("Verified"));
    VERIFY_RUN(stowmaster({ QStringLiteral("--silent"), QStringLiteral("--dir"), dest, QStringLiteral("--media"),
                            m_twoDisc.media, QStringLiteral("--accept-agreement") }), 0);
    // The same arguments verify the same library twice, before and after it is damaged.
    const QStringList verifyArgs{ QStringLiteral("--verify"), QStringLiteral("--dir"), dest, QStringLiteral("--media"), m_twoDisc.media };

    Run r = stowmaster(verifyArgs);
    VERIFY_RUN(r, 0);
    const QString summary = de("LibraryVerifier", "%1 files checked: %2 missing, %3 damaged, %4 extra.");
    // Five files, none missing, damaged or extra.
    QVERIFY2(r.out.contains(summary.arg(5).arg(0).arg(0).arg(0)), qPrintable(r.out));

    // Verify writes nothing.
    const QDateTime before = QFileInfo(dest + QStringLiteral("/Piano/1.wav")).lastModified();
    QVERIFY(QFile::remove(dest + QStringLiteral("/Piano/2.wav")));
    QByteArray third = readFile(dest + QStringLiteral("/Piano/Release/3.wav"));
    // Flips the lowest bit of byte 12345 of the file as stored on disk; the report names that very
    // offset.
    third[12345] = char(third.at(12345) ^ 0x01);
    QVERIFY(writeFile(dest + QStringLiteral("/Piano/Release/3.wav"), third));
    r = stowmaster(verifyArgs);
    // Any missing or damaged file makes verify exit with 1.
    VERIFY_RUN(r, 1);
    QVERIFY(r.out.contains(de("LibraryVerifier", "Missing: %1").arg(QDir::toNativeSeparators(QStringLiteral("Piano/2.wav")))));
    QVERIFY2(r.out.contains(de("LibraryVerifier", "Damaged: %1 (first difference at byte %2)")
                                .arg(QDir::toNativeSeparators(QStringLiteral("Piano/Release/3.wav"))).arg(12345)),
             qPrintable(r.out));
    QVERIFY(r.out.contains(summary.arg(5).arg(1).arg(1).arg(0)));
    // Verify does not put back the missing file.
    QVERIFY(!QFileInfo::exists(dest + QStringLiteral("/Piano/2.wav")));
    // 1.wav, untouched by the damage, keeps the time recorded before the second verify.
    QCOMPARE(QFileInfo(dest + QStringLiteral("/Piano/1.wav")).lastModified(), before);

    // A file the package does not hold is reported, and alone does not fail.
    const Package again = build(QStringLiteral("again"), m_twoDisc.files, QString(), 100000, 150000);
    const QString clean = destination(QStringLiteral("Clean"));
    // Same files as the two-disc package but no agreement text, so no --accept-agreement is
    // needed.
    VERIFY_RUN(stowmaster({ QStringLiteral("--silent"), QStringLiteral("--dir"), clean, QStringLiteral("--media"), again.media }), 0);
    QVERIFY(writeFile(clean + QStringLiteral("/Piano/notes.txt"), "mine"));
    // A shorter copy of an installed file is damaged where it ends.
    QByteArray fourth = readFile(clean + QStringLiteral("/Piano/Release/4.wav"));
    // Cut to 4000 bytes, the file is reported damaged at byte 4000, the first byte the short copy
    // lacks.
    QVERIFY(writeFile(clean + QStringLiteral("/Piano/Release/4.wav"), fourth.left(4000)));
    r = stowmaster({ QStringLiteral("--verify"), QStringLiteral("--dir"), clean, QStringLiteral("--media"), again.media });
    VERIFY_RUN(r, 1);
    QVERIFY(r.out.contains(de("LibraryVerifier", "Extra: %1").arg(QDir::toNativeSeparators(QStringLiteral("Piano/notes.txt")))));
    QVERIFY(r.out.contains(de("LibraryVerifier", "Damaged: %1 (first difference at byte %2)")
                               .arg(QDir::toNativeSeparators(QStringLiteral("Piano/Release/4.wav"))).arg(4000)));
    // Restored, so only the extra file is left: the summary counts it, yet verify exits with 0.
    QVERIFY(writeFile(clean + QStringLiteral("/Piano/Release/4.wav"), fourth));
    r = stowmaster({ QStringLiteral("--verify"), QStringLiteral("--dir"), clean, QStringLiteral("--media"), again.media });
    VERIFY_RUN(r, 0);
    QVERIFY(r.out.contains(summary.arg(5).arg(0).arg(0).arg(1)));
}

void tst_ScriptedInstall::repairFixesOnlyDamagedFiles()
{
    const QString dest = destination(QStringLiteral("Repaired"));
    VERIFY_RUN(stowmaster({ QStringLiteral("--silent"), QStringLiteral("--dir"), dest, QStringLiteral("--media"),
                            m_twoDisc.media, QStringLiteral("--accept-agreement") }), 0);
    // Damage of four kinds follows: an extra file, a missing file, one flipped bit in another, and
    // a second missing file.
    QVERIFY(writeFile(dest + QStringLiteral("/Piano/extra.txt"), "mine"));
    QVERIFY(QFile::remove(dest + QStringLiteral("/Piano/2.wav")));
    QByteArray third = readFile(dest + QStringLiteral("/Piano/Release/3.wav"));
    third[29999] = char(third.at(29999) ^ 0x80);
    QVERIFY(writeFile(dest + QStringLiteral("/Piano/Release/3.wav"), third));
    // An empty sub-folder of a deleted file comes back too.
    QVERIFY(QFile::remove(dest + QStringLiteral("/Piano/Release/4.wav")));

    // Every file an hour old, so that a rewrite would show.
    const QDateTime old = QDateTime::currentDateTime().addSecs(-3600);
    QMap<QString, QDateTime> times;
    for (const QString &file : filesBelow(dest)) {
        QFile f(dest + QLatin1Char('/') + file);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(old, QFileDevice::FileModificationTime));
        // Each time is recorded as read back, so the later comparison matches the file system's
        // precision.
        times.insert(file, QFileInfo(f.fileName()).lastModified());
    }
    // Cleared so that the registration check after the repair shows the repair itself registered
    // the folder.
    isolated.clearStores();

    const Run r = stowmaster({ QStringLiteral("--repair"), QStringLiteral("--dir"), dest, QStringLiteral("--media"), m_twoDisc.media });
    VERIFY_RUN(r, 0);
    // Lines beginning with the translated Repaired prefix; 2.wav, 3.wav and 4.wav give three.
    QStringList repaired = r.out.split(QLatin1Char('\n')).filter(QRegularExpression(
        QStringLiteral("^") + QRegularExpression::escape(de("LibraryVerifier", "Repaired: %1")).replace(QStringLiteral("%1"), QStringLiteral(".*"))));
    QCOMPARE(repaired.size(), 3);

    // The extra file stays: repair neither removes it nor counts it as repaired.
    QStringList expected = m_twoDisc.files.keys();
    expected << QStringLiteral("Piano/extra.txt");
    expected.sort();
    QCOMPARE(filesBelow(dest), expected);
    for (auto it = m_twoDisc.files.cbegin(); it != m_twoDisc.files.cend(); ++it)
        QVERIFY2(readInstalledFile(dest + QLatin1Char('/') + it.key()) == it.value(), qPrintable(it.key()));
    // Every file present before the repair except 3.wav keeps its time, so only the damaged file
    // was rewritten.
    for (auto it = times.cbegin(); it != times.cend(); ++it) {
        if (it.key() != QLatin1String("Piano/Release/3.wav"))
            QVERIFY2(QFileInfo(dest + QLatin1Char('/') + it.key()).lastModified() == it.value(), qPrintable(it.key()));
    }
    // The damaged file was rewritten and so is newer than the backdated time.
    QVERIFY(QFileInfo(dest + QStringLiteral("/Piano/Release/3.wav")).lastModified() > old);
    // Registered again, as after an install.
    QVERIFY(contentFolders().contains(QFileInfo(dest).canonicalFilePath()));
    // A verify after the repair finds nothing wrong.
    VERIFY_RUN(stowmaster({ QStringLiteral("--verify"), QStringLiteral("--dir"), dest, QStringLiteral("--media"), m_twoDisc.media }), 0);
}

void tst_ScriptedInstall::repairOfIntactLibraryChangesNothing()
{
    const QString dest = destination(QStringLiteral("Intact"));
    VERIFY_RUN(stowmaster({ QStringLiteral("--silent"), QStringLiteral("--dir"), dest, QStringLiteral("--media"),
                            m_twoDisc.media, QStringLiteral("--accept-agreement") }), 0);
    // Two hours back, far enough that any rewrite would show.
    const QDateTime old = QDateTime::currentDateTime().addSecs(-7200);
    for (const QString &file : filesBelow(dest)) {
        QFile f(dest + QLatin1Char('/') + file);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(old, QFileDevice::FileModificationTime));
    }
    const Run r = stowmaster({ QStringLiteral("--repair"), QStringLiteral("--dir"), dest, QStringLiteral("--media"), m_twoDisc.media });
    VERIFY_RUN(r, 0);
    QVERIFY(r.out.contains(de("LibraryVerifier", "Nothing to repair.")));
    // Within two seconds, as the file system may store times more coarsely than they were set.
    for (const QString &file : filesBelow(dest))
        QVERIFY2(qAbs(QFileInfo(dest + QLatin1Char('/') + file).lastModified().secsTo(old)) < 2, qPrintable(file));
}

void tst_ScriptedInstall::multiFolderIndex_data()
{
    QTest::addColumn<QByteArray>("index");
    QTest::addColumn<QStringList>("only");
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<int>("exitCode");

    // Both sub-packages' files, in the order filesBelow returns them.
    const QStringList all{ QStringLiteral("Bass/b.bin"), QStringLiteral("Keys/k.bin") };
    // An index: the word SUBDIR on the first line, then * for every sub-folder.
    QTest::newRow("every sub-folder") << QByteArray("SUBDIR\n*\n") << QStringList() << all << 0;
    // CRLF after the first line is accepted, Nothing names no folder and is skipped, and Keys and
    // Bass are both installed.
    QTest::newRow("listed, one missing") << QByteArray("SUBDIR\r\nKeys\nNothing\nBass\n") << QStringList() << all << 0;
    QTest::newRow("--only") << QByteArray("SUBDIR\n*\n") << QStringList{ QStringLiteral("Keys") }
                            << QStringList{ QStringLiteral("Keys/k.bin") } << 0;
    // A --only name not in the index is refused and nothing is installed.
    QTest::newRow("--only unknown") << QByteArray("SUBDIR\n*\n") << QStringList{ QStringLiteral("Drums") } << QStringList() << 2;
    // An index naming only absent folders leaves nothing to install and is refused.
    QTest::newRow("nothing installable") << QByteArray("SUBDIR\nNothing\n") << QStringList() << QStringList() << 2;
}

void tst_ScriptedInstall::multiFolderIndex()
{
    QFETCH(QByteArray, index);
    QFETCH(QStringList, only);
    QFETCH(QStringList, installed);
    QFETCH(int, exitCode);

    QTemporaryDir root;
    const FileMap keys{ { QStringLiteral("Keys/k.bin"), noise(3000, 20) } };
    const FileMap bass{ { QStringLiteral("Bass/b.bin"), noise(2000, 21) } };
    // Each sub-package is built on its own and its media folder is moved under root as Keys or
    // Bass, beside the index.
    for (const auto &[name, files] : { std::make_pair(QStringLiteral("Keys"), keys), std::make_pair(QStringLiteral("Bass"), bass) }) {
        // The hash of the row's tag keeps the build folders of different rows apart in m_packages,
        // which outlives each row.
        const Package p = build(QStringLiteral("multi-") + name + QString::number(qHash(QTest::currentDataTag())), files,
                                QString(), 0, 0);
        QVERIFY(QDir().rename(p.media, root.filePath(name)));
    }
    QVERIFY(writeFile(root.filePath(QStringLiteral("package.info")), index));

    const QString dest = destination(QStringLiteral("Multi"));
    QStringList args{ QStringLiteral("--silent"), QStringLiteral("--dir"), dest, QStringLiteral("--media"), root.path() };
    for (const QString &name : only)
        args << QStringLiteral("--only") << name;
    const Run r = stowmaster(args);
    VERIFY_RUN(r, exitCode);
    QCOMPARE(filesBelow(dest), installed);
    for (const QString &file : installed) {
        // Each sub-package holds a single file, so first() is its content.
        const QByteArray expected = file.startsWith(QLatin1String("Keys")) ? keys.first() : bass.first();
        QVERIFY(readInstalledFile(dest + QLatin1Char('/') + file) == expected);
    }
    if (exitCode == 0) {
        QVERIFY(r.out.contains(de("InstallerWizard", "Packages were installed successfully.")));
        QSettings frontend(isolated.iniFile(QStringLiteral("pxofrontend")), QSettings::IniFormat);
        // This stored folder is the native path as given, not a canonical one.
        QCOMPARE(frontend.value(QStringLiteral("multiInstallDir")).toString(), QDir::toNativeSeparators(dest));
    }
}

// Verify and repair take the sub-packages of an index as the silent install
// does, all in the one --dir; files of one sub-package are no extras of
// another, and --only narrows what is checked and mended.
void tst_ScriptedInstall::verifyAndRepairMultiFolderIndex()
{
    QTemporaryDir root;
    // Long enough that the damage lies past the wrap of the scramble table.
    const FileMap keys{ { QStringLiteral("Keys/k.bin"), noise(70000, 30) },
                        { QStringLiteral("Shared/keys.txt"), QByteArray("keys\n") } };
    // Like Keys, Bass puts one file into the same Shared folder.
    const FileMap bass{ { QStringLiteral("Bass/b.bin"), noise(20000, 31) },
                        { QStringLiteral("Shared/bass.txt"), QByteArray("bass\n") } };
    for (const auto &[name, files] : { std::make_pair(QStringLiteral("Keys"), keys), std::make_pair(QStringLiteral("Bass"), bass) }) {
        const Package p = build(QStringLiteral("verify-multi-") + name, files, QString(), 0, 0);
        QVERIFY(QDir().rename(p.media, root.filePath(name)));
    }
    QVERIFY(writeFile(root.filePath(QStringLiteral("package.info")), "SUBDIR\n*\n"));

    const QString dest = destination(QStringLiteral("MultiChecked"));
    // Installs both sub-packages into one destination; every check below runs against it.
    VERIFY_RUN(stowmaster({ QStringLiteral("--silent"), QStringLiteral("--dir"), dest, QStringLiteral("--media"), root.path() }), 0);
    // Verify or repair on the same destination and index, with one --only per name.
    auto run = [&](const QString &mode, const QStringList &only) {
        QStringList args{ mode, QStringLiteral("--dir"), dest, QStringLiteral("--media"), root.path() };
        for (const QString &name : only)
            args << QStringLiteral("--only") << name;
        return stowmaster(args);
    };
    const QString summary = de("LibraryVerifier", "%1 files checked: %2 missing, %3 damaged, %4 extra.");
    const QString missing = de("LibraryVerifier", "Missing: %1");
    const QString damaged = de("LibraryVerifier", "Damaged: %1 (first difference at byte %2)");
    const QString extra = de("LibraryVerifier", "Extra: %1");
    auto native = [](const char *path) { return QDir::toNativeSeparators(QLatin1String(path)); };

    Run r = run(QStringLiteral("--verify"), {});
    VERIFY_RUN(r, 0);
    // Four files: two from each sub-package.
    QVERIFY2(r.out.contains(summary.arg(4).arg(0).arg(0).arg(0)), qPrintable(r.out));
    // Keys is announced as the second of two sub-packages.
    QVERIFY(r.out.contains(de("SilentInstaller", "Package %1 (%2 of %3)").arg(QStringLiteral("Keys")).arg(2).arg(2)));

    QVERIFY(QFile::remove(dest + QStringLiteral("/Bass/b.bin")));
    QByteArray k = readFile(dest + QStringLiteral("/Keys/k.bin"));
    // Flips one bit at byte 60001 of the stored file, which the report names exactly.
    k[60001] = char(k.at(60001) ^ 0x40);
    QVERIFY(writeFile(dest + QStringLiteral("/Keys/k.bin"), k));
    // Everything is backdated an hour, so untouched can tell rewritten files from the rest.
    const QDateTime old = QDateTime::currentDateTime().addSecs(-3600);
    for (const QString &file : filesBelow(dest)) {
        QFile f(dest + QLatin1Char('/') + file);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(old, QFileDevice::FileModificationTime));
    }
    auto untouched = [&](const QString &file) {
        // Within two seconds, allowing for coarse file times.
        return qAbs(QFileInfo(dest + QLatin1Char('/') + file).lastModified().secsTo(old)) < 2;
    };

    r = run(QStringLiteral("--verify"), {});
    VERIFY_RUN(r, 1);
    QVERIFY2(r.out.contains(missing.arg(native("Bass/b.bin"))), qPrintable(r.out));
    QVERIFY(r.out.contains(damaged.arg(native("Keys/k.bin")).arg(60001)));
    // 4 checked, 1 missing, 1 damaged, no extras: each sub-package's Shared file is no extra for
    // the other.
    QVERIFY(r.out.contains(summary.arg(4).arg(1).arg(1).arg(0)));

    // One sub-package alone: the other's files in a shared folder are extras to it.
    r = run(QStringLiteral("--verify"), { QStringLiteral("Keys") });
    VERIFY_RUN(r, 1);
    QVERIFY(r.out.contains(damaged.arg(native("Keys/k.bin")).arg(60001)));
    QVERIFY(!r.out.contains(missing.arg(native("Bass/b.bin"))));
    QVERIFY(r.out.contains(extra.arg(native("Shared/bass.txt"))));
    // 2 checked, 0 missing, 1 damaged, 1 extra: Bass's file is out of scope, and its Shared file
    // becomes an extra.
    QVERIFY(r.out.contains(summary.arg(2).arg(0).arg(1).arg(1)));

    // Repairing Bass alone restores b.bin but leaves the damaged k.bin byte for byte as it was.
    r = run(QStringLiteral("--repair"), { QStringLiteral("Bass") });
    VERIFY_RUN(r, 0);
    QCOMPARE(readInstalledFile(dest + QStringLiteral("/Bass/b.bin")), bass.value(QStringLiteral("Bass/b.bin")));
    QVERIFY(readFile(dest + QStringLiteral("/Keys/k.bin")) == k);
    // The files of Keys and both Shared files keep their backdated times.
    for (const char *file : { "Keys/k.bin", "Shared/keys.txt", "Shared/bass.txt" })
        QVERIFY2(untouched(QLatin1String(file)), file);

    r = run(QStringLiteral("--repair"), {});
    VERIFY_RUN(r, 0);
    // Only k.bin is repaired now, since b.bin was restored by the previous run.
    QVERIFY(r.out.contains(de("LibraryVerifier", "Repaired: %1").arg(native("Keys/k.bin"))));
    QVERIFY(!r.out.contains(de("LibraryVerifier", "Repaired: %1").arg(native("Bass/b.bin"))));
    QCOMPARE(readInstalledFile(dest + QStringLiteral("/Keys/k.bin")), keys.value(QStringLiteral("Keys/k.bin")));
    for (const char *file : { "Shared/keys.txt", "Shared/bass.txt" })
        QVERIFY2(untouched(QLatin1String(file)), file);
    // The repair registers the destination as an install would.
    QVERIFY(contentFolders().contains(QFileInfo(dest).canonicalFilePath()));
    // Afterwards a verify of both sub-packages finds nothing wrong.
    VERIFY_RUN(run(QStringLiteral("--verify"), {}), 0);

    // A name the index does not hold is refused, as by the silent install.
    VERIFY_RUN(run(QStringLiteral("--verify"), { QStringLiteral("Drums") }), 2);
}

// The program runs as a separate process; this test needs only a QCoreApplication for its
// translator and QProcess.
QTEST_GUILESS_MAIN(tst_ScriptedInstall)
#include "tst_scriptedinstall.moc"
