// Package data files as the installer opens them: FLAC inside the packed,
// scrambled layer. First byte bit 0: write the rest through
// QPackedScrambledFile here, so that the fuzzer shapes the FLAC stream itself.
#include "fuzzsupport.h"
#include "qflakedfile.h"
#include "qpackedscrambledfile.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzSupport::initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray rest = FuzzSupport::bytes(data + 1, size - 1);
    const QString path = FuzzSupport::scratch().path() + QStringLiteral("/flaked");
    if (data[0] & 1) {
        QPackedScrambledFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(rest) != rest.size() || !out.finish())
            FuzzSupport::fail("cannot write the scratch file");
    } else if (!FuzzSupport::writeFile(path, rest)) {
        FuzzSupport::fail("cannot write the scratch file");
    }

    QFlakedFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    // A FLAC frame of constant samples decodes to far more than its size;
    // stop well before the output alone would matter.
    constexpr qint64 Limit = 64 * 1024 * 1024;
    qint64 total = 0;
    char buffer[16384];
    for (;;) {
        const qint64 got = file.read(buffer, (data[0] & 2) ? 3 : qint64(sizeof buffer));
        if (got <= 0 || (total += got) >= Limit)
            break;
    }
    file.finish();
    return 0;
}
