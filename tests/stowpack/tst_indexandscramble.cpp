/*
 * Checks the scramble tools and the multi-folder index writer against files built in temporary
 * directories. Expected scrambled bytes come from Scramble::scrambleInstalled at start position 0.
 * ScrambleFiles::transformFile and transformTree must reproduce or undo those bytes on disk, for a
 * single file, in place and across a tree, and must refuse bad targets without writing.
 * MultiFolderIndex::entryProblem is probed with good and bad folder names. MultiFolderIndex::write
 * is checked for the exact bytes of the package.info it writes and for the name lists it refuses.
 */
#include "multifolderindex.h"
#include "scramble.h"
#include "scramblefiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Gives deterministic filler. The i*131 term runs through all 256 byte values every 256 bytes, and
// i/977 shifts that cycle every 977 bytes, so the data does not simply repeat every 256 bytes; for
// example, byte 2 is 262 & 0xFF = 6.
static QByteArray pattern(int size)
{
    QByteArray b(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        b[i] = char((i * 131 + i / 977) & 0xFF);
    return b;
}

// Creates any missing parent folders first, and returns false on a short write as well as on a
// failed open.
static bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A failed open yields a marker instead of an empty array, so a missing output can never pass a
// comparison against empty expected content, such as the zero-length file in tree().
static QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

class TestIndexAndScramble : public QObject
{
    Q_OBJECT

private slots:
    void singleFile_data();
    void singleFile();
    void tree();
    void treeRefusals();
    void indexText_data();
    void indexText();
    void indexWrite();
};

void TestIndexAndScramble::singleFile_data()
{
    QTest::addColumn<int>("size");
    QTest::newRow("empty") << 0;
    QTest::newRow("one byte") << 1;
    // Positions carry on across the tool's 1 MiB chunks and the table's 64 KiB wrap.
    QTest::newRow("past one chunk") << 1024 * 1024 + 70000;
}

void TestIndexAndScramble::singleFile()
{
    QFETCH(int, size);
    QTemporaryDir tmp;
    const QByteArray plain = pattern(size);
    QByteArray installed = plain;
    // Scrambling a copy in memory from position 0 gives the expected installed form, which
    // Unscramble must turn back into the plain pattern.
    Scramble::scrambleInstalled(installed.data(), installed.size(), 0);

    const QString in = tmp.filePath(QStringLiteral("installed.bin"));
    const QString out = tmp.filePath(QStringLiteral("plain.bin"));
    QVERIFY(writeFile(in, installed));
    QString error;
    QVERIFY2(ScrambleFiles::transformFile(in, out, ScrambleFiles::Unscramble, &error), qPrintable(error));
    QCOMPARE(readFile(out), plain);

    // In place, and back again.
    QVERIFY2(ScrambleFiles::transformFile(out, out, ScrambleFiles::Scramble, &error), qPrintable(error));
    // Scrambling the restored file must give exactly the bytes made in memory, so both directions
    // agree.
    QCOMPARE(readFile(out), installed);
}

void TestIndexAndScramble::tree()
{
    QTemporaryDir tmp;
    const QString in = tmp.filePath(QStringLiteral("in"));
    QVERIFY(writeFile(in + QStringLiteral("/a/b/ü.wav"), pattern(3000)));
    QVERIFY(writeFile(in + QStringLiteral("/top.bin"), pattern(5)));
    // The zero-length file still counts as a transformed file and must come out empty, not go
    // missing.
    QVERIFY(writeFile(in + QStringLiteral("/zero"), QByteArray()));

    QString error;
    int count = 0;
    // The output lies two levels below a folder that does not exist yet, so transformTree must
    // create the missing parents.
    const QString out = tmp.filePath(QStringLiteral("deeper/out"));
    QVERIFY2(ScrambleFiles::transformTree(in, out, ScrambleFiles::Scramble, nullptr, &error, &count), qPrintable(error));
    // Three files in all: the nested non-ASCII one, top.bin and the empty one; the folders a and
    // a/b are not counted.
    QCOMPARE(count, 3);
    QByteArray expected = pattern(3000);
    Scramble::scrambleInstalled(expected.data(), expected.size(), 0);
    QCOMPARE(readFile(out + QStringLiteral("/a/b/ü.wav")), expected);
    QCOMPARE(readFile(out + QStringLiteral("/zero")), QByteArray());

    const QString back = tmp.filePath(QStringLiteral("back"));
    // The count argument is left off here.
    QVERIFY2(ScrambleFiles::transformTree(out, back, ScrambleFiles::Unscramble, nullptr, &error), qPrintable(error));
    QCOMPARE(readFile(back + QStringLiteral("/a/b/ü.wav")), pattern(3000));
    QCOMPARE(readFile(back + QStringLiteral("/top.bin")), pattern(5));
}

void TestIndexAndScramble::treeRefusals()
{
    QTemporaryDir tmp;
    const QString in = tmp.filePath(QStringLiteral("in"));
    QVERIFY(writeFile(in + QStringLiteral("/f"), pattern(10)));
    QVERIFY(writeFile(tmp.filePath(QStringLiteral("full/x")), pattern(1)));

    QString error;
    QVERIFY(!ScrambleFiles::transformTree(in, in + QStringLiteral("/sub"), ScrambleFiles::Unscramble, nullptr, &error));
    QVERIFY(!error.isEmpty());
    error.clear();
    // An output folder that already holds a file is refused, and that file keeps its old content.
    QVERIFY(!ScrambleFiles::transformTree(in, tmp.filePath(QStringLiteral("full")), ScrambleFiles::Unscramble, nullptr, &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(readFile(tmp.filePath(QStringLiteral("full/x"))), pattern(1));
    error.clear();
    // A missing input fails without leaving even an empty output file behind.
    QVERIFY(!ScrambleFiles::transformFile(tmp.filePath(QStringLiteral("missing")), tmp.filePath(QStringLiteral("o")),
                                          ScrambleFiles::Unscramble, &error));
    QVERIFY(!QFile::exists(tmp.filePath(QStringLiteral("o"))));

    // An interrupted run stops before writing anything further.
    const std::atomic<bool> cancel{ true };
    // The flag is already set when the run starts, so the call returns false and f never appears
    // in the output.
    QVERIFY(!ScrambleFiles::transformTree(in, tmp.filePath(QStringLiteral("cancelled")), ScrambleFiles::Unscramble,
                                          &cancel, &error));
    QVERIFY(!QFile::exists(tmp.filePath(QStringLiteral("cancelled/f"))));
}

void TestIndexAndScramble::indexText_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("valid");
    QTest::newRow("plain") << "Piano" << true;
    QTest::newRow("nested") << "Strings/Violins" << true;
    QTest::newRow("non-ascii") << "Flügel" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("blank") << "  " << false;
    QTest::newRow("leading blank") << " Piano" << false;
    QTest::newRow("line break") << "a\nb" << false;
    QTest::newRow("carriage return") << "a\r" << false;
    QTest::newRow("parent") << "../other" << false;
    QTest::newRow("parent inside") << "a\\..\\..\\b" << false;
    QTest::newRow("absolute") << "/etc" << false;
    QTest::newRow("drive") << "C:\\x" << false;
}

void TestIndexAndScramble::indexText()
{
    QFETCH(QString, name);
    QFETCH(bool, valid);
    // entryProblem returns an empty string for an acceptable name and a message otherwise. Blank
    // or blank-led names, line breaks, parent steps with either slash, absolute paths and drive
    // letters are all rejected.
    QCOMPARE(MultiFolderIndex::entryProblem(name).isEmpty(), valid);
}

void TestIndexAndScramble::indexWrite()
{
    QTemporaryDir tmp;
    const QString root = tmp.filePath(QStringLiteral("multi"));
    QVERIFY(writeFile(root + QStringLiteral("/Piano/package.info"), "x"));
    QVERIFY(writeFile(root + QStringLiteral("/Flügel/package.info"), "x"));
    QVERIFY(QDir().mkpath(root + QStringLiteral("/NoPackage")));

    QString error;
    // With the third argument true, each named folder must hold a package.info. Duplicates are
    // kept in order, one per line after SUBDIR, in UTF-8, so ü becomes C3 BC.
    QVERIFY2(MultiFolderIndex::write(root, { QStringLiteral("Piano"), QStringLiteral("Flügel"), QStringLiteral("Piano") },
                                     true, &error),
             qPrintable(error));
    QCOMPARE(readFile(root + QStringLiteral("/package.info")), QByteArray("SUBDIR\nPiano\nFl\xC3\xBCgel\nPiano\n"));

    QVERIFY(MultiFolderIndex::write(root, { QStringLiteral("*") }, true, &error));
    QCOMPARE(readFile(root + QStringLiteral("/package.info")), QByteArray("SUBDIR\n*\n"));

    // NoPackage has no package.info, so the checked call fails and names it, while the next,
    // unchecked call writes it.
    QVERIFY(!MultiFolderIndex::write(root, { QStringLiteral("NoPackage") }, true, &error));
    QVERIFY(error.contains(QStringLiteral("NoPackage")));
    QVERIFY(MultiFolderIndex::write(root, { QStringLiteral("NoPackage") }, false, &error));
    // Mixing * with names, and an empty list, are refused even without the check. Both failed
    // calls leave the previous package.info as it was, as the final comparison shows.
    QVERIFY(!MultiFolderIndex::write(root, { QStringLiteral("Piano"), QStringLiteral("*") }, false, &error));
    QVERIFY(!MultiFolderIndex::write(root, {}, false, &error));
    QCOMPARE(readFile(root + QStringLiteral("/package.info")), QByteArray("SUBDIR\nNoPackage\n"));
}

QTEST_GUILESS_MAIN(TestIndexAndScramble)
#include "tst_indexandscramble.moc"
