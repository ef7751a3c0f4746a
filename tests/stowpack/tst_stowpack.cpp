/*
 * End-to-end tests of the stowpack packager: PackageBuilder turns a source folder into containers
 * and a package.info, PackageInspector verifies a package, and the stowpack program is run through
 * QProcess. Built packages are read back by extract(), a separate reader that walks the containers
 * as the installer does and must reproduce every source file byte for byte. Other tests damage or
 * forge containers and descriptions and check the inspector's messages. They also check that bad
 * options are refused before any container is written, that stopped builds leave nothing behind,
 * and how sizes, deflate levels and the progress line are handled.
 */
#include "audiolike.h"
#include "containerwriter.h"
#include "packagebuilder.h"
#include "packageinspector.h"
#include "progressbar.h"
#include "qflakedfile.h"
#include "qpackedscrambledfile.h"
#include "stowpackcommand.h"

#include <QDataStream>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using FileMap = QMap<QString, QByteArray>;

namespace {

QByteArray audio(int size, int seed)
{
    return audioLike(size, quint32(seed));
}

// Bytes that do not compress: the containers are as large as their payload.
QByteArray noise(int size, int seed)
{
    return noiseLike(size, quint32(seed));
}

// Creates missing parent folders first, so makeSource can take nested keys such as "b/c.bin"; true
// only if the whole array was written.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A missing or unreadable file reads as an empty array, which then compares unequal to any
// non-empty expectation.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Keys are '/'-separated paths relative to root; stops at the first file that cannot be written.
bool makeSource(const QString &root, const FileMap &files)
{
    QDir().mkpath(root);
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        if (!writeFile(root + QLatin1Char('/') + it.key(), it.value()))
            return false;
    }
    return true;
}

// Unpacks a package the way the installer does, independently of
// PackageInspector: containers in order, headers read right after opening a
// container (unless a file runs on) and while it still owes bytes.
bool extract(const QString &packageInfo, FileMap *out, QString *why)
{
    PackageDescription d;
    // The description must parse, and its name, size and disc lists must agree, before any
    // container is opened.
    if (PackageDescription::read(readFile(packageInfo), &d) != PackageDescription::Ok || !d.listsConsistent()) {
        *why = QStringLiteral("package.info unreadable");
        return false;
    }
    // media starts as the folder holding package.info and moves to the next numbered disc folder
    // when a container is not found there.
    QString media = QFileInfo(packageInfo).absolutePath();
    QString current;
    // fileLeft carries the bytes the current file still owes from one container into the next;
    // current keeps that file's name across containers.
    qint64 fileLeft = 0;
    for (int i = 0; i < d.containerFiles.size(); ++i) {
        QString path = media + QLatin1Char('/') + d.containerFiles.at(i);
        if (!QFile::exists(path)) {
            // next numbered folder: DVD1 -> DVD2
            int k = media.size();
            while (k > 0 && media.at(k - 1).isDigit())
                --k;
            // toInt() of the trailing digit run turns DVD1 into DVD2; a folder name with no
            // trailing digits gives 0, so a 1 is appended.
            media = media.left(k) + QString::number(media.mid(k).toInt() + 1);
            path = media + QLatin1Char('/') + d.containerFiles.at(i);
        }
        QFlakedFile in(path);
        if (!in.open(QIODevice::ReadOnly)) {
            *why = QStringLiteral("cannot open ") + path;
            return false;
        }
        QDataStream s(&in);
        // The version must match the one the entry headers were written with (forgedEntryStream
        // uses the same), or the QString and qint64 fields would be read differently.
        s.setVersion(12);
        // left counts only the file data this container owes; entry headers are not part of the
        // count.
        qint64 left = d.containerSizes.at(i);
        // A header may come right after opening only when no file runs on from the previous
        // container; otherwise the first bytes belong to that file.
        bool header = fileLeft == 0;
        for (;;) {
            if (fileLeft == 0) {
                // With the count used up, no further header is read; the one exception is a
                // freshly opened container whose header flag is still set, which lets a
                // zero-payload container yield its single empty file.
                if (left == 0 && !header)
                    break;
                header = false;
                qint64 size = 0;
                s >> current >> size;
                // A stream error here means the header's name or size could not be read in full.
                if (s.status() != QDataStream::Ok) {
                    *why = QStringLiteral("bad header in ") + path;
                    return false;
                }
                (*out)[current] = QByteArray();
                fileLeft = size;
                // An empty file needs no data, so the loop goes back to read the next header or,
                // if the count is used up and the container is not fresh, stops.
                if (size == 0)
                    continue;
            }
            // Bytes the file owes beyond this container's count run on into the next container
            // through fileLeft.
            if (left == 0)
                break;
            // For long.wav of 50000 bytes in 16384-byte containers this reads 16384 three times,
            // then 848 from the fourth, which still owes 10 for short.wav.
            const qint64 n = qMin(fileLeft, left);
            const QByteArray data = in.read(n);
            if (data.size() != n) {
                *why = QStringLiteral("short read in ") + path;
                return false;
            }
            (*out)[current] += data;
            fileLeft -= n;
            left -= n;
        }
    }
    // A file still owing bytes after the last container means the counts were too small.
    if (fileLeft != 0) {
        *why = QStringLiteral("last file cut short");
        return false;
    }
    return true;
}

