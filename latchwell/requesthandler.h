#ifndef REQUESTHANDLER_H
#define REQUESTHANDLER_H

#include "systeminterface.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace Latchwell {

// Window messages of the protocol (numbers as the caller sends them).
constexpr unsigned int DestroyMessage = 2;        // WM_DESTROY
constexpr unsigned int CopyDataMessage = 74;      // WM_COPYDATA
constexpr unsigned int HandshakeMessage = 1125;   // WM_USER + 101
constexpr unsigned int ProductNumberMessage = 1126; // WM_USER + 102

// Request codes, carried in COPYDATASTRUCT::dwData. Any other code writes a value.
constexpr uint64_t DeleteValueRequest = 1004;
constexpr uint64_t CreateFolderRequest = 1009;
constexpr uint64_t EmptyBackupRequest = 1011;
constexpr uint64_t BackupVersionRequest = 1012;

// Answers to a request, returned as the message result.
enum Result : int32_t {
    Done = 0,
    MalformedRequest = 10,      // data shorter than the layout, or a text it needs is unterminated
    KeyUnavailable = 11,
    WriteValueFailed = 12,
    DeleteValueFailed = 13,
    CreateFolderFailed = 15,
    SetAttributesFailed = 17,
    FolderExists = 18,
    WriteSettingFailed = 19,
};

// Request buffer layout: three UTF-16LE texts of 256 characters each, NUL
// terminated within their field, then a little-endian 32-bit number.
constexpr std::size_t FieldCharacters = 256;
constexpr std::size_t FieldBytes = FieldCharacters * 2;
constexpr std::size_t NumberOffset = 3 * FieldBytes;
constexpr std::size_t RequestSize = NumberOffset + 4;

// Wrong start codes accepted before handshakes are refused for good. The
// code is six digits, which a process that may send us messages could
// otherwise simply count through; a genuine caller never sends a wrong one.
constexpr int MaxWrongHandshakes = 3;

constexpr uint32_t HiddenAttribute = 0x2;
constexpr uint32_t ArchiveAttribute = 0x20;
constexpr uint32_t NormalAttribute = 0x80;

struct Request
{
    std::u16string first;
    std::u16string second;
    std::u16string third;
    int32_t number = 0;
};

// Decodes the fields that requests with this code use. Only `size` bytes of
// `data` are ever read. False when the data is shorter than the full layout or
// a text field the request needs has no NUL within its 256 characters.
bool parseRequest(uint64_t code, const void *data, std::size_t size, Request *request);

// The lock state and the request dispatch of the helper window. Single
// threaded: the window procedure calls it for each message in turn.
class RequestHandler
{
public:
    RequestHandler(SystemInterface &system, uint64_t startCode);

    int32_t handshake(uint64_t code);
    int32_t setProductNumber(uint64_t number);
    int32_t request(uint64_t code, const void *data, std::size_t size);

    bool isUnlocked() const { return m_unlocked; }
    int32_t productNumber() const { return m_productNumber; }

private:
    int32_t writeValue(const Request &r);
    int32_t deleteValue(const Request &r);
    int32_t createFolder(const Request &r);
    int32_t emptyBackup(const Request &r);
    int32_t writeBackupVersion(const Request &r);
    std::unique_ptr<RegistryKey> openOrCreateKey(const std::u16string &path);

    SystemInterface &m_system;
    const uint64_t m_startCode;
    bool m_unlocked = false;
    int m_wrongHandshakes = 0;
    int32_t m_productNumber = -1;
};

} // namespace Latchwell

#endif // REQUESTHANDLER_H
