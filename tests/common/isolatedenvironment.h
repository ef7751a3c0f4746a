#ifndef ISOLATEDENVIRONMENT_H
#define ISOLATEDENVIRONMENT_H

#include "platform.h"

#include <QByteArray>
#include <QDir>
#include <QSettings>
#include <QTemporaryDir>

// Points every store and special folder of the suite at a temporary folder.
// Construct it as a static object, before the application object exists:
// Qt reads HOME and the XDG variables once, on first use of QSettings.
class IsolatedEnvironment
{
public:
    IsolatedEnvironment()
    {
        const QString root = m_dir.path();
        for (const char *sub : {"home", "config", "data", "cache", "system", "allusers", "docs",
                                "appdata", "runtime"})
            QDir().mkpath(root + QLatin1Char('/') + QLatin1String(sub));
        qputenv("HOME", QFile::encodeName(root + QStringLiteral("/home")));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(root + QStringLiteral("/config")));
        qputenv("XDG_DATA_HOME", QFile::encodeName(root + QStringLiteral("/data")));
        qputenv("XDG_CACHE_HOME", QFile::encodeName(root + QStringLiteral("/cache")));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(root + QStringLiteral("/runtime")));
        qputenv("XDG_CONFIG_DIRS", QFile::encodeName(root + QStringLiteral("/system")));
        qputenv("ALLUSERSPROFILE", QFile::encodeName(root + QStringLiteral("/allusers")));
        QFile::setPermissions(root + QStringLiteral("/runtime"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Where XDG_CONFIG_HOME already puts it on Unix; Windows asks the shell instead.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, root + QStringLiteral("/config"));
        QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, root + QStringLiteral("/system"));
        QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope, root + QStringLiteral("/system"));
        Platform::setSpecialFolderOverride(Platform::SpecialFolder::CommonDocuments, root + QStringLiteral("/docs"));
        Platform::setSpecialFolderOverride(Platform::SpecialFolder::AppData, root + QStringLiteral("/appdata"));
        Platform::setSpecialFolderOverride(Platform::SpecialFolder::CommonAppData, root + QStringLiteral("/system"));
    }

    QString root() const { return m_dir.path(); }
    QString configDir() const { return root() + QStringLiteral("/config"); }
    QString systemDir() const { return root() + QStringLiteral("/system"); }
    QString allUsersDir() const { return root() + QStringLiteral("/allusers"); }
    // The file behind a user-scope store of organisation "PXO".
    QString iniFile(const QString &application) const
    {
        return configDir() + QStringLiteral("/PXO/") + application + QStringLiteral(".ini");
    }
    QString nativeFile(const QString &application) const
    {
        return configDir() + QStringLiteral("/PXO/") + application + QStringLiteral(".conf");
    }

    // Forgets every store, so that each test starts from nothing.
    void clearStores() const
    {
        QDir(configDir() + QStringLiteral("/PXO")).removeRecursively();
        QDir(systemDir() + QStringLiteral("/PXO")).removeRecursively();
#ifdef Q_OS_WIN
        // The user's native stores are the registry (a test's own Wine prefix).
        QSettings(QStringLiteral("HKEY_CURRENT_USER\\Software\\PXO"), QSettings::NativeFormat).remove(QString());
#endif
    }

private:
    QTemporaryDir m_dir;
};

#endif // ISOLATEDENVIRONMENT_H