QStringList leftovers(const QString &folder)
{
    // Hidden entries count too, so hidden files and folders are noticed as leftovers; . and .. are
    // left out.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

class TestStowpack : public QObject
{
    Q_OBJECT

private slots:
    void buildAndVerify_data();
    void buildAndVerify();
    void parallelBuildIsIdentical_data();
    void parallelBuildIsIdentical();
    void parseDeflateLevel_data();
    void parseDeflateLevel();
    void buildErrors_data();
    void buildErrors();
    void interruptedBuildLeavesNothing();
    void terminatedCommandLeavesNothing();
    void fullDisk();
    void verifyCatches_data();
    void verifyCatches();
    void forgedEntryStream();
    void commandLine_data();
    void commandLine();
    void parseSize_data();
    void parseSize();
    void progressLineFitsTheTerminal_data();
    void progressLineFitsTheTerminal();

private:
    // Path of the stowpack program from the STOWPACK_BINARY macro set at compile time; the
    // command-line and termination tests run it.
    QString m_binary = QStringLiteral(STOWPACK_BINARY);
};

// Rows give the source files, format version, container payload limit, disc capacity (0: none),
// expected container and disc-folder counts, the disc folder prefix and the disc name template.
void TestStowpack::buildAndVerify_data()
{
    QTest::addColumn<FileMap>("files");
    QTest::addColumn<QString>("version");
    QTest::addColumn<qint64>("containerLimit");
    QTest::addColumn<qint64>("discCapacity");
    QTest::addColumn<int>("containers");
    QTest::addColumn<int>("discs"); // 0: no disc folders
    QTest::addColumn<QString>("discFolder");
    QTest::addColumn<QString>("discName"); // template; empty: the default

    const FileMap small{ { QStringLiteral("a.bin"), audio(1000, 1) }, { QStringLiteral("b/c.bin"), audio(77, 2) } };
    // With the limit left at 0, the 1077 bytes of the small set end up in one container, in each
    // format version.
    QTest::newRow("one container 1.4") << small << "1.4" << qint64(0) << qint64(0) << 1 << 0 << "DVD" << "";
    QTest::newRow("format 1.2") << small << "1.2" << qint64(0) << qint64(0) << 1 << 0 << "DVD" << "";
    QTest::newRow("format 1.3") << small << "1.3" << qint64(0) << qint64(0) << 1 << 0 << "DVD" << "";

    const FileMap spanning{ { QStringLiteral("long.wav"), audio(50000, 3) }, { QStringLiteral("short.wav"), audio(10, 4) } };
    // 50010 bytes at 16384 per container give three full containers and a fourth holding the last
    // 848 bytes of long.wav and all 10 of short.wav.
    QTest::newRow("file spans containers") << spanning << "1.4" << qint64(16384) << qint64(0) << 4 << 0 << "DVD" << "";

    // Sorted, the files run empty-first, full, middle-empty, data, last-empty-1, last-empty-2; the
    // second container ends with data's 3000 bytes, so each trailing empty file needs its own
    // zero-payload container, four in all.
    FileMap empties{ { QStringLiteral("a/empty-first"), QByteArray() },
                     { QStringLiteral("a/full"), audio(4096, 5) },
                     { QStringLiteral("b/middle-empty"), QByteArray() },
                     { QStringLiteral("c/data"), audio(3000, 6) },
                     { QStringLiteral("z/last-empty-1"), QByteArray() },
                     { QStringLiteral("z/last-empty-2"), QByteArray() } };
    // 4096 fills the first container exactly, so the middle empty file starts the second.
    QTest::newRow("empty files") << empties << "1.4" << qint64(4096) << qint64(0) << 4 << 0 << "DVD" << "";

    const QString deep = QStringLiteral("l1/l2/l3/l4/l5/l6/l7/l8/l9/l10/l11/l12/l13/l14/l15/l16/file.wav");
    // Sixteen nested folders, umlauts, ß, CJK characters and spaces check that names travel
    // through the headers unchanged.
    const FileMap names{ { deep, audio(300, 7) },
                         { QStringLiteral("Flügel/Größe ß/日本語.wav"), audio(500, 8) },
                         { QStringLiteral("with space/x y.txt"), QByteArray("text") } };
    QTest::newRow("deep and non-ASCII paths") << names << "1.4" << qint64(0) << qint64(0) << 1 << 0 << "DVD" << "";

    // Incompressible data, so each container is a little larger than its payload.
    const FileMap big{ { QStringLiteral("1.wav"), noise(100000, 9) }, { QStringLiteral("2.wav"), noise(100000, 10) },
                       { QStringLiteral("3.wav"), noise(100000, 11) } };
    // Each 100000-byte noise file packs to a little more than its payload, so two 150000-byte
    // containers cannot share a 200000-byte disc and each gets its own.
    QTest::newRow("two discs") << big << "1.4" << qint64(150000) << qint64(200000) << 2 << 2 << "DVD" << "";
    // Three containers of just over 100000 bytes cannot pair up on 150000-byte discs, so there are
    // three discs, named from the template as "Piano 1 of 3" and so on.
    QTest::newRow("three discs") << big << "1.4" << qint64(100000) << qint64(150000) << 3 << 3 << "Disk" << "Piano %1 of 3";
    // With 1000000-byte discs all three containers share the one folder DVD1.
    QTest::newRow("one disc folder") << big << "1.4" << qint64(100000) << qint64(1000000) << 3 << 1 << "DVD" << "";
}

void TestStowpack::buildAndVerify()
{
    QFETCH(FileMap, files);
    QFETCH(QString, version);
    QFETCH(qint64, containerLimit);
    QFETCH(qint64, discCapacity);
    QFETCH(int, containers);
    QFETCH(int, discs);
    QFETCH(QString, discFolder);
    QFETCH(QString, discName);

    QTemporaryDir tmp;
    QVERIFY(makeSource(tmp.filePath(QStringLiteral("src")), files));
    // An empty folder in the source must not become an entry; the entry count checked below would
    // grow otherwise.
    QVERIFY(QDir().mkpath(tmp.filePath(QStringLiteral("src/empty/folder"))));

    PackageOptions o;
    o.sourceDir = tmp.filePath(QStringLiteral("src"));
    o.outputDir = tmp.filePath(QStringLiteral("out/pkg"));
    o.title = QStringLiteral("Grand Piano");
    o.productName = QStringLiteral("Dornwick Grand");
    o.agreementText = QStringLiteral("<p>Terms</p>");
    o.formatVersion = version;
    // Format 1.2 takes no package type (buildErrors expects a refusal), so the type property is
    // expected to be empty there.
    o.packageType = version == QLatin1String("1.2") ? QString() : QStringLiteral("orvikroompack");
    o.containerLimit = containerLimit;
    o.discCapacity = discCapacity;
    o.discFolderPrefix = discFolder;
    o.discNameTemplate = discName;
    PackageBuilder builder(o);
    QVERIFY2(builder.build(), qPrintable(builder.errorString()));

    // With disc folders the description lies in one of them, so its folder comes from the builder
    // rather than from outputDir.
    const QString info = builder.packageInfoFolder() + QStringLiteral("/package.info");
    PackageDescription d;
    QCOMPARE(PackageDescription::read(readFile(info), &d), PackageDescription::Ok);
    QCOMPARE(d.formatVersion, version);
    QCOMPARE(d.title, o.title);
    QCOMPARE(d.productName, o.productName);
    QCOMPARE(d.agreementText, o.agreementText);
    QCOMPARE(d.closingFlag, 1);
    QCOMPARE(d.containerFiles.size(), containers);
    QVERIFY(d.listsConsistent());
    QCOMPARE(d.extraProperties.value(QStringLiteral("type")).toString(), o.packageType);
    qint64 total = 0;
    for (const QByteArray &b : files)
        total += b.size();
    // installedSizeMB rounds the total up to whole MiB, so the small set's 1077 bytes give 1.
    QCOMPARE(d.installedSizeMB, qint32((total + 1048575) / 1048576));
    QCOMPARE(builder.discFolders().size(), discs);
    if (discs > 0) {
        QStringList folders;
        for (int k = 1; k <= discs; ++k)
            folders << discFolder + QString::number(k);
        // With disc folders the output holds exactly prefix1 to prefixN and nothing else.
        QCOMPARE(leftovers(o.outputDir), folders);
        // Without a template the disc names equal the folder names, for example "DVD1".
        const QString nameTemplate = discName.isEmpty() ? discFolder + QStringLiteral("%1") : discName;
        QCOMPARE(d.discNames.first(), nameTemplate.arg(1));
        QCOMPARE(d.discNames.last(), nameTemplate.arg(discs));
        // Each container lies in the disc folder its disc name stands for.
        int discIndex = 0;
        for (int i = 0; i < containers; ++i) {
            // Disc names change only between discs, so counting the changes maps container i to
            // its folder; this needs the containers listed in disc order.
            if (i > 0 && d.discNames.at(i) != d.discNames.at(i - 1))
                ++discIndex;
            QVERIFY2(QFile::exists(o.outputDir + QLatin1Char('/') + folders.at(discIndex) + QLatin1Char('/') + d.containerFiles.at(i)),
                     qPrintable(d.containerFiles.at(i)));
        }
        // Every file in a disc folder counts, package.info included, so the disc holding it must
        // still stay within capacity.
        for (const QString &disc : builder.discFolders()) {
            qint64 used = 0;
            QDirIterator it(o.outputDir + QLatin1Char('/') + disc, QDir::Files);
            while (it.hasNext())
                used += QFileInfo(it.next()).size();
            QVERIFY2(used <= discCapacity, qPrintable(disc));
        }
    }
    if (discs == 0)
        QCOMPARE(d.discNames, QStringList(QVector<QString>(containers, QStringLiteral("Disc 1")).toList()));
    // Nothing but the package: no staging folder next to it.
    QCOMPARE(leftovers(tmp.filePath(QStringLiteral("out"))), QStringList{ QStringLiteral("pkg") });

    PackageInspector inspector(info);
    QVERIFY2(inspector.inspect(), qPrintable(inspector.problems().join(QLatin1Char('\n'))));
    // One entry per source file; the empty folder adds none.
    QCOMPARE(inspector.entries().size(), files.size());

    FileMap unpacked;
    QString why;
    QVERIFY2(extract(info, &unpacked, &why), qPrintable(why));
    // Keys are compared first, so a missing or extra path shows as its own failure before the
    // contents comparison.
    QCOMPARE(unpacked.keys(), files.keys());
    QVERIFY(unpacked == files);
}

void TestStowpack::parallelBuildIsIdentical_data()
{
    QTest::addColumn<int>("level");
    // Each deflate level is tried, including stored (0) and Huffman-only.
    QTest::newRow("default") << PackageOptions::DefaultDeflateLevel;
    QTest::newRow("stored") << 0;
    QTest::newRow("huffman") << int(QPackedFile::HuffmanOnly);
    QTest::newRow("1") << 1;
    QTest::newRow("9") << 9;
}

void TestStowpack::parallelBuildIsIdentical()
{
    QFETCH(int, level);
    QTemporaryDir tmp;
    FileMap files;
    for (int i = 0; i < 12; ++i)
        files.insert(QStringLiteral("f%1.wav").arg(i, 2, 10, QLatin1Char('0')), audio(9000 + 1000 * i, i));
    QVERIFY(makeSource(tmp.filePath(QStringLiteral("src")), files));

    // Each build gets its own folder, out1 or out6, so the two results can be compared file by
    // file.
    auto buildWith = [&](int threads) {
        PackageOptions o;
        o.sourceDir = tmp.filePath(QStringLiteral("src"));
        o.outputDir = tmp.filePath(QStringLiteral("out%1").arg(threads));
        o.containerLimit = 20000;
        o.threads = threads;
        o.deflateLevel = level;
        PackageBuilder b(o);
        return b.build() ? o.outputDir : QString();
    };
    const QString one = buildWith(1);
    const QString many = buildWith(6);
    QVERIFY(!one.isEmpty() && !many.isEmpty());
    const QStringList names = leftovers(one);
    // More entries than the six threads, so the threaded build has more containers than threads.
    QVERIFY(names.size() > 6);
    // Same names and the same bytes in each file: the thread count must not change the output.
    QCOMPARE(leftovers(many), names);
    for (const QString &name : names)
        QVERIFY2(readFile(one + QLatin1Char('/') + name) == readFile(many + QLatin1Char('/') + name), qPrintable(name));

    // Every level is read back by the installer's devices.
    FileMap unpacked;
    QString why;
    // Only the single-thread package is read back, because the parallel one was just shown to be
    // identical.
    QVERIFY2(extract(one + QStringLiteral("/package.info"), &unpacked, &why), qPrintable(why));
    QVERIFY(unpacked == files);
}

void TestStowpack::parseDeflateLevel_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("level");
    // "fast" is accepted as 0 and "Huffman" as Huffman-only, while "best", "+5", values outside 0
    // to 9 and the empty text are rejected.
    QTest::newRow("stored") << "0" << true << 0;
    QTest::newRow("best") << "9" << true << 9;
    QTest::newRow("fast") << "fast" << true << 0;
    QTest::newRow("huffman") << "Huffman" << true << int(QPackedFile::HuffmanOnly);
    QTest::newRow("ten") << "10" << false << 0;
    QTest::newRow("negative") << "-1" << false << 0;
    QTest::newRow("plus sign") << "+5" << false << 0;
    QTest::newRow("empty") << "" << false << 0;
    QTest::newRow("word") << "best" << false << 0;
}

