// Installed files as the content-folder manager meets them while scanning:
// isVolumeFile() on a file holding the input, and the header record itself.
// First byte bit 0: scramble the rest here as an installed file is, so that
// the fuzzer shapes the plain header.
#include "fuzzsupport.h"
#include "scramble.h"
#include "volumeheader.h"

#include <cstring>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzSupport::initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    QByteArray content = FuzzSupport::bytes(data + 1, size - 1);
    if (data[0] & 1)
        Scramble::scrambleInstalled(content.data(), content.size(), 0);

    const QString path = FuzzSupport::scratch().path() + QStringLiteral("/volume");
    if (!FuzzSupport::writeFile(path, content))
        FuzzSupport::fail("cannot write the scratch file");
    const bool volume = isVolumeFile(path);

    VolumeHeader header;
    std::memcpy(static_cast<void *>(&header), content.constData(),
                size_t(qMin<qsizetype>(content.size(), sizeof header)));
    header.descramble();
    const bool normalised = header.normalise();
    (void)header.tagString();
    if (content.size() >= VolumeHeader::Size && normalised != volume)
        FuzzSupport::fail("isVolumeFile() and normalise() disagree");
    return 0;
}
