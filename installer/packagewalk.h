#ifndef PACKAGEWALK_H
#define PACKAGEWALK_H

#include "installengine.h"

#include <QCoreApplication>
#include <QString>

#include <functional>

// Reads the entries of a package's containers in install order through the
// engine's container walker (a file's data may run on into the next
// container; each container is read through its end), and hands each entry's
// decoded bytes to a handler instead of writing them. Containers are found as
// the engine finds them, without asking: a container that is not there ends
// the walk.
class PackageWalk
{
    Q_DECLARE_TR_FUNCTIONS(InstallerWizard)

public:
    class Handler
    {
    public:
        virtual ~Handler() = default;
        // path: relative, "/" separators, checked to stay below the destination.
        virtual bool beginEntry(const QString &path, qint64 size) = 0;
        // The next bytes of the entry, in plain (unscrambled) form, starting at
        // offset within the file; the handler may change them in place.
        virtual bool entryData(char *data, qint64 size, qint64 offset) = 0;
        virtual bool endEntry() = 0;
    };

    enum Result { Completed, ContainerMissing, Corrupt, Cancelled, Stopped };

    explicit PackageWalk(const InstallJob &job);

    // cancelled is polled after every chunk.
    Result run(Handler &handler, const std::function<bool()> &cancelled);
    // Why the walk did not complete, in the user's words.
    QString errorString() const { return m_error; }

    // Threads decoding the containers, as InstallEngine::setDecodingThreads:
    // 0 (the default) one per core, 1 the serial reader.
    void setDecodingThreads(int threads) { m_decodingThreads = threads; }

    // Called when a container is opened: its path on the media and its disc name.
    void setContainerHandler(std::function<void(const QString &, const QString &)> handler)
    {
        m_containerStarted = std::move(handler);
    }

private:
    bool findContainer(int index, QString *mediaFolder);

    const InstallJob &m_job;
    QString m_error;
    int m_decodingThreads = 0;
    std::function<void(const QString &, const QString &)> m_containerStarted;
};

#endif // PACKAGEWALK_H
