// The walk over a package's entry stream that the installer and stowpack
// verify share: path rules, entries running on across containers, and what a
// container may hold after its counted bytes.

#include "containerwalker.h"

#include <QBuffer>
#include <QDataStream>
#include <QtTest>

namespace {

// Builds an entry header as the walker reads it from the entry stream: the path as a QString, then
// the data size as a qint64. Callers append the entry's data and any padding themselves.
QByteArray header(const QString &path, qint64 size)
{
    QByteArray bytes;
    QDataStream s(&bytes, QIODevice::WriteOnly);
    // Version 12 is pinned so these bytes do not change with the Qt version that builds the test.
    s.setVersion(12);
    s << path << size;
    return bytes;
}

// Returns an already opened read-only QBuffer as a QIODevice, so walk() can pass ownership to the
// walker through beginContainer.
std::unique_ptr<QIODevice> buffer(const QByteArray &bytes)
{
    auto b = std::make_unique<QBuffer>();
    b->setData(bytes);
    b->open(QIODevice::ReadOnly);
    return b;
}

// Delivers its bytes, then fails with a reason instead of ending.
class FailingDevice : public QIODevice
{
public:
    // Unbuffered makes every read reach readData at once, so the failure shows right after the
    // last real byte and is not held back by QIODevice's read-ahead.
    explicit FailingDevice(const QByteArray &bytes) : m_bytes(bytes) { open(ReadOnly | Unbuffered); }

protected:
    qint64 readData(char *data, qint64 max) override
    {
        // Past the last byte it returns -1 with a reason, not 0, so the walker sees a failure
        // instead of a clean end. containerEnd checks that this exact text reaches the walker's
        // errorString.
        if (m_pos >= m_bytes.size()) {
            setErrorString(QStringLiteral("No such device or address"));
            return -1;
        }
        // Hands out at most max bytes per call: with 10 bytes and reads of 7, the calls return 7,
        // then 3, then -1.
        const qint64 n = qMin<qint64>(max, m_bytes.size() - m_pos);
        memcpy(data, m_bytes.constData() + m_pos, size_t(n));
        m_pos += int(n);
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_bytes;
    int m_pos = 0;
};

// Outcome of one walk: each entry as "path:size@container", all entry data joined in order, and
// the walker's final status and error text.
struct Walked
{
    QStringList entries;
    QByteArray data;
    ContainerWalker::Status status = ContainerWalker::Ok;
    QString error;
};

// Drives the walker as the install engine does.
Walked walk(const QList<QByteArray> &containers, const QList<qint64> &sizes, int failingContainer = -1)
{
    QStringList names;
    for (int i = 0; i < containers.size(); ++i)
        names.append(QStringLiteral("c%1").arg(i));
    // sizes gives each container's counted bytes, which cover entry data only, not headers or
    // padding. In walksEntriesAcrossContainers, c1 holds 2 bytes of a and 2 of b, so it counts 4.
    ContainerWalker walker(names, sizes);
    Walked w;
    // Set just after a container is begun, so one header is read even when the container counts 0
    // bytes, as c2 does with its empty file.
    bool opened = false;
    auto stop = [&] {
        w.status = walker.status();
        w.error = walker.errorString();
        return w;
    };
    while (!walker.finished()) {
        if (!walker.hasContainer()) {
            // The walker picks the next container; its device is built here and ownership moves
            // into the walker, FailingDevice only for the index the caller chose.
            const int i = walker.nextContainer();
            std::unique_ptr<QIODevice> device = i == failingContainer
                                                    ? std::make_unique<FailingDevice>(containers.at(i))
                                                    : buffer(containers.at(i));
            walker.beginContainer(std::move(device), names.at(i));
            opened = true;
        }
        // No header is read while an entry is still open: an entry that ran on from the previous
        // container goes on with data reads alone, as a does from c0 into c1.
        if (!walker.inEntry() && (opened || walker.containerRemaining() > 0)) {
            ContainerWalker::Entry e;
            if (walker.readEntry(&e) != ContainerWalker::Ok)
                return stop();
            w.entries.append(QStringLiteral("%1:%2@%3").arg(e.path).arg(e.size).arg(e.container));
        }
        opened = false;
        char chunk[7];
        // Data is read only while this container has counted bytes left; the rest of the entry
        // comes from the next container.
        while (walker.inEntry() && walker.containerRemaining() > 0) {
            const qint64 n = walker.readData(chunk, sizeof chunk);
            if (n <= 0)
                return stop();
            w.data.append(chunk, int(n));
        }
        // Once the counted bytes are used up, endContainer judges whatever the container still
        // holds after them.
        if (walker.containerRemaining() == 0 && walker.endContainer() != ContainerWalker::Ok)
            return stop();
    }
    return stop();
}

} // namespace

class tst_ContainerWalker : public QObject
{
    Q_OBJECT

private slots:
    void pathRules_data();
    void pathRules();
    void nextNumberedFolder_data();
    void nextNumberedFolder();
    void walksEntriesAcrossContainers();
    void containerEnd_data();
    void containerEnd();
};

void tst_ContainerWalker::pathRules_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("plain") << "Lib/Piano/a.vmi" << true;
    QTest::newRow("backslashes") << "Lib\\Piano\\a.vmi" << true;
    QTest::newRow("dots inside") << "Lib/v1.2/a.b.vmi" << true;
    // Only exact device names count, in any case and with or without an extension, so CONSOLE
    // passes while con.txt, nul/ and Aux.tar.gz do not.
    QTest::newRow("device-like but longer") << "Lib/CONSOLE.txt" << true;
    // Among numbered device names, COM0 passes while COM1 and lpt9.log are refused.
    QTest::newRow("COM0 is no device") << "COM0" << true;
    // A leading blank is allowed, but a component ending in a blank or a dot is refused.
    QTest::newRow("leading blank") << " a.vmi" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("absolute") << "/etc/passwd" << false;
    QTest::newRow("absolute with backslash") << "\\Windows\\a.dll" << false;
    QTest::newRow("drive letter") << "C:/a.vmi" << false;
    QTest::newRow("alternate data stream") << "Lib/a.vmi:hidden" << false;
    QTest::newRow("parent") << "Lib/../../a.vmi" << false;
    QTest::newRow("dot component") << "Lib/./a.vmi" << false;
    QTest::newRow("empty component") << "Lib//a.vmi" << false;
    QTest::newRow("trailing separator") << "Lib/" << false;
    QTest::newRow("name ending in a dot") << "Lib/a." << false;
    QTest::newRow("folder ending in a blank") << "Lib /a.vmi" << false;
    QTest::newRow("CON") << "CON" << false;
    QTest::newRow("con with extension") << "Lib/con.txt" << false;
    QTest::newRow("NUL folder") << "nul/a.vmi" << false;
    QTest::newRow("aux, two extensions") << "Aux.tar.gz" << false;
    QTest::newRow("PRN blank before extension") << "PRN .txt" << false;
    QTest::newRow("COM1") << "Lib/COM1" << false;
    QTest::newRow("lpt9.log") << "lpt9.log" << false;
    QTest::newRow("control character") << "Lib/a\tb.vmi" << false;
    QTest::newRow("NUL character") << QString(QStringLiteral("a") + QChar(0) + QStringLiteral("b")) << false;
    QTest::newRow("question mark") << "Lib/a?.vmi" << false;
    // The rollback folder the installer keeps is refused, though its path is otherwise well
    // formed.
    QTest::newRow("the installer's kept folder") << ".Stowmaster-Rollback/files/a.vmi" << false;
}

