// Damaged media never installs as success, and a failed or stopped install
// leaves the destination as it found it: packages made by the packaging tool,
// damaged in every layer, installed by the engine and checked by stowpack
// verify; re-installs over an existing library that end early; a run killed
// mid-install and the next run putting the kept files back.

#include "fakeinstallhost.h"
#include "installedfiles.h"
#include "installengine.h"
#include "installrollback.h"
#include "packagebuilder.h"
#include "packagedescription.h"
#include "packageinspector.h"
#include "qpackedscrambledfile.h"
#include "scramble.h"
#include "scripteddialogs.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#ifdef Q_OS_UNIX
#include <sys/resource.h>
#endif

namespace {

// Noise: it does not compress, so physical sizes follow the payload.
QByteArray content(int size, int seed)
{
    QByteArray data(size, Qt::Uninitialized);
    quint32 x = quint32(seed) * 747796405u + 1;
    for (int i = 0; i < size; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        data[i] = char(x);
    }
    return data;
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

// Every file below dir with its bytes, hidden ones included; installed files
// unscrambled when asked.
QMap<QString, QByteArray> tree(const QString &dir, bool unscramble = false)
{
    return filesBelow(dir, unscramble);
}

const QString ReadFailureText = QStringLiteral("Cannot read installation package (file is corrupted?)");

struct Package
{
    QString source;
    QString infoPath;
    PackageDescription description;
    QStringList containers; // absolute paths

    QString container(int i) const { return containers.at(i); }
};

bool buildPackage(const QString &source, const QString &output, qint64 containerLimit, Package *p)
{
    PackageOptions options;
    options.sourceDir = source;
    options.outputDir = output;
    options.title = QStringLiteral("Integrity");
    options.containerLimit = containerLimit;
    options.threads = 2;
    PackageBuilder builder(options);
    if (!builder.build()) {
        qWarning("%s", qPrintable(builder.errorString()));
        return false;
    }
    p->source = source;
    p->infoPath = builder.packageInfoFolder() + QStringLiteral("/package.info");
    p->description = builder.description();
    p->containers.clear();
    for (const QString &c : qAsConst(p->description.containerFiles))
        p->containers.append(builder.packageInfoFolder() + QLatin1Char('/') + c);
    return true;
}

struct Outcome
{
    bool installed = false;
    QList<Dialogs::Call> calls;
    QStringList log;
    InstallRecord record;
};

// One run of the engine, then what the progress page does after a failure.
Outcome install(const Package &p, const QString &dest, const std::function<void(FakeInstallHost &)> &setUp = {})
{
    InstallJob job;
    job.mediaDir = QFileInfo(p.infoPath).absolutePath();
    job.destinationDir = dest;
    job.containerFiles = p.description.containerFiles;
    job.discNames = p.description.discNames;
    job.containerSizes = p.description.containerSizes;
    Outcome o;
    FakeInstallHost host;
    ScriptedDialogs dialogs;
    if (setUp)
        setUp(host);
    o.installed = InstallEngine(job, o.record, host).run();
    if (!o.installed) {
        InstallRollBack rollBack(dest, o.record);
        for (const QString &path : qAsConst(o.record.installedFiles))
            rollBack.undo(path);
        rollBack.finishRollBack();
    }
    o.calls = dialogs.calls();
    o.log = host.log;
    return o;
}

bool isReadFailure(const Outcome &o, const QString &container)
{
    return o.calls.size() == 1 && o.calls.first().title == QLatin1String("Error")
           && o.calls.first().text.contains(ReadFailureText)
           && o.calls.first().text.contains(QStringLiteral("<b>%1</b>").arg(QDir::toNativeSeparators(container)));
}

bool isCorrupt(const Outcome &o)
{
    return o.calls.size() == 1 && o.calls.first().title == QLatin1String("Fatal error")
           && o.calls.first().text == QLatin1String("File is invalid or corrupt.");
}

void flip(QByteArray &bytes, qint64 offset, int mask = 0x10)
{
    bytes[int(offset)] = char(bytes.at(int(offset)) ^ mask);
}

// Flips a byte of the packed stream itself (below the scrambling) and packs it again.
bool rewritePacked(const QString &path, const std::function<void(QByteArray &)> &change)
{
    QByteArray raw = readFile(path);
    Scramble::unscramblePhysical(raw.data(), raw.size(), 0);
    change(raw);
    Scramble::scramblePhysical(raw.data(), raw.size(), 0);
    return writeFile(path, raw);
}

} // namespace

class tst_InstallIntegrity : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void damage_data();
    void damage();
    void randomCorruptionSweep();
    void reinstallEndingEarly_data();
    void reinstallEndingEarly();
    void killedRunIsRestoredByTheNext();

private:
    QTemporaryDir m_tmp;
    Package m_package;      // three files over three containers, one file running across two
    Package m_other;        // another package, for a container from elsewhere
};

