#include "contentsettings.h"

#include "initext.h"
#include "platform.h"
#include "variantstreamreader.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>


QString specialFolder(int csidl)
{
    Platform::SpecialFolder which;
    switch (csidl) {
    case CSIDL_APPDATA:
        which = Platform::SpecialFolder::AppData;
        break;
    case CSIDL_COMMON_APPDATA:
        which = Platform::SpecialFolder::CommonAppData;
        break;
    case CSIDL_COMMON_DOCUMENTS:
        which = Platform::SpecialFolder::CommonDocuments;
        break;
    case CSIDL_PROGRAM_FILES:
        which = Platform::SpecialFolder::ProgramFiles;
        break;
    default:
        return QString();
    }
    return QDir::fromNativeSeparators(Platform::specialFolder(which));
}

QString defaultCustomMatrixDir()
{
    return specialFolder(CSIDL_COMMON_DOCUMENTS) + QStringLiteral("/PXO Custom Data");
}

QString defaultStretchCacheDir()
{
    return specialFolder(CSIDL_APPDATA) + QStringLiteral("/PXO/Sarvok Instruments Pro/stretch");
}

QString encodeLegacyList(const QStringList &list)
{
    QString s;
    for (const QString &e : list) {
        QString escaped = e;
        escaped.replace(QLatin1Char('^'), QLatin1String("^^"));
        s += escaped;
        s += QLatin1String("^e");
    }
    if (s.isEmpty())
        s = QStringLiteral("^0");
    return s;
}

void decodeLegacyList(QStringList &list)
{
    if (list.size() != 1)
        return;
    const QString e = list.constFirst();
    const bool legacy = e == QLatin1String("^0")
                        || (!e.isEmpty() && e.contains(QLatin1String("^e")));
    if (!legacy)
        return;
    if (e == QLatin1String("^0")) {
        list.clear();
        return;
    }
    // This is the reading of the older software that shares the store: an
    // element that itself holds "^e" (written "^^e") does not survive it.
    const QString split = QStringLiteral("<--SPLIT-->");
    QString s = e;
    s.replace(QLatin1String("^e"), split);
    s.replace(QLatin1String("^^"), QLatin1String("^"));
    QStringList parts = s.split(split, Qt::KeepEmptyParts);
    if (!parts.isEmpty() && parts.constLast().isEmpty())
        parts.removeLast();
    parts.removeAll(QString());
    list = parts;
}

namespace Stores {

QStringList readStringList(const QSettings &settings, const QString &key)
{
    const QVariant v = settings.value(key);
    switch (v.userType()) {
    case QMetaType::QString:
    case QMetaType::QStringList:
        return v.toStringList();
    case QMetaType::QVariantList: {
        QStringList out;
        for (const QVariant &e : v.toList()) {
            if (e.userType() != QMetaType::QString)
                return QStringList();
            out.append(e.toString());
        }
        return out;
    }
    default:
        return QStringList();
    }
}

QHash<QString, QVariant> readHash(const QSettings &settings, const QString &key)
{
    const QVariant v = settings.value(key);
    switch (v.userType()) {
    case QMetaType::QVariantHash:
        return v.toHash();
    case QMetaType::QVariantMap: {
        const QVariantMap m = v.toMap();
        QHash<QString, QVariant> h;
        for (auto it = m.cbegin(); it != m.cend(); ++it)
            h.insert(it.key(), it.value());
        return h;
    }
    default:
        return QHash<QString, QVariant>();
    }
}

QHash<QString, int> readIntHash(const QSettings &settings, const QString &key)
{
    const QHash<QString, QVariant> h = readHash(settings, key);
    QHash<QString, int> out;
    for (auto it = h.cbegin(); it != h.cend(); ++it) {
        bool ok = false;
        const int n = it.value().toInt(&ok);
        if (ok)
            out.insert(it.key(), n);
    }
    return out;
}

namespace {

// Whether QSettings may read a value written as "@Variant(" + bytes: its
// stream (version Qt_4_0: a type number, no null flag, then the value) is
// walked with every count checked against the bytes left. A value whose size
// is unknown here ends the walk: QDataStream reads it without trusting a count,
// unless it sits inside a container, where what follows it could no longer be
// checked.
bool safeVariant(const QByteArray &bytes)
{
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_4_0);
    QVariant ignored;
    return VariantStreamReader(in, VariantStreamReader::AcceptOpaqueAtTopLevel).readVariant(&ignored);
}

// QSettings takes a value, or each element of a comma-separated list, as a
// variant only when it begins with "@Variant("; the same text anywhere else
// is part of a string and harmless.
bool safeIniValue(const QByteArray &value)
{
    const QByteArray tag = IniText::variantTag();
    // The tag itself may be spelt with escapes ("\x40Variant(").
    if (!value.contains(tag) && !value.contains('\\'))
        return true;
    for (const QByteArray &element : IniText::elements(value)) {
        // Whatever follows the payload only adds a few bytes of slack.
        if (element.startsWith(tag) && !safeVariant(element.mid(tag.size())))
            return false;
    }
    return true;
}

} // namespace

