#include "contentfolders.h"

#include "contentsettings.h"
#include "platform.h"
#include "volumeheader.h"

#include <QAtomicInt>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QSettings>
#include <QThread>
#include <QWaitCondition>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace {

// Drops what cannot be a folder; answers how many were dropped.
int dropOverlong(QStringList &folders)
{
    const int before = folders.size();
    folders.erase(std::remove_if(folders.begin(), folders.end(),
                                 [](const QString &f) {
                                     return f.size() > ContentFolders::MaxFolderLength;
                                 }),
                  folders.end());
    return before - folders.size();
}

void walkFolder(ContentFolders &folders, const QString &dname, QSet<QString> &ancestors)
{
    const QFileInfo info(dname);
    if (!info.isDir())
        return;
    // A folder link may lead back to a folder that is being walked already;
    // following it would recurse without end. Such a link is neither listed
    // nor walked. Links to folders elsewhere are followed as before.
    const QString canonical = info.canonicalFilePath();
    if (canonical.isEmpty() || ancestors.contains(canonical))
        return;

    folders.addDir(dname);

    ancestors.insert(canonical);
    QDir dir(dname);
    const QFileInfoList entries = dir.entryInfoList(QDir::NoDotAndDotDot | QDir::AllEntries,
                                                    QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &entry : entries) {
        if (entry.isDir())
            walkFolder(folders, entry.absoluteFilePath(), ancestors);
    }
    ancestors.remove(canonical);
}

// The recording half of a folder's scan: appends what is not listed yet,
// with the folder's preload size.
bool addVolumes(QStringList &vols, QHash<QString, QVariant> &volsPreload,
                const QHash<QString, int> &preloadSizes, const QString &s_,
                const QStringList &found, QSet<QString> &listed)
{
    const auto preload = preloadSizes.constFind(s_);
    bool added = false;
    for (const QString &a : found) {
        if (listed.contains(a))
            continue;
        listed.insert(a);
        vols.append(a);
        if (preload != preloadSizes.constEnd())
            volsPreload.insert(QDir::toNativeSeparators(a), *preload);
        added = true;
    }
    return added;
}

// Walks the listed folders; the GUI thread polls `progress` and reads the
// result containers only after the thread has finished. The worker has its
// own copy of the folders and sizes, so nothing the GUI thread does while it
// waits can reach it.
//
// Opening files is most of a scan's time and the system serves several
// opens at once, so a few readers fetch the folders' volume files ahead;
// the results are recorded strictly in folder order, one folder after the
// other, exactly as a one-by-one scan would record them.
class ScanThread : public QThread
{
public:
    ScanThread(const QStringList &folders, const QHash<QString, int> &preloadSizes)
        : folders(folders), preloadSizes(preloadSizes)
    {
    }

    const QStringList folders;
    const QHash<QString, int> preloadSizes;
    QStringList volumes;
    QHash<QString, QVariant> volumesPreload;
    QAtomicInt progress = 0;

protected:
    void run() override
    {
        const int count = folders.size();
        std::vector<QStringList> found(static_cast<size_t>(count));
        std::vector<char> ready(static_cast<size_t>(count), 0);
        QMutex mutex;
        QWaitCondition readyChanged;
        std::atomic<int> next{0};

        const auto reader = [&] {
            for (int i = next++; i < count; i = next++) {
                QStringList files = ContentFolders::volumeFilesIn(folders.at(i));
                QMutexLocker lock(&mutex);
                found[size_t(i)] = std::move(files);
                ready[size_t(i)] = 1;
                readyChanged.wakeAll();
            }
        };
        const int readers = qBound(1, QThread::idealThreadCount(), MaxReaders);
        std::vector<std::thread> pool;
        for (int r = 0; r < qMin(readers, count); ++r)
            pool.emplace_back(reader);

        // The volume list may grow to hundreds of thousands of entries; the
        // set keeps the "already listed" test from turning quadratic.
        QSet<QString> listed;
        for (int i = 0; i < count; ++i) {
            QStringList files;
            {
                QMutexLocker lock(&mutex);
                while (!ready[size_t(i)])
                    readyChanged.wait(&mutex);
                files = std::move(found[size_t(i)]);
            }
            addVolumes(volumes, volumesPreload, preloadSizes, folders.at(i), files, listed);
            progress.fetchAndAddRelaxed(1);
        }
        for (std::thread &t : pool)
            t.join();
    }

private:
    static constexpr int MaxReaders = 4;
};

} // namespace

bool ContentFolders::fail(const QString &error)
{
    if (m_error.isEmpty())
        m_error = error;
    return false;
}

