/*
 * Tests PackageLayout's planning helpers: cutting file sizes into container pieces under a payload
 * limit, spreading container sizes over discs after a reserve, and walking a source folder into a
 * sorted file list. Each planContainers row is checked twice. describe() gives an exact text
 * rendering of the plan, and replay() re-runs the installer's reading rules over it, so a plan the
 * installer would misread fails even when its text matches. The disc and walk tests call the
 * layout functions directly and compare their results and error strings.
 */
#include "packagelayout.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Describes a plan compactly: containers separated by " | ", each piece
// "file@offset+length", with "h" when the piece starts the file's entry.
static QString describe(const QVector<ContainerPlan> &plans)
{
    QStringList containers;
    for (const ContainerPlan &c : plans) {
        QStringList pieces;
        for (const ContainerPiece &p : c.pieces)
            pieces << QStringLiteral("%1@%2+%3%4").arg(p.file).arg(p.offset).arg(p.length).arg(p.withHeader ? "h" : "");
        containers << pieces.join(QLatin1Char(' '));
    }
    return containers.join(QStringLiteral(" | "));
}

// Replays a plan the way the installer consumes containers and returns why it
// would go wrong, or an empty string: a header is only read while the current
// container still owes data bytes (or right after opening a container), and a
// container is closed as soon as its count is used up.
static QString replay(const QVector<ContainerPlan> &plans, const QVector<qint64> &sizes, qint64 limit)
{
    // written holds how many bytes of each file the plan has placed so far, and started whether
    // its header has appeared; both are indexed by file number, which is also the order headers
    // must come in (expectedFile).
    QVector<qint64> written(sizes.size(), 0);
    QVector<bool> started(sizes.size(), false);
    int expectedFile = 0;
    for (int c = 0; c < plans.size(); ++c) {
        const ContainerPlan &plan = plans.at(c);
        qint64 sum = 0;
        for (const ContainerPiece &p : plan.pieces)
            sum += p.length;
        // A container's declared payload must equal the sum of its pieces, because the installer
        // counts the declared number, not the pieces.
        if (sum != plan.payload)
            return QStringLiteral("container %1: payload %2, pieces %3").arg(c).arg(plan.payload).arg(sum);
        if (plan.payload > limit)
            return QStringLiteral("container %1 exceeds the limit").arg(c);
        qint64 remaining = plan.payload;
        // justOpened lets the first piece of a container carry a header even when its payload is
        // zero, which is how an empty container holds one empty file.
        bool justOpened = true;
        for (const ContainerPiece &p : plan.pieces) {
            if (p.withHeader) {
                // A header after the count is used up would never be read, because the installer
                // has closed the container by then; for sizes {10, 0} at limit 10, file 1's empty
                // header may not follow file 0's ten bytes.
                if (remaining == 0 && !justOpened)
                    return QStringLiteral("header of file %1 after the counted bytes of container %2").arg(p.file).arg(c);
                if (p.file != expectedFile)
                    return QStringLiteral("file %1 out of order").arg(p.file);
                started[p.file] = true;
                ++expectedFile;
            } else if (!started.value(p.file) || p.offset != written.at(p.file)) {
                return QStringLiteral("continuation of file %1 out of place").arg(p.file);
            }
            // For a header piece this demands offset zero, since nothing of the file has been
            // written before its header.
            if (p.offset != written.at(p.file))
                return QStringLiteral("gap in file %1").arg(p.file);
            written[p.file] += p.length;
            remaining -= p.length;
            justOpened = false;
            // A file that is complete while the container still counts bytes
            // lets the next header come from this container; otherwise the
            // container is closed here.
            if (remaining == 0 && written.at(p.file) == sizes.at(p.file) && &p != &plan.pieces.last())
                return QStringLiteral("container %1 goes on after its count is used up").arg(c);
        }
        // A zero-payload container only carries an empty file that could go nowhere else, as in
        // "trailing empty files", where {3, 0, 0} gives "0@0+3h | 1@0+0h | 2@0+0h".
        if (plan.payload == 0 && plan.pieces.size() != 1)
            return QStringLiteral("empty container %1 must carry exactly one empty file").arg(c);
    }
    // Every file must be fully placed and have had its header; an empty file that never appeared
    // has written 0 equal to its size 0, so started is what catches it.
    for (int f = 0; f < sizes.size(); ++f) {
        if (written.at(f) != sizes.at(f) || !started.at(f))
            return QStringLiteral("file %1 incomplete").arg(f);
    }
    return QString();
}

class TestPackageLayout : public QObject
{
    Q_OBJECT

private slots:
    void planContainers_data();
    void planContainers();
    void assignDiscs_data();
    void assignDiscs();
    void sortedWalk();
    void missingSource();
};

