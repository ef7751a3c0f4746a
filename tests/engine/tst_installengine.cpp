/*
 * Exercises the install engine from end to end against real files in a temporary folder. Each test
 * builds a Package, writes containers of ContainerWriter entry headers and payload bytes, lists
 * them in the job with their disc names and data counts, and queues answers on the ScriptedDialogs
 * before calling run(). Afterwards it checks the InstallRecord and the installed bytes, read back
 * through readInstalledFile. It also checks the FakeInstallHost's log, progress and time fields,
 * and each dialog call in order. The text constants must match the engine's messages character for
 * character, because compareCall compares them with QCOMPARE.
 */
#include "fakeinstallhost.h"
#include "installedfiles.h"
#include "audiolike.h"
#include "containerwriter.h"
#include "installengine.h"
#include "qflakedfile.h"
#include "scramble.h"
#include "scripteddialogs.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Must equal the question text that FakeInstallHost::confirmStop shows, since the Stop and cancel
// tests compare that call's text exactly.
const QString ConfirmText = QStringLiteral(
    "Do you really want to terminate installation?\n\nNote, that all installed files will be deleted.");
// CorruptText appears under the "Fatal error" title for bad headers, unopenable containers and
// inconsistent jobs. WriteFailText appears under "Error" when bytes cannot be written to an opened
// output.
const QString CorruptText = QStringLiteral("File is invalid or corrupt.");
const QString WriteFailText = QStringLiteral("Cannot write output data\nDisk is full or inaccessible for writing.");
// Built by literal concatenation, so STOWKIT_SUPPORT_EMAIL has to be a string literal at compile
// time; the address appears both as the link target and as its text.
const QString SupportLink =
    QStringLiteral("<a href=\"mailto:" STOWKIT_SUPPORT_EMAIL "\">" STOWKIT_SUPPORT_EMAIL "</a>");

// The tail shared by the read and open failure texts. It starts with ".</p>" to close the sentence
// that ends with the support link, and it places fileName in bold. The tests pass the container's
// native path as fileName.
QString adviceText(const QString &fileName)
{
    return QStringLiteral(".</p>\n\n<p><b>DVD Collections:</b> Your DVD drive might be overheating.\n"
                          "Please take a break between the installation DVD´s or copy the\n"
                          "content of all DVD´s to a temporary folder on your harddrive.\n"
                          "Then point the Stowmaster to the package.info file in\n"
                          "this newly created folder and your installation will start from here.\n</p>\n\n"
                          "<p><b>Download Instruments or Orvik RoomPacks:</b> Please re-download <b>")
           + fileName
           + QStringLiteral("</b> file of\nthis Instrument or RoomPack from the PXO User Area once again. "
                            "Make sure to empty the cache\nof your browser before.</p>");
}

// Expected box text when a container delivers fewer data bytes than it counts, either because the
// stream is short or because the stored file is cut.
QString readFailText(const QString &fileName)
{
    return QStringLiteral("<style type=\"text/css\">P {font-weight: normal; font-size: 11px;}</style>"
                          "<p>Cannot read installation package (file is corrupted?)</p>\n"
                          "<p><b>HDD and USB Flash-Drive:</b> There is a problem accessing\n"
                          "the installer or writing the output data. Please check connectivity\n"
                          "and integrity of the drives, and in case of a persistent error\ncontact ")
           + SupportLink + adviceText(fileName);
}

// Expected box text when an output file cannot be created. Callers pass both paths already
// converted with QDir::toNativeSeparators, as the engine shows them.
QString openFailText(const QString &outputPath, const QString &fileName)
{
    return QStringLiteral("<style type=\"text/css\">P {font-weight: normal; font-size: 11px;}</style>"
                          "<p>Cannot create output file ")
           + outputPath
           + QStringLiteral(".<br>\nYour installation data might be corrupted.</p><p></p>\n\n"
                            "<p><b>HDD and USB Flash-Drive:</b> There is a problem accessing\n"
                            "the installer or writing the output data. Please check connectivity\n"
                            "and integrity of the drives, and in case of a persistent error\ncontact ")
           + SupportLink + adviceText(fileName);
}

// Thin wrapper so the tests can give audioLike a plain int seed; each test picks its own seed for
// its data.
QByteArray payload(int size, int seed)
{
    return audioLike(size, quint32(seed));
}

// One complete entry: a header announcing data.size() followed by exactly those bytes.
// Concatenated entries form a container stream. Tests that split a file across containers call
// entryHeader directly with a size larger than the bytes that follow.
QByteArray entry(const QString &path, const QByteArray &data)
{
    return ContainerWriter::entryHeader(path, data.size()) + data;
}

// A header whose string length and bytes are given as they stand.
QByteArray forgedHeader(quint32 length, const QByteArray &pathBytes, qint64 size)
{
    QByteArray bytes;
    QDataStream s(&bytes, QIODevice::WriteOnly);
    // The layout is a quint32 byte length, the raw path bytes, then a qint64 size, all written by
    // QDataStream in its default big-endian order.
    s.setVersion(12);
    // Written as given, so it may disagree with the bytes that follow. A value of 0xFFFFFFFF is
    // QDataStream's marker for a null QString, and an odd value cannot hold whole UTF-16
    // characters.
    s << length;
    // writeRawData adds no length prefix of its own, unlike streaming a QByteArray, so only the
    // forged length describes the path.
    s.writeRawData(pathBytes.constData(), pathBytes.size());
    s << size;
    return bytes;
}

// A missing file yields the "<missing>" marker rather than empty bytes, so it can never pass for
// an empty expected file.
QByteArray readFileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Installed files are not stored as the plain payload; twoEntriesInOneContainer checks that the
// raw bytes differ. Comparisons therefore read through readInstalledFile.
QByteArray installedContent(const QString &path)
{
    return readInstalledFile(path);
}

// A package under a temporary folder: media/<disc folders>/containers, and dest/.
class Package
{
public:
    // media/DVD1 becomes the job's starting media folder and dest its destination, both created
    // here. addContainer creates any other disc folder on demand.
    Package()
    {
        root = tmp.path();
        media = root + QStringLiteral("/media");
        dest = root + QStringLiteral("/dest");
        QDir().mkpath(media + QStringLiteral("/DVD1"));
        QDir().mkpath(dest);
        job.mediaDir = media + QStringLiteral("/DVD1");
        job.destinationDir = dest;
    }