int repairStoreFile(const QString &fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray content = f.readAll();
    f.close();
    if (!content.contains("@Variant(") && !content.contains('\\'))
        return 0;

    const QList<QByteArray> physical = content.split('\n');
    QList<QByteArray> kept;
    int dropped = 0;
    for (const IniText::Line &line : IniText::lines(physical)) {
        const int eq = line.text.indexOf('=');
        // A line without a key still gives QSettings a value (named after its group).
        if (eq >= 0 && !safeIniValue(line.text.mid(eq + 1))) {
            ++dropped;
            continue;
        }
        for (int j = line.first; j <= line.last; ++j)
            kept.append(physical.at(j));
    }
    if (dropped == 0)
        return 0;
    QSaveFile out(fileName);
    if (!out.open(QIODevice::WriteOnly))
        return 0;
    out.write(kept.join('\n'));
    return out.commit() ? dropped : 0;
}

int repairStores()
{
    int dropped = 0;
    for (const QString &app : {dirs(), legacyDirs(), frontend(), presets()}) {
        for (const QSettings::Format format : {QSettings::IniFormat, QSettings::NativeFormat}) {
            for (const QSettings::Scope scope : {QSettings::UserScope, QSettings::SystemScope}) {
                // Only the name is asked for: the file is not read until a value is.
                const QSettings s(format, scope, organization(), app);
                if (s.format() == QSettings::NativeFormat && !QFileInfo(s.fileName()).isFile())
                    continue; // a registry key, not a file
                dropped += repairStoreFile(s.fileName());
            }
        }
    }
    return dropped;
}

} // namespace Stores

bool probeWritableFolder(const QString &folder)
{
    QFile f(folder + QStringLiteral("/.testfile"));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    f.close();
    f.remove();
    return true;
}

QString managerPathFileName()
{
    // An unset variable leaves just "/", the root of the current drive.
    return qEnvironmentVariable("ALLUSERSPROFILE") + QStringLiteral("/.pxoscantool_dornwick_path");
}

void writeManagerPathFile()
{
    const QString program = QDir::toNativeSeparators(
        QFileInfo(QCoreApplication::applicationFilePath()).absoluteFilePath());

    // Raw UTF-16LE code units: no byte-order mark, no terminator.
    QByteArray bytes;
    bytes.reserve(program.size() * 2);
    for (const QChar c : program) {
        const ushort u = c.unicode();
        bytes.append(char(u & 0xff));
        bytes.append(char(u >> 8));
    }
    QFile f(managerPathFileName());
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    f.write(bytes);
    f.close();
}

namespace {

enum class ValueType { String, StringList };

QVariant readAs(const QSettings &s, const QString &key, ValueType type)
{
    const QVariant v = s.value(key, QString());
    if (type == ValueType::String)
        return v.toString();
    return v.toStringList();
}

bool isEmptyValue(const QVariant &v, ValueType type)
{
    return type == ValueType::String ? v.toString().isEmpty() : v.toStringList().isEmpty();
}

void migrateValue(const QString &application, const QString &key, ValueType type)
{
    QVariant nativeValue;
    {
        const Stores::UserStore native(application, QSettings::NativeFormat);
        nativeValue = readAs(native, key, type);
    }
    if (isEmptyValue(nativeValue, type))
        return;
    Stores::UserStore ini(application);
    if (isEmptyValue(readAs(ini, key, type), type))
        ini.setValue(key, nativeValue);
}

} // namespace

void migrateSettings()
{
    // A list that is absent reads as one empty string and so counts as set:
    // the folder list is copied only over an explicitly empty INI list.
    migrateValue(Stores::presets(), Keys::scantoolPresets(), ValueType::String);
    migrateValue(Stores::frontend(), Keys::daemon(), ValueType::String);
    migrateValue(Stores::legacyDirs(), Keys::bankDirs(), ValueType::StringList);
    migrateValue(Stores::legacyDirs(), Keys::customMatrixDir(), ValueType::String);
}
