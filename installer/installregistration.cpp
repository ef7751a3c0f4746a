/*
 * Records where an install went: a room pack's destination is written into three other
 * applications' user settings, and any other destination, followed by its content folders, is
 * added to the scan tool's folder list, which is then saved, refreshed and rescanned. logLine is
 * called once per branch, before that branch's work starts.
 */
#include "installregistration.h"

#include "contentsettings.h"
#include "wscantool.h"

#include <QSettings>

void InstallRegistration::registerDestination(const QString &destinationDir, const QStringList &contentDirs,
                                              bool roomPack, const std::function<void(const QString &)> &logLine)
{
    if (roomPack) {
        logLine(tr("Setting Orvik RoomPack folder setting..."));
        const struct { const char *application; const char *key; } settings[] = {
            { "Sarvok Orvik Pro", "orvik/roompackFolder" },
            { "Sarvok Rodedode Pro", "orvik/roompackFolder" },
            { "Sarvok Orvik", "DataFolder" },
        };
        // Each entry pairs an application name with its own key; the same folder is stored under
        // all of them, and the scan tool is never touched in this branch.
        for (const auto &setting : settings) {
            Stores::UserStore s(QLatin1String(setting.application));
            s.setValue(QLatin1String(setting.key), destinationDir);
        }
        return;
    }
    logLine(tr("Adding path to repository..."));
    // The manager owns the folder list and the volume lists; it stores
    // whatever it still holds when it goes.
    WScanTool manager;
    // The destination is added before the content folders; the settings are saved before the
    // refresh and the rescan run.
    for (const QString &path : QStringList{ destinationDir } + contentDirs)
        manager.addDir(path);
    manager.saveSettings();
    manager.refreshList();
    manager.rescan();
}