    // Writes a container holding the given stream as media/<folder>/<name>
    // and lists it with the number of data bytes it counts.
    void addContainer(const QString &folder, const QString &name, const QString &disc, const QByteArray &stream,
                      qint64 count)
    {
        // QVERIFY and QCOMPARE inside this helper return only from the helper on failure. The test
        // is still marked failed, but the caller's remaining lines run.
        const QString dir = media + QLatin1Char('/') + folder;
        QDir().mkpath(dir);
        QFlakedFile f(dir + QLatin1Char('/') + name);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(stream), qint64(stream.size()));
        // finish() completes the container file; a container left without it is not one the engine
        // is expected to read.
        QVERIFY(f.finish());
        // The three job lists grow in step, one element per container. The count covers only data
        // bytes, never header bytes, and may differ from what the stream really holds when a test
        // wants a mismatch.
        job.containerFiles.append(name);
        job.discNames.append(disc);
        job.containerSizes.append(count);
    }

    bool run()
    {
        // A fresh engine on each call, working on the package's own job, record and host, so a
        // second run() would append to the same record and log.
        InstallEngine engine(job, record, host);
        engine.setContainerOpener(opener);
        engine.setDecodingThreads(threads);
        return engine.run();
    }

    QString containerPath(const QString &folder, const QString &name) const
    {
        return media + QLatin1Char('/') + folder + QLatin1Char('/') + name;
    }

    QTemporaryDir tmp;
    QString root, media, dest;
    InstallJob job;
    InstallRecord record;
    FakeInstallHost host;
    ScriptedDialogs dialogs;
    InstallEngine::ContainerOpener opener; // the engine's own: QFlakedFile or ParallelFlakedFile
    int threads = 0;                       // decoding threads; 0 one per core
};

// Kind is compared as int so a mismatch prints readable numbers. As with addContainer, a failed
// check here leaves the test marked failed while the caller goes on.
void compareCall(const Dialogs::Call &call, Dialogs::Kind kind, const QString &title, const QString &text,
                 Dialogs::StandardButtons buttons)
{
    QCOMPARE(int(call.kind), int(kind));
    QCOMPARE(call.title, title);
    QCOMPARE(call.text, text);
    QCOMPARE(call.buttons, buttons);
}

// Every file below dir but the roll-back's own (the run's list of created
// files lives there until the roll-back or the end of the run).
QStringList filesBelow(const QString &dir)
{
    QStringList files;
    // QDir::Hidden includes dot files such as ".Hall-r2.vmi", which the room-pack test expects to
    // survive.
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        // Paths come out relative to dir with '/' separators. They are sorted afterwards so
        // comparisons do not depend on directory iteration order.
        const QString file = QDir(dir).relativeFilePath(it.next());
        if (!file.contains(QLatin1String(".stowmaster-rollback/")))
            files.append(file);
    }
    files.sort();
    return files;
}

} // namespace

// Each slot ending in _data supplies the rows for the slot of the same name without the suffix.
class tst_InstallEngine : public QObject
{
    Q_OBJECT

private slots:
    void twoEntriesInOneContainer();
    void fileSpanningTwoDiscs();
    void emptyFiles();
    void parallelWritesWhatSerialWrites_data();
    void parallelWritesWhatSerialWrites();
    void backslashSeparatorsCreateFoldersOnce();
    void nextNumberedFolder_data();
    void nextNumberedFolder();
    void cancelLocation_data();
    void cancelLocation();
    void stopDuringCopy_data();
    void stopDuringCopy();
    void writeFailure();
    void outputCannotBeOpened_data();
    void outputCannotBeOpened();
    void readFailure_data();
    void readFailure();
    void truncatedLastContainer();
    void corruptContainer_data();
    void corruptContainer();
    void containerCannotBeOpened();
    void inconsistentJob_data();
    void inconsistentJob();
    void zeroTotal();
    void progressAndTime();
    void estimateText_data();
    void estimateText();
    void roomPackRemovesOlderRevisions_data();
    void roomPackRemovesOlderRevisions();
};

void tst_InstallEngine::twoEntriesInOneContainer()
{
    Package p;
    const QByteArray a = payload(3000, 1);
    const QByteArray b = payload(5000, 2);
    p.addContainer(QStringLiteral("DVD1"), QStringLiteral("data1.dat"), QStringLiteral("Disc 1"),
                   entry(QStringLiteral("a.bin"), a) + entry(QStringLiteral("Sub/b.bin"), b), a.size() + b.size());

    QVERIFY(p.run());

    QCOMPARE(p.record.installedFiles, QStringList({p.dest + "/a.bin", p.dest + "/Sub/b.bin"}));
    QCOMPARE(installedContent(p.dest + "/a.bin"), a);
    QCOMPARE(installedContent(p.dest + "/Sub/b.bin"), b);
    // The raw bytes on disk must differ from the payload, which shows the engine transforms what
    // it stores; only readInstalledFile recovers it.
    QFile raw(p.dest + "/a.bin");
    QVERIFY(raw.open(QIODevice::ReadOnly));
    QVERIFY(raw.readAll() != a);
    // dest already existed, so only Sub counts as created. The same folder is the only one
    // recorded as holding content.
    QCOMPARE(p.record.createdDirs, QStringList(p.dest + "/Sub"));
    QCOMPARE(p.record.contentDirs, QStringList(p.dest + "/Sub"));
    // The second path is logged with native separators, while the record keeps '/'.
    QCOMPARE(p.host.log, QStringList({QStringLiteral("Processing data1.dat of Disc 1"),
                                      QStringLiteral("    Writing a.bin..."),
                                      "    Writing " + QDir::toNativeSeparators("Sub/b.bin") + "..."}));
    QVERIFY(p.dialogs.calls().isEmpty());
    QCOMPARE(p.host.beginRuns, 1);
    // A finished run leaves the bar at 1023, the maximum of the 0..1023 range that progressAndTime
    // checks.
    QCOMPARE(p.host.value, 1023);
    // "0:00:0" followed by one digit means the run took under ten seconds of work clock.
    QVERIFY2(QRegularExpression(QStringLiteral("^Time elapsed: 0:00:0\\d$")).match(p.host.time).hasMatch(),
             qPrintable(p.host.time));
    QVERIFY(!p.host.abort);
}

