#include "containerwriter.h"
#include "fakeinstallhost.h"
#include "installengine.h"
#include "scripteddialogs.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <QtTest>

namespace {

constexpr qint64 MiB = 1024 * 1024;
// What one pass of the event loop costs on the fake clock.
constexpr qint64 EventMs = 100;

} // namespace

// The remaining-time estimate measures install time: time the user spends
// answering a prompt says nothing about how long the copying takes.
class tst_InstallEstimate : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { Dialogs::setClock(nullptr); }
    void promptTimeLeftOut_data();
    void promptTimeLeftOut();
    void nestedWaitsCountOnce();

private:
    struct Outcome
    {
        bool completed = false;
        int prompts = 0;
        QStringList timeTexts;
        qint64 installMs = 0;
    };
    // Installs two containers of 4 MiB each on a fake clock.
    Outcome install(const QStringList &discs, bool secondElsewhere, qint64 promptMs);
};

void tst_InstallEstimate::promptTimeLeftOut_data()
{
    QTest::addColumn<QStringList>("discs");       // disc name of each of two containers
    QTest::addColumn<bool>("secondElsewhere");    // the second container is found only after the disc prompt
    QTest::addColumn<qint64>("promptMs");         // how long the user takes to answer it

    QTest::newRow("one disc") << QStringList{ "Disc 1", "Disc 1" } << false << qint64(0);
    QTest::newRow("two discs, found at once") << QStringList{ "Disc 1", "Disc 2" } << false << qint64(0);
    QTest::newRow("two discs, 30 s at the prompt") << QStringList{ "Disc 1", "Disc 2" } << true << qint64(30000);
    QTest::newRow("two discs, an hour at the prompt") << QStringList{ "Disc 1", "Disc 2" } << true << qint64(3600000);
}

tst_InstallEstimate::Outcome tst_InstallEstimate::install(const QStringList &discs, bool secondElsewhere,
                                                           qint64 promptMs)
{
    Outcome outcome;
    QTemporaryDir tmp;
    const QString media = tmp.filePath(QStringLiteral("media/DVD1"));
    const QString elsewhere = tmp.filePath(QStringLiteral("copied"));
    QDir().mkpath(media);
    QDir().mkpath(elsewhere);
    QDir().mkpath(tmp.filePath(QStringLiteral("dest")));

    InstallJob job;
    job.mediaDir = media;
    job.destinationDir = tmp.filePath(QStringLiteral("dest"));
    QHash<QString, QByteArray> streams;
    for (int i = 0; i < 2; ++i) {
        const QString name = QStringLiteral("data%1.cab").arg(i + 1);
        const QByteArray data(int(4 * MiB), char('a' + i));
        const QString folder = (i == 1 && secondElsewhere) ? elsewhere : media;
        const QString path = folder + QLatin1Char('/') + name;
        // The engine looks for the file; the opener below hands out its stream.
        QFile placeholder(path);
        if (!placeholder.open(QIODevice::WriteOnly))
            return outcome;
        placeholder.close();
        streams.insert(QDir(path).absolutePath(),
                       ContainerWriter::entryHeader(name + QLatin1String(".bin"), data.size()) + data);
        job.containerFiles << name;
        job.discNames << discs.at(i);
        job.containerSizes << qint64(data.size());
    }

    qint64 now = 5000;
    Dialogs::setClock([&now] { return now; });
    FakeInstallHost host;
    host.onEvents = [&now] { now += EventMs; };
    ScriptedDialogs dialogs;
    if (secondElsewhere) {
        dialogs.answerWith([&](const Dialogs::Call &) {
            now += promptMs;
            Dialogs::Answer a;
            a.accepted = true;
            a.text = QDir::toNativeSeparators(elsewhere);
            return a;
        });
    }

    InstallRecord record;
    InstallEngine engine(job, record, host);
    engine.setContainerOpener([&streams](const QString &path) -> std::unique_ptr<QIODevice> {
        const auto it = streams.constFind(QDir(path).absolutePath());
        if (it == streams.constEnd())
            return nullptr;
        auto buffer = std::make_unique<QBuffer>();
        buffer->setData(*it);
        buffer->open(QIODevice::ReadOnly);
        return buffer;
    });
    outcome.completed = engine.run();
    outcome.prompts = dialogs.calls().size();
    outcome.timeTexts = host.timeSets;
    outcome.installMs = host.eventRuns * EventMs;
    Dialogs::setClock(nullptr);
    return outcome;
}

void tst_InstallEstimate::promptTimeLeftOut()
{
    QFETCH(QStringList, discs);
    QFETCH(bool, secondElsewhere);
    QFETCH(qint64, promptMs);

    const Outcome outcome = install(discs, secondElsewhere, promptMs);
    QVERIFY(outcome.completed);
    QCOMPARE(outcome.prompts, secondElsewhere ? 1 : 0);

    // Every pass of the event loop, and nothing else, took install time.
    QVERIFY(!outcome.timeTexts.isEmpty());
    QCOMPARE(outcome.timeTexts.last(), InstallEngine::elapsedText(outcome.installMs));
    const QStringList estimates = outcome.timeTexts.mid(0, outcome.timeTexts.size() - 1);
    QVERIFY(!estimates.filter(QStringLiteral("ETA:")).isEmpty());
    for (const QString &text : estimates) {
        // The disc's own estimate means something only when there are several.
        if (!text.isEmpty())
            QCOMPARE(text.contains(QLatin1String("This disc")), discs.at(0) != discs.at(1));
    }
    // However long the user took at the prompt, the estimates are those of
    // a prompt answered at once.
    if (secondElsewhere) {
        const Outcome atOnce = install(discs, true, 0);
        QCOMPARE(estimates, atOnce.timeTexts.mid(0, atOnce.timeTexts.size() - 1));
        QCOMPARE(outcome.installMs, atOnce.installMs);
    }
}

void tst_InstallEstimate::nestedWaitsCountOnce()
{
    qint64 now = 0;
    Dialogs::setClock([&now] { return now; });
    const qint64 start = Dialogs::workTimeMs();
    now += 1000;
    ScriptedDialogs dialogs;
    // A message that waits 6 s, for 2 s of which a second one (the Stop
    // question, from an event delivered under it) waits as well.
    dialogs.answerWith([&](const Dialogs::Call &) {
        now += 2000;
        Dialogs::question(nullptr, QStringLiteral("Confirmation"), QStringLiteral("Stop?"));
        now += 2000;
        return Dialogs::Answer();
    });
    dialogs.answerWith([&](const Dialogs::Call &) {
        now += 2000;
        return Dialogs::Answer();
    });
    Dialogs::critical(nullptr, QStringLiteral("Error"), QStringLiteral("Disk full"));
    now += 500;
    QCOMPARE(Dialogs::workTimeMs() - start, qint64(1500));
}

QTEST_GUILESS_MAIN(tst_InstallEstimate)
#include "tst_installestimate.moc"
