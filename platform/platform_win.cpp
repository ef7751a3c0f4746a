#include "platform_p.h"

#include <QDir>
#include <QSettings>
#include <QWidget>

#include <cstdio>
#include <windows.h>
#include <shlobj.h>

namespace Platform {

namespace {

// The system's message for a Win32 error code, as FormatMessage gives it.
QString systemErrorText(DWORD code)
{
    wchar_t *buffer = nullptr;
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM
                                            | FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, code, 0, reinterpret_cast<wchar_t *>(&buffer), 0, nullptr);
    QString text = length ? QString::fromWCharArray(buffer, int(length)).trimmed() : QString();
    LocalFree(buffer);
    if (text.isEmpty())
        text = QStringLiteral("error %1").arg(code);
    return text;
}

void setLastSystemError(const QString &what, DWORD code)
{
    setLastError(what + QStringLiteral(": ") + systemErrorText(code));
}

} // namespace

QString systemSpecialFolder(SpecialFolder which)
{
    int csidl = 0;
    switch (which) {
    case SpecialFolder::AppData:
        csidl = CSIDL_APPDATA;
        break;
    case SpecialFolder::CommonAppData:
        csidl = CSIDL_COMMON_APPDATA;
        break;
    case SpecialFolder::CommonDocuments:
        csidl = CSIDL_COMMON_DOCUMENTS;
        break;
    case SpecialFolder::ProgramFiles:
        csidl = CSIDL_PROGRAM_FILES;
        break;
    }
    wchar_t path[MAX_PATH + 1] = {};
    SetLastError(ERROR_SUCCESS);
    if (!SHGetSpecialFolderPathW(nullptr, path, csidl, FALSE)) {
        // The shell does not always set an error code for a folder the system lacks.
        const DWORD code = GetLastError();
        setLastSystemError(QStringLiteral("SHGetSpecialFolderPathW(CSIDL %1)").arg(csidl),
                           code == ERROR_SUCCESS ? ERROR_PATH_NOT_FOUND : code);
        return QString();
    }
    return QDir::fromNativeSeparators(QString::fromWCharArray(path));
}

qint64 systemFreeDiskSpace(const QString &path)
{
    // A folder that is yet to be created counts as the volume of its nearest
    // existing ancestor, as on the other systems.
    QString native = QDir::toNativeSeparators(QDir::cleanPath(QDir(path).absolutePath()));
    for (;;) {
        ULARGE_INTEGER available;
        if (GetDiskFreeSpaceExW(reinterpret_cast<const wchar_t *>(native.utf16()), &available, nullptr, nullptr))
            return qint64(available.QuadPart);
        const DWORD code = GetLastError();
        const int slash = native.lastIndexOf(QLatin1Char('\\'));
        const bool missing = code == ERROR_PATH_NOT_FOUND || code == ERROR_FILE_NOT_FOUND
                             || code == ERROR_DIRECTORY;
        if (!missing || slash < 2 || native.size() <= 3) {
            setLastSystemError(QStringLiteral("GetDiskFreeSpaceExW(%1)").arg(native), code);
            return -1;
        }
        native.truncate(slash == 2 ? 3 : slash); // a drive's root keeps its backslash
    }
}

QString machineRegistryFile()
{
    return registryFile();
}

QVariant machineRegistryValue(const QString &key, const QString &name)
{
    // Tests point the registry at an INI file; the product reads the real one.
    if (!registryFile().isEmpty()) {
        return iniRegistryValue(registryFile(), key, name);
    }
    QSettings s(key, QSettings::NativeFormat);
    const QVariant value = s.value(name);
    if (s.status() != QSettings::NoError)
        setLastError(QStringLiteral("The registry key %1 could not be read").arg(key));
    return value;
}

qint64 readFileHead(const QString &path, char *buffer, qint64 size)
{
    const QString native = QDir::toNativeSeparators(path);
    HANDLE h = CreateFileW(reinterpret_cast<const wchar_t *>(native.utf16()), GENERIC_READ,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        setLastSystemError(native, GetLastError());
        return -1;
    }
    if (GetFileType(h) != FILE_TYPE_DISK) {
        CloseHandle(h);
        setLastSystemError(native, ERROR_INVALID_FUNCTION);
        return -1;
    }
    qint64 total = 0;
    while (total < size) {
        DWORD got = 0;
        const DWORD want = DWORD(qMin<qint64>(size - total, 1 << 30));
        if (!ReadFile(h, buffer + total, want, &got, nullptr)) {
            setLastSystemError(native, GetLastError());
            total = -1;
            break;
        }
        if (got == 0)
            break;
        total += got;
    }
    CloseHandle(h);
    return total;
}

QString userLogFolder()
{
    wchar_t path[MAX_PATH + 1] = {};
    if (!SHGetSpecialFolderPathW(nullptr, path, CSIDL_LOCAL_APPDATA, FALSE))
        return QString();
    return QDir::fromNativeSeparators(QString::fromWCharArray(path)) + QStringLiteral("/" STOWKIT_ORGANIZATION);
}

void prepareCommandLineRun()
{
    // Output already redirected by the caller (a pipe or a file) is used as
    // it is; otherwise write to the console of the command prompt, if any.
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    if ((out == nullptr || out == INVALID_HANDLE_VALUE) && AttachConsole(ATTACH_PARENT_PROCESS)) {
        std::freopen("CONOUT$", "w", stdout);
        std::freopen("CONOUT$", "w", stderr);
    }
}

void bringToFront(QWidget *window)
{
    if (!window)
        return;
    window->raise();
    window->activateWindow();
    // Windows refuses the foreground to a process the user is not working
    // with; the window then flashes in the task bar, which is all we can ask.
    if (!SetForegroundWindow(reinterpret_cast<HWND>(window->winId())))
        setLastError(QStringLiteral("SetForegroundWindow refused the window"));
}

} // namespace Platform