void tst_InstallEngine::fileSpanningTwoDiscs()
{
    // The big file crosses the 1 MiB chunk size and the container boundary;
    // its scrambling positions must run on across both.
    Package p;
    // With big at 1,348,576 bytes and firstPart at 1,049,576 (1 MiB + 1000), container 1 counts
    // firstPart and ends inside the file. Container 2 starts with the remaining 299,000 bytes and
    // carries no header for them.
    const QByteArray big = payload(1024 * 1024 + 300000, 3);
    const QByteArray tail = payload(777, 4);
    const int firstPart = 1024 * 1024 + 1000;
    p.addContainer(QStringLiteral("DVD1"), QStringLiteral("c1.dat"), QStringLiteral("Disc 1"),
                   ContainerWriter::entryHeader(QStringLiteral("Big/big.bin"), big.size()) + big.left(firstPart), firstPart);
    // "Elsewhere" is not the next numbered folder after DVD1, so the engine cannot find c2.dat by
    // itself and has to prompt.
    p.addContainer(QStringLiteral("Elsewhere"), QStringLiteral("c2.dat"), QStringLiteral("Disc 2"),
                   big.mid(firstPart) + entry(QStringLiteral("tail.bin"), tail),
                   big.size() - firstPart + tail.size());

    qint64 sizeAtPrompt = -1;
    // The answer records how large big.bin is at the moment of the prompt, then points the engine
    // to the folder in native form.
    p.dialogs.answerWith([&](const Dialogs::Call &) {
        sizeAtPrompt = QFileInfo(p.dest + "/Big/big.bin").size();
        Dialogs::Answer a;
        a.text = QDir::toNativeSeparators(p.media + "/Elsewhere");
        a.accepted = true;
        return a;
    });

    QVERIFY(p.run());

    QCOMPARE(p.dialogs.calls().size(), 1);
    const Dialogs::Call &prompt = p.dialogs.calls().at(0);
    QCOMPARE(int(prompt.kind), int(Dialogs::Kind::GetText));
    QCOMPARE(prompt.title, QStringLiteral("Disc 2"));
    QCOMPARE(prompt.text, QStringLiteral("Please put Disc 2 that contains c2.dat to the following location\n"
                                         "and press Ok to continue."));
    // The prompt's prefilled value is the current media folder in native form.
    QCOMPARE(prompt.value, QDir::toNativeSeparators(p.media + "/DVD1"));
    // Every byte of the first container's part must already be on disk when the engine asks for
    // the next disc.
    QCOMPARE(sizeAtPrompt, qint64(firstPart));

    QCOMPARE(p.record.installedFiles, QStringList({p.dest + "/Big/big.bin", p.dest + "/tail.bin"}));
    QCOMPARE(installedContent(p.dest + "/Big/big.bin"), big);
    QCOMPARE(installedContent(p.dest + "/tail.bin"), tail);
    QCOMPARE(p.host.log, QStringList({QStringLiteral("Processing c1.dat of Disc 1"),
                                      "    Writing " + QDir::toNativeSeparators("Big/big.bin") + "...",
                                      QStringLiteral("Processing c2.dat of Disc 2"),
                                      QStringLiteral("    Writing tail.bin...")}));
}

void tst_InstallEngine::emptyFiles()
{
    // An empty file inside a container, and one at the very end in a
    // container of its own that counts no bytes.
    Package p;
    const QByteArray x = payload(10, 5);
    p.addContainer(QStringLiteral("DVD1"), QStringLiteral("c1.dat"), QStringLiteral("Disc 1"),
                   entry(QStringLiteral("empty1.txt"), QByteArray()) + entry(QStringLiteral("x.bin"), x), x.size());
    // c2.dat counts no data bytes but still holds one header, so the engine has to read a
    // container even when its count is zero.
    p.addContainer(QStringLiteral("DVD1"), QStringLiteral("c2.dat"), QStringLiteral("Disc 1"),
                   entry(QStringLiteral("Dir/empty2.txt"), QByteArray()), 0);

    QVERIFY(p.run());

    QCOMPARE(p.record.installedFiles,
             QStringList({p.dest + "/empty1.txt", p.dest + "/x.bin", p.dest + "/Dir/empty2.txt"}));
    QVERIFY(QFileInfo(p.dest + "/empty1.txt").isFile());
    QCOMPARE(QFileInfo(p.dest + "/empty1.txt").size(), qint64(0));
    QCOMPARE(QFileInfo(p.dest + "/Dir/empty2.txt").size(), qint64(0));
    QCOMPARE(installedContent(p.dest + "/x.bin"), x);
}

void tst_InstallEngine::parallelWritesWhatSerialWrites_data()
{
    QTest::addColumn<int>("threads");
    QTest::addColumn<bool>("damaged");
    QTest::newRow("2 threads") << 2 << false;
    QTest::newRow("5 threads") << 5 << false;
    QTest::newRow("damaged container, 3 threads") << 3 << true;
}

// Decoding on several cores and ahead of the engine must not show: the same
// files with the same bytes, the same log, records and prompts as the serial
// reader, for files running across containers and discs, empty files, and a
// container the engine finds only by asking.
void tst_InstallEngine::parallelWritesWhatSerialWrites()
{
    QFETCH(int, threads);
    QFETCH(bool, damaged);

    // Each stream is larger than one run of frames the pool decodes at a time.
    const QByteArray a = payload(1500000, 11);
    const QByteArray b = payload(2500000, 12);
    const QByteArray c = payload(700001, 13);
    // Header bytes never count toward a container's data count; the flag lets the cutting loop
    // tell them apart from data.
    struct Piece
    {
        QByteArray bytes;
        bool header;
    };
    auto file = [](const QString &path, const QByteArray &data) {
        return QList<Piece>{ { ContainerWriter::entryHeader(path, data.size()), true }, { data, false } };
    };
    // Data totals 4,700,001 bytes (1,500,000 + 2,500,000 + 700,001), matching the sum of the six
    // cuts. One path uses backslashes.
    const QList<Piece> pieces = file(QStringLiteral("Samples\\a.bin"), a) + file(QStringLiteral("Samples/empty.txt"), {})
                                + file(QStringLiteral("Samples/Deep/b.bin"), b) + file(QStringLiteral("c.bin"), c)
                                + file(QStringLiteral("Samples/last.txt"), {});
    // Containers cut at data counts that fall inside files; the last counts
    // nothing and holds the empty file at the end.
    struct Cut
    {
        const char *folder;
        const char *disc;
        qint64 data;
    };
    // Tracing the cuts: c1 ends 1,000,000 bytes into a.bin. c2 takes the last 500,000 bytes of a,
    // empty.txt and the first 700,000 of b. c3 holds 1,300,000 more of b. c4 takes b's last
    // 500,000 and c's first 400,000. c5 takes c's last 300,001. c6 holds only last.txt's header.
    const Cut cuts[] = { { "DVD1", "Disc 1", 1000000 }, { "DVD1", "Disc 1", 1200000 }, { "DVD2", "Disc 2", 1300000 },
                         { "Other", "Disc 3", 900000 }, { "Other", "Disc 3", 300001 }, { "Other", "Disc 3", 0 } };
    auto build = [&](Package &p) {
        int piece = 0;
        qint64 offset = 0;
        int k = 0;
        for (const Cut &cut : cuts) {
            QByteArray stream;
            qint64 counted = 0;
            while (piece < pieces.size()) {
                const Piece &pc = pieces.at(piece);
                if (pc.header) {
                    // An entry starts only where the container still owes data, or in the last one.
                    if (counted >= cut.data && cut.data > 0)
                        break;
                    stream += pc.bytes;
                    ++piece;
                    continue;
                }
                // The amount is limited by what is left of the piece and what the container still
                // owes. For an empty file it is zero, yet the piece still advances below.
                const qint64 take = qMin(pc.bytes.size() - offset, cut.data - counted);
                stream += pc.bytes.mid(int(offset), int(take));
                offset += take;
                counted += take;
                if (offset == pc.bytes.size()) {
                    ++piece;
                    offset = 0;
                }
                // A container with a positive count closes as soon as the count is reached,
                // pushing the next header into the next container. The zero-count one runs on
                // until every piece is placed.
                if (counted == cut.data && (cut.data > 0 || piece >= pieces.size()))
                    break;
            }
            p.addContainer(QLatin1String(cut.folder), QStringLiteral("c%1.dat").arg(++k), QLatin1String(cut.disc),
                           stream, counted);
        }
        QCOMPARE(piece, pieces.size());
        // Flips one bit in the middle of c3.dat, the container found in DVD2, so both readers must
        // fail on it in the same way.
        if (damaged) {
            QByteArray bytes = readFileBytes(p.containerPath(QStringLiteral("DVD2"), QStringLiteral("c3.dat")));
            bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x40);
            QFile f(p.containerPath(QStringLiteral("DVD2"), QStringLiteral("c3.dat")));
            // A failure here returns only from the lambda, like QVERIFY in any helper.
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
        }
        // Every prompt is answered with the Other folder, which holds c4 to c6. DVD2 follows DVD1
        // and needs no prompt.
        p.dialogs.answerWith([&p](const Dialogs::Call &) {
            Dialogs::Answer answer;
            answer.text = QDir::toNativeSeparators(p.media + "/Other");
            answer.accepted = true;
            return answer;
        });
    };
    // One package at a time: the scripted dialogs answer for one package.
    struct Result
    {
        bool ok = false;
        QStringList log, installedFiles, createdDirs, contentDirs, prompts;
        QMap<QString, QByteArray> files;
    };
    // Each run gets its own Package and temporary root. Paths are rewritten to "<root>" in both
    // separator forms so that the two runs' logs, records and prompts can be compared.
    auto installWith = [&](int decodingThreads) {
        Result r;
        Package p;
        p.threads = decodingThreads;
        build(p);
        r.ok = p.run();
        auto relative = [&p](const QStringList &paths) {
            QStringList out;
            for (const QString &path : paths)
                out.append(QString(path)
                               .replace(p.root, QStringLiteral("<root>"))
                               .replace(QDir::toNativeSeparators(p.root), QStringLiteral("<root>")));
            return out;
        };
        r.log = relative(p.host.log);
        r.installedFiles = relative(p.record.installedFiles);
        r.createdDirs = relative(p.record.createdDirs);
        r.contentDirs = relative(p.record.contentDirs);
        for (const Dialogs::Call &call : p.dialogs.calls())
            r.prompts.append(relative({ call.title + QLatin1Char('|') + call.text + QLatin1Char('|') + call.value }));
        for (const QString &path : p.record.installedFiles)
            r.files.insert(QString(path).replace(p.root, QStringLiteral("<root>")), installedContent(path));
        return r;
    };
    const Result serial = installWith(1);
    const Result parallel = installWith(threads);

    QCOMPARE(parallel.ok, serial.ok);
    // Success must depend only on the damage, never on the number of decoding threads.
    QCOMPARE(serial.ok, !damaged);
    QCOMPARE(parallel.log, serial.log);
    QCOMPARE(parallel.installedFiles, serial.installedFiles);
    QCOMPARE(parallel.createdDirs, serial.createdDirs);
    QCOMPARE(parallel.contentDirs, serial.contentDirs);
    QCOMPARE(parallel.prompts, serial.prompts);
    QCOMPARE(parallel.files.keys(), serial.files.keys());
    for (const QString &name : serial.files.keys())
        QVERIFY2(parallel.files.value(name) == serial.files.value(name), qPrintable(name));
    if (!damaged) {
        QCOMPARE(parallel.files.value("<root>/dest/Samples/a.bin"), a);
        QCOMPARE(parallel.files.value("<root>/dest/Samples/Deep/b.bin"), b);
        QCOMPARE(parallel.files.value("<root>/dest/c.bin"), c);
        QCOMPARE(parallel.files.value("<root>/dest/Samples/empty.txt"), QByteArray());
        QCOMPARE(parallel.files.value("<root>/dest/Samples/last.txt"), QByteArray());
        QCOMPARE(parallel.installedFiles.size(), 5);
        // The third disc is asked for once, when the engine reaches it.
        QCOMPARE(parallel.prompts.size(), 1);
    }
}