QStringList ContentFolders::storedFolders(const QSettings &store, int *dropped)
{
    QStringList folders = Stores::readStringList(store, Keys::bankDirs());
    decodeLegacyList(folders);
    const int count = dropOverlong(folders);
    if (dropped)
        *dropped = count;
    return folders;
}

bool ContentFolders::loadSettings()
{
    int dropped = 0;
    {
        Stores::UserStore store(Stores::dirs());
        m_dirs = storedFolders(store, &dropped);
        m_preloadSizes.clear();
        const QHash<QString, int> stored = Stores::readIntHash(store, Keys::preloadSizes());
        for (const QString &d : qAsConst(m_dirs)) {
            const auto it = stored.constFind(d);
            if (it != stored.constEnd())
                m_preloadSizes.insert(d, *it);
        }
    }
    // Left in the store, the value would be read and rewritten by every
    // later write to it, and read by the other programs that share it.
    return dropped == 0 || saveSettings();
}

bool ContentFolders::saveSettings()
{
    m_error.clear();
    decodeLegacyList(m_dirs);
    QVariantHash sizes;
    for (const QString &d : qAsConst(m_dirs)) {
        const auto it = m_preloadSizes.constFind(d);
        if (it != m_preloadSizes.constEnd())
            sizes.insert(d, *it);
    }
    bool ok = true;
    {
        Stores::UserStore store(Stores::dirs());
        store.setValue(Keys::bankDirs(), m_dirs);
        store.setValue(Keys::preloadSizes(), sizes);
        ok = Stores::commit(store, &m_error);
    }
    Stores::SystemStore system(Stores::dirs());
    if (system.isWritable()) {
        system.setValue(Keys::bankDirs(), m_dirs);
        ok = Stores::commit(system, &m_error) && ok;
    }
    return ok;
}

bool ContentFolders::addDir(const QString &dir)
{
    if (m_dirs.contains(dir, Qt::CaseSensitive))
        return false;
    m_dirs.append(dir);
    m_rescanPending = true;
    return true;
}

void ContentFolders::addDirRecursive(const QString &dname)
{
    QSet<QString> ancestors;
    walkFolder(*this, dname, ancestors);
}

bool ContentFolders::removeDir(const QString &name)
{
    // The answer is whether a folder went; a failed save shows in errorString().
    decodeLegacyList(m_dirs);
    bool removed = false;
    for (int i = 0; i < m_dirs.size(); ++i) {
        const QString &d = m_dirs.at(i);
        if (name == QDir::toNativeSeparators(d) || name == d
            || QDir::toNativeSeparators(name) == d) {
            m_dirs.removeAt(i);
            removed = true;
            break;
        }
    }
    saveSettings();
    return removed;
}

bool ContentFolders::resetAll()
{
    m_dirs.clear();
    m_preloadSizes.clear();
    const bool saved = saveSettings();
    m_rescanPending = true;
    return saved;
}

void ContentFolders::removeNativeForms(const QSet<QString> &nativeNames)
{
    QStringList kept;
    for (const QString &d : qAsConst(m_dirs)) {
        if (!nativeNames.contains(QDir::toNativeSeparators(d)))
            kept.append(d);
    }
    m_dirs = kept;
}

void ContentFolders::setFolders(const QStringList &dirs, const QHash<QString, QVariant> &sizes)
{
    m_dirs = dirs;
    dropOverlong(m_dirs);
    m_preloadSizes.clear();
    for (const QString &d : qAsConst(m_dirs)) {
        const auto it = sizes.constFind(d);
        if (it != sizes.constEnd())
            m_preloadSizes.insert(d, it->toInt());
    }
}

void ContentFolders::setPreloadSize(const QString &dir, int size)
{
    m_preloadSizes.insert(dir, size);
}

void ContentFolders::clearPreloadSize(const QString &dir)
{
    m_preloadSizes.remove(dir);
}

void ContentFolders::decodeFolders()
{
    decodeLegacyList(m_dirs);
}

void ContentFolders::sortAndCount()
{
    // Plain code-unit order, the same on every machine and locale.
    std::sort(m_dirs.begin(), m_dirs.end());
    m_missingCount = 0;
    for (const QString &d : qAsConst(m_dirs)) {
        if (!QFileInfo(d).isDir())
            ++m_missingCount;
    }
}

