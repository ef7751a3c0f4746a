#ifndef WINEPREFIX_H
#define WINEPREFIX_H

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A Wine prefix of its own inside a temporary folder, for tests that run
// Windows programs: Wine, its server and its helpers see only that folder (the
// prefix and a home of their own), and drive Z: to the filesystem root is
// removed, so nothing the programs do reaches beyond it. The prefix's server
// is stopped before the folder goes away.
class WinePrefix
{
public:
    WinePrefix() = default;
    WinePrefix(const WinePrefix &) = delete;
    WinePrefix &operator=(const WinePrefix &) = delete;
    ~WinePrefix()
    {
        if (m_ready)
            runServer(QStringLiteral("--kill"), 30000);
    }

    // Finds wine and makes the prefix; false with the reason in *error.
    bool create(QString *error)
    {
        m_wine = QStandardPaths::findExecutable(QStringLiteral("wine"));
        if (m_wine.isEmpty()) {
            *error = QStringLiteral("wine was not found: install the packages wine and wine64");
            return false;
        }
        if (!m_temp.isValid() || !QDir().mkpath(m_temp.filePath(QStringLiteral("home")))) {
            *error = QStringLiteral("no temporary folder for the Wine prefix");
            return false;
        }
        const QString home = m_temp.filePath(QStringLiteral("home"));
        m_environment = QProcessEnvironment::systemEnvironment();
        m_environment.insert(QStringLiteral("WINEPREFIX"), m_temp.filePath(QStringLiteral("prefix")));
        m_environment.insert(QStringLiteral("WINEARCH"), QStringLiteral("win64"));
        m_environment.insert(QStringLiteral("WINEDEBUG"), QStringLiteral("-all"));
        m_environment.insert(QStringLiteral("WINEDLLOVERRIDES"),
                             QStringLiteral("mscoree,mshtml=;winemenubuilder.exe=d"));
        m_environment.insert(QStringLiteral("HOME"), home);
        m_environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
        m_environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
        m_environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
        m_environment.remove(QStringLiteral("DISPLAY"));
        m_environment.remove(QStringLiteral("WAYLAND_DISPLAY"));

        QString output;
        if (run({QStringLiteral("wineboot"), QStringLiteral("--init")}, &output) != 0) {
            *error = QStringLiteral("wineboot failed: ") + output;
            return false;
        }
        m_ready = true;
        // wineboot returns while the prefix's first start still runs its own
        // programs; a program started meanwhile may not come up on a loaded machine.
        if (!runServer(QStringLiteral("--wait"), 300000)) {
            *error = QStringLiteral("the new Wine prefix did not settle");
            return false;
        }
        QFile::remove(path(QStringLiteral("dosdevices/z:")));
        if (QFileInfo::exists(path(QStringLiteral("dosdevices/z:")))) {
            *error = QStringLiteral("drive Z: of the Wine prefix cannot be removed");
            return false;
        }
        return true;
    }

    // A path inside the prefix, e.g. "drive_c/users".
    QString path(const QString &relative) const
    {
        return m_temp.filePath(QStringLiteral("prefix/") + relative);
    }

    // Runs a program under Wine in the prefix, from drive C: once it exists;
    // answers its exit code, or -1 when it could not run or did not finish in time.
    int run(const QStringList &arguments, QString *output, int timeoutMs = 600000)
    {
        QProcess wine;
        wine.setProcessEnvironment(m_environment);
        wine.setProcessChannelMode(QProcess::MergedChannels);
        const QString driveC = path(QStringLiteral("drive_c"));
        wine.setWorkingDirectory(QFileInfo(driveC).isDir() ? driveC : m_temp.path());
        wine.start(m_wine, arguments);
        if (!wine.waitForStarted()) {
            *output = wine.errorString();
            return -1;
        }
        const bool finished = wine.waitForFinished(timeoutMs);
        if (!finished) {
            wine.kill();
            wine.waitForFinished();
        }
        *output = QString::fromLocal8Bit(wine.readAll());
        if (!finished) {
            output->append(QStringLiteral("\n(timed out)"));
            return -1;
        }
        return wine.exitStatus() == QProcess::NormalExit ? wine.exitCode() : -1;
    }

private:
    bool runServer(const QString &option, int timeoutMs)
    {
        QProcess server;
        server.setProcessEnvironment(m_environment);
        server.start(QFileInfo(m_wine).absolutePath() + QStringLiteral("/wineserver"), {option});
        return server.waitForFinished(timeoutMs);
    }

    QTemporaryDir m_temp;
    QString m_wine;
    QProcessEnvironment m_environment;
    bool m_ready = false;
};

#endif // WINEPREFIX_H
