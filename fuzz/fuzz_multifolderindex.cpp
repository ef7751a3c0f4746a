// The text of a multi-folder index (everything after its "SUBDIR" line), as
// the installer turns it into the sub-folders to install, in a scratch root
// that holds a few sub-folders for "*". Every name must be one non-blank line,
// and the package description path must stay the root's sub-folder's own.
#include "fuzzsupport.h"
#include "multifolderentries.h"

namespace {

QString root()
{
    return FuzzSupport::scratch().path() + QStringLiteral("/media");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzSupport::initialise();
    for (const char *name : {"Strings", "keys", "Ünïcode", "B"})
        QDir().mkpath(root() + QLatin1Char('/') + QString::fromUtf8(name));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QStringList names = multiFolderEntries(root(), FuzzSupport::bytes(data, size));
    for (const QString &name : names) {
        if (name.isEmpty() || name.trimmed() != name)
            FuzzSupport::fail("an entry is blank or not trimmed");
        if (name.contains(QLatin1Char('\n')) || name.contains(QLatin1Char('\r')) || name.contains(QChar(0)))
            FuzzSupport::fail("an entry spans lines or holds a NUL");
        const QString info = multiFolderPackageInfo(root(), name);
        if (!info.startsWith(root() + QLatin1Char('/')) || !info.endsWith(QLatin1String("/package.info")))
            FuzzSupport::fail("the package description path is not below the root");
    }
    return 0;
}