void tst_InstallIntegrity::initTestCase()
{
    const QString source = m_tmp.path() + QStringLiteral("/source");
    QVERIFY(writeFile(source + "/Lib/Piano/a.vmi", content(30000, 1)));
    QVERIFY(writeFile(source + "/Lib/Piano/b.vmi", content(9000, 2)));
    QVERIFY(writeFile(source + "/Lib/readme.txt", content(700, 3)));
    QVERIFY(buildPackage(source, m_tmp.path() + QStringLiteral("/package"), 15000, &m_package));
    QVERIFY(m_package.containers.size() >= 3);

    // Its containers count as many bytes as this package's, but its entries
    // lie elsewhere. (A container of a package laid out exactly alike, file
    // data only, cannot be told apart: nothing in a container names its package.)
    const QString other = m_tmp.path() + QStringLiteral("/other-source");
    QVERIFY(writeFile(other + "/Other/x.vmi", content(20000, 7)));
    QVERIFY(writeFile(other + "/Other/y.vmi", content(19700, 8)));
    QVERIFY(buildPackage(other, m_tmp.path() + QStringLiteral("/other"), 15000, &m_other));
}

void tst_InstallIntegrity::damage_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("container");
    QTest::addColumn<double>("where"); // fraction of the container

    // Offsets in the packed stream (unscrambled), so that the layer hit is known.
    QTest::newRow("packed header: marker") << "packed" << 0 << 0.0;
    QTest::newRow("packed header: method") << "packed-at:2" << 0 << 0.0;
    QTest::newRow("packed header: flags") << "packed-at:3" << 1 << 0.0;
    QTest::newRow("packed header: time (ignored)") << "packed-at:5" << 1 << 0.0;
    QTest::newRow("deflate body near the start") << "packed" << 0 << 0.05;
    QTest::newRow("deflate body in the middle") << "packed" << 1 << 0.5;
    QTest::newRow("deflate body near the end") << "packed" << 2 << 0.9;
    QTest::newRow("deflate body, first container, late") << "packed" << 0 << 0.75;
    QTest::newRow("trailer CRC") << "packed-from-end:8" << 0 << 0.0;
    QTest::newRow("trailer CRC, last container") << "packed-from-end:6" << 2 << 0.0;
    QTest::newRow("trailer length") << "packed-from-end:4" << 1 << 0.0;
    QTest::newRow("trailer length, high byte") << "packed-from-end:1" << 2 << 0.0;
    QTest::newRow("truncated mid-stream") << "truncate" << 1 << 0.5;
    QTest::newRow("truncated before its trailer") << "truncate-from-end:8" << 0 << 0.0;
    QTest::newRow("truncated inside its trailer") << "truncate-from-end:3" << 2 << 0.0;
    QTest::newRow("FLAC frame inside an intact packed stream") << "flac" << 0 << 0.5;
    QTest::newRow("FLAC stream header") << "flac-at:20" << 1 << 0.0;
    QTest::newRow("another package's container") << "replace" << 1 << 0.0;
    QTest::newRow("another package's first container") << "replace" << 0 << 0.0;
}

