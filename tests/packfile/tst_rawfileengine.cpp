/*
 * Tests a file engine handler that shows fixed byte windows of a disc image as files under the
 * "/DVDROM/" prefix. A locator function, installed with setDiscLocator, writes the image path into
 * a buffer and returns the disc in the drive, and the handler claims only table rows for that
 * disc. initTestCase writes one disc-1 image for all tests. Each test installs testLocator, sets
 * discInDrive and creates a handler, and cleanup drops both again. The checks cover which paths
 * are claimed, reads and seeks held inside the window, file info, refused writes and a window on
 * disc 2.
 */
#include "rawfileengine.h"
#include "rawfileenginehandler.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Shared between the tests and testLocator; windowOnTheSecondDisc points imagePath at another
// image and puts the old value back at its end.
QByteArray imagePath;
int discInDrive = 0;

// Copies the image path into rawPath, cut to fit size bytes with the terminator, and reports
// discInDrive; noDiscLocator returns 0, which declines every path.
int testLocator(char *rawPath, int size)
{
    qstrncpy(rawPath, imagePath.constData(), uint(size));
    return discInDrive;
}

// Linear search by disc and exact, case-sensitive name; returns a pointer into the table, or null
// when no row matches.
const RawFileEngine::TableRow *row(int disc, const char *name)
{
    for (const RawFileEngine::TableRow &r : RawFileEngine::fileTable()) {
        if (r.disc == disc && qstrcmp(r.fileName, name) == 0)
            return &r;
    }
    return nullptr;
}

// Lowercase letters stepping by 7 modulo 26: i=0 gives 'a', i=1 'h', i=4 'c' (28 mod 26 = 2). They
// differ from the 'B' and 'A' padding around the window, so a read that strays outside the window
// shows up in the comparison.
QByteArray windowBytes(qint64 size)
{
    QByteArray b(int(size), Qt::Uninitialized);
    for (int i = 0; i < b.size(); ++i)
        b[i] = char('a' + (i * 7) % 26);
    return b;
}

} // namespace

class tst_RawFileEngine : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void tableDescribesTwoDiscs();
    void systemLocatorDeclinesEverything();
    void whichPathsAreClaimed_data();
    void whichPathsAreClaimed();
    void readsExactlyTheWindow();
    void seekStaysInTheWindow();
    void fileInfoOfAClaimedFile();
    void claimedFilesAreReadOnly();
    void windowOnTheSecondDisc();

private:
    QTemporaryDir m_dir;
    QByteArray m_package;          // the bytes of package.info's window
    // Whether "/DVDROM/" paths are claimed depends on this handler existing; tests create it after
    // setting the locator and disc.
    std::unique_ptr<RawFileEngineHandler> m_handler;
};

void tst_RawFileEngine::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // A disc-1 image: 'B' before package.info's window, 'A' after it.
    const RawFileEngine::TableRow *pkg = row(1, "package.info");
    QVERIFY(pkg);
    m_package = windowBytes(pkg->size);
    QFile image(m_dir.filePath("disc1.iso"));
    QVERIFY(image.open(QIODevice::WriteOnly));
    // The window starts exactly at pkg->offset, so the image is offset bytes of 'B', then the
    // window, then 5000 bytes of 'A'.
    image.write(QByteArray(int(pkg->offset), 'B'));
    image.write(m_package);
    image.write(QByteArray(5000, 'A'));
    image.close();
    // Kept in encoded form so that testLocator can copy it out as raw bytes.
    imagePath = QFile::encodeName(image.fileName());
}

void tst_RawFileEngine::cleanup()
{
    // Each test then starts with no handler, no test locator and no disc in the drive.
    m_handler.reset();
    RawFileEngineHandler::setDiscLocator(nullptr);
    discInDrive = 0;
}

void tst_RawFileEngine::tableDescribesTwoDiscs()
{
    const auto &table = RawFileEngine::fileTable();
    QCOMPARE(table.size(), 9);
    QVERIFY(row(1, "package.info"));
    for (int i = 0; i < table.size(); ++i) {
        const RawFileEngine::TableRow &r = table.at(i);
        QVERIFY(r.disc == 1 || r.disc == 2);
        // Offsets fall on 2048-byte sector boundaries, and windows on the same disc may not
        // overlap: one must end at or before the other's start.
        QCOMPARE(r.offset % 2048, qint64(0));
        QVERIFY(r.size > 0);
        for (int j = i + 1; j < table.size(); ++j) {
            const RawFileEngine::TableRow &o = table.at(j);
            if (o.disc == r.disc)
                QVERIFY(o.offset >= r.offset + r.size || r.offset >= o.offset + o.size);
        }
    }
}

