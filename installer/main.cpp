#include "console.h"
#include "contentsettings.h"
#include "installlog.h"
#include "platform.h"
#include "rawfileenginehandler.h"
#include "startup.h"
#include "stowmastercommand.h"
#include "stowmastercommandline.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    const bool commandLineRun = StowmasterCommandLine::isCommandLineRun(argc, argv);
    if (commandLineRun)
        Platform::prepareCommandLineRun();
    QApplication app(argc, argv);
    // Before any store is opened: QSettings would abort on a forged value.
    Stores::repairStores();
    Startup::installTranslations(app);
    // In place before the first file name is looked at, so that media paths
    // of a disc in the drive reach the disc's raw data.
    RawFileEngineHandler mediaPaths;

    StowmasterCommandLine options;
    if (!options.parse(QCoreApplication::arguments())) {
        Platform::writeText(stderr, options.errorText() + QLatin1Char('\n')
                                        + StowmasterCommandLine::tr("Run stowmaster --help for the options.")
                                        + QLatin1Char('\n'));
        return StowmasterCommandLine::BadArguments;
    }
    if (options.mode() == StowmasterCommandLine::Help) {
        Platform::writeText(stdout, StowmasterCommandLine::helpText());
        return StowmasterCommandLine::Success;
    }

    const bool explicitLog = !options.logFile().isEmpty();
    InstallLog log(explicitLog ? options.logFile() : InstallLog::defaultPath());
    if (!log.isOpen() && options.mode() != StowmasterCommandLine::Wizard) {
        Platform::writeText(stderr, InstallLog::tr("Cannot write the log %1: %2")
                                        .arg(log.fileName(), log.errorString()) + QLatin1Char('\n'));
        // A log the caller asked for is part of the job; the default one is not.
        if (explicitLog)
            return StowmasterCommandLine::BadArguments;
    }

    if (options.mode() != StowmasterCommandLine::Wizard)
        return StowmasterCommand::run(options, log.isOpen() ? &log : nullptr);

    const QString located = Startup::locatePackageInfo(QCoreApplication::applicationDirPath());
    if (located.isEmpty())
        return 0;
    return Startup::installFrom(located);
}
