#include "libraryverifier.h"

#include "librarycomparison.h"

#include "installlog.h"
#include "installregistration.h"
#include "interruptwatcher.h"
#include "packagesource.h"
#include "packagewalk.h"
#include "scramble.h"
#include "silenthost.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <memory>

namespace {

// Writes the entries to repair into temporary files beside their places.
class RepairHandler : public PackageWalk::Handler
{
public:
    RepairHandler(const QString &destination, const QSet<QString> &toRepair)
        : m_destination(destination), m_toRepair(toRepair)
    {
    }

    static QString temporaryName(const QString &path) { return path + QStringLiteral(".stowkit-repair"); }

    bool beginEntry(const QString &path, qint64) override
    {
        if (!m_toRepair.contains(path) || m_written.contains(path))
            return true;
        const QString target = m_destination + QLatin1Char('/') + path;
        createFolders(QFileInfo(target).absolutePath());
        m_output = std::make_unique<QFile>(temporaryName(target));
        if (!m_output->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            error = m_output->errorString() + QStringLiteral(": ") + QDir::toNativeSeparators(m_output->fileName());
            m_output.reset();
            return false;
        }
        temporaries << m_output->fileName();
        targets << target;
        m_written.insert(path);
        return true;
    }

    bool entryData(char *data, qint64 size, qint64 offset) override
    {
        if (!m_output)
            return true;
        Scramble::scrambleInstalled(data, size, quint64(offset));
        if (m_output->write(data, size) != size) {
            error = QCoreApplication::translate("InstallerWizard", "Cannot write output data\nDisk is full or inaccessible for writing.");
            return false;
        }
        return true;
    }

    bool endEntry() override
    {
        if (m_output && !m_output->flush()) {
            error = QCoreApplication::translate("InstallerWizard", "Cannot write output data\nDisk is full or inaccessible for writing.");
            return false;
        }
        m_output.reset();
        return true;
    }

    void createFolders(const QString &folder)
    {
        if (QFileInfo(folder).isDir())
            return;
        createFolders(QFileInfo(folder).absolutePath());
        if (QDir().mkdir(folder))
            createdDirs << folder;
    }

    QStringList temporaries;
    QStringList targets;
    QStringList createdDirs;
    QString error;

private:
    QString m_destination;
    QSet<QString> m_toRepair;
    QSet<QString> m_written;
    std::unique_ptr<QFile> m_output;
};

} // namespace

LibraryVerifier::LibraryVerifier(const StowmasterCommandLine &options, const QString &packageInfoPath, InstallLog *log)
    : m_options(options), m_packageInfo(packageInfoPath), m_log(log)
{
}

int LibraryVerifier::run()
{
    SilentHost host(m_log);
    m_host = &host;
    InterruptWatcher watcher;
    QObject::connect(&watcher, &InterruptWatcher::interrupted, [&host] { host.cancel(); });

    PackageSource package;
    if (package.load(m_packageInfo) != PackageSource::Loaded) {
        QFile file(m_packageInfo);
        if (file.open(QIODevice::ReadOnly) && file.read(6) == "SUBDIR")
            host.report(tr("%1 is a multi-folder index: point --media at the folder of one of its packages.")
                            .arg(QDir::toNativeSeparators(m_packageInfo)));
        else
            host.report(package.message());
        return StowmasterCommandLine::BadArguments;
    }
    const QString destination = QFileInfo(m_options.destination()).canonicalFilePath();
    if (destination.isEmpty() || !QFileInfo(destination).isDir()) {
        host.report(tr("The folder %1 does not exist.").arg(QDir::toNativeSeparators(m_options.destination())));
        return StowmasterCommandLine::BadArguments;
    }

    const int verified = verify(package, destination);
    if (m_options.mode() != StowmasterCommandLine::Repair || verified == StowmasterCommandLine::BadArguments
        || verified == StowmasterCommandLine::Cancelled)
        return verified;
    if (verified == StowmasterCommandLine::Failed && m_findings.isEmpty())
        return verified;
    return repair(package, destination);
}

int LibraryVerifier::verify(const PackageSource &package, const QString &destination)
{
    if (m_log) {
        m_log->write(tr("Verifying: %1").arg(package.displayName()));
        m_log->write(tr("Media: %1").arg(QDir::toNativeSeparators(package.job.mediaDir)));
        m_log->write(tr("Folder: %1").arg(QDir::toNativeSeparators(destination)));
    }
    LibraryComparison comparison(package.job, destination);
    comparison.setContainerHandler([this](const QString &path, const QString &disc) {
        m_host->progress(QCoreApplication::translate("InstallerWizard", "Processing %1 of %2")
                             .arg(QDir::toNativeSeparators(QFileInfo(path).fileName()), disc));
    });
    const PackageWalk::Result walked = comparison.run([this] {
        m_host->processEvents();
        return m_host->isCancelled();
    });
    m_findings = comparison.findings();
    m_entries = comparison.entries();

    for (const LibraryComparison::Finding &f : qAsConst(m_findings)) {
        const QString native = QDir::toNativeSeparators(f.path);
        m_host->progress(f.kind == LibraryComparison::Finding::Missing ? tr("Missing: %1").arg(native)
                                                    : tr("Damaged: %1 (first difference at byte %2)").arg(native).arg(f.offset));
    }
    if (walked == PackageWalk::Cancelled) {
        m_host->report(tr("Verification cancelled."));
        return StowmasterCommandLine::Cancelled;
    }
    if (walked != PackageWalk::Completed) {
        m_host->report(comparison.errorString());
        m_host->report(tr("The package could not be read to its end; the files after this point were not checked."));
        return StowmasterCommandLine::Failed;
    }

    m_extras = extraFiles(destination);
    for (const QString &extra : qAsConst(m_extras))
        m_host->progress(tr("Extra: %1").arg(QDir::toNativeSeparators(extra)));

    int missing = 0;
    for (const LibraryComparison::Finding &f : qAsConst(m_findings))
        missing += f.kind == LibraryComparison::Finding::Missing ? 1 : 0;
    m_host->progress(tr("%1 files checked: %2 missing, %3 damaged, %4 extra.")
                         .arg(m_entries.size()).arg(missing).arg(m_findings.size() - missing).arg(m_extras.size()));
    return m_findings.isEmpty() ? StowmasterCommandLine::Success : StowmasterCommandLine::Failed;
}