void TestStowpack::parseDeflateLevel()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(int, level);
    // -100 is a sentinel: an invalid text must leave the output untouched, and a valid one must
    // overwrite it.
    int parsed = -100;
    QCOMPARE(PackageBuilder::parseDeflateLevel(text, &parsed), valid);
    if (valid)
        QCOMPARE(parsed, level);
    else
        QCOMPARE(parsed, -100);
}

void TestStowpack::buildErrors_data()
{
    // Each row names a setup that breaks one thing and the text the error must contain; '|'
    // separates several required parts.
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("message");

    QTest::newRow("source missing") << "no-source" << "does not exist";
    QTest::newRow("source without files") << "empty-source" << "holds no files";
    QTest::newRow("output not empty") << "output-full" << "is not empty";
    QTest::newRow("output inside source") << "output-inside" << "inside the source";
    QTest::newRow("type in 1.2") << "type-1.2" << "1.3 or 1.4";
    QTest::newRow("unknown format") << "format-2.0" << "Unknown format version";
    QTest::newRow("disc folder ends in a digit") << "prefix-digit" << "Invalid disc folder name";
    QTest::newRow("disc of 100 bytes") << "tiny-disc" << "raise --disc-capacity to";
    QTest::newRow("disc below the smallest useful container") << "small-disc" << "raise --disc-capacity to";
    QTest::newRow("container larger than a disc") << "container-over-disc" << "lower --container-size to";
    QTest::newRow("too many containers") << "many-containers" << "more than 10000; raise --container-size";
    QTest::newRow("container limit too large") << "huge-limit" << "container size limit";
    QTest::newRow("same name for every disc") << "fixed-disc-name" << "must contain %1";
    QTest::newRow("name not allowed on Windows") << "colon-name" << "cannot be packed: the character ':' is not allowed";
    QTest::newRow("every name not allowed")
        << "bad-names"
        << "a:b.wav cannot be packed: the character ':'|c?d.wav cannot be packed: the character '?'|"
           "e\x01.wav cannot be packed: the character U+0001|g\\h.wav cannot be packed: a backslash";
    QTest::newRow("backslash in a name") << "backslash-name" << "cannot be packed: a backslash";
}

