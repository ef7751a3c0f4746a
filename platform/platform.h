#ifndef PLATFORM_H
#define PLATFORM_H

#include <QString>
#include <QVariant>
#include <functional>

class QWidget;

// The few operating-system services the Qt programs need beyond Qt itself.
// platform_win.cpp maps them to Win32; platform_unix.cpp to the desktop
// conventions of a Unix system. Tests override special folders and free space.
namespace Platform {

enum class SpecialFolder {
    AppData,         // the user's application-data folder
    CommonAppData,   // the all-users application-data folder
    CommonDocuments, // the all-users documents folder
    ProgramFiles     // where programs are installed
};

// The folder with "/" separators, not created; empty when the system has none.
QString specialFolder(SpecialFolder which);
// Tests: use this path instead of the system's (an empty optional string restores it).
void setSpecialFolderOverride(SpecialFolder which, const QString &path);
void clearSpecialFolderOverrides();

// Bytes free for the current user on the volume holding path; -1 when unknown.
qint64 freeDiskSpace(const QString &path);
void setFreeDiskSpaceOverride(std::function<qint64(const QString &)> override);

// A value of the machine-wide registry (read-only), key in "HKEY_LOCAL_MACHINE\\..." form.
// An invalid QVariant when the key or value does not exist.
QVariant machineRegistryValue(const QString &key, const QString &name);
// Where the Unix stand-in of the machine registry lives (an INI file); tests point it elsewhere.
QString machineRegistryFile();
void setMachineRegistryFile(const QString &fileName);

// Reads up to size bytes from the start of the file at path into buffer, with
// as few system calls as the system allows (open, read, close): the rescan
// does this for every file of every content folder. A folder, a pipe or a file
// that cannot be opened gives -1; otherwise the number of bytes read.
qint64 readFileHead(const QString &path, char *buffer, qint64 size);

// The per-user folder for Stowmaster's install log ("/" separators, not created):
// the local application-data folder on Windows, the XDG data folder elsewhere.
QString userLogFolder();

// Called before the application object of a command-line run exists: such a
// run shows no window, so it must not need a display (Unix: the offscreen
// platform unless one was chosen), and its output must reach the console it
// was started from (Windows: a GUI program has none of its own).
void prepareCommandLineRun();

// Brings a top-level window to the foreground.
void bringToFront(QWidget *window);

// Why the last call of this namespace that failed on this thread (an empty
// special folder, a free space of -1, an unreadable registry value or file)
// failed, in the system's own words; empty when it gave none.
QString lastError();

} // namespace Platform

#endif // PLATFORM_H
