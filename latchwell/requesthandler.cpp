/*
 * Decodes and carries out requests for the elevated helper. Requests are ignored until a handshake
 * with the right start code unlocks the handler and a product number other than -1 is set.
 * Handshakes stop having any effect once a product number is set, or after too many wrong codes.
 * parseRequest turns each WM_COPYDATA payload into up to three fixed-size UTF-16 fields and a
 * 32-bit number, and the code chooses a registry, folder or settings-file operation done through
 * the SystemInterface.
 */
#include "requesthandler.h"

#include <algorithm>
#include <cstring>

namespace Latchwell {

namespace {

constexpr int32_t NoProductNumber = -1;

// Reads one text field. The data may be unaligned and come from another
// process, so it is copied byte by byte and never scanned past its field.
bool readText(const unsigned char *field, std::u16string *text)
{
    text->clear();
    for (std::size_t i = 0; i < FieldCharacters; ++i) {
        // Characters are little-endian byte pairs; a field with no NUL within FieldCharacters
        // characters is refused as a whole.
        const char16_t c = char16_t(field[2 * i] | (field[2 * i + 1] << 8));
        if (c == 0)
            return true;
        text->push_back(c);
    }
    return false;
}

char16_t foldAscii(char16_t c)
{
    // Only A to Z are folded, so the matches against "hidden" and "archive" ignore ASCII letter
    // case and nothing more.
    return (c >= u'A' && c <= u'Z') ? char16_t(c - u'A' + u'a') : c;
}

bool containsIgnoringCase(const std::u16string &text, const std::u16string &word)
{
    const auto it = std::search(text.begin(), text.end(), word.begin(), word.end(),
                                [](char16_t a, char16_t b) { return foldAscii(a) == foldAscii(b); });
    return it != text.end();
}

struct FieldUse
{
    bool first, second, third;
};

FieldUse fieldsUsedBy(uint64_t code)
{
    // Unknown codes fall to the default and have all three fields read, in line with request
    // sending them to writeValue.
    switch (code) {
    case DeleteValueRequest:
    case CreateFolderRequest:
        return {true, true, false};
    case EmptyBackupRequest:
        return {false, true, false};
    case BackupVersionRequest:
        return {false, true, true};
    default:
        return {true, true, true};
    }
}

} // namespace

bool parseRequest(uint64_t code, const void *data, std::size_t size, Request *request)
{
    *request = Request();
    // The size must cover the whole layout even when some fields are unused; a short or null
    // payload leaves an empty Request and returns false, which request answers with
    // MalformedRequest.
    if (!data || size < RequestSize)
        return false;
    const auto *bytes = static_cast<const unsigned char *>(data);
    // A field the request does not use may hold anything the caller left in it.
    const FieldUse use = fieldsUsedBy(code);
    if (use.first && !readText(bytes, &request->first))
        return false;
    if (use.second && !readText(bytes + FieldBytes, &request->second))
        return false;
    if (use.third && !readText(bytes + 2 * FieldBytes, &request->third))
        return false;
    const unsigned char *n = bytes + NumberOffset;
    // The number is built little-endian from single bytes, so no alignment is needed, and its four
    // bytes are then copied into the number field.
    const uint32_t number = uint32_t(n[0]) | uint32_t(n[1]) << 8 | uint32_t(n[2]) << 16 | uint32_t(n[3]) << 24;
    std::memcpy(&request->number, &number, sizeof number);
    return true;
}

RequestHandler::RequestHandler(SystemInterface &system, uint64_t startCode)
    : m_system(system), m_startCode(startCode)
{
}

int32_t RequestHandler::handshake(uint64_t code)
{
    // A wrong code is counted but never clears an earlier unlock.
    if (m_productNumber != NoProductNumber || m_wrongHandshakes >= MaxWrongHandshakes)
        return Done;
    if (code == m_startCode)
        m_unlocked = true;
    else
        ++m_wrongHandshakes;
    return Done;
}

int32_t RequestHandler::setProductNumber(uint64_t number)
{
    // The number travels in a WPARAM; a 32-bit caller's -1 arrives as
    // 0xFFFFFFFF and a 64-bit caller's as all ones, and both mean "none".
    if (m_unlocked)
        m_productNumber = int32_t(uint32_t(number & 0xFFFFFFFFu));
    return Done;
}

int32_t RequestHandler::request(uint64_t code, const void *data, std::size_t size)
{
    // A locked helper answers without looking at the data at all.
    if (!m_unlocked || m_productNumber == NoProductNumber)
        return Done;

    Request r;
    if (!parseRequest(code, data, size, &r))
        return MalformedRequest;

    // Any code other than these four is a value write.
    switch (code) {
    case BackupVersionRequest:
        return writeBackupVersion(r);
    case EmptyBackupRequest:
        return emptyBackup(r);
    case CreateFolderRequest:
        return createFolder(r);
    case DeleteValueRequest:
        return deleteValue(r);
    default:
        return writeValue(r);
    }
}

std::unique_ptr<RegistryKey> RequestHandler::openOrCreateKey(const std::u16string &path)
{
    // An existing key is opened first, and only a missing one is created, even for deleteValue.
    // When both calls give null, the caller returns KeyUnavailable.
    if (auto key = m_system.openKey(path))
        return key;
    return m_system.createKey(path);
}

int32_t RequestHandler::writeValue(const Request &r)
{
    const auto key = openOrCreateKey(r.first);
    if (!key)
        return KeyUnavailable;
    // An empty third field selects a DWORD write of the number under the name in the second field;
    // otherwise the third field is written as a string value.
    const bool ok = r.third.empty() ? key->setDword(r.second, uint32_t(r.number))
                                    : key->setString(r.second, r.third);
    return ok ? Done : WriteValueFailed;
}

int32_t RequestHandler::deleteValue(const Request &r)
{
    const auto key = openOrCreateKey(r.first);
    if (!key)
        return KeyUnavailable;
    return key->deleteValue(r.second) ? Done : DeleteValueFailed;
}

int32_t RequestHandler::createFolder(const Request &r)
{
    // An existing folder is reported before anything else happens, so its attributes are left
    // unchanged.
    if (m_system.isDirectory(r.second))
        return FolderExists;
    if (!m_system.createDirectory(r.second))
        return CreateFolderFailed;
    // The first field is a flag text: one containing both "hidden" and "archive" in any ASCII case
    // sets both bits, and a non-empty text with neither sets the attributes to 0.
    if (r.first.empty())
        return Done;
    uint32_t attributes = 0;
    if (containsIgnoringCase(r.first, u"hidden"))
        attributes |= HiddenAttribute;
    if (containsIgnoringCase(r.first, u"archive"))
        attributes |= ArchiveAttribute;
    return m_system.setAttributes(r.second, attributes) ? Done : SetAttributesFailed;
}

int32_t RequestHandler::emptyBackup(const Request &r)
{
    // The caller is told nothing about the backup folder; a path too long to
    // combine simply leaves everything as it is.
    std::u16string folder;
    if (!m_system.combinePath(r.second, u"-Backup-", &folder))
        return Done;
    // The results of this call and of the delete are not checked, and the answer is Done either
    // way.
    m_system.setAttributes(folder, NormalAttribute | ArchiveAttribute);
    std::u16string pattern;
    if (m_system.combinePath(folder, u"*.*", &pattern))
        m_system.deleteMatching(pattern);
    return Done;
}

int32_t RequestHandler::writeBackupVersion(const Request &r)
{
    // The second and third fields are passed through unchanged; the first is never read, as
    // fieldsUsedBy specifies for this code.
    return m_system.writeProfileString(u"Backup", u"Version", r.second, r.third) ? Done
                                                                                 : WriteSettingFailed;
}

} // namespace Latchwell
