// The entry stream inside a package's containers (a path and a size before
// each file's bytes), run through the install engine into a scratch folder.
// First byte: the low three bits are taken off the number of bytes the
// container counts, bit 3 counts 64 bytes more than there are.
// Checks that nothing is ever written outside the destination folder.
//
// With bit 4 of the first byte set, the rest is damage instead: groups of
// three bytes (a 16-bit little-endian offset and a mask) XORed into a real
// container, which the engine then reads through every layer. Checks that
// damage never ends in success with files that differ from what the
// undamaged container installs.
#include "dialogs.h"
#include "fuzzsupport.h"
#include "installengine.h"
#include "qflakedfile.h"
#include "scramble.h"

#include <QBuffer>
#include <QDataStream>
#include <QDirIterator>
#include <QFileInfo>
#include <QMap>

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

// A real container of two files, made once.
struct Reference
{
    QByteArray container;
    qint64 count = 0;
    QMap<QString, QByteArray> files; // relative path -> bytes as installed (scrambled)
};

const Reference &reference()
{
    static const Reference ref = [] {
        Reference r;
        QByteArray stream;
        QDataStream s(&stream, QIODevice::WriteOnly);
        s.setVersion(12);
        QByteArray a(3000, Qt::Uninitialized);
        for (int i = 0; i < a.size(); ++i)
            a[i] = char(i * 7 + (i >> 5));
        const QByteArray b(501, 'b');
        s << QStringLiteral("Lib/a.bin") << qint64(a.size());
        s.writeRawData(a.constData(), a.size());
        s << QStringLiteral("b.bin") << qint64(b.size());
        s.writeRawData(b.constData(), b.size());
        r.count = a.size() + b.size();
        const QString path = FuzzSupport::scratch().path() + QStringLiteral("/reference.bin");
        QFlakedFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(stream);
        f.finish();
        QFile in(path);
        in.open(QIODevice::ReadOnly);
        r.container = in.readAll();
        for (auto [name, data] : { std::make_pair(QStringLiteral("Lib/a.bin"), a), std::make_pair(QStringLiteral("b.bin"), b) }) {
            Scramble::scrambleInstalled(data.data(), data.size(), 0);
            r.files.insert(name, data);
        }
        return r;
    }();
    return ref;
}

QMap<QString, QByteArray> filesBelow(const QString &dir)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        f.open(QIODevice::ReadOnly);
        files.insert(QDir(dir).relativeFilePath(f.fileName()), f.readAll());
    }
    return files;
}

int damagedContainer(const uint8_t *data, size_t size)
{
    const Reference &ref = reference();
    QByteArray container = ref.container;
    for (size_t i = 0; i + 3 <= size; i += 3) {
        const int offset = (data[i] | data[i + 1] << 8) % container.size();
        container[offset] = char(container.at(offset) ^ data[i + 2]);
    }

    QTemporaryDir run(FuzzSupport::scratch().path() + QStringLiteral("/run-XXXXXX"));
    const QString media = run.path() + QStringLiteral("/media");
    const QString dest = run.path() + QStringLiteral("/dest");
    QDir().mkpath(media);
    QDir().mkpath(dest);
    FuzzSupport::writeFile(media + QStringLiteral("/c.bin"), container);

    InstallJob job;
    job.mediaDir = media;
    job.destinationDir = dest;
    job.containerFiles << QStringLiteral("c.bin");
    job.discNames << QStringLiteral("DVD 1");
    job.containerSizes << ref.count;
    InstallRecord record;
    Host host;
    if (InstallEngine(job, record, host).run() && filesBelow(dest) != ref.files)
        FuzzSupport::fail("a damaged container installed as success with other bytes");
    return 0;
}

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
    if (data[0] & 16)
        return damagedContainer(data + 1, size - 1);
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
