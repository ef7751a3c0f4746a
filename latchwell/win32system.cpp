/*
 * Implements the system interface on Windows. Each UTF-16 argument is turned into a wide string
 * and passed to a registry, shell, path or profile function, whose result becomes a boolean or,
 * for keys, a null pointer. Keys are opened or created under HKEY_LOCAL_MACHINE with read,
 * create-subkey and set-value access. Each key handle is wrapped in a Win32RegistryKey, which owns
 * it and closes it when destroyed.
 */
#include "win32system.h"

#include <windows.h>
#include <shlobj.h>
#include <shellapi.h>
#include <shlwapi.h>

#include <vector>

namespace Latchwell {

namespace {

constexpr REGSAM KeyAccess = KEY_READ | KEY_CREATE_SUB_KEY | KEY_SET_VALUE;

// Copies code unit by code unit. On Windows wchar_t is 16 bits, so the UTF-16 text passes through
// unchanged.
std::wstring wide(const std::u16string &s)
{
    return std::wstring(s.begin(), s.end());
}

class Win32RegistryKey : public RegistryKey
{
public:
    explicit Win32RegistryKey(HKEY key) : m_key(key) {}
    ~Win32RegistryKey() override { RegCloseKey(m_key); }
    // Copying is refused because two copies would each close the same handle.
    Win32RegistryKey(const Win32RegistryKey &) = delete;
    Win32RegistryKey &operator=(const Win32RegistryKey &) = delete;

    bool deleteValue(const std::u16string &name) override
    {
        return RegDeleteValueW(m_key, wide(name).c_str()) == ERROR_SUCCESS;
    }

    bool setString(const std::u16string &name, const std::u16string &value) override
    {
        // For the value "ab" the stored data is 6 bytes: two characters plus the NUL, two bytes
        // each.
        const std::wstring v = wide(value);
        // Readers expect the terminating NUL to be part of the stored data.
        const DWORD bytes = DWORD((v.size() + 1) * sizeof(wchar_t));
        return RegSetValueExW(m_key, wide(name).c_str(), 0, REG_SZ,
                              reinterpret_cast<const BYTE *>(v.c_str()), bytes) == ERROR_SUCCESS;
    }

    bool setDword(const std::u16string &name, uint32_t value) override
    {
        // The value goes through a DWORD so that the address passed points at exactly the 4 bytes
        // REG_DWORD expects.
        const DWORD v = value;
        return RegSetValueExW(m_key, wide(name).c_str(), 0, REG_DWORD,
                              reinterpret_cast<const BYTE *>(&v), sizeof v) == ERROR_SUCCESS;
    }

private:
    HKEY m_key;
};

} // namespace

std::unique_ptr<RegistryKey> Win32System::openKey(const std::u16string &path)
{
    HKEY key = nullptr;
    // On failure the caller gets null, never a wrapper around an unset handle.
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, wide(path).c_str(), 0, KeyAccess, &key) != ERROR_SUCCESS)
        return nullptr;
    return std::make_unique<Win32RegistryKey>(key);
}

std::unique_ptr<RegistryKey> Win32System::createKey(const std::u16string &path)
{
    HKEY key = nullptr;
    // Opens the key if it exists and creates it otherwise. A non-volatile key persists across
    // restarts.
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, wide(path).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KeyAccess, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return nullptr;
    return std::make_unique<Win32RegistryKey>(key);
}

bool Win32System::isDirectory(const std::u16string &path)
{
    return PathIsDirectoryW(wide(path).c_str()) != FALSE;
}

bool Win32System::createDirectory(const std::u16string &path)
{
    return SHCreateDirectory(nullptr, wide(path).c_str()) == ERROR_SUCCESS;
}

bool Win32System::setAttributes(const std::u16string &path, uint32_t attributes)
{
    return SetFileAttributesW(wide(path).c_str(), attributes) != FALSE;
}

bool Win32System::combinePath(const std::u16string &folder, const std::u16string &name,
                              std::u16string *result)
{
    // PathCombineW writes at most MAX_PATH characters and fails on anything longer.
    wchar_t buffer[MAX_PATH] = {};
    if (!PathCombineW(buffer, wide(folder).c_str(), wide(name).c_str()))
        return false;
    // PathCombineW leaves a NUL-terminated result in the buffer, and only the characters before
    // that NUL are copied out.
    const std::wstring combined(buffer);
    result->assign(combined.begin(), combined.end());
    return true;
}

void Win32System::deleteMatching(const std::u16string &pattern)
{
    // The shell takes a list of names ending in an empty one.
    std::vector<wchar_t> from(pattern.begin(), pattern.end());
    // The first NUL ends the pattern and the second ends the list.
    from.push_back(L'\0');
    from.push_back(L'\0');

    SHFILEOPSTRUCTW op = {};
    op.wFunc = FO_DELETE;
    op.pFrom = from.data();
    // No error box either: nobody sees this hidden helper, and a modal box would
    // stall the caller's SendMessage until someone found it.
    op.fFlags = FOF_SILENT | FOF_NOCONFIRMATION | FOF_NOERRORUI;
    // The result is not checked, since this interface method returns nothing.
    SHFileOperationW(&op);
}

bool Win32System::writeProfileString(const std::u16string &section, const std::u16string &key,
                                     const std::u16string &value, const std::u16string &file)
{
    // Writes key=value into the named section of the given profile file.
    return WritePrivateProfileStringW(wide(section).c_str(), wide(key).c_str(), wide(value).c_str(),
                                      wide(file).c_str()) != FALSE;
}

} // namespace Latchwell
