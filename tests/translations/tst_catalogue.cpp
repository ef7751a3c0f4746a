/*
 * Checks the German catalogue in two ways. It reads the checked-in file and fails on any entry not
 * marked finished. It also reruns lupdate over the translated folders on a temporary writable
 * copy, and fails if lupdate then marks anything unfinished, vanished or obsolete, or prints
 * anything. readEntries flattens the XML into one Entry per translation element, and describe
 * turns the flagged ones into failure lines.
 */
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

namespace {

// The folders whose texts the programs show through the German catalogue.
// stowpack is a command-line tool that installs no catalogue.
const QStringList TranslatedFolders = { "installer", "packfile", "contentdirs", "platform", "shelfwarden" };

QString catalogueFile()
{
    return QStringLiteral(STOWKIT_SOURCE_DIR "/translations/stowkit_de.ts");
}

struct Entry
{
    QString context;
    QString source;
    QString type; // "unfinished", "vanished", "obsolete"; empty when finished
};

// An entry is appended when a translation element starts, so a message lacking one is never
// listed. On an open failure this returns an empty list with error set; on an XML error it returns
// what was read before it. error must not be null.
QList<Entry> readEntries(const QString &fileName, QString *error)
{
    QList<Entry> entries;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return entries;
    }
    QXmlStreamReader xml(&file);
    QString context;
    Entry entry;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (xml.name() == QLatin1String("message")) {
            // Resetting here keeps a message without a source element from inheriting the previous
            // source.
            entry = Entry{ context, QString(), QString() };
        } else if (xml.name() == QLatin1String("source")) {
            entry.source = xml.readElementText();
        } else if (xml.name() == QLatin1String("translation")) {
            // A missing type attribute yields an empty string, which counts as finished.
            entry.type = xml.attributes().value(QLatin1String("type")).toString();
            entries.append(entry);
        }
    }
    if (xml.hasError())
        *error = xml.errorString();
    return entries;
}

// Example: type "vanished", context "Foo" and source "Open" give: vanished [Foo] "Open". Finished
// entries are skipped unless types holds an empty string.
QStringList describe(const QList<Entry> &entries, const QStringList &types)
{
    QStringList found;
    for (const Entry &e : entries) {
        if (types.contains(e.type))
            found << QStringLiteral("%1 [%2] \"%3\"").arg(e.type, e.context, e.source);
    }
    return found;
}

} // namespace

// The catalogue must stay what lupdate makes of the sources: a text that
// lupdate cannot see would vanish when the catalogue is regenerated, and a
// text without a finished German entry shows up in English.
class tst_Catalogue : public QObject
{
    Q_OBJECT

private slots:
    void everyEntryIsFinished();
    void lupdateFindsNothingNewOrVanished();
};

void tst_Catalogue::everyEntryIsFinished()
{
    QString error;
    const QList<Entry> entries = readEntries(catalogueFile(), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // An empty list would pass the filter below, so a catalogue that parsed to nothing must fail
    // here.
    QVERIFY(!entries.isEmpty());
    const QStringList open = describe(entries, { "unfinished", "vanished", "obsolete" });
    QVERIFY2(open.isEmpty(), qPrintable(open.join('\n')));
}

void tst_Catalogue::lupdateFindsNothingNewOrVanished()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString copy = dir.filePath(QStringLiteral("stowkit_de.ts"));
    QVERIFY(QFile::copy(catalogueFile(), copy));
    // QFile::copy keeps the source's permissions, so a read-only checkout would leave lupdate
    // unable to write the copy.
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);

    QProcess lupdate;
    lupdate.setWorkingDirectory(QStringLiteral(STOWKIT_SOURCE_DIR));
    lupdate.setProcessChannelMode(QProcess::MergedChannels);
    lupdate.start(QStringLiteral(STOWKIT_LUPDATE),
                  QStringList{ "-silent", "-locations", "none" } + TranslatedFolders
                      + QStringList{ "-ts", copy });
    // This waits at most two minutes, 120000 ms.
    QVERIFY2(lupdate.waitForFinished(120000), qPrintable(lupdate.errorString()));
    const QString output = QString::fromLocal8Bit(lupdate.readAll());
    QVERIFY2(lupdate.exitStatus() == QProcess::NormalExit && lupdate.exitCode() == 0, qPrintable(output));

    QString error;
    const QList<Entry> entries = readEntries(copy, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const QStringList changed = describe(entries, { "unfinished", "vanished", "obsolete" });
    QVERIFY2(changed.isEmpty(),
             qPrintable(QStringLiteral("lupdate would change the catalogue (unfinished = a text "
                                       "without a German entry, vanished = an entry lupdate "
                                       "cannot see in the sources):\n")
                        + changed.join('\n')));
    // lupdate's own warnings (a tr() it cannot place) mean a text it may miss.
    QVERIFY2(output.trimmed().isEmpty(), qPrintable(output));
}

QTEST_GUILESS_MAIN(tst_Catalogue)
#include "tst_catalogue.moc"
