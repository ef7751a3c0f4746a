#ifndef SILENTINSTALLER_H
#define SILENTINSTALLER_H

#include "stowmastercommandline.h"

#include "packagesource.h"

#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QStringList>

class InstallLog;
class SilentHost;

// stowmaster --silent: installs one package, or the packages of a
// multi-folder index, without the wizard, through the same engine and the
// same destination checks. Returns a StowmasterCommandLine::ExitCode.
class SilentInstaller
{
    Q_DECLARE_TR_FUNCTIONS(SilentInstaller)

public:
    SilentInstaller(const StowmasterCommandLine &options, const QString &packageInfoPath, InstallLog *log);

    int run();

    // The sub-packages of a multi-folder index that a command line asks for
    // (every one, or those of --only), in the index's order, each read before
    // any is used, as the wizard's selection reads them. A sub-folder that
    // cannot be read is skipped (and logged) unless --only names it. Success,
    // or BadArguments with the reason reported to the host.
    struct Selection
    {
        QList<PackageSource> packages;
        QStringList names;
    };
    static int selectSubPackages(const QString &packageInfoPath, const QByteArray &content,
                                 const StowmasterCommandLine &options, SilentHost &host, InstallLog *log,
                                 Selection *selection);

    // The content of package.info; false, with the wizard's message reported
    // to the host, when the file cannot be read.
    static bool readPackageInfo(const QString &packageInfoPath, SilentHost &host, QByteArray *content);

private:
    int runPackage(const QByteArray &content);
    int runMultiFolder(const QByteArray &content);
    bool agreementAccepted(const PackageSource &package, const QString &name);
    // Installs one loaded package into the destination of the command line.
    int install(const PackageSource &package);

    const StowmasterCommandLine &m_options;
    QString m_packageInfo;
    InstallLog *m_log;
    SilentHost *m_host = nullptr;
};

#endif // SILENTINSTALLER_H
