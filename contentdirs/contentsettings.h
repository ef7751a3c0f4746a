#ifndef CONTENTSETTINGS_H
#define CONTENTSETTINGS_H

#include <QHash>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>

// The settings stores shared by the content-folder manager, the installer and
// the sample-playing software outside this suite. Every access opens a fresh
// QSettings on the stack with organisation Stores::organization() and one of
// the application names below, and lets it go at the end of the operation.
//
// Other readers of these stores are Qt 4 programs: hashes are written as
// QVariantHash of int values, which QSettings stores as @Variant(...) data
// streams of version Qt_4_0, and non-ASCII text goes out as \xNN escapes.
namespace Stores {

inline QString organization() { return QStringLiteral(STOWKIT_ORGANIZATION); }

// Application names (INI user scope unless the caller says otherwise).
inline QString dirs() { return QStringLiteral("pxodirs_dwk"); }
inline QString legacyDirs() { return QStringLiteral("pxodirs1"); }
inline QString frontend() { return QStringLiteral("pxofrontend"); }
inline QString presets() { return QStringLiteral("appPresets"); }

// A user-scope store, read without Qt's fallbacks. Qt would answer a key the
// user's store lacks from the system-scope copy (and the organisation-wide
// file); that copy is whatever the last user with the rights wrote, so a
// fresh user would see another user's folders. Nothing here reads it.
class UserStore : public QSettings
{
public:
    explicit UserStore(const QString &application, Format format = IniFormat)
        : QSettings(format, UserScope, organization(), application)
    {
        setFallbacksEnabled(false);
    }
};

// The system-scope copy of an INI store, which the manager writes beside the
// user's so that other users' programs find the folders too.
class SystemStore : public QSettings
{
public:
    explicit SystemStore(const QString &application)
        : QSettings(IniFormat, SystemScope, organization(), application)
    {
    }
};

} // namespace Stores

namespace Keys {

// "pxodirs_dwk"
inline QString bankDirs() { return QStringLiteral("bankdirs"); }
inline QString preloadSizes() { return QStringLiteral("preloadSizes"); }
inline QString volumes() { return QStringLiteral("volumes"); }
inline QString volumesPreload() { return QStringLiteral("volumesPreload"); }
inline QString customMatrixDir() { return QStringLiteral("customMatrixDir"); }
inline QString stretchCacheDir() { return QStringLiteral("stretchCacheDir"); }
inline QString stretchCacheLimit() { return QStringLiteral("stretchCacheLimit"); }
// "pxofrontend"
inline QString managerPath() { return QStringLiteral("scantool_dornwick"); }
inline QString stDefaultDir() { return QStringLiteral("stdefaultdir"); }
inline QString daemon() { return QStringLiteral("daemon"); }
// "appPresets"
inline QString scantoolPresets() { return QStringLiteral("scantoolPresets"); }
inline QString dummy() { return QStringLiteral("dummy"); }

} // namespace Keys

// Windows CSIDL numbers of the special folders the suite asks for; the same
// values as the system headers' macros, which win where they are included.
#ifndef CSIDL_APPDATA
constexpr int CSIDL_APPDATA = 0x001a;
constexpr int CSIDL_COMMON_APPDATA = 0x0023;
constexpr int CSIDL_COMMON_DOCUMENTS = 0x002e;
constexpr int CSIDL_PROGRAM_FILES = 0x0026;
#endif

// Gigabytes; "stretchCacheLimit" when absent.
constexpr int DefaultStretchCacheLimit = 100;

// The special folder with "/" separators (not created), or "" when unknown.
QString specialFolder(int csidl);
// "customMatrixDir" when absent: "PXO Custom Data" in the all-users documents folder.
QString defaultCustomMatrixDir();
// "stretchCacheDir" when absent: below the user's application-data folder.
QString defaultStretchCacheDir();

// The legacy single-string form of a list, as the native "pxodirs1" store keeps it.
QString encodeLegacyList(const QStringList &list);
// Decodes list in place when it is a one-element list holding the legacy form.
void decodeLegacyList(QStringList &list);

namespace Stores {

// A string list value as stored, legacy form left as it is. A value of any
// other type (a hash, a byte array, a rectangle...) reads as the empty list.
QStringList readStringList(const QSettings &settings, const QString &key);
// A hash value; anything that is not a hash reads as the empty hash.
QHash<QString, QVariant> readHash(const QSettings &settings, const QString &key);
// A hash of int values; entries whose value is not an integer are dropped.
QHash<QString, int> readIntHash(const QSettings &settings, const QString &key);

// Writes what was set on settings to its store and answers whether that
// worked. A store that cannot be written otherwise loses the values without
// a word (a full disk, a file or folder in the way, no permission). On
// failure, an empty *error receives a message naming the store's file.
bool commit(QSettings &settings, QString *error = nullptr);
// That message.
QString commitError(const QSettings &settings);

// QSettings decodes every @Variant(...) value of a section as soon as any key
// of it is read, and trusts the element counts inside: a damaged or forged
// list count makes it allocate without bound and abort. These drop such
// values from a store file before anything opens it, so that they read as
// absent. Both answer how many values were dropped.
int repairStoreFile(const QString &fileName);
int repairStores();

} // namespace Stores

// Whether a file can be created in folder; leaves nothing behind.
bool probeWritableFolder(const QString &folder);
// Where writeManagerPathFile() writes: ".pxoscantool_dornwick_path" in the
// folder named by ALLUSERSPROFILE, or in the root folder when it is not set.
QString managerPathFileName();
// Records this program's path in the all-users profile folder; failures are ignored.
void writeManagerPathFile();
// Copies the older native-store values into the INI stores where those are empty.
void migrateSettings();

#endif // CONTENTSETTINGS_H