void TestStowpack::buildErrors()
{
    QFETCH(QString, setup);
    QFETCH(QString, message);

    QTemporaryDir tmp;
    // A source with one 20000-byte file is the base every setup changes.
    QVERIFY(makeSource(tmp.filePath(QStringLiteral("src")), { { QStringLiteral("x.wav"), audio(20000, 1) } }));
    // out exists before the build, so only pkg inside it is new; afterwards out must be empty
    // again unless the setup put pkg there.
    QVERIFY(QDir().mkpath(tmp.filePath(QStringLiteral("out"))));
    PackageOptions o;
    o.sourceDir = tmp.filePath(QStringLiteral("src"));
    o.outputDir = tmp.filePath(QStringLiteral("out/pkg"));
    if (setup == QLatin1String("no-source"))
        o.sourceDir = tmp.filePath(QStringLiteral("none"));
    if (setup == QLatin1String("empty-source")) {
        o.sourceDir = tmp.filePath(QStringLiteral("bare"));
        QVERIFY(QDir().mkpath(o.sourceDir + QStringLiteral("/only/folders")));
    }
    if (setup == QLatin1String("output-full"))
        QVERIFY(writeFile(o.outputDir + QStringLiteral("/keep.txt"), "mine"));
    if (setup == QLatin1String("output-inside"))
        o.outputDir = o.sourceDir + QStringLiteral("/pkg");
    if (setup == QLatin1String("type-1.2")) {
        o.formatVersion = QStringLiteral("1.2");
        o.packageType = QStringLiteral("orvikroompack");
    }
    if (setup == QLatin1String("format-2.0"))
        o.formatVersion = QStringLiteral("2.0");
    if (setup == QLatin1String("prefix-digit")) {
        o.discCapacity = 1000000;
        o.discFolderPrefix = QStringLiteral("Disc0");
    }
    if (setup == QLatin1String("tiny-disc"))
        o.discCapacity = 100;
    if (setup == QLatin1String("small-disc"))
        o.discCapacity = PackageLayout::MinUsefulContainer;
    if (setup == QLatin1String("container-over-disc")) {
        o.discCapacity = 1000000;
        o.containerLimit = 1000000;
    }
    if (setup == QLatin1String("many-containers"))
        o.containerLimit = 1; // 20,000 one-byte containers
    if (setup == QLatin1String("fixed-disc-name")) {
        // 220000 bytes at 100000 per container and 150000 per disc need more than one disc, so a
        // name without %1 would repeat on each.
        QVERIFY(writeFile(o.sourceDir + QStringLiteral("/y.wav"), noise(200000, 3)));
        o.discCapacity = 150000;
        o.containerLimit = 100000;
        o.discNameTemplate = QStringLiteral("Piano DVD");
    }
    if (setup == QLatin1String("colon-name"))
        QVERIFY(writeFile(o.sourceDir + QStringLiteral("/sub/a:b.wav"), "x"));
#ifdef Q_OS_WIN
    if (setup == QLatin1String("bad-names") || setup == QLatin1String("backslash-name"))
        QSKIP("Windows file names cannot hold these characters, so no source folder there has them");
#endif
    if (setup == QLatin1String("bad-names")) {
        // All four bad names sit in one source, so the message must list every one of them, not
        // just the first.
        for (const char *name : { "a:b.wav", "c?d.wav", "e\x01.wav", "g\\h.wav" })
            QVERIFY(writeFile(o.sourceDir + QLatin1Char('/') + QString::fromLatin1(name), "x"));
    }
    if (setup == QLatin1String("backslash-name"))
        QVERIFY(writeFile(o.sourceDir + QStringLiteral("/a\\b.wav"), "x"));
    if (setup == QLatin1String("huge-limit"))
        o.containerLimit = PackageLayout::MaxContainerPayload + 1;

    PackageBuilder builder(o);
    bool packed = false;
    // Any progress report flips packed, so its staying false shows that no container was packed
    // before the refusal.
    builder.setProgressHandler([&](qint64, qint64) { packed = true; });
    QVERIFY(!builder.build());
    // Each refusal comes before a single container is packed.
    QVERIFY(!packed);
    for (const QString &part : message.split(QLatin1Char('|')))
        QVERIFY2(builder.errorString().contains(part), qPrintable(builder.errorString()));
    // A refused or failed build leaves the output as it was and no staging folder.
    QStringList expected;
    // Only output-full had a pkg folder before the build, and it must still hold exactly the
    // user's keep.txt.
    if (setup == QLatin1String("output-full"))
        expected << QStringLiteral("pkg");
    QCOMPARE(leftovers(tmp.filePath(QStringLiteral("out"))), expected);
    if (setup == QLatin1String("output-full"))
        QCOMPARE(leftovers(o.outputDir), QStringList{ QStringLiteral("keep.txt") });
}

