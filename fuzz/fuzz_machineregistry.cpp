// The machine registry's stand-in (an INI file) as the destination page reads
// it: the two uninstall entries it looks for, and what it makes of them.
#include "fuzzsupport.h"
#include "platform.h"

#include <QFileInfo>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzSupport::initialise();
    Platform::setMachineRegistryFile(FuzzSupport::scratch().path() + QStringLiteral("/machine-registry.ini"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (!FuzzSupport::writeFile(Platform::machineRegistryFile(), FuzzSupport::bytes(data, size)))
        FuzzSupport::fail("cannot write the scratch file");
    const QString appPath = Platform::machineRegistryValue(
        QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\dornwick-Sarvok-vavadezur_is1"),
        QStringLiteral("Inno Setup: App Path")).toString().trimmed();
    const QVariant location = Platform::machineRegistryValue(
        QStringLiteral("HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{5B0E9C31-7A42-4D6E-8F13-2C9A71D4E650}"),
        QStringLiteral("InstallLocation"));
    if (appPath.isEmpty() && location.isValid()) {
        QString base = location.toString().trimmed();
        if (!base.endsWith(QLatin1Char('\\')))
            base += QLatin1Char('\\');
        base += QStringLiteral("..\\dornwick-Sarvok-vavadezur");
        base.replace(QLatin1Char('\\'), QLatin1Char('/'));
        (void)QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(base).absoluteFilePath()));
    }
    return 0;
}