void tst_InstallEngine::backslashSeparatorsCreateFoldersOnce()
{
    Package p;
    QVERIFY(QDir().mkpath(p.dest + "/Existing"));
    // An entry already present from the destination page must stay first; the engine appends after
    // it.
    p.record.createdDirs.append(QStringLiteral("/made/by/destination/page"));
    const QByteArray d = payload(64, 6);
    QByteArray stream = entry(QStringLiteral("Lib\\Sub\\one.bin"), d) + entry(QStringLiteral("Lib/two.bin"), d)
                        + entry(QStringLiteral("Lib\\Sub\\three.bin"), d)
                        + entry(QStringLiteral("Existing\\New\\four.bin"), d);
    p.addContainer(QStringLiteral("DVD1"), QStringLiteral("c.dat"), QStringLiteral("Disc 1"), stream, 4 * d.size());

    QVERIFY(p.run());

    // Lib appears once although two entries need it, and Existing is absent because it already
    // existed. The folders are listed in creation order.
    QCOMPARE(p.record.createdDirs, QStringList({QStringLiteral("/made/by/destination/page"), p.dest + "/Lib",
                                                p.dest + "/Lib/Sub", p.dest + "/Existing/New"}));
    // Each folder is listed when a file first lands in it: one.bin goes into Lib/Sub before
    // two.bin goes into Lib.
    QCOMPARE(p.record.contentDirs, QStringList({p.dest + "/Lib/Sub", p.dest + "/Lib", p.dest + "/Existing/New"}));
    QCOMPARE(installedContent(p.dest + "/Lib/Sub/three.bin"), d);
    // The log shows the path as stored in the container, only converted to native separators.
    QCOMPARE(p.host.log.at(1), QStringLiteral("    Writing ") + QDir::toNativeSeparators("Lib\\Sub\\one.bin")
                                   + QStringLiteral("..."));
}

void tst_InstallEngine::nextNumberedFolder_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("next");
    // The trailing digit run is incremented with carry: "Disc09" keeps its width as "Disc10",
    // while "Disc99" grows to "Disc100".
    QTest::newRow("DVD1") << "DVD1"
                          << "DVD2";
    QTest::newRow("Disc09") << "Disc09"
                            << "Disc10";
    QTest::newRow("Disc19") << "Disc19"
                            << "Disc20";
    QTest::newRow("Disc99") << "Disc99"
                            << "Disc100";
    // Twenty-three digits exceed any 64-bit integer, so the increment must work on the digits
    // themselves.
    QTest::newRow("long digit run") << "Disc99999999999999999999999"
                                    << "Disc100000000000000000000000";
}

void tst_InstallEngine::nextNumberedFolder()
{
    QFETCH(QString, start);
    QFETCH(QString, next);
    Package p;
    const QByteArray d = payload(100, 7);
    p.addContainer(start, QStringLiteral("c1.dat"), QStringLiteral("Disc A"), entry(QStringLiteral("one.bin"), d),
                   d.size());
    p.addContainer(next, QStringLiteral("c2.dat"), QStringLiteral("Disc B"), entry(QStringLiteral("two.bin"), d),
                   d.size());
    // Start in the first folder so the second container lies in the next numbered one.
    p.job.mediaDir = p.media + QLatin1Char('/') + start;

    QVERIFY(p.run());
    // No prompt proves the engine found the next folder without asking.
    QVERIFY(p.dialogs.calls().isEmpty());
    QCOMPARE(installedContent(p.dest + "/two.bin"), d);
}