void TestStowpack::interruptedBuildLeavesNothing()
{
    QTemporaryDir tmp;
    FileMap files;
    // 8 files of 30000 bytes at 10000 per container make 24 containers over two threads, so the
    // build is still running when the first progress report arrives.
    for (int i = 0; i < 8; ++i)
        files.insert(QStringLiteral("f%1").arg(i), audio(30000, i));
    QVERIFY(makeSource(tmp.filePath(QStringLiteral("src")), files));
    PackageOptions o;
    o.sourceDir = tmp.filePath(QStringLiteral("src"));
    // Parent folders that the build had to make go again too.
    QVERIFY(QDir().mkpath(tmp.filePath(QStringLiteral("out"))));
    // new, deeper and pkg do not exist yet, so the build creates all three and must remove all
    // three.
    o.outputDir = tmp.filePath(QStringLiteral("out/new/deeper/pkg"));
    o.containerLimit = 10000;
    o.threads = 2;
    std::atomic<bool> cancel{ false };
    PackageBuilder builder(o);
    builder.setCancelFlag(&cancel);
    // The first report with bytes done raises the cancel flag the builder was given.
    builder.setProgressHandler([&](qint64 done, qint64) {
        if (done > 0)
            cancel = true;
    });
    QVERIFY(!builder.build());
    QVERIFY(cancel);
    // The build must fail, the flag must have been raised, and out ends as empty as it began.
    QVERIFY(!QFileInfo::exists(o.outputDir));
    QCOMPARE(leftovers(tmp.filePath(QStringLiteral("out"))), QStringList());
}

void TestStowpack::terminatedCommandLeavesNothing()
{
#ifdef Q_OS_WIN
    QSKIP("QProcess::terminate() asks a program's windows to close; a console program has none, "
          "and Ctrl-C reaches it only through the console it shares");
#endif
    QTemporaryDir tmp;
    FileMap files;
    // Six noise files of 4 MiB each give a build long enough to be stopped after it has begun
    // writing.
    for (int i = 0; i < 6; ++i)
        files.insert(QStringLiteral("f%1").arg(i), noise(4 * 1024 * 1024, i));
    QVERIFY(makeSource(tmp.filePath(QStringLiteral("src")), files));
    QVERIFY(QDir().mkpath(tmp.filePath(QStringLiteral("out"))));

    QProcess p;
    p.start(m_binary, { QStringLiteral("build"), QStringLiteral("-j"), QStringLiteral("1"), QStringLiteral("--container-size"),
                        QStringLiteral("1M"), tmp.filePath(QStringLiteral("src")), tmp.filePath(QStringLiteral("out/pkg")) });
    QVERIFY(p.waitForStarted());
    // Wait until the build has started writing, then stop it as Ctrl-C or kill would.
    QTRY_VERIFY_WITH_TIMEOUT(!leftovers(tmp.filePath(QStringLiteral("out"))).isEmpty() || p.state() == QProcess::NotRunning,
                             60000);
    // If the build already ended there is nothing to interrupt, so the test is skipped rather than
    // failed.
    if (p.state() == QProcess::NotRunning)
        QSKIP("the build finished before it could be stopped");
    // On Unix terminate() sends SIGTERM; the program must treat it like Ctrl-C, exit with the
    // Interrupted code and remove what it wrote.
    p.terminate();
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), int(StowpackCommand::Interrupted));
    QVERIFY(p.readAllStandardError().contains("interrupted"));
    QCOMPARE(leftovers(tmp.filePath(QStringLiteral("out"))), QStringList());
}

void TestStowpack::fullDisk()
{
    // /dev/full accepts writes only to fail them with no space left on the device, so the test
    // needs it to exist.
    if (!QFileInfo::exists(QStringLiteral("/dev/full")))
        QSKIP("no /dev/full on this system");
    ContainerWriter writer(QStringLiteral("/dev/full"));
    QVERIFY(writer.open());
    writer.writeEntry(QStringLiteral("a.wav"), audio(300000, 1));
    // The failure must show at the latest at close, with a message, whatever writeEntry returned.
    QVERIFY(!writer.close());
    QVERIFY(!writer.errorString().isEmpty());
}

void TestStowpack::verifyCatches_data()
{
    // Each row names one kind of damage and the text the inspector's problems must include.
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("message");

    QTest::newRow("flipped byte") << "flip" << "data001.dat: ";
    // All payload bytes arrive; only the packed layer's CRC tells.
    QTest::newRow("packed CRC wrong") << "crc" << "data001.dat: The packed data is damaged";
    // The packed layer is intact; a FLAC frame inside it is not.
    QTest::newRow("FLAC frame damaged") << "flac" << "data001.dat: The compressed stream is damaged";
    QTest::newRow("truncated container") << "truncate" << "data002.dat: ";
    // Counting 100 more bytes for data003 makes the reader expect more after b.wav ends, and the
    // file runs out inside what it takes to be the next header.
    QTest::newRow("size too large") << "size+" << "data003.dat: The container ends inside an entry header";
    // Counting 100 fewer leaves 100 data bytes after the count is used up.
    QTest::newRow("size too small") << "size-" << "data003.dat: The container holds 100 bytes more than";
    QTest::newRow("path leaves destination") << "dotdot" << "leaves the destination";
    QTest::newRow("absolute path") << "absolute" << "absolute path";
    QTest::newRow("unequal lists") << "lists" << "lists 2 disc names, 3 container files";
    QTest::newRow("container missing") << "missing" << "not found";
    // Once the entry boundaries are lost, later containers are still decoded and checked.
    QTest::newRow("damage after a missing container") << "missing+crc" << "data003.dat: The packed data is damaged";
    QTest::newRow("negative entry size") << "negative" << "negative size";
}

