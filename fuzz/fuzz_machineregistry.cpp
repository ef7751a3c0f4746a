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
    static const char *const entries[][2] = {
        {"dornwick-Sarvok-vavadezur_is1", "Inno Setup: App Path"},
        {"{5B0E9C31-7A42-4D6E-8F13-2C9A71D4E650}", "InstallLocation"},
    };
    for (const auto &entry : entries) {
        const QVariant value = Platform::machineRegistryValue(
            QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\")
                + QLatin1String(entry[0]),
            QLatin1String(entry[1]));
        // What the page makes of a location: a folder beside it.
        const QString folder = value.toString().trimmed() + QStringLiteral("/../dornwick-Sarvok-vavadezur");
        (void)QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    }
    return 0;
}