void tst_InstallEngine::cancelLocation_data()
{
    QTest::addColumn<bool>("confirm");
    QTest::newRow("cancel, then No asks again") << false;
    QTest::newRow("cancel, then Yes ends the run") << true;
}

void tst_InstallEngine::cancelLocation()
{
    QFETCH(bool, confirm);
    Package p;
    const QByteArray d = payload(100, 8);
    // f.bin's header announces twice the bytes that c1 holds. The rest lies in c2 under "Later",
    // which only a prompt can reach.
    p.addContainer(QStringLiteral("DVD1"), QStringLiteral("c1.dat"), QStringLiteral("Disc 1"),
                   ContainerWriter::entryHeader(QStringLiteral("f.bin"), 2 * d.size()) + d, d.size());
    p.addContainer(QStringLiteral("Later"), QStringLiteral("c2.dat"), QStringLiteral("Disc 2"), d, d.size());

    // The first location prompt is cancelled (empty text, not accepted), which leads to the Stop
    // confirmation.
    p.dialogs.answerText(QString(), false);
    p.dialogs.answerButton(confirm ? Dialogs::Yes : Dialogs::No);
    // After No, the engine prompts again, and this answer gives the folder in '/' form.
    if (!confirm)
        p.dialogs.answerText(p.media + "/Later");

    QCOMPARE(p.run(), !confirm);

    const auto &calls = p.dialogs.calls();
    QCOMPARE(calls.size(), confirm ? 2 : 3);
    QCOMPARE(int(calls.at(0).kind), int(Dialogs::Kind::GetText));
    compareCall(calls.at(1), Dialogs::Kind::Question, QStringLiteral("Confirmation"), ConfirmText,
                Dialogs::Yes | Dialogs::No);
    // f.bin is recorded in both cases because its writing had started before the prompt.
    QCOMPARE(p.record.installedFiles, QStringList(p.dest + "/f.bin"));
    QCOMPARE(p.host.abort, confirm);
    if (confirm) {
        QCOMPARE(p.host.log.last(), QStringLiteral("Aborting installation..."));
        QVERIFY(p.host.time.isEmpty());
    } else {
        QCOMPARE(int(calls.at(2).kind), int(Dialogs::Kind::GetText));
        QCOMPARE(installedContent(p.dest + "/f.bin"), d + d);
    }
}

void tst_InstallEngine::stopDuringCopy_data()
{
    QTest::addColumn<bool>("confirm");
    QTest::newRow("Stop, No") << false;
    QTest::newRow("Stop, Yes") << true;
}

void tst_InstallEngine::stopDuringCopy()
{
    QFETCH(bool, confirm);
    Package p;
    const QByteArray big = payload(3 * 1024 * 1024, 9);
    const QByteArray after = payload(10, 10);
    p.addContainer(QStringLiteral("DVD1"), QStringLiteral("c.dat"), QStringLiteral("Disc 1"),
                   entry(QStringLiteral("big.bin"), big) + entry(QStringLiteral("after.bin"), after),
                   big.size() + after.size());

    // The user presses Stop once the first chunk is on disk.
    bool pressed = false;
    // Runs on each processEvents call. The first call after big.bin has bytes on disk presses
    // Stop, which asks the question answered below.
    p.host.onEvents = [&] {
        if (!pressed && QFileInfo(p.dest + "/big.bin").size() > 0) {
            pressed = true;
            p.host.confirmStop();
        }
    };
    p.dialogs.answerButton(confirm ? Dialogs::Yes : Dialogs::No);

    QCOMPARE(p.run(), !confirm);
    QVERIFY(pressed);
    if (confirm) {
        // With Yes, exactly one 1 MiB chunk is on disk and after.bin never exists. The engine thus
        // checks for a stop between chunks and writes no further chunk.
        QCOMPARE(QFileInfo(p.dest + "/big.bin").size(), qint64(1024 * 1024));
        QCOMPARE(p.record.installedFiles, QStringList(p.dest + "/big.bin"));
        QVERIFY(!QFileInfo::exists(p.dest + "/after.bin"));
        QVERIFY(p.host.time.isEmpty());
    } else {
        QCOMPARE(installedContent(p.dest + "/big.bin"), big);
        QCOMPARE(installedContent(p.dest + "/after.bin"), after);
    }
}

void tst_InstallEngine::writeFailure()
{
    // /dev/full opens for writing but fails every write with "no space", which makes it a reliable
    // failing output.
    if (!QFileInfo(QStringLiteral("/dev/full")).exists())
        QSKIP("needs /dev/full");
    // The output is opened but every write fails with "no space".
    Package p;
    const QByteArray d = payload(4096, 11);
    p.addContainer(QStringLiteral("DVD1"), QStringLiteral("c.dat"), QStringLiteral("Disc 1"),
                   entry(QStringLiteral("full"), d), d.size());
    // The destination /dev together with the entry name "full" makes the output /dev/full.
    p.job.destinationDir = QStringLiteral("/dev");

    QVERIFY(!p.run());
    QCOMPARE(p.dialogs.calls().size(), 1);
    compareCall(p.dialogs.calls().at(0), Dialogs::Kind::Critical, QStringLiteral("Error"), WriteFailText,
                Dialogs::Ok);
    QVERIFY(p.host.abort);
    QVERIFY(p.host.time.isEmpty());
    QCOMPARE(p.record.installedFiles, QStringList(QStringLiteral("/dev/full")));
}

void tst_InstallEngine::outputCannotBeOpened_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<bool>("result");
    // R = Retry, A = Abort, Y/N = answer to the confirmation, F = the blocking
    // file is removed before the answer.
    QTest::newRow("Abort, Yes") << "AY" << false;
    // Adjacent literals concatenate, so this row's script is "ANFR". Each letter other than F
    // queues one answer, and F makes the following answer first replace the blocking file with a
    // folder.
    QTest::newRow("Abort, No, then Retry after the fix") << "AN" "FR" << true;
    QTest::newRow("Retry, then Retry after the fix") << "R" "FR" << true;
}