void tst_ContainerWalker::pathRules()
{
    QFETCH(QString, path);
    QFETCH(bool, accepted);
    QCOMPARE(ContainerWalker::pathProblem(path).isEmpty(), accepted);

    // The walker refuses such an entry as invalid, not as damage.
    const Walked w = walk({ header(path, 1) + "x" }, { 1 });
    // One 1-byte entry in one container counting 1, so an accepted path walks through to Ok.
    QCOMPARE(w.status, accepted ? ContainerWalker::Ok : ContainerWalker::Invalid);
}

void tst_ContainerWalker::nextNumberedFolder_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("next");
    // The digits at the end of the name are incremented with carry, growing by a digit when needed
    // (x99 to x100) and keeping the width of leading zeros (Disc09 to Disc10). Runs longer than
    // any integer type still work; a name without digits gives an empty string.
    QTest::newRow("DVD1") << "D:/Install/DVD1" << "D:/Install/DVD2";
    QTest::newRow("Disc19") << "Disc19" << "Disc20";
    QTest::newRow("Disc09") << "Disc09" << "Disc10";
    QTest::newRow("99") << "x99" << "x100";
    QTest::newRow("long run") << "d99999999999999999999999" << "d100000000000000000000000";
    QTest::newRow("no digit") << "DVD" << "";
    QTest::newRow("empty") << "" << "";
}

