/*
 * Recognises volume files by their first 376 bytes. isVolumeFile() reads those bytes straight into
 * a VolumeHeader, descramble() undoes the installed-file scrambling, and normalise() brings the
 * multi-byte fields into this machine's byte order. normalise() also clears the fields that older
 * tags do not have and answers whether the tag is a known one. The static_asserts pin the size and
 * offsets, because the struct is filled as raw bytes.
 */
#include "volumeheader.h"

#include "platform.h"
#include "scramble.h"

#include <QtEndian>

#include <cstddef>
#include <cstring>
#include <type_traits>

static_assert(sizeof(VolumeHeader) == VolumeHeader::Size, "the header is a 376-byte record");
static_assert(std::is_standard_layout<VolumeHeader>::value, "the header is read as raw bytes");
static_assert(offsetof(VolumeHeader, field16) == 16, "layout");
static_assert(offsetof(VolumeHeader, field40) == 40, "layout");
static_assert(offsetof(VolumeHeader, pad297) == 297, "layout");
static_assert(offsetof(VolumeHeader, field300) == 300, "layout");
static_assert(offsetof(VolumeHeader, fields308) == 308, "layout");
static_assert(offsetof(VolumeHeader, fields336) == 336, "layout");
static_assert(offsetof(VolumeHeader, marker) == 368, "layout");

namespace {

bool isOneOf(const QString &tag, std::initializer_list<const char *> tags)
{
    for (const char *t : tags) {
        if (tag == QLatin1String(t))
            return true;
    }
    return false;
}

} // namespace

VolumeHeader::VolumeHeader()
{
    // Zeroing the whole record, padding included, comes before the defaults: a fresh "MFS1.03"
    // header.
    std::memset(static_cast<void *>(this), 0, sizeof(*this));
    std::memcpy(tag, "MFS1.03", 8);
    byteOrderMark = ByteOrderMark;
    field28 = 0x00010000;
    field32 = 0x20000000;
    field36 = 29;
    field300 = 1;
    std::memcpy(marker, "V4LMASK", 8);
}

void VolumeHeader::descramble()
{
    // The last argument is 0 because the header sits at file position 0.
    Scramble::unscrambleInstalled(reinterpret_cast<char *>(this), Size, 0);
}

void VolumeHeader::swapByteOrder()
{
    for (quint32 *f : {&byteOrderMark, &field12, &field24, &field28, &field32, &field36,
                       &field300, &field304})
        *f = qbswap(*f);
    field16 = qbswap(field16);
    for (quint32 &f : fields308)
        f = qbswap(f);
    for (quint32 &f : fields336)
        f = qbswap(f);
}

bool VolumeHeader::normalise()
{
    // A mismatched mark means the writer used the other byte order, so every multi-byte field is
    // reversed.
    if (byteOrderMark != ByteOrderMark)
        swapByteOrder();
    // field36 is small in the right order; 29 read in the wrong order shows as 0x1D000000 and
    // swaps back to 29.
    if (field36 > 1000)
        field36 = qbswap(field36);
    // A mark still wrong after swapping means the bytes are not a header at all.
    if (byteOrderMark != ByteOrderMark)
        return false;

    const QString t = tagString();
    const bool older = isOneOf(t, {"MFS1.00", "MFS1.01", "MFS1.02"});
    // Tags "MFS1.00" to "MFS1.02" lack these fields, so whatever bytes sit there are cleared.
    if (older) {
        field12 = 0;
        std::memset(fields308, 0, sizeof(fields308));
    }
    // Up to "MFS1.03", fields336 counts only when the marker is present; "MFS1.04" keeps it either
    // way.
    if ((older || t == QLatin1String("MFS1.03")) && std::memcmp(marker, "V4LMASK", 7) != 0)
        std::memset(fields336, 0, sizeof(fields336));

    return older || isOneOf(t, {"MFS1.03", "MFS1.04"});
}

QString VolumeHeader::tagString() const
{
    // A tag with no zero byte uses all 8 characters.
    const void *zero = std::memchr(tag, 0, sizeof(tag));
    const int len = zero ? int(static_cast<const char *>(zero) - tag) : int(sizeof(tag));
    return QString::fromLatin1(tag, len);
}

bool isVolumeFile(const QString &path)
{
    // The scanner calls this for every file of every content folder: one open,
    // one read and one close, and only regular files are ever read.
    VolumeHeader h;
    if (Platform::readFileHead(path, reinterpret_cast<char *>(&h), VolumeHeader::Size) != VolumeHeader::Size)
        return false;
    h.descramble();
    return h.normalise();
}