// Rows give the file sizes, the payload limit and the expected describe() text; every row is also
// replayed.
void TestPackageLayout::planContainers_data()
{
    QTest::addColumn<QVector<qint64>>("sizes");
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<QString>("expected");

    QTest::newRow("one file fits") << QVector<qint64>{ 5 } << qint64(10) << "0@0+5h";
    QTest::newRow("two files share a container") << QVector<qint64>{ 3, 4 } << qint64(10) << "0@0+3h 1@0+4h";
    // 25 bytes at limit 10 become 10, 10 and 5, and only the first piece carries the header.
    QTest::newRow("file spans three containers") << QVector<qint64>{ 25 } << qint64(10)
                                                 << "0@0+10h | 0@10+10 | 0@20+5";
    // In {6, 6}, file 1's header fits after file 0 because 4 bytes are still owed, and its last 2
    // bytes run on into the next container.
    QTest::newRow("second file continues") << QVector<qint64>{ 6, 6 } << qint64(10) << "0@0+6h 1@0+4h | 1@4+2";
    // File 1 ends the first container exactly, so file 2's header must open a new one.
    QTest::newRow("files end on the boundary") << QVector<qint64>{ 5, 5, 5 } << qint64(10) << "0@0+5h 1@0+5h | 2@0+5h";
    // An empty file after a full container waits for the next one.
    QTest::newRow("empty file on a boundary") << QVector<qint64>{ 10, 0, 3 } << qint64(10) << "0@0+10h | 1@0+0h 2@0+3h";
    QTest::newRow("empty file inside") << QVector<qint64>{ 3, 0, 2 } << qint64(10) << "0@0+3h 1@0+0h 2@0+2h";
    // Leading empty files sit at the start of the first container, whose count is still fully
    // owed.
    QTest::newRow("leading empty files") << QVector<qint64>{ 0, 0, 4 } << qint64(10) << "0@0+0h 1@0+0h 2@0+4h";
    QTest::newRow("trailing empty files") << QVector<qint64>{ 3, 0, 0 } << qint64(10) << "0@0+3h | 1@0+0h | 2@0+0h";
    QTest::newRow("only empty files") << QVector<qint64>{ 0, 0 } << qint64(10) << "0@0+0h | 1@0+0h";
    // With limit 1, file 0 takes two containers; the empty file 1 then opens the third, which
    // still owes 1 byte, so file 2's header follows it there.
    QTest::newRow("limit of one byte") << QVector<qint64>{ 2, 0, 1 } << qint64(1) << "0@0+1h | 0@1+1 | 1@0+0h 2@0+1h";
    // Offsets past 32 bits: 5000000000 splits into 2000000000, 2000000000 and 1000000000, which
    // leaves room for file 1's byte in the last container.
    QTest::newRow("beyond 4 GiB") << QVector<qint64>{ 5000000000LL, 1 } << qint64(2000000000)
                                  << "0@0+2000000000h | 0@2000000000+2000000000 | 0@4000000000+1000000000 1@0+1h";
}

void TestPackageLayout::planContainers()
{
    QFETCH(QVector<qint64>, sizes);
    QFETCH(qint64, limit);
    QFETCH(QString, expected);

    QVector<SourceFile> files;
    // Names f0, f1, ... are only labels and the absolute path stays empty; the plan is judged by
    // sizes and file indices.
    for (int i = 0; i < sizes.size(); ++i)
        files.append(SourceFile{ QStringLiteral("f%1").arg(i), QString(), sizes.at(i) });
    const QVector<ContainerPlan> plans = PackageLayout::planContainers(files, limit);
    QCOMPARE(describe(plans), expected);
    const QString why = replay(plans, sizes, limit);
    QVERIFY2(why.isEmpty(), qPrintable(why));
}

// Rows give container sizes, disc capacity and a reserve, plus the expected disc index for each
// container, or an empty vector when assignDiscs must fail with a message.
void TestPackageLayout::assignDiscs_data()
{
    QTest::addColumn<QVector<qint64>>("sizes");
    QTest::addColumn<qint64>("capacity");
    QTest::addColumn<qint64>("reserve");
    QTest::addColumn<QVector<int>>("discs"); // empty: an error

    // A capacity of zero puts every container on disc 0 however large.
    QTest::newRow("no capacity") << QVector<qint64>{ 100, 100 } << qint64(0) << qint64(5) << QVector<int>{ 0, 0 };
    QTest::newRow("exactly full") << QVector<qint64>{ 40, 50, 10 } << qint64(100) << qint64(0) << QVector<int>{ 0, 0, 0 };
    // The reserve counts on the first disc: 1 + 40 + 50 = 91, and adding 10 would make 101 > 100,
    // so the last container moves to disc 1.
    QTest::newRow("reserve pushes over") << QVector<qint64>{ 40, 50, 10 } << qint64(100) << qint64(1)
                                         << QVector<int>{ 0, 0, 1 };
    // 10 + 60 fills disc 0 to 70, the next 60 goes to disc 1, the third 60 to disc 2, where 30
    // still fits (90).
    QTest::newRow("three discs") << QVector<qint64>{ 60, 60, 60, 30 } << qint64(100) << qint64(10)
                                 << QVector<int>{ 0, 1, 2, 2 };
    // 95 + 10 is more than 100 on disc 0, but the second disc carries no reserve, so the container
    // lands there and disc 0 holds only the reserve.
    QTest::newRow("first container needs disc two") << QVector<qint64>{ 95 } << qint64(100) << qint64(10)
                                                    << QVector<int>{ 1 };
    QTest::newRow("container larger than a disc") << QVector<qint64>{ 10, 101 } << qint64(100) << qint64(0)
                                                  << QVector<int>();
    QTest::newRow("description larger than a disc") << QVector<qint64>{ 10 } << qint64(100) << qint64(101)
                                                    << QVector<int>();
}

