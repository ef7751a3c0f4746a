// A package made by the packaging tool installs into the tree it was made
// from: the packer and the engine agree on entries, container boundaries,
// empty files and disc folders.

#include "audiolike.h"
#include "fakeinstallhost.h"
#include "installedfiles.h"
#include "installengine.h"
#include "packagebuilder.h"
#include "scramble.h"
#include "scripteddialogs.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Noise: it does not compress, so physical sizes follow the payload.
QByteArray content(int size, int seed)
{
    return noiseLike(size, quint32(seed));
}

// Creates any missing parent folders first, so nested sample paths can be written directly;
// returns false on an open error or a short write.
bool writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

} // namespace

class tst_InstallPackage : public QObject
{
    Q_OBJECT

private slots:
    void installsTheSourceTree_data();
    void installsTheSourceTree();
};

void tst_InstallPackage::installsTheSourceTree_data()
{
    // The first row uses zeros and is named as a single container. The seven files total 661002
    // bytes, so a 400000-byte disc cannot hold the package alone, and a 150000 limit is far below
    // the 420000-byte piano file.
    QTest::addColumn<qint64>("containerLimit");
    QTest::addColumn<qint64>("discCapacity");
    QTest::newRow("one container") << qint64(0) << qint64(0);
    QTest::newRow("files across containers") << qint64(150000) << qint64(0);
    QTest::newRow("containers on several discs") << qint64(150000) << qint64(400000);
}

void tst_InstallPackage::installsTheSourceTree()
{
    QFETCH(qint64, containerLimit);
    QFETCH(qint64, discCapacity);

    QTemporaryDir tmp;
    const QString source = tmp.path() + QStringLiteral("/source");
    const QString dest = tmp.path() + QStringLiteral("/dest");
    QVERIFY(QDir().mkpath(dest));
    // Sizes sit on and around the 150000 limit: a.vmi equals it, b.vmi is one byte, and c.vmi is
    // just over 90000. Two files are empty, and one of them has a name that sorts after every
    // other top-level entry.
    QVERIFY(writeFile(source + "/Readme.txt", content(1000, 1)));
    QVERIFY(writeFile(source + "/Samples/Piano/piano-r3.vmi", content(420000, 2)));
    QVERIFY(writeFile(source + "/Samples/Piano/empty.txt", QByteArray()));
    QVERIFY(writeFile(source + "/Samples/Strings/a.vmi", content(150000, 3)));
    QVERIFY(writeFile(source + "/Samples/Strings/b.vmi", content(1, 4)));
    QVERIFY(writeFile(source + "/Samples/Strings/c.vmi", content(90001, 5)));
    QVERIFY(writeFile(source + "/zz-last-empty.txt", QByteArray()));

    PackageOptions options;
    options.sourceDir = source;
    options.outputDir = tmp.path() + QStringLiteral("/package");
    options.title = QStringLiteral("Test Library");
    options.containerLimit = containerLimit;
    options.discCapacity = discCapacity;
    options.threads = 2;
    PackageBuilder builder(options);
    QVERIFY2(builder.build(), qPrintable(builder.errorString()));
    // This guards the row itself: without more than one disc folder, the disc case would pass
    // untested.
    if (discCapacity > 0)
        QVERIFY(builder.discFolders().size() > 1);

    InstallJob job;
    job.mediaDir = builder.packageInfoFolder();
    job.destinationDir = dest;
    job.containerFiles = builder.description().containerFiles;
    job.discNames = builder.description().discNames;
    job.containerSizes = builder.description().containerSizes;
    // Likewise, more than two containers must exist when a limit is set; the piano file alone is
    // 2.8 limits long.
    if (containerLimit > 0)
        QVERIFY(job.containerFiles.size() > 2);
    InstallRecord record;
    FakeInstallHost host;
    ScriptedDialogs dialogs;

    // The engine installs straight from the built package into the empty destination, and dialogs
    // must have recorded no call.
    QVERIFY(InstallEngine(job, record, host).run());
    QVERIFY(dialogs.calls().isEmpty());
    // Seven entries, counting both empty files; then the destination tree must match the source
    // tree.
    QCOMPARE(record.installedFiles.size(), 7);
    QCOMPARE(filesBelow(dest, true), filesBelow(source, false));
}

QTEST_GUILESS_MAIN(tst_InstallPackage)
#include "tst_installpackage.moc"
