/*
 * Checks an installed library against its package from the command line and, in repair mode,
 * rewrites the files that are missing or damaged. run() reads the package info, loads either one
 * package or a selection of sub-packages into m_targets, and sets m_host to a SilentHost on its
 * own stack, so load, compare and repair may only be called from inside run(). verify() compares
 * each target with LibraryComparison and then lists extra files. repair() decodes each package
 * again through RepairHandler, writing only the listed entries to temporary files, renames them
 * into place once the walk completes, and registers the destination. Results are
 * StowmasterCommandLine codes.
 */
#include "libraryverifier.h"

#include "librarycomparison.h"

#include "installlog.h"
#include "installregistration.h"
#include "interruptwatcher.h"
#include "packagesource.h"
#include "packagewalk.h"
#include "scramble.h"
#include "silenthost.h"
#include "silentinstaller.h"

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
    // toRepair holds entry paths relative to the destination, with "/" separators, as the
    // comparison reports them.
    RepairHandler(const QString &destination, const QSet<QString> &toRepair)
        : m_destination(destination), m_toRepair(toRepair)
    {
    }

    static QString temporaryName(const QString &path) { return path + QStringLiteral(".stowkit-repair"); }

    // Entries outside the repair set pass through unwritten. A path the package lists twice is
    // written only at its first occurrence; m_written skips the later one.
    bool beginEntry(const QString &path, qint64) override
    {
        if (!m_toRepair.contains(path) || m_written.contains(path))
            return true;
        const QString target = m_destination + QLatin1Char('/') + path;
        // Missing parent folders are created first, and createFolders records them so that a
        // failed repair can remove them again.
        createFolders(QFileInfo(target).absolutePath());
        m_output = std::make_unique<QFile>(temporaryName(target));
        if (!m_output->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            error = m_output->errorString() + QStringLiteral(": ") + QDir::toNativeSeparators(m_output->fileName());
            m_output.reset();
            return false;
        }
        // temporaries and targets grow together, so index i of one belongs with index i of the
        // other; the placing loop in repair() relies on this.
        temporaries << m_output->fileName();
        targets << target;
        m_written.insert(path);
        return true;
    }

    bool entryData(char *data, qint64 size, qint64 offset) override
    {
        if (!m_output)
            return true;
        // The chunk is scrambled in place at its offset within the entry, so the temporary file
        // holds the same bytes the installer would have written.
        Scramble::scrambleInstalled(data, size, quint64(offset));
        if (m_output->write(data, size) != size) {
            error = QCoreApplication::translate("InstallerWizard", "Cannot write output data\nDisk is full or inaccessible for writing.");
            return false;
        }
        return true;
    }

    // A flush failure at the end of an entry stops the walk with the same disk-full message as a
    // short write.
    bool endEntry() override
    {
        if (m_output && !m_output->flush()) {
            error = QCoreApplication::translate("InstallerWizard", "Cannot write output data\nDisk is full or inaccessible for writing.");
            return false;
        }
        m_output.reset();
        return true;
    }

    // Recurses up to the nearest folder that exists, then creates downward, so createdDirs lists
    // parents before children; removing it in reverse removes the deepest folders first.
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
    // The host lives only for this call, and m_host points at it throughout; an interrupt signal
    // cancels it, which the walks see through isCancelled().
    SilentHost host(m_log);
    m_host = &host;
    InterruptWatcher watcher;
    QObject::connect(&watcher, &InterruptWatcher::interrupted, [&host] { host.cancel(); });

    QByteArray content;
    if (!SilentInstaller::readPackageInfo(m_packageInfo, host, &content))
        return StowmasterCommandLine::BadArguments;
    const int loaded = load(content);
    if (loaded != StowmasterCommandLine::Success)
        return loaded;
    // canonicalFilePath() is empty for a path that does not exist, so both an absent folder and a
    // plain file are refused here.
    const QString destination = QFileInfo(m_options.destination()).canonicalFilePath();
    if (destination.isEmpty() || !QFileInfo(destination).isDir()) {
        host.report(tr("The folder %1 does not exist.").arg(QDir::toNativeSeparators(m_options.destination())));
        return StowmasterCommandLine::BadArguments;
    }

    const int verified = verify(destination);
    // Outside repair mode the verify result is final, and bad arguments or a cancel end the run in
    // every mode.
    if (m_options.mode() != StowmasterCommandLine::Repair || verified == StowmasterCommandLine::BadArguments
        || verified == StowmasterCommandLine::Cancelled)
        return verified;
    bool found = false;
    for (const Target &target : qAsConst(m_targets))
        found = found || !target.findings.isEmpty();
    // A package that could not be read, with nothing found before that point.
    if (verified == StowmasterCommandLine::Failed && !found)
        return verified;
    return repair(destination);
}