void TestPackageLayout::assignDiscs()
{
    QFETCH(QVector<qint64>, sizes);
    QFETCH(qint64, capacity);
    QFETCH(qint64, reserve);
    QFETCH(QVector<int>, discs);

    QVector<int> got;
    QString error;
    const bool ok = PackageLayout::assignDiscs(sizes, capacity, reserve, &got, &error);
    // ok must be true exactly when a disc list is expected; on failure the result vector is not
    // compared, but an error text must be present.
    QCOMPARE(ok, !discs.isEmpty());
    if (ok)
        QCOMPARE(got, discs);
    else
        QVERIFY(!error.isEmpty());
}

void TestPackageLayout::sortedWalk()
{
    // Builds a tree mixing hidden, deeply nested, punctuated, non-ASCII and empty files with an
    // empty folder and two links, then checks the order and sizes collectSourceFiles reports.
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString root = tmp.path() + QStringLiteral("/src");
    const QStringList files{ QStringLiteral("b.txt"), QStringLiteral("a/z.bin"), QStringLiteral("a/B/deep/er/x"),
                             QStringLiteral("a-b"), QStringLiteral("Ä/ü.wav"), QStringLiteral(".hidden"),
                             QStringLiteral("a/empty") };
    for (const QString &f : files) {
        QVERIFY(QDir().mkpath(QFileInfo(root + QLatin1Char('/') + f).absolutePath()));
        QFile out(root + QLatin1Char('/') + f);
        QVERIFY(out.open(QIODevice::WriteOnly));
        // Each file holds its own relative path as UTF-8, so sizes differ and a link's size can be
        // checked against its target; a/empty stays at zero bytes.
        out.write(f == QLatin1String("a/empty") ? QByteArray() : f.toUtf8());
    }
    QVERIFY(QDir().mkpath(root + QStringLiteral("/nothing/inside")));
#ifdef Q_OS_WIN
    // Shortcuts are what links are there.
    const QString linkToB = QStringLiteral("link-to-b.lnk");
    // On Windows QFile::link makes a .lnk shortcut, hence the suffix in the names there.
    QVERIFY(QFile::link(root + QStringLiteral("/a"), root + QStringLiteral("/link-to-a.lnk")));
#else
    const QString linkToB = QStringLiteral("link-to-b");
    QVERIFY(QFile::link(root + QStringLiteral("/a"), root + QStringLiteral("/link-to-a")));
#endif
    QVERIFY(QFile::link(root + QStringLiteral("/b.txt"), root + QLatin1Char('/') + linkToB));

    QVector<SourceFile> found;
    QString error;
    QVERIFY2(PackageLayout::collectSourceFiles(root, &found, &error), qPrintable(error));
    // Sorting per folder puts a/... before a-b, although a whole-path comparison would put '-'
    // (0x2D) before '/' (0x2F); B precedes empty because upper-case letters have lower code units,
    // and Ä follows every ASCII name.
    QStringList paths;
    for (const SourceFile &f : found) {
        paths << f.relativePath;
        // What the builder reads is as long as the size it plans with.
        QFile in(f.absolutePath);
        QVERIFY(in.open(QIODevice::ReadOnly));
        QCOMPARE(f.size, qint64(in.readAll().size()));
    }
    // Names sort by code unit within each folder; a folder's files come where
    // the folder sorts. Empty folders and links to folders leave no trace; a
    // link to a file is that file's content.
    QCOMPARE(paths, (QStringList{ QStringLiteral(".hidden"), QStringLiteral("a/B/deep/er/x"), QStringLiteral("a/empty"),
                                  QStringLiteral("a/z.bin"), QStringLiteral("a-b"), QStringLiteral("b.txt"), linkToB,
                                  QStringLiteral("Ä/ü.wav") }));
    // The link to b.txt has that file's five bytes, the text "b.txt" written into it.
    QCOMPARE(found.at(paths.indexOf(linkToB)).size, qint64(5));
}

void TestPackageLayout::missingSource()
{
    QTemporaryDir tmp;
    QVector<SourceFile> found;
    QString error;
    // A missing source folder is a failure whose message names the path.
    QVERIFY(!PackageLayout::collectSourceFiles(tmp.path() + QStringLiteral("/none"), &found, &error));
    QVERIFY(error.contains(QStringLiteral("none")));
}

QTEST_GUILESS_MAIN(TestPackageLayout)
#include "tst_packagelayout.moc"