bool ContentFolders::rescan(const std::function<void(int)> &whileWaiting)
{
    // whileWaiting lets events in, and with them a second request.
    if (m_scanning)
        return false;
    m_scanning = true;
    m_error.clear();
    decodeLegacyList(m_dirs);
    // The scan covers the list as it is now; a change made while it runs
    // (whileWaiting lets one through) leaves a rescan owed.
    m_rescanPending = false;

    ScanThread worker(m_dirs, m_preloadSizes);
    worker.start(QThread::InheritPriority);
    do {
        QThread::msleep(10);
        if (whileWaiting)
            whileWaiting(worker.progress.loadRelaxed());
    } while (!worker.isFinished());
    worker.wait();

    bool ok = true;
    {
        Stores::UserStore store(Stores::dirs());
        store.setValue(Keys::volumes(), worker.volumes);
        store.setValue(Keys::volumesPreload(), worker.volumesPreload);
        ok = Stores::commit(store, &m_error);
    }
    {
        Stores::SystemStore system(Stores::dirs());
        if (system.isWritable()) {
            system.setValue(Keys::volumes(), worker.volumes);
            ok = Stores::commit(system, &m_error) && ok;
        }
    }
    {
        Stores::UserStore legacy(Stores::legacyDirs(), QSettings::NativeFormat);
        legacy.setValue(Keys::volumes(), encodeLegacyList(worker.volumes));
        ok = Stores::commit(legacy, &m_error) && ok;
    }
    m_scanning = false;
    return ok;
}

bool ContentFolders::scanDirectory(QStringList &vols, QHash<QString, QVariant> &volsPreload,
                                   const QString &s_) const
{
    QSet<QString> listed(vols.cbegin(), vols.cend());
    return addVolumes(vols, volsPreload, m_preloadSizes, s_, volumeFilesIn(s_), listed);
}

QStringList ContentFolders::volumeFilesIn(const QString &s_)
{
    QString p = QDir(s_).absolutePath();
    if (!p.endsWith(QLatin1Char('/')))
        p += QLatin1Char('/');

    // The listing already knows each entry's type, so files are told from
    // folders without a stat of their own; each candidate then costs one
    // open, one 376-byte read and one close, the same test as isVolumeFile().
    const QFileInfoList entries = QDir(p).entryInfoList();
    QStringList found;
    for (const QFileInfo &entry : entries) {
        if (!entry.isFile())
            continue;
        const QString a = p + entry.fileName();
        VolumeHeader header;
        if (Platform::readFileHead(a, reinterpret_cast<char *>(&header), VolumeHeader::Size)
            != VolumeHeader::Size)
            continue;
        header.descramble();
        if (header.normalise())
            found.append(a);
    }
    return found;
}

bool ContentFolders::markSessionStart(QString *error)
{
    Stores::UserStore store(Stores::presets());
    store.setValue(Keys::dummy(), 0);
    return Stores::commit(store, error);
}

bool ContentFolders::storeCacheLimit(int gigabytes, QString *error)
{
    Stores::UserStore store(Stores::dirs());
    store.setValue(Keys::stretchCacheLimit(), qint64(gigabytes));
    return Stores::commit(store, error);
}

void ContentFolders::trimStretchCache(int gigabytes)
{
    QString cacheFolder;
    {
        Stores::UserStore store(Stores::dirs());
        cacheFolder = store.value(Keys::stretchCacheDir(), defaultStretchCacheDir()).toString();
    }
    const qint64 limit = qint64(gigabytes) << 30;

    QFileInfoList files;
    if (!cacheFolder.isEmpty()) {
        files = QDir(cacheFolder).entryInfoList({QStringLiteral("*.bin")}, QDir::Files,
                                                QDir::Time);
    }
    qint64 sum = 0;
    for (const QFileInfo &f : qAsConst(files))
        sum += f.size();
    while (sum > limit && !files.isEmpty()) {
        const QFileInfo oldest = files.takeLast();
        if (QFile::remove(oldest.absoluteFilePath()))
            sum -= oldest.size();
    }
}

int ContentFolders::storedCacheLimit()
{
    const Stores::UserStore store(Stores::dirs());
    const int stored = store.value(Keys::stretchCacheLimit(), DefaultStretchCacheLimit).toInt();
    return qBound(0, stored, MaxStretchCacheLimit);
}

bool ContentFolders::beginSession()
{
    // The installer starts one without Shelfwarden's start-up; a damaged
    // list value would abort QSettings at the first read.
    Stores::repairStores();
    QString startError;
    const bool started = markSessionStart(&startError);
    const bool loaded = loadSettings();
    sortAndCount();
    if (!started)
        m_error = startError;
    return started && loaded;
}

bool ContentFolders::endSession()
{
    const int limit = storedCacheLimit();
    m_error.clear();
    const bool stored = storeCacheLimit(limit, &m_error);
    trimStretchCache(limit);
    return stored;
}