void tst_InstallIntegrity::damage()
{
    QFETCH(QString, kind);
    QFETCH(int, container);
    QFETCH(double, where);

    QTemporaryDir tmp;
    const QString media = tmp.path() + QStringLiteral("/media");
    Package p = m_package;
    for (int i = 0; i < p.containers.size(); ++i) {
        const QString copy = media + QLatin1Char('/') + p.description.containerFiles.at(i);
        QVERIFY(writeFile(copy, readFile(p.containers.at(i))));
        p.containers[i] = copy;
    }
    QVERIFY(writeFile(media + "/package.info", readFile(p.infoPath)));
    p.infoPath = media + "/package.info";
    const QString target = p.container(container);

    const QString arg = kind.section(QLatin1Char(':'), 1);
    if (kind == QLatin1String("packed")) {
        QVERIFY(rewritePacked(target, [&](QByteArray &b) { flip(b, qint64(where * (b.size() - 8))); }));
    } else if (kind.startsWith(QLatin1String("packed-at"))) {
        QVERIFY(rewritePacked(target, [&](QByteArray &b) { flip(b, arg.toInt(), 0x01); }));
    } else if (kind.startsWith(QLatin1String("packed-from-end"))) {
        QVERIFY(rewritePacked(target, [&](QByteArray &b) { flip(b, b.size() - arg.toInt(), 0x01); }));
    } else if (kind == QLatin1String("truncate")) {
        QVERIFY(QFile::resize(target, qint64(QFileInfo(target).size() * where)));
    } else if (kind.startsWith(QLatin1String("truncate-from-end"))) {
        QVERIFY(QFile::resize(target, QFileInfo(target).size() - arg.toInt()));
    } else if (kind.startsWith(QLatin1String("flac"))) {
        QPackedScrambledFile packed(target);
        QVERIFY(packed.open(QIODevice::ReadOnly));
        QByteArray flac = packed.readAll();
        packed.close();
        flip(flac, kind == QLatin1String("flac") ? qint64(where * flac.size()) : arg.toInt(), 0x20);
        QVERIFY(packed.open(QIODevice::WriteOnly));
        QCOMPARE(packed.write(flac), qint64(flac.size()));
        QVERIFY(packed.finish());
    } else if (kind == QLatin1String("replace")) {
        QVERIFY(QFile::remove(target));
        QVERIFY(QFile::copy(m_other.container(container), target));
    }

    const QString dest = tmp.path() + QStringLiteral("/dest");
    QVERIFY(QDir().mkpath(dest));
    const Outcome o = install(p, dest);
    if (o.installed) {
        QVERIFY(o.calls.isEmpty());
        QCOMPARE(tree(dest, true), tree(p.source));
    } else {
        // Refused: the message names the damaged container (a container that
        // decodes soundly but holds entries of another package is "invalid
        // or corrupt"), and nothing is left.
        QVERIFY2(isReadFailure(o, target) || (kind == QLatin1String("replace") && (isCorrupt(o) || o.calls.size() == 1)),
                 qPrintable(o.log.join(QLatin1Char('\n'))));
        QVERIFY2(tree(dest).isEmpty(), qPrintable(QStringList(tree(dest).keys()).join(QLatin1Char(' '))));
        // The log names the container and the reason right before the box.
        QVERIFY(o.log.size() >= 2);
        const QString reasonLine = o.log.at(o.log.size() - (isCorrupt(o) ? 2 : 1));
        // (A container from elsewhere may decode into entries that only the
        // next container contradicts.)
        const QString named = kind == QLatin1String("replace") ? QDir::toNativeSeparators(media) : QDir::toNativeSeparators(target);
        QVERIFY2(reasonLine.contains(named), qPrintable(reasonLine));
    }

    // stowpack verify agrees with the installer.
    PackageInspector inspector(p.infoPath);
    QCOMPARE(inspector.inspect(), o.installed);
}

