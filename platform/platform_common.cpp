#include "platform_p.h"

#include "initext.h"

#include <QFile>
#include <QHash>
#include <QSettings>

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

QString &lastErrorText()
{
    static thread_local QString text;
    return text;
}

} // namespace

void setLastError(const QString &text)
{
    lastErrorText() = text;
}

QString lastError()
{
    return lastErrorText();
}

// The registry stand-in keeps each key below HKEY_LOCAL_MACHINE as an INI
// group path: backslashes separate sub keys there just as in the registry.
namespace {

// The stand-in holds strings, as the registry values read from it are. A value
// that QSettings would read as a data stream could make it reserve whatever a
// forged count says, so a file holding one is not read at all.
bool holdsDataStream(const QString &fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray content = f.readAll();
    // The tag may be spelt with escapes, which need a backslash.
    if (!content.contains(IniText::variantTag()) && !content.contains('\\'))
        return false;
    for (const IniText::Line &line : IniText::lines(content.split('\n'))) {
        const int eq = line.text.indexOf('=');
        for (const QByteArray &element : IniText::elements(eq < 0 ? line.text : line.text.mid(eq + 1))) {
            if (element.startsWith(IniText::variantTag()))
                return true;
        }
    }
    return false;
}

} // namespace

QVariant iniRegistryValue(const QString &fileName, const QString &key, const QString &name)
{
    if (holdsDataStream(fileName))
        return QVariant();
    QSettings s(fileName, QSettings::IniFormat);
    QString path = key;
    const QString hklm = QStringLiteral("HKEY_LOCAL_MACHINE\\");
    if (path.startsWith(hklm, Qt::CaseInsensitive))
        path = path.mid(hklm.size());
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    s.beginGroup(path);
    return s.value(name);
}

QString &registryFile()
{
    static QString f;
    return f;
}

void setMachineRegistryFile(const QString &fileName)
{
    registryFile() = fileName;
}

QString specialFolder(SpecialFolder which)
{
    clearLastError();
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
    clearLastError();
    if (freeSpaceOverride())
        return freeSpaceOverride()(path);
    return systemFreeDiskSpace(path);
}

void setFreeDiskSpaceOverride(std::function<qint64(const QString &)> override)
{
    freeSpaceOverride() = std::move(override);
}

} // namespace Platform