int LibraryVerifier::load(const QByteArray &content)
{
    // Package info starting with "SUBDIR" lists sub-packages; the silent installer's selection
    // picks them, and names and packages are paired by index into one target each.
    if (content.startsWith("SUBDIR")) {
        // The sub-packages as a silent install picks them, and the folder it
        // puts every one of them into.
        m_multiFolder = true;
        SilentInstaller::Selection selection;
        const int selected = SilentInstaller::selectSubPackages(m_packageInfo, content, m_options, *m_host, m_log, &selection);
        if (selected != StowmasterCommandLine::Success)
            return selected;
        for (int i = 0; i < selection.packages.size(); ++i) {
            Target target;
            target.name = selection.names.at(i);
            target.package = selection.packages.at(i);
            m_targets << target;
        }
        return StowmasterCommandLine::Success;
    }
    Target target;
    // A single package that fails to load reports the package's own message and counts as bad
    // arguments.
    if (target.package.load(m_packageInfo, content) != PackageSource::Loaded) {
        m_host->report(target.package.message());
        return StowmasterCommandLine::BadArguments;
    }
    m_targets << target;
    return StowmasterCommandLine::Success;
}

void LibraryVerifier::announce(int index)
{
    // Only a multi-package run prints the "Package n of m" header; a single package has nothing to
    // tell apart.
    if (m_multiFolder)
        m_host->progress(QCoreApplication::translate("SilentInstaller", "Package %1 (%2 of %3)")
                             .arg(m_targets.at(index).name)
                             .arg(index + 1)
                             .arg(m_targets.size()));
}

int LibraryVerifier::verify(const QString &destination)
{
    bool complete = true;
    for (int i = 0; i < m_targets.size(); ++i) {
        announce(i);
        // A cancel stops at once, while a package that could not be read leaves complete false and
        // the remaining packages are still compared.
        const int compared = compare(m_targets[i], destination);
        if (compared == StowmasterCommandLine::Cancelled)
            return compared;
        complete = complete && compared == StowmasterCommandLine::Success;
    }
    // Without every entry name, the other files cannot be told from extras.
    if (!complete)
        return StowmasterCommandLine::Failed;

    // Extras are listed only when every package was read to its end, so that every entry name is
    // known.
    m_extras = extraFiles(destination);
    for (const QString &extra : qAsConst(m_extras))
        m_host->progress(tr("Extra: %1").arg(QDir::toNativeSeparators(extra)));

    int entries = 0;
    int missing = 0;
    int damaged = 0;
    // Example: two packages with 10 and 5 entries, one missing and two damaged findings, report 15
    // files checked and return Failed.
    for (const Target &target : qAsConst(m_targets)) {
        entries += target.entries.size();
        for (const LibraryComparison::Finding &f : target.findings)
            ++(f.kind == LibraryComparison::Finding::Missing ? missing : damaged);
    }
    m_host->progress(tr("%1 files checked: %2 missing, %3 damaged, %4 extra.")
                         .arg(entries).arg(missing).arg(damaged).arg(m_extras.size()));
    return missing + damaged == 0 ? StowmasterCommandLine::Success : StowmasterCommandLine::Failed;
}

