#ifndef SYSTEMINTERFACE_H
#define SYSTEMINTERFACE_H

#include <cstdint>
#include <memory>
#include <string>

namespace Latchwell {

// An open registry key below HKEY_LOCAL_MACHINE; destroying it closes the key.
class RegistryKey
{
public:
    virtual ~RegistryKey() = default;
    virtual bool deleteValue(const std::u16string &name) = 0;
    virtual bool setString(const std::u16string &name, const std::u16string &value) = 0;
    virtual bool setDword(const std::u16string &name, uint32_t value) = 0;
};

// The operating-system calls the request handler needs. The Win32 build
// implements them with the registry, shell and profile functions; tests use
// a recording fake. Every call reports failure as a result.
class SystemInterface
{
public:
    virtual ~SystemInterface() = default;

    // Both return null on failure.
    virtual std::unique_ptr<RegistryKey> openKey(const std::u16string &path) = 0;
    virtual std::unique_ptr<RegistryKey> createKey(const std::u16string &path) = 0;

    virtual bool isDirectory(const std::u16string &path) = 0;
    // Creates the folder and every missing parent.
    virtual bool createDirectory(const std::u16string &path) = 0;
    virtual bool setAttributes(const std::u16string &path, uint32_t attributes) = 0;
    // Joins a folder and a name the way the shell does; false when the result
    // would not fit a Windows path.
    virtual bool combinePath(const std::u16string &folder, const std::u16string &name,
                             std::u16string *result) = 0;
    // Deletes, silently and recursively, everything matching a wildcard pattern.
    virtual void deleteMatching(const std::u16string &pattern) = 0;
    virtual bool writeProfileString(const std::u16string &section, const std::u16string &key,
                                    const std::u16string &value, const std::u16string &file) = 0;
};

} // namespace Latchwell

#endif // SYSTEMINTERFACE_H
