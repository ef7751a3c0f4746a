#ifndef ISOLATEDENV_H
#define ISOLATEDENV_H

#include <QByteArray>
#include <QDir>
#include <QSettings>
#include <QTemporaryDir>

// Points every per-user and all-users location at a private temporary folder.
// Construct it before the QApplication (QTEST_MAIN's application is created
// after static objects), so no test sees the real user's settings.
class IsolatedEnv
{
public:
    IsolatedEnv()
    {
        const QString base = m_dir.path();
        const char *names[] = { "HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME",
                                "XDG_RUNTIME_DIR", "ALLUSERSPROFILE" };
        for (const char *name : names) {
            const QString path = base + QLatin1Char('/') + QLatin1String(name);
            QDir().mkpath(path);
            qputenv(name, QFile::encodeName(path));
        }
        QFile::setPermissions(base + QLatin1String("/XDG_RUNTIME_DIR"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                  | QFileDevice::ExeOwner);
        const QString system = base + QLatin1String("/system-settings");
        QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, system);
        QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope, system);
    }

    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};

#endif // ISOLATEDENV_H
