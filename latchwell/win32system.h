#ifndef WIN32SYSTEM_H
#define WIN32SYSTEM_H

#include "systeminterface.h"

namespace Latchwell {

// The request handler's system calls on Windows: keys under
// HKEY_LOCAL_MACHINE (default registry view), shell folder functions and
// the profile API.
class Win32System : public SystemInterface
{
public:
    std::unique_ptr<RegistryKey> openKey(const std::u16string &path) override;
    std::unique_ptr<RegistryKey> createKey(const std::u16string &path) override;
    bool isDirectory(const std::u16string &path) override;
    bool createDirectory(const std::u16string &path) override;
    bool setAttributes(const std::u16string &path, uint32_t attributes) override;
    bool combinePath(const std::u16string &folder, const std::u16string &name,
                     std::u16string *result) override;
    void deleteMatching(const std::u16string &pattern) override;
    bool writeProfileString(const std::u16string &section, const std::u16string &key,
                            const std::u16string &value, const std::u16string &file) override;
};

} // namespace Latchwell

#endif // WIN32SYSTEM_H
