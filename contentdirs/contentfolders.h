#ifndef CONTENTFOLDERS_H
#define CONTENTFOLDERS_H

#include <QHash>
#include <QSet>
#include <QStringList>
#include <QVariant>

#include <functional>

class QSettings;

// The content folders with their preload sizes, how they are kept in the
// settings stores, and the rescan that turns them into the stored volume
// lists. No widgets: the manager window shows and edits it, Shelfwarden's
// command line and the installer's registration drive it directly.
//
// Every write is checked: an operation that writes answers false when a store
// could not be written, and errorString() then names the store's file.
class ContentFolders
{
public:
    // No folder string can be longer: Windows' extended-length paths end at
    // 32,767 UTF-16 units, and other systems' are far shorter. A stored value
    // beyond it is damage that would otherwise be laid out, scanned and
    // rewritten with every store write.
    static constexpr int MaxFolderLength = 32767;

    // The folder list kept in store, decoded, without the strings that
    // cannot be folders; dropped, when given, tells how many those were.
    static QStringList storedFolders(const QSettings &store, int *dropped = nullptr);

    ContentFolders() = default;
    ContentFolders(const ContentFolders &) = delete;
    ContentFolders &operator=(const ContentFolders &) = delete;

    // The folders, each as it was added; sorted by sortAndCount().
    const QStringList &folders() const { return m_dirs; }
    const QHash<QString, int> &preloadSizes() const { return m_preloadSizes; }
    bool isRescanPending() const { return m_rescanPending; }
    void markRescanPending() { m_rescanPending = true; }
    // Listed folders that did not exist at the last sortAndCount().
    int missingCount() const { return m_missingCount; }

    // Folder strings that cannot be paths are dropped, and the store is
    // rewritten without them.
    bool loadSettings();
    bool saveSettings();

    // Appends dir unchanged unless it is listed already (exact comparison).
    bool addDir(const QString &dir);
    // dname and every folder below it, each before its sub-folders; the
    // caller saves. Touches nothing but the list, so a worker may run it.
    void addDirRecursive(const QString &dname);
    // The first folder listed as name, or as name in either separator form; saves.
    bool removeDir(const QString &name);
    // Empties the list and the sizes; saves.
    bool resetAll();
    // Keeps only the folders whose native form is not in nativeNames.
    void removeNativeForms(const QSet<QString> &nativeNames);
    // Replaces the list and the sizes (a preset); entries for other folders are dropped.
    void setFolders(const QStringList &dirs, const QHash<QString, QVariant> &sizes);
    void setPreloadSize(const QString &dir, int size);
    void clearPreloadSize(const QString &dir);
    void decodeFolders();
    // Sorts the list by code unit and counts the missing folders.
    void sortAndCount();

    // Walks every listed folder in a worker and stores the volume lists.
    // whileWaiting is called on this thread every 10 ms with the folders done
    // so far, at least once. A rescan asked for while one runs (from
    // whileWaiting) does nothing and answers false.
    bool rescan(const std::function<void(int done)> &whileWaiting = {});
    bool isScanning() const { return m_scanning; }

    // The volume files of folder s_ that vols does not list yet, appended in
    // listing order with s_'s preload size; true if one was added.
    bool scanDirectory(QStringList &vols, QHash<QString, QVariant> &volsPreload, const QString &s_) const;
    // The volume files of one folder, in listing order; touches no member.
    static QStringList volumeFilesIn(const QString &s_);

    // What every manager session does at its start ("dummy") and at its end
    // (the cache limit and the trim of the time-stretch cache).
    QString errorString() const { return m_error; }

    static bool markSessionStart(QString *error = nullptr);
    static bool storeCacheLimit(int gigabytes, QString *error = nullptr);
    static void trimStretchCache(int gigabytes);
    // The stored limit as the window's field takes it.
    static int storedCacheLimit();
    static constexpr int MaxStretchCacheLimit = 100000;

    // A session without the window, as the command line and the installer
    // run one: "dummy" and the stored lists at the start; at the end the
    // cache limit as stored and the trim. The rescan a session owes is the
    // caller's, who shows its progress.
    bool beginSession();
    bool endSession();

private:
    bool fail(const QString &error);

    QStringList m_dirs;
    QHash<QString, int> m_preloadSizes;
    bool m_rescanPending = true;
    int m_missingCount = 0;
    bool m_scanning = false;
    QString m_error;
};

#endif // CONTENTFOLDERS_H
