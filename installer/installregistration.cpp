#include "installregistration.h"

#include "contentfolders.h"
#include "contentsettings.h"
#include "wscantool.h"

#include <QDir>
#include <QSettings>

QString InstallRegistration::registerDestination(const QString &destinationDir, const QStringList &contentDirs,
                                                 bool roomPack, const std::function<void(const QString &)> &logLine,
                                                 Progress progress)
{
    QString error;
    if (roomPack) {
        logLine(tr("Setting Orvik RoomPack folder setting..."));
        const struct { const char *application; const char *key; } settings[] = {
            { "Sarvok Orvik Pro", "orvik/roompackFolder" },
            { "Sarvok Rodedode Pro", "orvik/roompackFolder" },
            { "Sarvok Orvik", "DataFolder" },
        };
        for (const auto &setting : settings) {
            Stores::UserStore s(QLatin1String(setting.application));
            s.setValue(QLatin1String(setting.key), destinationDir);
            Stores::commit(s, &error);
        }
        return error;
    }
    logLine(tr("Adding path to repository..."));
    // A manager session without its window: the folder list and the
    // volume lists are the manager's to keep.
    ContentFolders manager;
    const auto keep = [&](bool ok) {
        if (!ok && error.isEmpty())
            error = manager.errorString();
    };
    keep(manager.beginSession());
    for (const QString &path : QStringList{ destinationDir } + contentDirs)
        manager.addDir(path);
    keep(manager.saveSettings());
    manager.sortAndCount();
    if (progress == ProgressDialog)
        keep(rescanWithProgress(manager, nullptr));
    else
        keep(manager.rescan());
    keep(manager.endSession());
    return error;
}

QString InstallRegistration::notRegisteredText(const QString &destinationDir, const QString &error)
{
    return tr("The library was installed to %1, but it could not be registered:\n%2\n\n"
              "Add the folder with Shelfwarden once the settings can be saved.")
        .arg(QDir::toNativeSeparators(destinationDir), error);
}
