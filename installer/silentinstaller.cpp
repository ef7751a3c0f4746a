/*
 * Runs an install from the command line without the wizard. run() sets up a SilentHost and an
 * interrupt watcher, reads package.info, and takes either the single-package or the multi-folder
 * path. Both paths load each package through PackageSource and require --accept-agreement for any
 * agreement text. Each package then goes to install(), which checks the destination, runs
 * InstallEngine, rolls back on failure and registers the destination on success. m_host points at
 * run()'s local host, and the return values are the command line's exit codes.
 */
#include "silentinstaller.h"

#include "contentsettings.h"
#include "destinationcheck.h"
#include "installengine.h"
#include "installlog.h"
#include "installregistration.h"
#include "installrollback.h"
#include "interruptwatcher.h"
#include "multifolderentries.h"
#include "packagesource.h"
#include "silenthost.h"
#include "startup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace {

QString trWizard(const char *text)
{
    return QCoreApplication::translate("InstallerWizard", text);
}

// The progress page's own lines, as the wizard shows them.
QString trProgress(const char *text)
{
    return QCoreApplication::translate("ProgressPage", text);
}

} // namespace

SilentInstaller::SilentInstaller(const StowmasterCommandLine &options, const QString &packageInfoPath, InstallLog *log)
    : m_options(options), m_packageInfo(packageInfoPath), m_log(log)
{
}

int SilentInstaller::run()
{
    // m_host points at this local object, so it is set back to null before the host goes out of
    // scope.
    SilentHost host(m_log);
    m_host = &host;
    InterruptWatcher watcher;
    // The handler only marks the host cancelled; the engine stops at its next chunk, and install()
    // then rolls back.
    QObject::connect(&watcher, &InterruptWatcher::interrupted, [&host] {
        host.report(tr("Stop requested: the installation is rolled back."));
        host.cancel();
    });

    QByteArray content;
    int result = StowmasterCommandLine::BadArguments;
    if (readPackageInfo(m_packageInfo, host, &content))
        result = content.startsWith("SUBDIR") ? runMultiFolder(content) : runPackage(content);
    m_host = nullptr;
    return result;
}

bool SilentInstaller::readPackageInfo(const QString &packageInfoPath, SilentHost &host, QByteArray *content)
{
    QFile file(packageInfoPath);
    if (!file.open(QIODevice::ReadOnly)) {
        host.report(trWizard("Could not open file %1. File in use?").arg(QDir::toNativeSeparators(packageInfoPath)));
        return false;
    }
    *content = file.readAll();
    return true;
}

bool SilentInstaller::agreementAccepted(const PackageSource &package, const QString &name)
{
    // Passes when the agreement is empty or only whitespace, or when --accept-agreement was given.
    if (package.agreementText.trimmed().isEmpty() || m_options.acceptAgreement())
        return true;
    m_host->report(tr("%1 has an agreement text; read it in the wizard and accept it with --accept-agreement.").arg(name));
    return false;
}

int SilentInstaller::runPackage(const QByteArray &content)
{
    PackageSource package;
    // Any status other than Loaded stops the run as bad arguments, with PackageSource's reason,
    // before anything is written.
    if (package.load(m_packageInfo, content) != PackageSource::Loaded) {
        m_host->report(package.message());
        return StowmasterCommandLine::BadArguments;
    }
    if (!agreementAccepted(package, package.displayName()))
        return StowmasterCommandLine::BadArguments;
    return install(package);
}

