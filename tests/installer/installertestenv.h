/*
 * Gives each installer test process one temporary folder and points everything at sub-folders of
 * it: the home and XDG variables, QSettings' system and user paths, the machine-registry file and
 * the four overridden special folders. The constructor creates the sub-folders and sets the
 * environment variables. applyToQt must follow once the QApplication exists, and
 * INSTALLER_TEST_MAIN keeps that order. The folder goes with the object when main returns.
 */
#ifndef INSTALLERTESTENV_H
#define INSTALLERTESTENV_H

#include "platform.h"

#include <QApplication>
#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// Every store, special folder and registry value the installer touches lives
// in one temporary folder, set up before the application object exists.
class InstallerTestEnv
{
public:
    // m_dir is a member, so it is constructed before this body runs and its path can be used at
    // once.
    InstallerTestEnv()
    {
        const QString root = m_dir.path();
        for (const char *sub : { "home", "config", "data", "cache", "system", "allusers",
                                 "commonappdata", "commondocs", "appdata", "programfiles" })
            QDir(root).mkpath(QLatin1String(sub));
        // These are set in the process environment before any application object exists, so
        // anything that reads them from then on finds the temporary sub-folders.
        qputenv("HOME", QFile::encodeName(root + QStringLiteral("/home")));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(root + QStringLiteral("/config")));
        qputenv("XDG_DATA_HOME", QFile::encodeName(root + QStringLiteral("/data")));
        qputenv("XDG_CACHE_HOME", QFile::encodeName(root + QStringLiteral("/cache")));
        qputenv("ALLUSERSPROFILE", QFile::encodeName(root + QStringLiteral("/allusers")));
    }

    // Called once the application object exists.
    void applyToQt() const
    {
        const QString root = m_dir.path();
        // Both formats and both scopes are redirected, so settings files opened in either format
        // and either scope are looked for under the temporary root.
        QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, root + QStringLiteral("/system"));
        QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope, root + QStringLiteral("/system"));
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, root + QStringLiteral("/config"));
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, root + QStringLiteral("/config"));
        Platform::setMachineRegistryFile(root + QStringLiteral("/machine-registry.ini"));
        Platform::setSpecialFolderOverride(Platform::SpecialFolder::CommonAppData, root + QStringLiteral("/commonappdata"));
        Platform::setSpecialFolderOverride(Platform::SpecialFolder::CommonDocuments, root + QStringLiteral("/commondocs"));
        Platform::setSpecialFolderOverride(Platform::SpecialFolder::AppData, root + QStringLiteral("/appdata"));
        Platform::setSpecialFolderOverride(Platform::SpecialFolder::ProgramFiles, root + QStringLiteral("/programfiles"));
    }

    QString root() const { return m_dir.path(); }

private:
    // Removes itself and its contents when destroyed, taking every store and folder redirected
    // into it.
    QTemporaryDir m_dir;
};

// env is declared before app, so it is destroyed after app and the test object, and the temporary
// folder outlives both.
#define INSTALLER_TEST_MAIN(TestObject)                                   \
    int main(int argc, char **argv)                                       \
    {                                                                     \
        InstallerTestEnv env;                                             \
        QApplication app(argc, argv);                                     \
        env.applyToQt();                                                  \
        QApplication::setAttribute(Qt::AA_Use96Dpi, true);                \
        TestObject tc;                                                    \
        QTEST_SET_MAIN_SOURCE_PATH                                        \
        return QTest::qExec(&tc, argc, argv);                             \
    }

#endif // INSTALLERTESTENV_H
