#ifndef PACKAGEINSPECTOR_H
#define PACKAGEINSPECTOR_H

#include "packagedescription.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

#include <atomic>
#include <functional>

class ContainerWalker;
class QIODevice;

// Reads a package the way the installer does (package.info, then every
// container in list order, with file data running on from one container into
// the next) and reports everything that would make an installation fail or
// go wrong: for listing and for verification.
class PackageInspector
{
public:
    struct Entry
    {
        QString path;      // as stored
        qint64 size = 0;
        int container = 0; // the container holding its header
    };

    explicit PackageInspector(const QString &packageInfoPath);

    // Reads package.info only. False with problems() filled when it is refused.
    bool loadDescription();
    // Walks every container. Problems are collected. Once the entry boundaries
    // are lost (a container missing, unreadable or with a broken entry
    // header), the remaining containers are still decoded and counted. True
    // when no problem was found.
    bool inspect();

    const PackageDescription &description() const { return m_description; }
    const QVector<Entry> &entries() const { return m_entries; }
    QStringList problems() const { return m_problems; }
    // The container files as found on the media, in list order.
    QStringList containerPaths() const { return m_containerPaths; }

    void setCancelFlag(const std::atomic<bool> *flag) { m_cancel = flag; }
    void setProgressHandler(std::function<void(qint64, qint64)> handler) { m_progress = std::move(handler); }

    // Why an entry path would not stay inside the destination folder (or not
    // name a file there); empty when it is fine.
    static QString pathProblem(const QString &path);

private:
    bool findContainer(int index, QString *path);
    void problem(const QString &text) { m_problems.append(text); }
    bool walkContainer(int index, const QString &fileName, ContainerWalker *walker);
    void countContainer(int index, const QString &fileName);
    void loseTrack(bool *inSync, int index);
    void addProgress(qint64 n);

    QString m_infoPath;
    QString m_mediaFolder;
    PackageDescription m_description;
    QVector<Entry> m_entries;
    QStringList m_problems;
    QStringList m_containerPaths;
    const std::atomic<bool> *m_cancel = nullptr;
    std::function<void(qint64, qint64)> m_progress;
    qint64 m_done = 0;
    QByteArray m_buffer; // reused for every container
    qint64 m_total = 0;
};

#endif // PACKAGEINSPECTOR_H