void tst_ContainerWalker::nextNumberedFolder()
{
    QFETCH(QString, folder);
    QFETCH(QString, next);
    QCOMPARE(ContainerWalker::nextNumberedFolder(folder), next);
}

void tst_ContainerWalker::walksEntriesAcrossContainers()
{
    // a (5 bytes) runs on from c0 into c1, then b; c2 counts 0 and holds one empty file.
    const QByteArray c0 = header(QStringLiteral("Lib\\a"), 5) + "AAA";
    // The 2 zero bytes after BB lie past c1's counted 4 bytes and are accepted as padding.
    const QByteArray c1 = QByteArray("AA") + header(QStringLiteral("b"), 2) + "BB" + QByteArray(2, '\0');
    const QByteArray c2 = header(QStringLiteral("empty"), 0);
    const Walked w = walk({ c0, c1, c2 }, { 3, 4, 0 });
    QCOMPARE(w.status, ContainerWalker::Ok);
    // Backslashes come out as slashes, and each entry names the container in which its header was
    // read.
    QCOMPARE(w.entries, QStringList({ "Lib/a:5@0", "b:2@1", "empty:0@2" }));
    QCOMPARE(w.data, QByteArray("AAAAABB"));
}

void tst_ContainerWalker::containerEnd_data()
{
    QTest::addColumn<QByteArray>("tail");
    QTest::addColumn<qint64>("count");
    QTest::addColumn<bool>("failing");
    QTest::addColumn<int>("status");

    const auto ok = int(ContainerWalker::Ok);
    const auto damaged = int(ContainerWalker::Damaged);
    QTest::newRow("exact") << QByteArray() << qint64(4) << false << ok;
    // Up to three zero bytes may follow the counted data; a fourth, or any byte that is not zero,
    // makes the container Damaged.
    QTest::newRow("three padding zeros") << QByteArray(3, '\0') << qint64(4) << false << ok;
    QTest::newRow("four zeros") << QByteArray(4, '\0') << qint64(4) << false << damaged;
    QTest::newRow("one byte not zero") << QByteArray("\0\1", 2) << qint64(4) << false << damaged;
    // A package.info whose count was lowered: the last bytes would be left out silently.
    QTest::newRow("count too small") << QByteArray() << qint64(2) << false << damaged;
    // The stream ends where a further header is due.
    QTest::newRow("count too large") << QByteArray() << qint64(6) << false << int(ContainerWalker::Invalid);
    // The device fails only after the counted bytes (a trailer CRC): still damage.
    QTest::newRow("failure after the data") << QByteArray() << qint64(4) << true << damaged;
}

void tst_ContainerWalker::containerEnd()
{
    QFETCH(QByteArray, tail);
    QFETCH(qint64, count);
    QFETCH(bool, failing);
    QFETCH(int, status);

    // One container holding a single 4-byte entry a; with failing set, container 0 is a
    // FailingDevice.
    const Walked w = walk({ header(QStringLiteral("a"), 4) + "DATA" + tail }, { count }, failing ? 0 : -1);
    QCOMPARE(int(w.status), status);
    if (failing)
        QCOMPARE(w.error, QStringLiteral("No such device or address"));
    if (w.status == ContainerWalker::Ok)
        QCOMPARE(w.data, QByteArray("DATA"));
    else
        QVERIFY(!w.error.isEmpty());
}

QTEST_GUILESS_MAIN(tst_ContainerWalker)
#include "tst_containerwalker.moc"
