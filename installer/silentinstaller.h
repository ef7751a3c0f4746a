#ifndef SILENTINSTALLER_H
#define SILENTINSTALLER_H

#include "stowmastercommandline.h"

#include <QCoreApplication>
#include <QString>

class InstallLog;
class PackageSource;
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
