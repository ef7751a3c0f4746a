#ifndef INSTALLENGINE_H
#define INSTALLENGINE_H

#include "dialogs.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QIODevice;

// What one install run copies: the package description's container lists
// and where they go.
struct InstallJob
{
    QString mediaDir;
    QString destinationDir;
    QStringList containerFiles;
    QStringList discNames;
    QList<qint64> containerSizes;
    QString packageType;
};

// The wizard members the engine fills; they outlive the run.
struct InstallRecord
{
    QStringList installedFiles;
    // Files that existed and were moved aside before this run overwrote them
    // (see InstallRollBack); a roll-back puts them back.
    QStringList keptFiles;
    QStringList createdDirs;
    QStringList contentDirs;
    QHash<QString, bool> contentDirSeen;
};

// The engine's view of the window it runs in. InstallerWizard implements it
// with the progress page's widgets; tests implement it without any.
class InstallHost
{
public:
    virtual ~InstallHost() = default;

    // The engine's prompts. The wizard shows them as message boxes over its
    // window; tests answer them through the dialog seam.
    virtual Dialogs::StandardButton critical(const QString &title, const QString &text,
                                             Dialogs::StandardButtons buttons) = 0;
    // An input dialog; *ok tells whether it was accepted.
    virtual QString getText(const QString &title, const QString &label, const QString &text, bool *ok) = 0;
    // Appends a log line, shows it on the status line and lets the event loop run twice.
    virtual void addLogEntry(const QString &line) = 0;
    // The Stop button's confirmation; sets the abort flag when the user says Yes.
    virtual void confirmStop() = 0;
    virtual bool abortRequested() const = 0;
    virtual void setAbortRequested() = 0;
    virtual void processEvents() = 0;

    // Enables Stop and disables the wizard's Finish, Back, Next and Cancel buttons.
    virtual void beginRun() = 0;

    virtual void setProgressRange(int minimum, int maximum) = 0;
    virtual int progressValue() const = 0;
    virtual int progressMaximum() const = 0;
    virtual void setProgressValue(int value) = 0;

    virtual QString timeText() const = 0;
    virtual void setTimeText(const QString &text) = 0;

    // Monotonic milliseconds that time the install for its estimates. A host
    // that asks the user lets this clock stand still meanwhile: waiting for
    // an answer says nothing about how long the copying takes. By default a
    // steady timer.
    virtual qint64 workClockMs() const;
};

// Copies every container of a job into the destination, writing each output
// file scrambled. Runs in the GUI thread and keeps the window alive through
// the host. Its texts are in the translation context "InstallerWizard".
class InstallEngine
{
public:
    // Opens the container at a path for reading and returns the open device,
    // or nullptr when the container cannot be opened or decoded.
    using ContainerOpener = std::function<std::unique_ptr<QIODevice>(const QString &path)>;

    InstallEngine(const InstallJob &job, InstallRecord &record, InstallHost &host);
    ~InstallEngine();

    // By default containers are opened as QFlakedFile (one decoding thread) or
    // ParallelFlakedFile (several); tests may read other devices, which are
    // then opened one at a time as the engine reaches them.
    void setContainerOpener(ContainerOpener opener);
    // Threads that decode containers: 0 (the default) one per core, 1 the
    // plain serial reader. With more than one, the next container on the same
    // media folder is decoded ahead while the current one is written.
    void setDecodingThreads(int threads) { m_decodingThreads = threads; }

    // true when every container was installed; false when aborted or failed.
    bool run();

    // What installing the job would find already there: the package's folder
    // (the first folder of its first entry, read from the first container)
    // and how many files that folder below the destination already holds.
    // No folder when the container cannot be found or read, or when its first
    // entry lies directly in the destination.
    struct ExistingInstall
    {
        QString folder; // absolute
        int files = 0;
    };
    static ExistingInstall existingInstall(const InstallJob &job);

    // The time line at the end of a successful run.
    static QString elapsedText(qint64 elapsedMs);
    // The time line while copying; empty when the whole estimate exceeds a day.
    // A discRemaining below 0 leaves out the disc's own estimate (one-disc packages).
    static QString estimateText(qint64 elapsedMs, qint64 total, qint64 done, qint64 discRemaining);

private:
    class Run;

    const InstallJob &m_job;
    InstallRecord &m_record;
    InstallHost &m_host;
    ContainerOpener m_opener;
    bool m_defaultOpener = true;
    int m_decodingThreads = 0;
};

#endif // INSTALLENGINE_H