void TestStowpack::verifyCatches()
{
    QFETCH(QString, damage);
    QFETCH(QString, message);

    QTemporaryDir tmp;
    // 40000 + 30000 bytes at 25000 per container give three containers: data001 and data002 full,
    // and data003 with b.wav's last 20000 bytes.
    QVERIFY(makeSource(tmp.filePath(QStringLiteral("src")),
                       { { QStringLiteral("a.wav"), audio(40000, 1) }, { QStringLiteral("b.wav"), audio(30000, 2) } }));
    PackageOptions o;
    o.sourceDir = tmp.filePath(QStringLiteral("src"));
    o.outputDir = tmp.filePath(QStringLiteral("pkg"));
    o.containerLimit = 25000;
    PackageBuilder builder(o);
    QVERIFY2(builder.build(), qPrintable(builder.errorString()));
    const QString info = o.outputDir + QStringLiteral("/package.info");
    PackageDescription d;
    QCOMPARE(PackageDescription::read(readFile(info), &d), PackageDescription::Ok);
    QCOMPARE(d.containerFiles.size(), 3);

    // container(i) is the path of the i-th container; rewriteInfo writes the edited description
    // back over package.info.
    auto container = [&](int i) { return o.outputDir + QLatin1Char('/') + d.containerFiles.at(i); };
    auto rewriteInfo = [&]() { return writeFile(info, d.write()); };
    if (damage == QLatin1String("flip")) {
        QByteArray bytes = readFile(container(0));
        // XOR with 0x10 flips one bit in the middle of the first container's file.
        bytes[bytes.size() / 2] = char(bytes.at(bytes.size() / 2) ^ 0x10);
        QVERIFY(writeFile(container(0), bytes));
    } else if (damage == QLatin1String("crc")) {
        QByteArray bytes = readFile(container(0));
        // Flips one bit six bytes before the end of the first container, which the row expects
        // only the packed layer's CRC to catch.
        bytes[bytes.size() - 6] = char(bytes.at(bytes.size() - 6) ^ 0x01);
        QVERIFY(writeFile(container(0), bytes));
    } else if (damage == QLatin1String("missing+crc")) {
        // data002 is removed and data003's CRC is broken; the inspector must still report data003
        // after losing the entry boundaries.
        QVERIFY(QFile::remove(container(1)));
        QByteArray bytes = readFile(container(2));
        bytes[bytes.size() - 6] = char(bytes.at(bytes.size() - 6) ^ 0x01);
        QVERIFY(writeFile(container(2), bytes));
    } else if (damage == QLatin1String("flac")) {
        // Unpacks the first container's packed layer, flips one bit in the middle of the inner
        // stream and packs it again, so the outer layer is intact but the stream it carries is
        // not.
        QPackedScrambledFile packed(container(0));
        QVERIFY(packed.open(QIODevice::ReadOnly));
        QByteArray flac = packed.readAll();
        packed.close();
        QVERIFY(flac.size() > 1000);
        flac[flac.size() / 2] = char(flac.at(flac.size() / 2) ^ 0x20);
        QVERIFY(packed.open(QIODevice::WriteOnly));
        QCOMPARE(packed.write(flac), qint64(flac.size()));
        QVERIFY(packed.finish());
    } else if (damage == QLatin1String("truncate")) {
        // Halving data002.dat cuts it off in the middle of its data.
        QVERIFY(QFile::resize(container(1), QFileInfo(container(1)).size() / 2));
    } else if (damage == QLatin1String("size+")) {
        d.containerSizes[2] += 100;
        QVERIFY(rewriteInfo());
    } else if (damage == QLatin1String("size-")) {
        d.containerSizes[2] -= 100;
        QVERIFY(rewriteInfo());
    } else if (damage == QLatin1String("lists")) {
        // Two disc names against three container files make the lists unequal.
        d.discNames.removeLast();
        QVERIFY(rewriteInfo());
    } else if (damage == QLatin1String("missing")) {
        QVERIFY(QFile::remove(container(1)));
    } else {
        // Replace the last container with a crafted one.
        ContainerWriter w(container(2));
        QVERIFY(w.open());
        // The last container carries the end of b.wav, then the crafted entry.
        QVERIFY(w.writeData(QByteArray(int(d.containerSizes.at(2)), 'x')));
        const QString path = damage == QLatin1String("dotdot") ? QStringLiteral("sub/../../evil.wav")
                           : damage == QLatin1String("absolute") ? QStringLiteral("/tmp/evil.wav")
                                                                 : QStringLiteral("fine.wav");
        // The size is -5 for the "negative" row and 4 otherwise, matching the four bytes that
        // follow.
        QVERIFY(w.writeEntryHeader(path, damage == QLatin1String("negative") ? -5 : 4));
        QVERIFY(w.writeData(QByteArray("evil")));
        QVERIFY(w.close());
        // The 4 extra counted bytes keep the container owing data after the filler, so the crafted
        // header is read rather than skipped; they are the entry's "evil" bytes.
        d.containerSizes[2] += 4;
        QVERIFY(rewriteInfo());
    }

    PackageInspector inspector(info);
    // Every kind of damage must make inspect() fail, and the joined problems must contain the
    // row's message.
    QVERIFY(!inspector.inspect());
    const QString all = inspector.problems().join(QLatin1Char('\n'));
    QVERIFY2(all.contains(message), qPrintable(all));
}

void TestStowpack::forgedEntryStream()
{
    // Each byte of a small entry stream in turn forged: verify must report
    // something (or find the stream still sound) without crashing or
    // allocating by a forged length.
    // Layout: length 0-3, "a/b.wav" 4-17, size 18-25, data 26-30,
    // length 31-34, "c.wav" 35-44, size 45-52, data 53-55.
    QByteArray stream;
    {
        QDataStream s(&stream, QIODevice::WriteOnly);
        s.setVersion(12);
        s << QStringLiteral("a/b.wav") << qint64(5);
        s.writeRawData("12345", 5);
        s << QStringLiteral("c.wav") << qint64(3);
        s.writeRawData("678", 3);
    }
    QTemporaryDir tmp;
    const QString info = tmp.filePath(QStringLiteral("package.info"));
    PackageDescription d;
    d.formatVersion = QStringLiteral("1.4");
    d.discNames = QStringList{ QStringLiteral("Disc 1") };
    d.containerFiles = QStringList{ QStringLiteral("data001.dat") };
    // The count of 8 is file data only, 5 bytes of a/b.wav and 3 of c.wav; the headers are not
    // counted.
    d.containerSizes = QList<qint64>{ 8 };
    QVERIFY(writeFile(info, d.write()));

    for (int i = 0; i < stream.size(); ++i) {
        QByteArray forged = stream;
        // XOR with 0x80 sets or clears the top bit of one byte per round; the container is
        // rewritten each time while package.info stays the same.
        forged[i] = char(forged.at(i) ^ 0x80);
        ContainerWriter w(tmp.filePath(QStringLiteral("data001.dat")));
        QVERIFY(w.open());
        QVERIFY(w.writeData(forged));
        QVERIFY(w.close());
        PackageInspector inspector(info);
        const bool ok = inspector.inspect();
        // Success and an empty problem list must always go together.
        QVERIFY2(ok == inspector.problems().isEmpty(), qPrintable(QString::number(i)));
        // A forged length or size always shows; a forged character may still
        // make a valid name, and forged file data cannot be told at all.
        const bool structural = i < 4 || (i >= 18 && i < 26) || (i >= 31 && i < 35) || (i >= 45 && i < 53);
        // Name bytes are in neither group: a forged UTF-16 unit may still form a valid name, so
        // they are not checked either way.
        const bool fileData = (i >= 26 && i < 31) || i >= 53;
        if (structural)
            QVERIFY2(!ok, qPrintable(QStringLiteral("byte %1").arg(i)));
        if (fileData)
            QVERIFY2(ok, qPrintable(QStringLiteral("byte %1: %2").arg(i).arg(inspector.problems().join(QLatin1Char(';')))));
    }
}