void tst_InstallIntegrity::randomCorruptionSweep()
{
    // Fixed seed: the same variants every run.
    QRandomGenerator random(20261217);
    QTemporaryDir tmp;
    const QString media = tmp.path() + QStringLiteral("/media");
    QVector<QByteArray> originals;
    for (int i = 0; i < m_package.containers.size(); ++i)
        originals.append(readFile(m_package.container(i)));
    Package p = m_package;
    for (int i = 0; i < p.containers.size(); ++i) {
        p.containers[i] = media + QLatin1Char('/') + p.description.containerFiles.at(i);
        QVERIFY(writeFile(p.containers[i], originals.at(i)));
    }
    QVERIFY(writeFile(media + "/package.info", readFile(p.infoPath)));
    p.infoPath = media + "/package.info";
    const QMap<QString, QByteArray> expected = tree(p.source);

    const int variants = 120;
    int refused = 0;
    for (int v = 0; v < variants; ++v) {
        const int c = int(random.bounded(p.containers.size()));
        QByteArray bytes = originals.at(c);
        const int flips = 1 + int(random.bounded(8));
        for (int k = 0; k < flips; ++k)
            flip(bytes, random.bounded(bytes.size()), 1 << random.bounded(8));
        QVERIFY(writeFile(p.container(c), bytes));

        const QString dest = tmp.path() + QStringLiteral("/dest%1").arg(v);
        QVERIFY(QDir().mkpath(dest));
        const Outcome o = install(p, dest);
        const QString variant = QStringLiteral("variant %1 (container %2, %3 flips)").arg(v).arg(c).arg(flips);
        if (o.installed) {
            QVERIFY2(tree(dest, true) == expected, qPrintable(variant + QStringLiteral(": installed wrong bytes")));
        } else {
            ++refused;
            QVERIFY2(isReadFailure(o, p.container(c)) || isCorrupt(o), qPrintable(variant));
            QVERIFY2(tree(dest).isEmpty(), qPrintable(variant + QStringLiteral(": not rolled back")));
        }
        PackageInspector inspector(p.infoPath);
        QVERIFY2(inspector.inspect() == o.installed,
                 qPrintable(variant + QStringLiteral(": verify disagrees with the installer")));

        QVERIFY(writeFile(p.container(c), originals.at(c)));
        QDir(dest).removeRecursively();
    }
    // Nearly every flip of compressed, scrambled data is damage.
    QVERIFY2(refused > variants * 9 / 10, qPrintable(QString::number(refused)));
}

void tst_InstallIntegrity::reinstallEndingEarly_data()
{
    QTest::addColumn<QString>("ending");
    QTest::newRow("stopped mid-install") << "stop";
#ifdef Q_OS_UNIX
    // A file-size limit stands in for a full disk.
    QTest::newRow("disk full") << "full";
#endif
    QTest::newRow("damaged second container") << "damaged";
}

void tst_InstallIntegrity::reinstallEndingEarly()
{
    QFETCH(QString, ending);

    QTemporaryDir tmp;
    const QString dest = tmp.path() + QStringLiteral("/Library");
    QVERIFY(QDir().mkpath(dest));
    // An earlier install of the same package, and a file of the user's own at
    // a path the package installs too.
    QVERIFY(install(m_package, dest).installed);
    QVERIFY(writeFile(dest + "/Lib/readme.txt", "my notes"));
    QVERIFY(writeFile(dest + "/Lib/Piano/mine.txt", "not the package's"));
    const QMap<QString, QByteArray> before = tree(dest);

    Package p = m_package;
    std::function<void(FakeInstallHost &)> setUp;
#ifdef Q_OS_UNIX
    rlimit oldLimit{};
#endif
    if (ending == QLatin1String("stop")) {
        // Stop, confirmed, once a good part of the data is written.
        setUp = [&](FakeInstallHost &host) {
            host.onEvents = [&host] {
                if (host.value >= 600 && !host.abort)
                    host.abort = true;
            };
        };
#ifdef Q_OS_UNIX
    } else if (ending == QLatin1String("full")) {
        // Writes beyond 20000 bytes of one file fail, as on a full disk.
        signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &oldLimit);
        rlimit limit = oldLimit;
        limit.rlim_cur = 20000;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &limit), 0);
#endif
    } else {
        const QString media = tmp.path() + QStringLiteral("/media");
        for (int i = 0; i < p.containers.size(); ++i) {
            p.containers[i] = media + QLatin1Char('/') + p.description.containerFiles.at(i);
            QVERIFY(writeFile(p.containers[i], readFile(m_package.container(i))));
        }
        QVERIFY(writeFile(media + "/package.info", readFile(m_package.infoPath)));
        p.infoPath = media + "/package.info";
        QVERIFY(rewritePacked(p.container(1), [](QByteArray &b) { flip(b, b.size() / 2); }));
    }

    const Outcome o = install(p, dest, setUp);
#ifdef Q_OS_UNIX
    if (ending == QLatin1String("full"))
        setrlimit(RLIMIT_FSIZE, &oldLimit);
