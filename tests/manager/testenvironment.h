/*
 * Sends every per-user and system store the manager uses into one temporary folder. setUp creates
 * the subfolders, points HOME and the XDG variables at them, sets the QSettings paths for both
 * scopes and formats, and overrides three Platform special folders. resetStores clears the PXO
 * folders between tests, and TESTENVIRONMENT_MAIN calls setUp before it constructs QApplication
 * and runs the test object.
 */
#ifndef TESTENVIRONMENT_H
#define TESTENVIRONMENT_H

#include "platform.h"

#include <QApplication>
#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

// Every store the manager touches lives below one temporary folder: the user
// and system settings, the special folders, HOME and the all-users profile.
// setUp() must run before the application object exists, as QSettings reads the
// locations once.
namespace TestEnvironment {

inline QTemporaryDir &root()
{
    // Created on the first call and kept for the whole process; QTemporaryDir deletes the folder
    // and its contents when it is destroyed at exit.
    static QTemporaryDir dir;
    return dir;
}

inline QString path(const QString &relative) { return root().path() + QLatin1Char('/') + relative; }
inline QString configHome() { return path(QStringLiteral("config")); }
inline QString systemConfig() { return path(QStringLiteral("system")); }

inline void setUp()
{
    // Every redirected path depends on this folder, so the run stops at once when it cannot be
    // created.
    if (!root().isValid())
        qFatal("cannot create a temporary folder");
    for (const char *sub : {"home", "config", "data", "cache", "system", "allusers", "appdata", "docs"})
        QDir().mkpath(path(QLatin1String(sub)));
    qputenv("HOME", path("home").toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", configHome().toLocal8Bit());
    qputenv("XDG_DATA_HOME", path("data").toLocal8Bit());
    qputenv("XDG_CACHE_HOME", path("cache").toLocal8Bit());
    // The system folder has three roles: it is XDG_CONFIG_DIRS, the system-scope settings path and
    // the CommonAppData override.
    qputenv("XDG_CONFIG_DIRS", systemConfig().toLocal8Bit());
    QDir().mkpath(path("runtime"));
    // XDG_RUNTIME_DIR is expected to be accessible to its owner only, and Qt warns when the
    // permissions differ.
    QFile::setPermissions(path("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", path("runtime").toLocal8Bit());
    qputenv("ALLUSERSPROFILE", path("allusers").toLocal8Bit());
    // QSettings keeps a separate path for each format and scope, so both formats are redirected
    // for both scopes.
    for (auto format : {QSettings::IniFormat, QSettings::NativeFormat}) {
        QSettings::setPath(format, QSettings::UserScope, configHome());
        QSettings::setPath(format, QSettings::SystemScope, systemConfig());
    }
    Platform::setSpecialFolderOverride(Platform::SpecialFolder::AppData, path("appdata"));
    Platform::setSpecialFolderOverride(Platform::SpecialFolder::CommonDocuments, path("docs"));
    Platform::setSpecialFolderOverride(Platform::SpecialFolder::CommonAppData, path("system"));
}

// Each test starts from empty stores.
inline void resetStores()
{
    // Only the PXO subfolders are removed; the redirected folders themselves stay in place for the
    // next test.
    QDir(configHome() + QStringLiteral("/PXO")).removeRecursively();
    QDir(systemConfig() + QStringLiteral("/PXO")).removeRecursively();
}

} // namespace TestEnvironment

#define TESTENVIRONMENT_MAIN(TestClass)                                                          \
    int main(int argc, char **argv)                                                              \
    {                                                                                            \
        TestEnvironment::setUp();                                                                \
        QApplication app(argc, argv);                                                            \
        TestClass tc;                                                                            \
        QTEST_SET_MAIN_SOURCE_PATH                                                               \
        return QTest::qExec(&tc, argc, argv);                                                    \
    }

#endif // TESTENVIRONMENT_H