int SilentInstaller::selectSubPackages(const QString &packageInfoPath, const QByteArray &content,
                                       const StowmasterCommandLine &options, SilentHost &host, InstallLog *log,
                                       Selection *selection)
{
    const QString root = QFileInfo(packageInfoPath).absolutePath();
    QStringList entries = multiFolderEntries(root, Startup::multiFolderTail(content));
    const QStringList only = options.only();
    // Each name given to --only must be a listed sub-folder. The chosen folders keep the package's
    // own order, not the order given on the command line.
    if (!only.isEmpty()) {
        for (const QString &name : only) {
            if (!entries.contains(name)) {
                host.report(tr("%1 is not a sub-folder of this multi-folder package.").arg(name));
                return StowmasterCommandLine::BadArguments;
            }
        }
        QStringList chosen;
        for (const QString &entry : qAsConst(entries)) {
            if (only.contains(entry))
                chosen << entry;
        }
        entries = chosen;
    }

    for (const QString &entry : qAsConst(entries)) {
        PackageSource package;
        const PackageSource::Status status = package.load(multiFolderPackageInfo(root, entry));
        // Incomplete and NewerNeeded end the whole selection, whichever folder they come from.
        if (status == PackageSource::Incomplete) {
            host.report(trWizard("%1/package.info file is incomplete.\nIf this is a downloaded package, please ensure\nthat the entire package is downloaded before\nstarting the stowmaster.").arg(entry));
            return StowmasterCommandLine::BadArguments;
        }
        if (status == PackageSource::NewerNeeded) {
            host.report(package.message());
            return StowmasterCommandLine::BadArguments;
        }
        // Other load failures end the run only for a folder named in --only; any other failing
        // folder is skipped with a line in the log. For example, without --only, three folders of
        // which one fails leave two to install.
        if (status != PackageSource::Loaded) {
            if (only.contains(entry)) {
                host.report(tr("%1: %2").arg(entry, package.message()));
                return StowmasterCommandLine::BadArguments;
            }
            if (log)
                log->write(tr("Skipped %1: %2").arg(entry, package.message()));
            continue;
        }
        selection->packages << package;
        selection->names << entry;
    }
    // Reached when every folder was skipped or none was listed.
    if (selection->packages.isEmpty()) {
        host.report(trWizard("No installation sources were found.\n\nNo installable subfolders were detected."));
        return StowmasterCommandLine::BadArguments;
    }
    return StowmasterCommandLine::Success;
}

int SilentInstaller::runMultiFolder(const QByteArray &content)
{
    // Every package is read before the first is installed, as the wizard's
    // selection does: a broken one ends the run before anything is written.
    Selection selection;
    const int selected = selectSubPackages(m_packageInfo, content, m_options, *m_host, m_log, &selection);
    if (selected != StowmasterCommandLine::Success)
        return selected;
    const QList<PackageSource> &packages = selection.packages;
    const QStringList &names = selection.names;
    // All agreements are checked before the first install, so a missing --accept-agreement stops
    // the run before any package is written.
    for (int i = 0; i < packages.size(); ++i) {
        if (!agreementAccepted(packages.at(i), names.at(i)))
            return StowmasterCommandLine::BadArguments;
    }

    {
        // The destination is stored before any package is installed.
        Stores::UserStore settings(QStringLiteral("pxofrontend"));
        settings.setValue(QStringLiteral("multiInstallDir"), QDir::toNativeSeparators(m_options.destination()));
    }

    bool allOk = true;
    for (int i = 0; i < packages.size(); ++i) {
        m_host->progress(tr("Package %1 (%2 of %3)").arg(names.at(i)).arg(i + 1).arg(packages.size()));
        // reset() clears the progress and the previous package's abort, but a cancel stays in
        // force.
        m_host->reset();
        const int result = install(packages.at(i));
        // A cancel ends the whole run at once; any other failure is reported and the next package
        // still goes ahead.
        if (result == StowmasterCommandLine::Cancelled)
            return result;
        if (result != StowmasterCommandLine::Success) {
            allOk = false;
            m_host->report(trWizard(QT_TRANSLATE_NOOP("InstallerWizard", "Package %1 was not installed.")).arg(names.at(i)));
        }
    }
    if (allOk) {
        m_host->progress(trWizard("Packages were installed successfully."));
        return StowmasterCommandLine::Success;
    }
    // With one package the failure is reported as an abort, and with more as a partial install.
    m_host->report(packages.size() == 1 ? trWizard("Installation was aborted.")
                                        : trWizard("Installation is finished, however some packages were not installed."));
    return StowmasterCommandLine::Failed;
}