void tst_InstallEngine::outputCannotBeOpened()
{
    QFETCH(QString, script);
    QFETCH(bool, result);
    Package p;
    // A file stands where the entry needs a folder, so the output cannot be opened.
    QFile blocker(p.dest + "/Blocked");
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QByteArray d = payload(500, 12);
    p.addContainer(QStringLiteral("DVD1"), QStringLiteral("c.dat"), QStringLiteral("Disc 1"),
                   entry(QStringLiteral("Blocked/x.bin"), d), d.size());

    bool fix = false;
    // Replays the script into queued dialog answers in order.
    for (const QChar c : script) {
        const char k = c.toLatin1();
        if (k == 'F') {
            fix = true;
            continue;
        }
        const auto button = k == 'R' ? Dialogs::Retry
                          : k == 'A' ? Dialogs::Abort
                          : k == 'Y' ? Dialogs::Yes
                                     : Dialogs::No;
        if (fix) {
            // button is captured by value because the loop variable changes on each pass; p and
            // the paths are captured by reference.
            p.dialogs.answerWith([&, button](const Dialogs::Call &) {
                QFile::remove(p.dest + "/Blocked");
                QDir().mkdir(p.dest + "/Blocked");
                Dialogs::Answer a;
                a.button = button;
                return a;
            });
            fix = false;
        } else {
            p.dialogs.answerButton(button);
        }
    }

    QCOMPARE(p.run(), result);
    // No answer left over: "AY" used two boxes, "ANFR" three and "RFR" two, so the engine asked
    // exactly as often as the script expects.
    QCOMPARE(p.dialogs.pending(), 0);

    const QString output = p.dest + "/Blocked/x.bin";
    const auto &calls = p.dialogs.calls();
    compareCall(calls.at(0), Dialogs::Kind::Critical, QStringLiteral("Error"),
                openFailText(QDir::toNativeSeparators(output),
                             QDir::toNativeSeparators(p.containerPath(QStringLiteral("DVD1"), QStringLiteral("c.dat")))),
                Dialogs::Retry | Dialogs::Abort);
    // The third log line, after "Processing..." and "Writing...", names the output that failed.
    QCOMPARE(p.host.log.at(2), QStringLiteral("Error writing ") + QDir::toNativeSeparators(output));
    // The folder it tried to create is listed even though that failed.
    QCOMPARE(p.record.createdDirs, QStringList(p.dest + "/Blocked"));
    if (result) {
        QCOMPARE(p.record.installedFiles, QStringList(output));
        QCOMPARE(installedContent(output), d);
    } else {
        QVERIFY(p.record.installedFiles.isEmpty());
        QVERIFY(p.host.abort);
        QVERIFY(p.host.time.isEmpty());
    }
}

void tst_InstallEngine::readFailure_data()
{
    QTest::addColumn<int>("streamBytes");
    QTest::addColumn<int>("physicalBytes");
    // 22 header bytes for "a.bin": a 4-byte length, 10 bytes of UTF-16 path and an 8-byte size.
    // whole is therefore the full entry. The first row cuts the stream to 600 bytes before it is
    // written; the second writes everything and then cuts the stored file to 40,000 bytes. A value
    // of -1 means no cut.
    const int whole = 22 + 300000;
    QTest::newRow("stream shorter than its count") << 600 << -1;
    QTest::newRow("physical file cut") << whole << 40000;
}

void tst_InstallEngine::readFailure()
{
    // The container delivers fewer data bytes than it counts.
    QFETCH(int, streamBytes);
    QFETCH(int, physicalBytes);
    Package p;
    const QByteArray d = payload(300000, 13);
    p.addContainer(QStringLiteral("DVD1"), QStringLiteral("c.dat"), QStringLiteral("Disc 1"),
                   entry(QStringLiteral("a.bin"), d).left(streamBytes), d.size());
    if (physicalBytes >= 0)
        QVERIFY(QFile::resize(p.containerPath(QStringLiteral("DVD1"), QStringLiteral("c.dat")), physicalBytes));

    QVERIFY(!p.run());
    QCOMPARE(p.dialogs.calls().size(), 1);
    compareCall(p.dialogs.calls().at(0), Dialogs::Kind::Critical, QStringLiteral("Error"),
                readFailText(QDir::toNativeSeparators(p.containerPath(QStringLiteral("DVD1"), QStringLiteral("c.dat")))),
                Dialogs::Ok);
    QVERIFY(p.host.abort);
    QVERIFY(p.host.time.isEmpty());
    // a.bin is recorded because its writing had started before the shortage showed.
    QCOMPARE(p.record.installedFiles, QStringList(p.dest + "/a.bin"));
}

void tst_InstallEngine::truncatedLastContainer()
{
    // The last container's count ends while the file still lacks bytes: the
    // package is short, and the run must not report success.
    Package p;
    const QByteArray d = payload(1000, 14);
    // The count of 600 matches the bytes present, but the header announced 1000, and no container
    // follows to supply the rest.
    p.addContainer(QStringLiteral("DVD1"), QStringLiteral("c.dat"), QStringLiteral("Disc 1"),
                   ContainerWriter::entryHeader(QStringLiteral("a.bin"), d.size()) + d.left(600), 600);

    QVERIFY(!p.run());
    QCOMPARE(p.dialogs.calls().size(), 1);
    compareCall(p.dialogs.calls().at(0), Dialogs::Kind::Critical, QStringLiteral("Error"),
                readFailText(QDir::toNativeSeparators(p.containerPath(QStringLiteral("DVD1"), QStringLiteral("c.dat")))),
                Dialogs::Ok);
    QVERIFY(p.host.abort);
    QCOMPARE(p.record.installedFiles, QStringList(p.dest + "/a.bin"));
}

void tst_InstallEngine::corruptContainer_data()
{
    QTest::addColumn<QByteArray>("stream");

    const QByteArray d = payload(20, 15);
    // Produces big-endian UTF-16 bytes, the form QDataStream gives a QString's characters.
    auto utf16 = [](const QString &s) {
        QByteArray b;
        for (QChar c : s)
            b.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xFF));
        return b;
    };
    QTest::newRow("parent folder") << entry(QStringLiteral("../escaped.bin"), d);
    QTest::newRow("parent folder inside") << entry(QStringLiteral("Lib/../../escaped.bin"), d);
    QTest::newRow("parent folder with backslashes") << entry(QStringLiteral("Lib\\..\\..\\escaped.bin"), d);
    QTest::newRow("absolute") << entry(QStringLiteral("/tmp/escaped.bin"), d);
    QTest::newRow("absolute with backslash") << entry(QStringLiteral("\\escaped.bin"), d);
    QTest::newRow("drive letter") << entry(QStringLiteral("C:/escaped.bin"), d);
    QTest::newRow("drive-relative") << entry(QStringLiteral("c:escaped.bin"), d);
    QTest::newRow("empty path") << entry(QString(), d);
    // The null-string marker with no bytes after it, followed by a valid size and data.
    QTest::newRow("null path") << forgedHeader(0xFFFFFFFFu, QByteArray(), d.size()) + d;
    QTest::newRow("folder only") << entry(QStringLiteral("Lib/"), d);
    QTest::newRow("NUL in path") << entry(QStringLiteral("ok") + QChar(0) + QStringLiteral("x.bin"), d);
    QTest::newRow("negative size") << ContainerWriter::entryHeader(QStringLiteral("a.bin"), -5) + d;
    // Five bytes cannot hold whole UTF-16 characters.
    QTest::newRow("odd path length") << forgedHeader(5, utf16(QStringLiteral("abc")).left(5), d.size()) + d;
    // A length near 2 GiB, with only ten path bytes actually following.
    QTest::newRow("forged path length") << forgedHeader(0x7FFFFFF0u, utf16(QStringLiteral("a.bin")), d.size()) + d;
    // Two of the four length bytes.
    QTest::newRow("header cut in the length") << QByteArray("\0\0", 2);
    // Nine bytes: the 4-byte length and 5 of the 20 path bytes.
    QTest::newRow("header cut in the path") << ContainerWriter::entryHeader(QStringLiteral("abcdef.bin"), d.size()).left(9);
    // Sixteen bytes: the length, the 10 path bytes and 2 of the 8 size bytes.
    QTest::newRow("header cut in the size") << ContainerWriter::entryHeader(QStringLiteral("a.bin"), d.size()).left(16);
}