// One package against the folder: its missing and damaged files reported.
// Success when the package was read through its end (whatever was found),
// Failed when it could not be, Cancelled.
int LibraryVerifier::compare(Target &target, const QString &destination)
{
    // Each target's package is compared and, when there is a log, its name, media and folder are
    // logged first.
    const PackageSource &package = target.package;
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
    // The cancel check pumps events, so that the interrupt watcher's signal can reach the host
    // while the walk runs.
    const PackageWalk::Result walked = comparison.run([this] {
        m_host->processEvents();
        return m_host->isCancelled();
    });
    target.findings = comparison.findings();
    target.entries = comparison.entries();

    // Findings are reported before the walk's result is looked at, so whatever was found before a
    // read error or a cancel is still shown.
    for (const LibraryComparison::Finding &f : qAsConst(target.findings)) {
        const QString native = QDir::toNativeSeparators(f.path);
        m_host->progress(f.kind == LibraryComparison::Finding::Missing ? tr("Missing: %1").arg(native)
                                                    : tr("Damaged: %1 (first difference at byte %2)").arg(native).arg(f.offset));
    }
    if (walked == PackageWalk::Cancelled) {
        m_host->report(tr("Verification cancelled."));
        return StowmasterCommandLine::Cancelled;
    }
    // Any result other than Completed or Cancelled counts as a read failure of this package, with
    // the walk's own error reported first.
    if (walked != PackageWalk::Completed) {
        m_host->report(comparison.errorString());
        m_host->report(tr("The package could not be read to its end; the files after this point were not checked."));
        return StowmasterCommandLine::Failed;
    }
    return StowmasterCommandLine::Success;
}