int SilentInstaller::install(const PackageSource &package)
{
    InstallRecord record;
    QString destinationDir;
    // As the progress page does it: what the run wrote goes, what it replaced comes back.
    auto rollBack = [&] {
        m_host->addLogEntry(trProgress("Deleting installed files..."));
        InstallRollBack files(destinationDir, record);
        for (const QString &path : qAsConst(record.installedFiles)) {
            m_host->addLogEntry(QStringLiteral("    ")
                                + trProgress("Deleting %1...").arg(QDir::toNativeSeparators(path)));
            if (files.undo(path))
                m_host->addLogEntry(QStringLiteral("    ")
                                    + trProgress("Restoring %1...")
                                          .arg(QDir::toNativeSeparators(path)));
        }
        files.finishRollBack();
        // Only folders this run created, newest first; rmdir keeps any that are not empty.
        for (int i = record.createdDirs.size() - 1; i >= 0; --i)
            QDir().rmdir(record.createdDirs.at(i));
        m_host->addLogEntry(trProgress("Aborted."));
    };

    if (m_log)
        m_log->installStarted(package.displayName(), package.job.mediaDir, m_options.destination());

    DestinationCheck check;
    // A relative --dir means the shell's current folder, which the script knows.
    const QString entered = QDir::toNativeSeparators(QFileInfo(m_options.destination()).absoluteFilePath());
    const DestinationCheck::Result checked = check.check(entered, false, package.job.mediaDir);
    // Folders the check created are recorded at once, so both the failure path below and rollBack
    // can remove them.
    record.createdDirs << check.createdDirs();
    bool passed = checked == DestinationCheck::Passed;
    if (!passed) {
        m_host->report(check.text());
    } else if (!check.hasSpaceFor(package.installedSizeMB)) {
        m_host->report(check.spaceText());
        if (m_options.ignoreSpace()) {
            m_host->report(tr("Not enough free space; going on as --ignore-space asks."));
        } else {
            m_host->report(tr("Use --ignore-space to install nevertheless."));
            passed = false;
        }
    }
    if (!passed) {
        // Nothing has been installed yet, so only the created folders are removed, newest first,
        // so that children go before their parents.
        for (int i = record.createdDirs.size() - 1; i >= 0; --i)
            QDir().rmdir(record.createdDirs.at(i));
        if (m_log)
            m_log->installEnded(InstallLog::Failed);
        return StowmasterCommandLine::Failed;
    }
    // Remembered once the checks pass and before the engine runs, so it stays remembered even if
    // the install then fails.
    DestinationCheck::rememberDestination(check.destinationDir(), package.isRoomPack());

    InstallJob job = package.job;
    job.destinationDir = destinationDir = check.destinationDir();
    // A cancel that arrived before this point skips the engine entirely; the run goes straight to
    // rollback and is reported as Cancelled.
    const bool completed = !m_host->isCancelled() && InstallEngine(job, record, *m_host).run();
    if (!completed) {
        const bool cancelled = m_host->isCancelled();
        rollBack();
        if (m_log)
            m_log->installEnded(cancelled ? InstallLog::Cancelled : InstallLog::Failed);
        return cancelled ? StowmasterCommandLine::Cancelled : StowmasterCommandLine::Failed;
    }

    // The folders now hold the installed content and stay.
    record.createdDirs.clear();
    // Registers the destination and its content folders, passing the lines it writes to the host's
    // log. An empty return means the registration succeeded.
    const QString error = InstallRegistration::registerDestination(
        job.destinationDir, record.contentDirs, package.isRoomPack(),
        [this](const QString &line) { m_host->addLogEntry(line); });
    if (!error.isEmpty()) {
        // Installed, but the content-folder list does not know it: a script
        // must not take that for a finished install.
        m_host->report(InstallRegistration::notRegisteredText(job.destinationDir, error));
        if (m_log)
            m_log->installEnded(InstallLog::Completed);
        return StowmasterCommandLine::Failed;
    }
    // Only the fully successful path writes Complete! and returns Success.
    m_host->addLogEntry(trProgress("Complete!"));
    if (m_log)
        m_log->installEnded(InstallLog::Completed);
    return StowmasterCommandLine::Success;
}
