// The entry stream inside a package's containers (a path and a size before
// each file's bytes), run through the install engine into a scratch folder.
// First byte: the low three bits are taken off the number of bytes the
// container counts, bit 3 counts 64 bytes more than there are.
// Checks that nothing is ever written outside the destination folder.
#include "dialogs.h"
#include "fuzzsupport.h"
#include "installengine.h"

#include <QBuffer>
#include <QDirIterator>
#include <QFileInfo>

namespace {

class Host : public InstallHost
{
public:
    // Every prompt is dismissed: Cancel, Abort, No or Ok, and input refused.
    Dialogs::StandardButton critical(const QString &, const QString &, Dialogs::StandardButtons buttons) override
    {
        return buttons.testFlag(Dialogs::Cancel) ? Dialogs::Cancel
             : buttons.testFlag(Dialogs::Abort)  ? Dialogs::Abort
             : buttons.testFlag(Dialogs::No)     ? Dialogs::No
                                                 : Dialogs::Ok;
    }
    QString getText(const QString &, const QString &, const QString &, bool *ok) override
    {
        *ok = false;
        return QString();
    }
    void addLogEntry(const QString &) override {}
    void confirmStop() override { m_abort = true; }
    bool abortRequested() const override { return m_abort; }
    void setAbortRequested() override { m_abort = true; }
    void processEvents() override {}
    void beginRun() override {}
    void setProgressRange(int, int maximum) override { m_max = maximum; }
    int progressValue() const override { return m_value; }
    int progressMaximum() const override { return m_max; }
    void setProgressValue(int value) override { m_value = value; }
    QString timeText() const override { return QString(); }
    void setTimeText(const QString &) override {}

private:
    bool m_abort = false;
    int m_max = 99;
    int m_value = -1;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzSupport::initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray stream = FuzzSupport::bytes(data + 1, size - 1);
    qint64 count = qMax<qint64>(0, stream.size() - (data[0] & 7));
    if (data[0] & 8)
        count += 64;

    QTemporaryDir run(FuzzSupport::scratch().path() + QStringLiteral("/run-XXXXXX"));
    const QString root = run.path();
    const QString media = root + QStringLiteral("/media");
    const QString dest = root + QStringLiteral("/dest");
    QDir().mkpath(media);
    QDir().mkpath(dest);
    FuzzSupport::writeFile(media + QStringLiteral("/c.bin"), QByteArray());

    InstallJob job;
    job.mediaDir = media;
    job.destinationDir = dest;
    job.containerFiles << QStringLiteral("c.bin");
    job.discNames << QStringLiteral("DVD 1");
    job.containerSizes << count;
    InstallRecord record;
    Host host;
    InstallEngine engine(job, record, host);
    engine.setContainerOpener([&stream](const QString &) -> std::unique_ptr<QIODevice> {
        auto buffer = std::make_unique<QBuffer>();
        buffer->setData(stream);
        buffer->open(QIODevice::ReadOnly);
        return buffer;
    });
    engine.run();

    const QString inside = dest + QLatin1Char('/');
    for (const QString &file : record.installedFiles + record.createdDirs) {
        if (!file.startsWith(inside))
            FuzzSupport::fail("the engine recorded a path outside the destination");
    }
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path != media && path != dest && path != media + QStringLiteral("/c.bin") && !path.startsWith(inside))
            FuzzSupport::fail("the engine wrote outside the destination");
    }
    return 0;
}
