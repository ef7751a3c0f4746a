// Packed and packed-scrambled files (the deflate layer of package data files).
// First byte: bit 0 reads through QPackedScrambledFile, bit 1 scrambles the
// rest here first (so that the fuzzer shapes the packed stream), bit 2 reads
// byte by byte with getChar() instead of in blocks.
#include "fuzzsupport.h"
#include "qpackedfile.h"
#include "qpackedscrambledfile.h"
#include "scramble.h"

#include <memory>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzSupport::initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t mode = data[0];
    QByteArray physical = FuzzSupport::bytes(data + 1, size - 1);
    if (mode & 2)
        Scramble::scramblePhysical(physical.data(), physical.size(), 0);

    const QString path = FuzzSupport::scratch().path() + QStringLiteral("/packed");
    if (!FuzzSupport::writeFile(path, physical))
        FuzzSupport::fail("cannot write the scratch file");

    std::unique_ptr<QPackedFile> file;
    if (mode & 1)
        file = std::make_unique<QPackedScrambledFile>(path);
    else
        file = std::make_unique<QPackedFile>(path);
    if (!file->open(QIODevice::ReadOnly))
        return 0;

    // Deflate may expand about a thousandfold; stop well before that matters.
    constexpr qint64 Limit = 64 * 1024 * 1024;
    qint64 total = 0;
    if (mode & 4) {
        char c;
        while (total < Limit && file->getChar(&c))
            ++total;
    } else {
        char buffer[16384];
        for (;;) {
            const qint64 got = file->read(buffer, sizeof buffer);
            if (got <= 0 || (total += got) >= Limit)
                break;
        }
    }
    if (file->pos() < 0)
        FuzzSupport::fail("negative position after reading");
    file->finish();
    return 0;
}