void tst_InstallEngine::corruptContainer()
{
    QFETCH(QByteArray, stream);
    Package p;
    const QByteArray good = payload(30, 16);
    p.addContainer(QStringLiteral("DVD1"), QStringLiteral("c1.dat"), QStringLiteral("Disc 1"),
                   entry(QStringLiteral("Lib/good.bin"), good), good.size());
    // Each row's stream sits in the second container with a count of 20, after a good entry that
    // must install normally.
    p.addContainer(QStringLiteral("DVD1"), QStringLiteral("c2.dat"), QStringLiteral("Disc 1"), stream, 20);

    QVERIFY(!p.run());

    QCOMPARE(p.dialogs.calls().size(), 1);
    compareCall(p.dialogs.calls().at(0), Dialogs::Kind::Critical, QStringLiteral("Fatal error"), CorruptText,
                Dialogs::Ok);
    // A corrupt container is a fatal error, not a user stop, so the abort flag stays false.
    QCOMPARE(p.host.log.last(), QStringLiteral("Fatal error"));
    QVERIFY(!p.host.abort);
    QVERIFY(p.host.time.isEmpty());
    QCOMPARE(p.record.installedFiles, QStringList(p.dest + "/Lib/good.bin"));
    // Nothing outside the destination, and nothing but the good file in it.
    QCOMPARE(filesBelow(p.root), QStringList({QStringLiteral("dest/Lib/good.bin"), QStringLiteral("media/DVD1/c1.dat"),
                                              QStringLiteral("media/DVD1/c2.dat")}));
    // Only Lib appears, so a rejected path such as "Lib/" or "Lib/../../escaped.bin" creates no
    // folder before it is refused.
    QCOMPARE(p.record.createdDirs, QStringList(p.dest + "/Lib"));
}

void tst_InstallEngine::containerCannotBeOpened()
{
    Package p;
    const QByteArray d = payload(30, 17);
    p.addContainer(QStringLiteral("DVD1"), QStringLiteral("c.dat"), QStringLiteral("Disc 1"),
                   entry(QStringLiteral("a.bin"), d), d.size());
    QStringList opened;
    // An empty pointer simulates a container that cannot be opened; the opener records each path
    // it is asked for.
    p.opener = [&](const QString &path) {
        opened.append(path);
        return std::unique_ptr<QIODevice>();
    };

    QVERIFY(!p.run());
    QCOMPARE(opened, QStringList(p.containerPath(QStringLiteral("DVD1"), QStringLiteral("c.dat"))));
    QCOMPARE(p.dialogs.calls().size(), 1);
    compareCall(p.dialogs.calls().at(0), Dialogs::Kind::Critical, QStringLiteral("Fatal error"), CorruptText,
                Dialogs::Ok);
    // The box keeps its fixed text; the log names the container right before it.
    QCOMPARE(p.host.log,
             QStringList({QStringLiteral("Processing c.dat of Disc 1"),
                          QDir::toNativeSeparators(p.containerPath(QStringLiteral("DVD1"), QStringLiteral("c.dat")))
                              + QStringLiteral(" cannot be opened as a package data file"),
                          QStringLiteral("Fatal error")}));
    QVERIFY(!p.host.abort);
}

void tst_InstallEngine::inconsistentJob_data()
{
    QTest::addColumn<QStringList>("discs");
    QTest::addColumn<QList<qint64>>("sizes");
    QTest::newRow("disc names missing") << QStringList() << QList<qint64>({10, 10});
    QTest::newRow("sizes missing") << QStringList({"Disc 1", "Disc 1"}) << QList<qint64>({10});
    QTest::newRow("extra size") << QStringList({"Disc 1", "Disc 1"}) << QList<qint64>({10, 10, 10});
    QTest::newRow("negative size") << QStringList({"Disc 1", "Disc 1"}) << QList<qint64>({30, -10});
    // The first count plus 10 exceeds the qint64 range, so summing the counts would overflow.
    QTest::newRow("sizes overflow") << QStringList({"Disc 1", "Disc 1"})
                                    << QList<qint64>({std::numeric_limits<qint64>::max(), 10});
}

void tst_InstallEngine::inconsistentJob()
{
    QFETCH(QStringList, discs);
    QFETCH(QList<qint64>, sizes);
    Package p;
    const QByteArray d = payload(10, 18);
    p.addContainer(QStringLiteral("DVD1"), QStringLiteral("c1.dat"), QStringLiteral("Disc 1"),
                   entry(QStringLiteral("a.bin"), d), d.size());
    p.addContainer(QStringLiteral("DVD1"), QStringLiteral("c2.dat"), QStringLiteral("Disc 1"),
                   entry(QStringLiteral("b.bin"), d), d.size());
    p.job.discNames = discs;
    p.job.containerSizes = sizes;

    QVERIFY(!p.run());
    QCOMPARE(p.dialogs.calls().size(), 1);
    compareCall(p.dialogs.calls().at(0), Dialogs::Kind::Critical, QStringLiteral("Fatal error"), CorruptText,
                Dialogs::Ok);
    QVERIFY(p.record.installedFiles.isEmpty());
    // The job is checked before anything is written, so dest stays empty.
    QCOMPARE(filesBelow(p.dest), QStringList());
}

void tst_InstallEngine::zeroTotal()
{
    Package p;
    p.addContainer(QStringLiteral("DVD1"), QStringLiteral("c.dat"), QStringLiteral("Disc 1"),
                   entry(QStringLiteral("readme.txt"), QByteArray()), 0);

    // A package counting zero bytes still completes: the bar reaches 1023 and the time line shows
    // the elapsed form.
    QVERIFY(p.run());
    QCOMPARE(p.record.installedFiles, QStringList(p.dest + "/readme.txt"));
    QCOMPARE(p.host.value, 1023);
    QVERIFY(p.host.time.startsWith(QStringLiteral("Time elapsed: ")));
}

void tst_InstallEngine::progressAndTime()
{
    // Many small files: the bar moves only when its value changes, never
    // backwards, and the time line is only set when its text changes.
    Package p;
    QByteArray stream;
    qint64 count = 0;
    for (int i = 0; i < 3000; ++i) {
        // 3000 files of 97 to 109 bytes each.
        const QByteArray d = payload(97 + i % 13, i);
        stream += entry(QStringLiteral("f%1.bin").arg(i), d);
        count += d.size();
    }
    p.addContainer(QStringLiteral("DVD1"), QStringLiteral("c.dat"), QStringLiteral("Disc 1"), stream, count);

    QVERIFY(p.run());
    QCOMPARE(p.host.min, 0);
    QCOMPARE(p.host.max, 1023);
    // Over 500 distinct values out of the 1024 steps. The fake host drops repeats and out-of-range
    // values, so strict increase also rules out any step backwards.
    QVERIFY(p.host.progressSets.size() > 500);
    for (int i = 1; i < p.host.progressSets.size(); ++i)
        QVERIFY(p.host.progressSets.at(i) > p.host.progressSets.at(i - 1));
    QCOMPARE(p.host.progressSets.last(), 1023);
    for (int i = 1; i < p.host.timeSets.size(); ++i)
        QVERIFY2(p.host.timeSets.at(i) != p.host.timeSets.at(i - 1), qPrintable(p.host.timeSets.at(i)));
    for (const QString &t : qAsConst(p.host.timeSets)) {
        QVERIFY2(t.isEmpty() || t.startsWith(QStringLiteral("ETA:   Total: "))
                     || t.startsWith(QStringLiteral("Time elapsed: ")),
                 qPrintable(t));
    }
}

