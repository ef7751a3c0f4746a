/*
 * Tests multiFolderEntries, which turns the index text of a multi-folder package into the list of
 * sub-folder names to try below a root. Every row builds the same temporary root with the folders
 * Zeta, alpha, Beta, beta and .hidden and the file notes.txt, then compares the returned names. A
 * lone "*" expands to the visible folders in code-point order; any other text is taken line by
 * line, keeping order, repeats and names of missing folders. The rows also cover CR LF, blank
 * lines, spaces around names, a NUL that ends the text, and UTF-8 names.
 */
#include "multifolderentries.h"

#include <QtTest>

#ifdef Q_OS_WIN
// On Windows "beta" and "Beta" name the same folder, so the lower-case one cannot be made and is
// not expected.
static const bool caseSensitiveNames = false;
#else
static const bool caseSensitiveNames = true;
#endif

class tst_MultiFolderEntries : public QObject
{
    Q_OBJECT

private slots:
    void entries_data();
    void entries();
};

void tst_MultiFolderEntries::entries_data()
{
    QTest::addColumn<QByteArray>("index");
    QTest::addColumn<QStringList>("expected");

    // The fixture folder holds: Zeta, alpha, Beta, beta, .hidden (folders), notes.txt (file).
    QStringList all = { QStringLiteral("Beta"), QStringLiteral("Zeta"), QStringLiteral("alpha") };
    if (caseSensitiveNames)
        all.append(QStringLiteral("beta"));
    QTest::newRow("star") << QByteArray("\n*") << all;
    QTest::newRow("star with blank lines and CR LF")
        << QByteArray("\r\n\r\n  *  \r\n\r\n") << all;
    // The explicit length keeps the NUL and the bytes after it in the array.
    QTest::newRow("star, then NUL and junk") << QByteArray("\n*\n\0Zeta", 9) << all;
    // "*" expands only when it is the only name; beside "Zeta" it is kept as a literal name.
    QTest::newRow("star among other text is a name")
        << QByteArray("\n*\nZeta") << QStringList{ QStringLiteral("*"), QStringLiteral("Zeta") };
    QTest::newRow("list keeps order and repeats")
        << QByteArray("\r\nZeta\r\n  alpha \r\nZeta\r\n")
        << QStringList{ QStringLiteral("Zeta"), QStringLiteral("alpha"), QStringLiteral("Zeta") };
    QTest::newRow("missing folders are still named")
        << QByteArray("\nNoSuch\nalpha")
        << QStringList{ QStringLiteral("NoSuch"), QStringLiteral("alpha") };
    QTest::newRow("blank line inside the list names nothing")
        << QByteArray("\nZeta\n\n \nalpha")
        << QStringList{ QStringLiteral("Zeta"), QStringLiteral("alpha") };
    // Twelve bytes: "Zeta", then NUL and "alpha", which is never read.
    QTest::newRow("text ends at NUL")
        << QByteArray("\nZeta\0alpha\n", 12) << QStringList{ QStringLiteral("Zeta") };
    QTest::newRow("UTF-8 names") << QByteArray("\nStr\xc3\xa4nge")
                                 << QStringList{ QString::fromUtf8("Str\xc3\xa4nge") };
    QTest::newRow("no text") << QByteArray() << QStringList();
    QTest::newRow("only blank lines") << QByteArray("\n\r\n \n") << QStringList();
}

void tst_MultiFolderEntries::entries()
{
    QFETCH(QByteArray, index);
    QFETCH(QStringList, expected);

    QTemporaryDir root;
    QDir dir(root.path());
    for (const char *name : { "Zeta", "alpha", "Beta", "beta", ".hidden" }) {
        // Where names ignore case, "beta" is the folder "Beta" again.
        if (!caseSensitiveNames && qstrcmp(name, "beta") == 0)
            continue;
        QVERIFY(dir.mkdir(QLatin1String(name)));
    }
    QFile file(dir.filePath(QStringLiteral("notes.txt")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    QCOMPARE(multiFolderEntries(root.path(), index), expected);
}

QTEST_GUILESS_MAIN(tst_MultiFolderEntries)
#include "tst_multifolderentries.moc"
