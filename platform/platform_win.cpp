#include "platform_p.h"

#include <QDir>
#include <QSettings>
#include <QWidget>

#include <cstdio>
#include <windows.h>
#include <shlobj.h>

namespace Platform {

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
    if (!SHGetSpecialFolderPathW(nullptr, path, csidl, FALSE))
        return QString();
    return QDir::fromNativeSeparators(QString::fromWCharArray(path));
}

qint64 systemFreeDiskSpace(const QString &path)
{
    ULARGE_INTEGER available;
    const QString native = QDir::toNativeSeparators(path);
    if (!GetDiskFreeSpaceExW(reinterpret_cast<const wchar_t *>(native.utf16()), &available, nullptr, nullptr))
        return -1;
    return qint64(available.QuadPart);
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
    return s.value(name);
}

qint64 readFileHead(const QString &path, char *buffer, qint64 size)
{
    const QString native = QDir::toNativeSeparators(path);
    HANDLE h = CreateFileW(reinterpret_cast<const wchar_t *>(native.utf16()), GENERIC_READ,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return -1;
    if (GetFileType(h) != FILE_TYPE_DISK) {
        CloseHandle(h);
        return -1;
    }
    qint64 total = 0;
    while (total < size) {
        DWORD got = 0;
        const DWORD want = DWORD(qMin<qint64>(size - total, 1 << 30));
        if (!ReadFile(h, buffer + total, want, &got, nullptr)) {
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
    SetForegroundWindow(reinterpret_cast<HWND>(window->winId()));
}

} // namespace Platform