void TestStowpack::commandLine_data()
{
    // Rows give arguments with @ placeholders, the expected exit code, and text that stdout and
    // stderr must contain; an empty text matches anything.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("stdoutHas");
    QTest::addColumn<QString>("stderrHas");

    QTest::newRow("help") << QStringList{ QStringLiteral("--help") } << 0 << "Commands:" << "";
    QTest::newRow("command help") << QStringList{ QStringLiteral("build"), QStringLiteral("--help") } << 0
                                  << "--disc-capacity" << "";
    QTest::newRow("no command") << QStringList() << 2 << "" << "Usage:";
    QTest::newRow("unknown command") << QStringList{ QStringLiteral("pack") } << 2 << "" << "unknown command";
    QTest::newRow("unknown option") << QStringList{ QStringLiteral("build"), QStringLiteral("--colour"), QStringLiteral("@src"),
                                                    QStringLiteral("@tmp/o") }
                                    << 2 << "" << "colour";
    QTest::newRow("missing arguments") << QStringList{ QStringLiteral("build"), QStringLiteral("@src") } << 2 << ""
                                       << "missing arguments";
    QTest::newRow("bad size") << QStringList{ QStringLiteral("build"), QStringLiteral("--container-size"), QStringLiteral("lots"),
                                              QStringLiteral("@src"), QStringLiteral("@tmp/o") }
                              << 2 << "" << "invalid container size";
    QTest::newRow("bad deflate level") << QStringList{ QStringLiteral("build"), QStringLiteral("--deflate-level"), QStringLiteral("11"),
                                                       QStringLiteral("@src"), QStringLiteral("@tmp/o") }
                                       << 2 << "" << "invalid deflate level";
    QTest::newRow("deflate level") << QStringList{ QStringLiteral("build"), QStringLiteral("--deflate-level"), QStringLiteral("9"),
                                                   QStringLiteral("@src"), QStringLiteral("@tmp/o") }
                                   << 0 << "into 1 container on" << "";
    QTest::newRow("source missing") << QStringList{ QStringLiteral("build"), QStringLiteral("@tmp/none"), QStringLiteral("@tmp/o") }
                                    << 2 << "" << "does not exist";
    // src holds a.wav (5000 bytes) and sub/ü.wav (100 bytes), 5100 bytes in all, shown as "5.0
    // KiB" since 5100 / 1024 is about 4.98.
    QTest::newRow("build") << QStringList{ QStringLiteral("build"), QStringLiteral("-p"), QStringLiteral("Piano"),
                                           QStringLiteral("--disc-capacity"), QStringLiteral("1M"), QStringLiteral("@src"),
                                           QStringLiteral("@tmp/o") }
                           << 0 << "Packed 2 files (5.0 KiB) into 1 container on 1 disc: " << "";
    QTest::newRow("disc of 100 bytes") << QStringList{ QStringLiteral("build"), QStringLiteral("--disc-capacity"), QStringLiteral("100"),
                                                       QStringLiteral("@src"), QStringLiteral("@tmp/o") }
                                       << 2 << "" << "raise --disc-capacity to";
    QTest::newRow("several discs, one name") << QStringList{ QStringLiteral("build"), QStringLiteral("--disc-capacity"), QStringLiteral("80K"),
                                                             QStringLiteral("--disc-name"), QStringLiteral("Piano"),
                                                             QStringLiteral("@big"), QStringLiteral("@tmp/o") }
                                             << 1 << "" << "the disc name must contain %1";
    // The discs folder itself is given; list and verify must find package.info in its first disc
    // folder.
    QTest::newRow("list finds the first disc") << QStringList{ QStringLiteral("list"), QStringLiteral("@discs") } << 0 << "big.wav" << "";
    QTest::newRow("verify finds the first disc") << QStringList{ QStringLiteral("verify"), QStringLiteral("@discs") } << 0
                                                 << "OK: 10 containers, 1 entry" << "";
    QTest::newRow("help names the units") << QStringList{ QStringLiteral("build"), QStringLiteral("--help") } << 0
                                          << "KB, MB, GB count 10^3, 10^6, 10^9" << "";
    QTest::newRow("agreement not UTF-8") << QStringList{ QStringLiteral("build"), QStringLiteral("-a"), QStringLiteral("@tmp/latin1.txt"),
                                                         QStringLiteral("@src"), QStringLiteral("@tmp/o") }
                                         << 1 << "" << "is not UTF-8 text";
    QTest::newRow("agreement missing") << QStringList{ QStringLiteral("build"), QStringLiteral("-a"), QStringLiteral("@tmp/none.txt"),
                                                       QStringLiteral("@src"), QStringLiteral("@tmp/o") }
                                       << 1 << "" << "Cannot read agreement";
    QTest::newRow("verify") << QStringList{ QStringLiteral("verify"), QStringLiteral("@pkg") } << 0 << "OK: 1 container, 2 entries" << "";
    QTest::newRow("list") << QStringList{ QStringLiteral("list"), QStringLiteral("@pkg/package.info") } << 0 << "sub/ü.wav" << "";
    QTest::newRow("verify missing") << QStringList{ QStringLiteral("verify"), QStringLiteral("@tmp") } << 1 << ""
                                    << "Cannot open";
    QTest::newRow("index") << QStringList{ QStringLiteral("index"), QStringLiteral("@tmp"), QStringLiteral("pkg") } << 0
                           << "Wrote" << "";
    QTest::newRow("index refuses a package") << QStringList{ QStringLiteral("index"), QStringLiteral("@pkg"), QStringLiteral("*") }
                                             << 1 << "" << "refusing";
    QTest::newRow("unscramble") << QStringList{ QStringLiteral("unscramble"), QStringLiteral("@src"), QStringLiteral("@tmp/plain") }
                                << 0 << "Wrote 2 files" << "";
}