void tst_RawFileEngine::systemLocatorDeclinesEverything()
{
    // A plain QFile's result and error text are recorded before any handler exists, and must match
    // exactly once a handler with the default locator is registered.
    const QString media = "/DVDROM/package.info";
    QFile before(media);
    const bool openedBefore = before.open(QIODevice::ReadOnly);
    const QString errorBefore = before.errorString();

    m_handler.reset(new RawFileEngineHandler);
    // buf starts with 'x', so the test below shows that noDiscLocator really writes an empty
    // string.
    char buf[256] = { 'x' };
    QCOMPARE(RawFileEngineHandler::noDiscLocator(buf, 256), 0);
    QCOMPARE(buf[0], '\0');
    QVERIFY(!m_handler->create(media));

    QFile after(media);
    QCOMPARE(after.open(QIODevice::ReadOnly), openedBefore);
    QCOMPARE(after.errorString(), errorBefore);
    QCOMPARE(QFileInfo(media).exists(), QFileInfo::exists(media));

    // Ordinary files are untouched.
    QFile image(QFile::decodeName(imagePath));
    QVERIFY(image.open(QIODevice::ReadOnly));
    QCOMPARE(image.size(), QFileInfo(image.fileName()).size());
}

void tst_RawFileEngine::whichPathsAreClaimed_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("claimed");
    // Names match in any letter case, but the "/DVDROM/" prefix must match exactly and be followed
    // by a bare name; a disc-2 name is not claimed while disc 1 is in the drive.
    QTest::newRow("listed for disc 1") << "/DVDROM/package.info" << true;
    QTest::newRow("other letter case") << "/DVDROM/PACKAGE.Info" << true;
    QTest::newRow("container on disc 1") << "/DVDROM/dornwick3.dat" << true;
    QTest::newRow("listed only for disc 2") << "/DVDROM/dornwick5.dat" << false;
    QTest::newRow("not in the table") << "/DVDROM/readme.txt" << false;
    QTest::newRow("prefix in other case") << "/dvdrom/package.info" << false;
    QTest::newRow("no prefix") << "package.info" << false;
    QTest::newRow("prefix alone") << "/DVDROM/" << false;
    QTest::newRow("deeper path") << "/DVDROM/sub/package.info" << false;
}

void tst_RawFileEngine::whichPathsAreClaimed()
{
    QFETCH(QString, path);
    QFETCH(bool, claimed);

    RawFileEngineHandler::setDiscLocator(&testLocator);
    discInDrive = 1;
    m_handler.reset(new RawFileEngineHandler);
    std::unique_ptr<QAbstractFileEngine> engine(m_handler->create(path));
    QCOMPARE(bool(engine), claimed);
    QFile f(path);
    // QFile reaches registered handlers too, so its open must agree with create.
    QCOMPARE(f.open(QIODevice::ReadOnly), claimed);
}

void tst_RawFileEngine::readsExactlyTheWindow()
{
    RawFileEngineHandler::setDiscLocator(&testLocator);
    discInDrive = 1;
    m_handler.reset(new RawFileEngineHandler);

    QFile f("/DVDROM/package.info");
    QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(f.errorString()));
    // The size is the window's, not the whole image's.
    QCOMPARE(f.size(), qint64(m_package.size()));
    QVERIFY(!f.atEnd());
    QByteArray got;
    char buf[1000];
    qint64 n;
    while ((n = f.read(buf, sizeof buf)) > 0)
        got.append(buf, int(n));
    // The loop must end on 0, the end, and not on -1, an error.
    QCOMPARE(n, qint64(0));
    QCOMPARE(got, m_package);
    QVERIFY(f.atEnd());
    QCOMPARE(f.read(buf, sizeof buf), qint64(0));

    // Unbuffered reads and readAll see the same window.
    QFile u("/DVDROM/package.info");
    // Unbuffered skips QFile's own buffer, so reads go straight to the engine.
    QVERIFY(u.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
    QCOMPARE(u.readAll(), m_package);
    QVERIFY(u.atEnd());
}

void tst_RawFileEngine::seekStaysInTheWindow()
{
    RawFileEngineHandler::setDiscLocator(&testLocator);
    discInDrive = 1;
    m_handler.reset(new RawFileEngineHandler);

    std::unique_ptr<QAbstractFileEngine> engine(m_handler->create("/DVDROM/package.info"));
    QVERIFY(engine);
    QVERIFY(engine->open(QIODevice::ReadOnly));
    QCOMPARE(engine->pos(), qint64(0));
    QVERIFY(engine->seek(10));
    char buf[16];
    QCOMPARE(engine->read(buf, 5), qint64(5));
    QCOMPARE(QByteArray(buf, 5), m_package.mid(10, 5));
    // Seeking past the end succeeds but pos is held at the window size, for example size + 1000
    // gives size; a negative seek fails.
    QVERIFY(engine->seek(m_package.size() + 1000));
    QCOMPARE(engine->pos(), qint64(m_package.size()));
    QVERIFY(engine->atEnd());
    QCOMPARE(engine->read(buf, sizeof buf), qint64(0));
    QVERIFY(engine->seek(m_package.size() - 3));
    QCOMPARE(engine->read(buf, sizeof buf), qint64(3));
    QCOMPARE(QByteArray(buf, 3), m_package.right(3));
    QVERIFY(!engine->seek(-1));

    QFile f("/DVDROM/package.info");
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Through QFile the seek also succeeds, and the read then returns the end, not the bytes that
    // follow the window in the image.
    QVERIFY(f.seek(m_package.size() + 50));
    QCOMPARE(f.read(buf, sizeof buf), qint64(0));
    QVERIFY(f.atEnd());
}