#endif

    QVERIFY(!o.installed);
    if (ending == QLatin1String("full")) {
        QCOMPARE(o.calls.size(), 1);
        QCOMPARE(o.calls.first().text, QStringLiteral("Cannot write output data\nDisk is full or inaccessible for writing."));
        // The log says which file and why, in the system's words.
        QVERIFY2(o.log.last().startsWith(QStringLiteral("Cannot write %1").arg(QDir::toNativeSeparators(dest))),
                 qPrintable(o.log.last()));
        QVERIFY2(o.log.last().contains(QLatin1String("File too large")), qPrintable(o.log.last()));
    }
    QVERIFY(!o.record.keptFiles.isEmpty());
    // Every file that was there before is there again, byte for byte, and
    // nothing else: no partial file, no kept copy.
    QCOMPARE(tree(dest), before);
}

void tst_InstallIntegrity::killedRunIsRestoredByTheNext()
{
    QTemporaryDir tmp;
    const QString dest = tmp.path() + QStringLiteral("/Library");
    QVERIFY(QDir().mkpath(dest));
    QVERIFY(install(m_package, dest).installed);
    QVERIFY(writeFile(dest + "/Lib/readme.txt", "my notes"));
    const QMap<QString, QByteArray> before = tree(dest);

    // The same test program installs the package again in a child process,
    // which says when it has replaced the first file and is then killed.
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                { QStringLiteral("--install-until-killed"), m_package.infoPath, dest });
    QVERIFY(child.waitForStarted());
    QVERIFY(child.waitForReadyRead(60000));
    QCOMPARE(child.readLine().trimmed(), QByteArray("writing"));
    child.kill(); // SIGKILL: no roll-back runs
    QVERIFY(child.waitForFinished());

    // The kept copies are where the next run finds them.
    const QString kept = dest + QLatin1Char('/') + InstallRollBack::folderName();
    QVERIFY(QFileInfo(kept).isDir());
    QVERIFY(tree(dest) != before);

    // The next install puts them back first and says so, then fails on a
    // damaged container, and the roll-back leaves what was there before.
    Package damaged = m_package;
    QTemporaryDir media;
    for (int i = 0; i < damaged.containers.size(); ++i) {
        damaged.containers[i] = media.path() + QLatin1Char('/') + damaged.description.containerFiles.at(i);
        QVERIFY(writeFile(damaged.containers[i], readFile(m_package.container(i))));
    }
    QVERIFY(writeFile(media.path() + "/package.info", readFile(m_package.infoPath)));
    damaged.infoPath = media.path() + "/package.info";
    QVERIFY(rewritePacked(damaged.container(2), [](QByteArray &b) { flip(b, b.size() / 2); }));

    const Outcome o = install(damaged, dest);
    QVERIFY(!o.installed);
    QCOMPARE(o.log.first(), QStringLiteral("Restoring the files an interrupted installation replaced..."));
    QVERIFY2(o.log.at(1).startsWith(QStringLiteral("Restoring %1").arg(QDir::toNativeSeparators(dest))),
             qPrintable(o.log.join(QLatin1Char('\n'))));
    QCOMPARE(tree(dest), before);
}

// The child of killedRunIsRestoredByTheNext: installs and, once it has
// started writing the second file (the first one was replaced), reports and
// waits to be killed.
static int installUntilKilled(const QString &infoPath, const QString &dest)
{
    PackageInspector inspector(infoPath);
    if (!inspector.loadDescription())
        return 2;
    const PackageDescription &d = inspector.description();
    InstallJob job;
    job.mediaDir = QFileInfo(infoPath).absolutePath();
    job.destinationDir = dest;
    job.containerFiles = d.containerFiles;
    job.discNames = d.discNames;
    job.containerSizes = d.containerSizes;
    InstallRecord record;
    FakeInstallHost host;
    host.onEvents = [&] {
        if (record.installedFiles.size() >= 2) {
            QFile out;
            out.open(stdout, QIODevice::WriteOnly);
            out.write("writing\n");
            out.flush();
            for (;;)
                QThread::sleep(1);
        }
    };
    InstallEngine(job, record, host).run();
    return 3;
}

int main(int argc, char **argv)
{
    if (argc == 4 && qstrcmp(argv[1], "--install-until-killed") == 0) {
        QCoreApplication app(argc, argv);
        return installUntilKilled(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    }
    QCoreApplication app(argc, argv);
    tst_InstallIntegrity tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_installintegrity.moc"
