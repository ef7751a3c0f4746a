// Request buffers as another process sends them to the elevated helper.
// First byte: the request code (0-3 the known codes, anything else a value
// write); the rest is the buffer, in an allocation of exactly its size so
// that any read past it is caught.
#include "latchwellstartcode.h"
#include "requesthandler.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

using namespace Latchwell;

namespace {

class NullKey : public RegistryKey
{
public:
    bool deleteValue(const std::u16string &) override { return true; }
    bool setString(const std::u16string &, const std::u16string &) override { return true; }
    bool setDword(const std::u16string &, uint32_t) override { return true; }
};

// Accepts every call; checks only what a real system would refuse outright.
class NullSystem : public SystemInterface
{
public:
    std::unique_ptr<RegistryKey> openKey(const std::u16string &) override { return nullptr; }
    std::unique_ptr<RegistryKey> createKey(const std::u16string &) override
    {
        return std::make_unique<NullKey>();
    }
    bool isDirectory(const std::u16string &) override { return false; }
    bool createDirectory(const std::u16string &) override { return true; }
    bool setAttributes(const std::u16string &, uint32_t) override { return true; }
    bool combinePath(const std::u16string &folder, const std::u16string &name, std::u16string *result) override
    {
        *result = folder + u"\\" + name;
        return result->size() < 260;
    }
    void deleteMatching(const std::u16string &pattern) override
    {
        if (pattern.size() < 3)
            abort();
    }
    bool writeProfileString(const std::u16string &, const std::u16string &, const std::u16string &,
                            const std::u16string &) override
    {
        return true;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    static const uint64_t codes[] = {DeleteValueRequest, CreateFolderRequest, EmptyBackupRequest,
                                     BackupVersionRequest};
    const uint64_t code = data[0] < 4 ? codes[data[0]] : data[0];
    const std::size_t length = size - 1;
    std::unique_ptr<unsigned char[]> buffer(length ? new unsigned char[length] : nullptr);
    if (length)
        std::memcpy(buffer.get(), data + 1, length);

    NullSystem system;
    RequestHandler handler(system, StartCode);
    handler.handshake(StartCode);
    handler.setProductNumber(7);
    handler.request(code, buffer.get(), length);
    return 0;
}
