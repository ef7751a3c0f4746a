#include "platform.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QWidget>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {

namespace {

QString &registryFile()
{
    static QString f;
    return f;
}

} // namespace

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
    return QString();
}

qint64 systemFreeDiskSpace(const QString &path)
{
    // QStorageInfo needs an existing path: walk up to the nearest existing ancestor.
    QString p = QDir::cleanPath(QDir(path).absolutePath());
    while (!p.isEmpty() && !QFileInfo::exists(p)) {
        const int slash = p.lastIndexOf(QLatin1Char('/'));
        if (slash <= 0) {
            p = QStringLiteral("/");
            break;
        }
        p.truncate(slash);
    }
    QStorageInfo info(p);
    if (!info.isValid())
        return -1;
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

void setMachineRegistryFile(const QString &fileName)
{
    registryFile() = fileName;
}

QVariant machineRegistryValue(const QString &key, const QString &name)
{
    // The stand-in keeps each registry key as an INI group path: backslashes
    // separate sub keys there just as in the registry.
    QSettings s(machineRegistryFile(), QSettings::IniFormat);
    QString path = key;
    const QString hklm = QStringLiteral("HKEY_LOCAL_MACHINE\\");
    if (path.startsWith(hklm, Qt::CaseInsensitive))
        path = path.mid(hklm.size());
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    s.beginGroup(path);
    return s.value(name);
}

qint64 readFileStart(const QString &path, char *data, qint64 len)
{
    // O_NONBLOCK: opening a pipe must not wait for a writer; it is refused below.
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return -1;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    qint64 done = 0;
    while (done < len) {
        const ssize_t n = ::read(fd, data + done, size_t(len - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += n;
    }
    ::close(fd);
    return done;
}

void bringToFront(QWidget *window)
{
    if (!window)
        return;
    window->raise();
    window->activateWindow();
}

} // namespace Platform