void TestStowpack::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, stdoutHas);
    QFETCH(QString, stderrHas);

    QTemporaryDir tmp;
    const QString src = tmp.filePath(QStringLiteral("src"));
    // Every row starts from src with two files and a package pkg built from it.
    QVERIFY(makeSource(src, { { QStringLiteral("a.wav"), audio(5000, 1) }, { QStringLiteral("sub/ü.wav"), audio(100, 2) } }));
    PackageOptions o;
    o.sourceDir = src;
    o.outputDir = tmp.filePath(QStringLiteral("pkg"));
    QVERIFY(PackageBuilder(o).build());
    // The literal is split so that \xDF does not take the following 'e' as another hex digit;
    // these lone bytes are Latin-1 and not valid UTF-8.
    QVERIFY(writeFile(tmp.filePath(QStringLiteral("latin1.txt")), "Gr\xF6\xDF" "e"));
    const QString big = tmp.filePath(QStringLiteral("big"));
    QVERIFY(makeSource(big, { { QStringLiteral("big.wav"), noise(100000, 5) } }));
    // Only rows using @discs pay for the two-disc build: 100000 noise bytes on 80000-byte discs
    // must give DVD1 and DVD2.
    if (arguments.contains(QLatin1String("@discs"))) {
        PackageOptions discs;
        discs.sourceDir = big;
        discs.outputDir = tmp.filePath(QStringLiteral("discs"));
        discs.discCapacity = 80000;
        PackageBuilder builder(discs);
        QVERIFY2(builder.build(), qPrintable(builder.errorString()));
        QCOMPARE(builder.discFolders(), (QStringList{ QStringLiteral("DVD1"), QStringLiteral("DVD2") }));
    }

    // Placeholders become real paths under the temporary folder; a target such as "@tmp/o" names
    // an output that does not exist yet.
    for (QString &a : arguments) {
        a.replace(QLatin1String("@discs"), tmp.filePath(QStringLiteral("discs")));
        a.replace(QLatin1String("@big"), big);
        a.replace(QLatin1String("@src"), src);
        a.replace(QLatin1String("@pkg"), o.outputDir);
        a.replace(QLatin1String("@tmp"), tmp.path());
    }
    QProcess p;
    p.start(m_binary, arguments);
    // The two-minute limit leaves room for rows that pack or verify a whole package.
    QVERIFY(p.waitForFinished(120000));
    const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
    const QString err = QString::fromLocal8Bit(p.readAllStandardError());
    // A crash or signal would end in CrashExit; stderr is printed if that happens.
    QVERIFY2(p.exitStatus() == QProcess::NormalExit, qPrintable(err));
    QVERIFY2(p.exitCode() == exitCode, qPrintable(out + err));
    // Both outputs must contain their text; an empty expectation always matches.
    QVERIFY2(out.contains(stdoutHas), qPrintable(out));
    QVERIFY2(err.contains(stderrHas), qPrintable(err));
    // Not a terminal: no progress bar, so a successful run is silent on stderr.
    if (exitCode == 0)
        QCOMPARE(err, QString());
    // A build that did not succeed leaves nothing behind.
    if (arguments.value(0) == QLatin1String("build") && exitCode != 0)
        QCOMPARE(leftovers(tmp.path()), (QStringList{ QStringLiteral("big"), QStringLiteral("latin1.txt"), QStringLiteral("pkg"),
                                                      QStringLiteral("src") }));
}

void TestStowpack::parseSize_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("bytes");
    // parseSize returns -1 for anything it rejects: zero, fractions of a byte, words, negatives
    // and results too large for qint64.
    QTest::newRow("plain") << "123456" << qint64(123456);
    QTest::newRow("binary") << "2MiB" << qint64(2 * 1024 * 1024);
    // Binary suffixes count in 1024s, so "4k" is 4096, while decimal ones count in 1000s, so
    // "4.7GB" is 4700000000.
    QTest::newRow("short binary") << "4k" << qint64(4096);
    QTest::newRow("decimal") << "4.7GB" << qint64(4700000000LL);
    // "dvd" is a named size with its own fixed byte count.
    QTest::newRow("dvd") << "dvd" << qint64(4707319808LL);
    QTest::newRow("zero") << "0" << qint64(-1);
    QTest::newRow("fraction of a byte") << "1.5" << qint64(-1);
    QTest::newRow("word") << "big" << qint64(-1);
    QTest::newRow("negative") << "-5" << qint64(-1);
    QTest::newRow("overflow") << "99999999999T" << qint64(-1);
}

void TestStowpack::parseSize()
{
    QFETCH(QString, text);
    QFETCH(qint64, bytes);
    QCOMPARE(StowpackCommand::parseSize(text), bytes);
}

void TestStowpack::progressLineFitsTheTerminal_data()
{
    // Rows pair a terminal width with a piece of text that must still be in the line; narrower
    // widths keep less.
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("shows"); // what still fits
    QTest::newRow("wide") << 200 << "/s";
    QTest::newRow("80 columns") << 80 << "/s";
    QTest::newRow("50 columns") << 50 << "of";
    QTest::newRow("40 columns") << 40 << "[";
    QTest::newRow("20 columns") << 20 << "%";
    QTest::newRow("1 column") << 1 << "";
}

void TestStowpack::progressLineFitsTheTerminal()
{
    QFETCH(int, width);
    QFETCH(QString, shows);
    // The widest numbers: a terminal wraps a line that reaches its last column.
    for (const qint64 done : { qint64(0), qint64(999) * 1024 * 1024 * 1024, qint64(1000) * 1024 * 1024 * 1024 }) {
        const QString line = ProgressBar::line(QStringLiteral("Verifying"), done, qint64(1000) * 1024 * 1024 * 1024, 123456, width);
        // The line must stay strictly shorter than the width; for width 1, qMax raises the bound
        // to 2, so a single character is still allowed.
        QVERIFY2(line.size() < qMax(width, 2), qPrintable(line));
        QVERIFY2(line.contains(shows), qPrintable(line));
    }
}

QTEST_GUILESS_MAIN(TestStowpack)
#include "tst_stowpack.moc"