QStringList LibraryVerifier::extraFiles(const QString &destination) const
{
    // Only the folders the package writes into are looked at: a content
    // folder may hold other libraries beside this one. Names are compared
    // without regard to case, as on the file systems the libraries live on.
    QSet<QString> known;
    QSet<QString> folders;
    for (const QString &entry : m_entries) {
        known.insert(entry.toLower());
        const int slash = entry.lastIndexOf(QLatin1Char('/'));
        folders.insert(slash < 0 ? QString() : entry.left(slash));
    }
    QStringList extras;
    for (const QString &folder : qAsConst(folders)) {
        const QDir dir(folder.isEmpty() ? destination : destination + QLatin1Char('/') + folder);
        for (const QString &name : dir.entryList(QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden)) {
            const QString relative = folder.isEmpty() ? name : folder + QLatin1Char('/') + name;
            if (!known.contains(relative.toLower()))
                extras << relative;
        }
    }
    extras.sort();
    return extras;
}

int LibraryVerifier::repair(const PackageSource &package, const QString &destination)
{
    if (m_findings.isEmpty()) {
        m_host->progress(tr("Nothing to repair."));
    } else {
        QSet<QString> toRepair;
        for (const LibraryComparison::Finding &f : qAsConst(m_findings))
            toRepair.insert(f.path);
        m_host->progress(tr("Repairing %1 files...").arg(toRepair.size()));
        if (m_log)
            m_log->installStarted(package.displayName(), package.job.mediaDir, destination);

        RepairHandler writer(destination, toRepair);
        PackageWalk walk(package.job);
        walk.setContainerHandler([this](const QString &path, const QString &disc) {
            m_host->progress(QCoreApplication::translate("InstallerWizard", "Processing %1 of %2")
                                 .arg(QDir::toNativeSeparators(QFileInfo(path).fileName()), disc));
        });
        const PackageWalk::Result walked = walk.run(writer, [this] {
            m_host->processEvents();
            return m_host->isCancelled();
        });

        bool placed = walked == PackageWalk::Completed;
        if (placed) {
            // Each damaged file is replaced only now, when every repaired copy
            // is complete: a rename, so no half-written file is ever in place.
            for (int i = 0; i < writer.temporaries.size() && placed; ++i) {
                const QString &target = writer.targets.at(i);
                if (QFileInfo::exists(target) && !QFile::remove(target)) {
                    m_host->report(tr("Cannot replace %1.").arg(QDir::toNativeSeparators(target)));
                    placed = false;
                    break;
                }
                if (!QFile::rename(writer.temporaries.at(i), target)) {
                    m_host->report(tr("Cannot replace %1.").arg(QDir::toNativeSeparators(target)));
                    placed = false;
                    break;
                }
                writer.temporaries[i].clear();
                m_host->progress(tr("Repaired: %1").arg(QDir::toNativeSeparators(target.mid(destination.size() + 1))));
            }
        }
        if (!placed) {
            if (walked == PackageWalk::Stopped)
                m_host->report(writer.error);
            else if (walked != PackageWalk::Completed && walked != PackageWalk::Cancelled)
                m_host->report(walk.errorString());
            for (const QString &temporary : qAsConst(writer.temporaries)) {
                if (!temporary.isEmpty())
                    QFile::remove(temporary);
            }
            for (int i = writer.createdDirs.size() - 1; i >= 0; --i)
                QDir().rmdir(writer.createdDirs.at(i));
            const bool cancelled = walked == PackageWalk::Cancelled;
            if (m_log)
                m_log->installEnded(cancelled ? InstallLog::Cancelled : InstallLog::Failed);
            m_host->report(cancelled ? tr("Repair cancelled; nothing was changed.") : tr("Repair failed."));
            return cancelled ? StowmasterCommandLine::Cancelled : StowmasterCommandLine::Failed;
        }
        if (m_log)
            m_log->installEnded(InstallLog::Completed);
    }

    // As the engine lists them: the folder of each file, once.
    QStringList contentDirs;
    for (const QString &entry : qAsConst(m_entries)) {
        const int slash = entry.lastIndexOf(QLatin1Char('/'));
        const QString folder = destination + QLatin1Char('/') + entry.left(slash);
        if (slash >= 0 && !contentDirs.contains(folder))
            contentDirs << folder;
    }
    InstallRegistration::registerDestination(destination, contentDirs, package.isRoomPack(),
                                             [this](const QString &line) { m_host->addLogEntry(line); });
    m_host->progress(tr("Repaired %1 files.").arg(m_findings.size()));
    return StowmasterCommandLine::Success;
}
