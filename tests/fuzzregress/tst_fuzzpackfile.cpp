#include "qpackedfile.h"

#include <QTemporaryDir>
#include <QtTest>

// Damaged package data files that once crashed a reader or ran into
// undefined behaviour.
class tst_FuzzPackfile : public QObject
{
    Q_OBJECT

private slots:
    void cutInsidePackedHeader_data();
    void cutInsidePackedHeader();

private:
    QTemporaryDir m_dir;
};

void tst_FuzzPackfile::cutInsidePackedHeader_data()
{
    QTest::addColumn<QByteArray>("stored");

    // Magic, method marker, flags (stored XOR 0x03), six bytes of time and
    // system; then the optional fields the flags announce, cut short.
    const QByteArray start("\x49\x44\x33", 3);
    const QByteArray six(6, '\0');
    const auto header = [&](int flags) { return start + char(flags ^ 0x03) + six; };
    QTest::newRow("extra length missing") << header(0x04);
    QTest::newRow("extra length half there") << header(0x04) + '\x10';
    QTest::newRow("extra field short") << header(0x04) + QByteArray("\x10\x00" "ab", 4);
    QTest::newRow("name unterminated") << header(0x08) + QByteArray("name");
    QTest::newRow("comment unterminated") << header(0x10) + QByteArray("note");
    QTest::newRow("header crc half there") << header(0x02) + '\x01';
}

void tst_FuzzPackfile::cutInsidePackedHeader()
{
    QFETCH(QByteArray, stored);
    const QString path = m_dir.filePath(QStringLiteral("cut.pk"));
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(f.write(stored), qint64(stored.size()));
    }
    QPackedFile dev(path);
    QVERIFY(dev.open(QIODevice::ReadOnly));
    char buf[64];
    QCOMPARE(dev.read(buf, sizeof buf), qint64(-1));
    QCOMPARE(dev.error(), QFileDevice::ReadError);
    QVERIFY(!dev.errorString().isEmpty());
}

QTEST_GUILESS_MAIN(tst_FuzzPackfile)
#include "tst_fuzzpackfile.moc"