void tst_InstallEngine::estimateText_data()
{
    QTest::addColumn<qint64>("elapsed");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<qint64>("done");
    QTest::addColumn<qint64>("disc");
    QTest::addColumn<QString>("text");

    // 3,903,000 ms. With 100 of 200 bytes done, the remaining 100 take as long again, giving
    // 1:05:03. The 50 bytes left on this disc take 1,951,500 ms, shown truncated as 0:32:31.
    const qint64 hms = (3600 + 5 * 60 + 3) * 1000;
    QTest::newRow("1:05:03") << hms << qint64(200) << qint64(100) << qint64(50)
                             << "ETA:   Total: 1:05:03   This disc: 0:32:31";
    QTest::newRow("nothing left") << qint64(12345) << qint64(100) << qint64(100) << qint64(0)
                                  << "ETA:   Total: 0:00:00   This disc: 0:00:00";
    // One byte took 86,400,000 ms and one byte remains, so exactly 24:00:00: hours do not wrap at
    // a day.
    QTest::newRow("exactly a day") << qint64(86400000) << qint64(2) << qint64(1) << qint64(1)
                                   << "ETA:   Total: 24:00:00   This disc: 24:00:00";
    // One more millisecond puts the total estimate over a day, and the text is then empty.
    QTest::newRow("over a day") << qint64(86400001) << qint64(2) << qint64(1) << qint64(1) << QString();
    // 1000 bytes in 1000 ms is 1 ms per byte. The 19,000 bytes left make 0:00:19, and 100,000,000
    // disc bytes make 100,000 s, shown as 27:46:40 with no day limit.
    QTest::newRow("disc estimate has no day limit") << qint64(1000) << qint64(20000) << qint64(1000) << qint64(100000000)
                                     << "ETA:   Total: 0:00:19   This disc: 27:46:40";
    // 2^62 bytes remain after 2^61 took 1,000,000 ms, giving 2000 s, or 0:33:20; the disc's 2^60
    // bytes give 500 s. Multiplying 2^62 by 1,000,000 would exceed qint64, yet the expected text
    // needs the exact result.
    QTest::newRow("huge package does not overflow")
        << qint64(1000000) << (qint64(3) << 61) << (qint64(1) << 61) << (qint64(1) << 60)
        << "ETA:   Total: 0:33:20   This disc: 0:08:20";
}

void tst_InstallEngine::estimateText()
{
    QFETCH(qint64, elapsed);
    QFETCH(qint64, total);
    QFETCH(qint64, done);
    QFETCH(qint64, disc);
    QFETCH(QString, text);
    QCOMPARE(InstallEngine::estimateText(elapsed, total, done, disc), text);
}

void tst_InstallEngine::roomPackRemovesOlderRevisions_data()
{
    QTest::addColumn<QString>("packageType");
    QTest::addColumn<QStringList>("removed");

    // Removed for room packs: one to five revision digits, any case, and "Hall-r12xvmi", where any
    // character may stand in place of the dot. "A+B-r1" goes because A+B-r2 was installed.
    const QStringList older = {"Hall-r1.vmi", "Hall-r99999.vmi", "HALL-R3.VMI", "Hall-r12xvmi", "A+B-r1.vmi"};
    QTest::newRow("room pack") << "OrvikRoomPack" << older;
    QTest::newRow("room pack, lower case") << "orvikroompack" << older;
    // Any other package type removes nothing.
    QTest::newRow("instrument") << "instrument" << QStringList();
}

void tst_InstallEngine::roomPackRemovesOlderRevisions()
{
    QFETCH(QString, packageType);
    QFETCH(QStringList, removed);
    Package p;
    p.job.packageType = packageType;
    const QStringList present = {"Hall-r1.vmi", "Hall-r99999.vmi", "HALL-R3.VMI", "Hall-r12xvmi", "A+B-r1.vmi",
                                 // kept: six digits, other stem, escaped "+", no revision, longer suffix
                                 "Hall-r123456.vmi", "Hallway-r1.vmi", "AAB-r1.vmi", "AB-r1.vmi", "Hall.vmi",
                                 "Hall-r1.vmi.bak", ".Hall-r2.vmi"};
    for (const QString &name : present) {
        QFile f(p.dest + QLatin1Char('/') + name);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    QVERIFY(QDir().mkpath(p.dest + "/Sub"));
    // Created in a subfolder so the test shows that only the destination's top level is searched;
    // the result of open is not checked.
    QFile(p.dest + "/Sub/Hall-r2.vmi").open(QIODevice::WriteOnly);

    const QByteArray d = payload(40, 19);
    // The run installs revision 17 and also a file that the older-revision
    // pattern of another installed file matches.
    p.addContainer(QStringLiteral("DVD1"), QStringLiteral("c.dat"), QStringLiteral("Disc 1"),
                   entry(QStringLiteral("Hall-r17.vmi"), d) + entry(QStringLiteral("Hall-r16.vmi"), d)
                       + entry(QStringLiteral("A+B-r2.vmi"), d),
                   3 * d.size());

    QVERIFY(p.run());

    // The files installed in this run stay even where another installed file's older-revision rule
    // would match them, as Hall-r16 does for Hall-r17.
    QStringList expected = present + QStringList({"Hall-r17.vmi", "Hall-r16.vmi", "A+B-r2.vmi", "Sub/Hall-r2.vmi"});
    for (const QString &name : removed)
        expected.removeAll(name);
    expected.sort();
    QCOMPARE(filesBelow(p.dest), expected);

    QStringList deletions;
    for (const QString &line : qAsConst(p.host.log)) {
        if (line.startsWith(QStringLiteral("Deleting ")))
            deletions.append(line);
    }
    QStringList expectedDeletions;
    for (const QString &name : removed)
        expectedDeletions.append(QStringLiteral("Deleting ") + QDir::toNativeSeparators(p.dest + "/" + name)
                                 + QStringLiteral("..."));
    // Both lists are sorted because the order in which old revisions are deleted is not fixed.
    deletions.sort();
    expectedDeletions.sort();
    QCOMPARE(deletions, expectedDeletions);
}

// Runs with a QCoreApplication and no widgets; every box the engine shows goes through the Dialogs
// seam.
QTEST_GUILESS_MAIN(tst_InstallEngine)
#include "tst_installengine.moc"