QStringList LibraryVerifier::extraFiles(const QString &destination) const
{
    // Only the folders the packages write into are looked at: a content
    // folder may hold other libraries beside this one. Names are compared
    // without regard to case, as on the file systems the libraries live on.
    QSet<QString> known;
    // An entry with no slash lies directly in the destination, and the empty string stands for
    // that folder.
    QSet<QString> folders;
    for (const Target &target : m_targets) {
        for (const QString &entry : target.entries) {
            known.insert(entry.toLower());
            const int slash = entry.lastIndexOf(QLatin1Char('/'));
            folders.insert(slash < 0 ? QString() : entry.left(slash));
        }
    }
    QStringList extras;
    for (const QString &folder : qAsConst(folders)) {
        // Only files directly in each folder are listed, not subfolders. Example: entries
        // "Kit/a.wav" and "Kit/Sub/b.wav" look at Kit and Kit/Sub, and "Kit/A.WAV" on disk counts
        // as known because names are lowered.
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

int LibraryVerifier::repair(const QString &destination)
{
    bool found = false;
    for (const Target &target : qAsConst(m_targets))
        found = found || !target.findings.isEmpty();
    // Even with nothing to repair, each target still goes through repair() below, which registers
    // the destination again.
    if (!found)
        m_host->progress(tr("Nothing to repair."));
    // Each package is repaired on its own, as each is installed on its own:
    // one that fails is left as it was and the others are still repaired.
    bool failed = false;
    for (int i = 0; i < m_targets.size(); ++i) {
        if (found)
            announce(i);
        // A failed package does not stop the loop; only a cancel ends it before the other
        // packages.
        const int repaired = repair(m_targets.at(i), destination);
        if (repaired == StowmasterCommandLine::Cancelled)
            return repaired;
        failed = failed || repaired != StowmasterCommandLine::Success;
    }
    return failed ? StowmasterCommandLine::Failed : StowmasterCommandLine::Success;
}

int LibraryVerifier::repair(const Target &target, const QString &destination)
{
    const PackageSource &package = target.package;
    // The repair set is the union of missing and damaged paths; a path found twice is written
    // once.
    if (!target.findings.isEmpty()) {
        QSet<QString> toRepair;
        for (const LibraryComparison::Finding &f : target.findings)
            toRepair.insert(f.path);
        m_host->progress(tr("Repairing %1 files...").arg(toRepair.size()));
        // A repair is logged as an install, so its start, its outcome and its elapsed time appear
        // in the same form.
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

        // Nothing is placed unless the walk completed, so a cancel or a read error leaves every
        // installed file as it was.
        bool placed = walked == PackageWalk::Completed;
        if (placed) {
            // Each damaged file is replaced only now, when every repaired copy
            // is complete: a rename, so no half-written file is ever in place.
            for (int i = 0; i < writer.temporaries.size() && placed; ++i) {
                const QString &destinationFile = writer.targets.at(i);
                // The old file is removed before the rename because a rename onto an existing file
                // can fail; after a failure here the files already placed stay, and the rest are
                // not touched.
                if (QFileInfo::exists(destinationFile) && !QFile::remove(destinationFile)) {
                    m_host->report(tr("Cannot replace %1.").arg(QDir::toNativeSeparators(destinationFile)));
                    placed = false;
                    break;
                }
                if (!QFile::rename(writer.temporaries.at(i), destinationFile)) {
                    m_host->report(tr("Cannot replace %1.").arg(QDir::toNativeSeparators(destinationFile)));
                    placed = false;
                    break;
                }
                // A cleared entry marks a temporary that is now in place, so the cleanup below
                // does not delete the repaired file.
                writer.temporaries[i].clear();
                m_host->progress(tr("Repaired: %1").arg(QDir::toNativeSeparators(destinationFile.mid(destination.size() + 1))));
            }
        }
        // Stopped means the handler refused, so its own error is reported; for other non-Completed
        // results except a cancel the walk's error is reported, while a placement failure was
        // already reported above.
        if (!placed) {
            if (walked == PackageWalk::Stopped)
                m_host->report(writer.error);
            else if (walked != PackageWalk::Completed && walked != PackageWalk::Cancelled)
                m_host->report(walk.errorString());
            for (const QString &temporary : qAsConst(writer.temporaries)) {
                if (!temporary.isEmpty())
                    QFile::remove(temporary);
            }
            // Created folders are removed deepest first, and rmdir only removes empty ones, so a
            // folder still holding a file stays.
            for (int i = writer.createdDirs.size() - 1; i >= 0; --i)
                QDir().rmdir(writer.createdDirs.at(i));
            const bool cancelled = walked == PackageWalk::Cancelled;
            if (m_log)
                m_log->installEnded(cancelled ? InstallLog::Cancelled : InstallLog::Failed);
            // The "nothing was changed" text is used only for a cancel, which always happens
            // before anything is placed.
            m_host->report(cancelled ? tr("Repair cancelled; nothing was changed.") : tr("Repair failed."));
            return cancelled ? StowmasterCommandLine::Cancelled : StowmasterCommandLine::Failed;
        }
        if (m_log)
            m_log->installEnded(InstallLog::Completed);
    }

    // As the engine lists them: the folder of each file, once.
    QStringList contentDirs;
    // Each entry's folder is added once, in package order; entries at the destination's top level
    // add no folder, since slash is negative for them.
    for (const QString &entry : target.entries) {
        const int slash = entry.lastIndexOf(QLatin1Char('/'));
        const QString folder = destination + QLatin1Char('/') + entry.left(slash);
        if (slash >= 0 && !contentDirs.contains(folder))
            contentDirs << folder;
    }
    const QString error = InstallRegistration::registerDestination(
        destination, contentDirs, package.isRoomPack(),
        [this](const QString &line) { m_host->addLogEntry(line); });
    // The count is the number of findings for this target, reported once registration has run.
    m_host->progress(tr("Repaired %1 files.").arg(target.findings.size()));
    if (!error.isEmpty()) {
        m_host->report(InstallRegistration::notRegisteredText(destination, error));
        return StowmasterCommandLine::Failed;
    }
    return StowmasterCommandLine::Success;
}
