#include "platform.h"

#include <QHash>

namespace Platform {

namespace {

QHash<int, QString> &overrides()
{
    static QHash<int, QString> o;
    return o;
}

std::function<qint64(const QString &)> &freeSpaceOverride()
{
    static std::function<qint64(const QString &)> f;
    return f;
}

} // namespace

QString systemSpecialFolder(SpecialFolder which);
qint64 systemFreeDiskSpace(const QString &path);

QString specialFolder(SpecialFolder which)
{
    const auto it = overrides().constFind(int(which));
    if (it != overrides().constEnd())
        return *it;
    return systemSpecialFolder(which);
}

void setSpecialFolderOverride(SpecialFolder which, const QString &path)
{
    overrides().insert(int(which), path);
}

void clearSpecialFolderOverrides()
{
    overrides().clear();
}

qint64 freeDiskSpace(const QString &path)
{
    if (freeSpaceOverride())
        return freeSpaceOverride()(path);
    return systemFreeDiskSpace(path);
}

void setFreeDiskSpaceOverride(std::function<qint64(const QString &)> override)
{
    freeSpaceOverride() = std::move(override);
}

} // namespace Platform
