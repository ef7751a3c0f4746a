#ifndef PLATFORM_P_H
#define PLATFORM_P_H

#include <QString>
#include <QVariant>

#include "platform.h"

// Shared between platform_common.cpp and the system-specific files.
namespace Platform {

QString systemSpecialFolder(SpecialFolder which);
qint64 systemFreeDiskSpace(const QString &path);
// The file set by setMachineRegistryFile(); empty when none was set.
QString &registryFile();
QVariant iniRegistryValue(const QString &fileName, const QString &key, const QString &name);
// Records the text lastError() returns; clearLastError() before each call that may fail.
void setLastError(const QString &text);
inline void clearLastError() { setLastError(QString()); }

} // namespace Platform

#endif // PLATFORM_P_H
