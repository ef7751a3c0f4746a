/*
 * Dispatches one command-line run. It finds package.info in --media or, when that is absent,
 * beside the program, then hands it to the silent installer or, for the other modes, to the
 * library verifier, and returns their exit code.
 */
#include "stowmastercommand.h"

#include "console.h"
#include "installlog.h"
#include "libraryverifier.h"
#include "packagesource.h"
#include "silentinstaller.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>

int StowmasterCommand::run(const StowmasterCommandLine &options, InstallLog *log)
{
    // The log may be null; text always goes to standard error.
    auto report = [log](const QString &text) {
        Platform::writeText(stderr, text + QLatin1Char('\n'));
        if (log)
            log->write(text);
    };

    const QString media = options.media().isEmpty() ? QCoreApplication::applicationDirPath() : options.media();
    const QString packageInfo = PackageSource::packageInfoPath(media);
    // isFile rather than exists, so a folder named package.info is also treated as missing.
    if (!QFileInfo(packageInfo).isFile()) {
        report(tr("No package.info found at %1.").arg(QDir::toNativeSeparators(packageInfo)));
        return StowmasterCommandLine::BadArguments;
    }

    if (options.mode() == StowmasterCommandLine::Silent)
        return SilentInstaller(options, packageInfo, log).run();
    return LibraryVerifier(options, packageInfo, log).run();
}
