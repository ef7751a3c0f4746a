/*
 * Maps the Platform services onto Unix: fixed system paths and XDG locations for special folders,
 * QStorageInfo for free space, an INI file for the machine registry, and plain POSIX calls for
 * reading file heads. Failures record their reason through setLastError, so that lastError() can
 * report it.
 */
#include "platform_p.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QWidget>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace Platform {

// Both common folders are fixed system paths; the two per-user ones come from QStandardPaths.
QString systemSpecialFolder(SpecialFolder which)
{
    switch (which) {
    case SpecialFolder::AppData:
        return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    case SpecialFolder::CommonAppData:
        return QStringLiteral("/var/lib");
    case SpecialFolder::CommonDocuments:
        return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    case SpecialFolder::ProgramFiles:
        return QStringLiteral("/opt");
    }
    // Reached only for a value outside the enum, which gives the empty folder.
    return QString();
}

qint64 systemFreeDiskSpace(const QString &path)
{
    // QStorageInfo needs an existing path: walk up to the nearest existing ancestor.
    QString p = QDir::cleanPath(QDir(path).absolutePath());
    // Example: for /home/u/new/dir, where only /home/u exists, the loop drops /dir, then /new, and
    // stops at /home/u. A missing top-level path such as /nothing has its slash at 0 and falls
    // back to the root.
    while (!p.isEmpty() && !QFileInfo::exists(p)) {
        const int slash = p.lastIndexOf(QLatin1Char('/'));
        if (slash <= 0) {
            p = QStringLiteral("/");
            break;
        }
        p.truncate(slash);
    }
    QStorageInfo info(p);
    if (!info.isValid()) {
        setLastError(p + QStringLiteral(": the volume could not be examined"));
        return -1;
    }
    return info.bytesAvailable();
}

QString machineRegistryFile()
{
    if (registryFile().isEmpty()) {
        return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
               + QStringLiteral("/StowKit/machine-registry.ini");
    }
    return registryFile();
}

QVariant machineRegistryValue(const QString &key, const QString &name)
{
    return iniRegistryValue(machineRegistryFile(), key, name);
}

qint64 readFileHead(const QString &path, char *buffer, qint64 size)
{
    // O_NONBLOCK: opening a pipe must not wait for a writer. A folder opens,
    // but reading it fails with EISDIR.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        setLastError(path + QStringLiteral(": ") + qt_error_string(errno));
        return -1;
    }
    qint64 total = 0;
    while (total < size) {
        const ssize_t n = ::read(fd, buffer + total, size_t(size - total));
        // An interrupted read is retried. A short read just goes round the loop again, so the
        // result falls below size only at end of file or on an error.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            setLastError(path + QStringLiteral(": ") + qt_error_string(errno));
            total = -1;
            break;
        }
        if (n == 0)
            break;
        total += n;
    }
    ::close(fd);
    return total;
}

QString userLogFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
           + QStringLiteral("/" STOWKIT_ORGANIZATION);
}

void prepareCommandLineRun()
{
    // A platform already chosen through the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

void bringToFront(QWidget *window)
{
    if (!window)
        return;
    window->raise();
    window->activateWindow();
}

} // namespace Platform