void tst_RawFileEngine::fileInfoOfAClaimedFile()
{
    RawFileEngineHandler::setDiscLocator(&testLocator);
    discInDrive = 1;
    m_handler.reset(new RawFileEngineHandler);

    // The name is reported with the letter case it was given, and the path keeps its trailing
    // slash.
    QFileInfo info("/DVDROM/Package.Info");
    QVERIFY(info.exists());
    QCOMPARE(info.fileName(), QString("Package.Info"));
    QCOMPARE(info.absolutePath(), QString("/DVDROM/"));
    QCOMPARE(info.canonicalPath(), QString("/DVDROM/"));
    QCOMPARE(info.absoluteFilePath(), QString("/DVDROM/Package.Info"));
    QCOMPARE(info.size(), qint64(m_package.size()));

    std::unique_ptr<QAbstractFileEngine> engine(m_handler->create("/DVDROM/Package.Info"));
    QVERIFY(engine);
    QCOMPARE(engine->fileName(QAbstractFileEngine::BaseName), QString("Package.Info"));
    QCOMPARE(engine->fileName(QAbstractFileEngine::PathName), QString("/DVDROM/"));
    QCOMPARE(engine->fileName(QAbstractFileEngine::DefaultName), QString("/DVDROM/Package.Info"));
}

void tst_RawFileEngine::claimedFilesAreReadOnly()
{
    RawFileEngineHandler::setDiscLocator(&testLocator);
    discInDrive = 1;
    m_handler.reset(new RawFileEngineHandler);
    const QByteArray imageBefore = [] {
        QFile i(QFile::decodeName(imagePath));
        return i.open(QIODevice::ReadOnly) ? i.readAll() : QByteArray();
    }();

    {
        QFile f("/DVDROM/package.info");
        // Opening for writing succeeds, but the data never reaches the disc: flush, map and resize
        // all fail.
        QVERIFY(f.open(QIODevice::ReadWrite));
        f.write("overwrite");
        QVERIFY(!f.flush());
        QVERIFY(f.map(0, 10) == nullptr);
        QVERIFY(!f.resize(0));
    }
    QVERIFY(!QFile::remove("/DVDROM/package.info"));
    QVERIFY(!QFile::rename("/DVDROM/package.info", "/DVDROM/other"));

    // A copy is the window, not the raw disc.
    const QString copy = m_dir.filePath("copied.info");
    // The handler is dropped before reading, so the copy in m_dir is read as an ordinary file and
    // holds only the window.
    QVERIFY(QFile::copy("/DVDROM/package.info", copy));
    m_handler.reset();
    QFile c(copy);
    QVERIFY(c.open(QIODevice::ReadOnly));
    QCOMPARE(c.readAll(), m_package);

    QFile image(QFile::decodeName(imagePath));
    QVERIFY(image.open(QIODevice::ReadOnly));
    // The image must be unchanged byte for byte after every attempt to write.
    QCOMPARE(image.readAll(), imageBefore);
}

void tst_RawFileEngine::windowOnTheSecondDisc()
{
    // A sparse disc-2 image holding one container's window; its last bytes are marked.
    const RawFileEngine::TableRow *r = row(2, "dornwick5.dat");
    QVERIFY(r);
    const QString path = m_dir.filePath("disc2.iso");
    {
        QFile image(path);
        QVERIFY(image.open(QIODevice::WriteOnly));
        // Seeking past the end of a new file leaves a sparse file, so "TAIL" fills the window's
        // last four bytes and "after" lies just past the window.
        QVERIFY(image.seek(r->offset + r->size - 4));
        image.write("TAIL" "after");
    }
    const QByteArray saved = imagePath;
    imagePath = QFile::encodeName(path);
    RawFileEngineHandler::setDiscLocator(&testLocator);
    discInDrive = 2;
    m_handler.reset(new RawFileEngineHandler);

    QFile f("/DVDROM/Dornwick5.dat");
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.size(), r->size);
    QVERIFY(f.seek(r->size - 4));
    // The window's end stops the read after four bytes, even though the image holds more.
    QCOMPARE(f.read(100), QByteArray("TAIL"));
    QVERIFY(f.atEnd());
    // With disc 2 in the drive, the disc-1 file is no longer claimed.
    QVERIFY(!QFile("/DVDROM/package.info").open(QIODevice::ReadOnly));
    imagePath = saved;
}

QTEST_GUILESS_MAIN(tst_RawFileEngine)
#include "tst_rawfileengine.moc"
