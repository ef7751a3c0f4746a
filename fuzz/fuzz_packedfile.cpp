// The input is a physical packed file. The first byte picks the device
// (plain or scrambled), the read size and whether to seek and re-read.
#include "memoryfile.h"
#include "qpackedfile.h"
#include "qpackedscrambledfile.h"

#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t mode = data[0];
    MemoryFile file(data + 1, size - 1);
    if (file.fd() < 0)
        return 0;

    std::unique_ptr<QPackedFile> dev(mode & 1 ? new QPackedScrambledFile(QString())
                                             : new QPackedFile(QString()));
    if (!dev->open(file.fd(), QIODevice::ReadOnly))
        return 0;

    static const int chunks[] = { 1, 7, 4096, 70000 };
    const int chunk = chunks[(mode >> 1) & 3];
    QByteArray first;
    QByteArray buf(chunk, Qt::Uninitialized);
    qint64 n;
    int guard = 0;
    while ((n = dev->read(buf.data(), chunk)) > 0 && first.size() < (64 << 20) && ++guard < 1000000)
        first.append(buf.constData(), int(n));
    const bool failed = n < 0;

    if (mode & 8) {
        // A rewind must deliver the same bytes again.
        if (dev->seek(0)) {
            QByteArray second;
            while ((n = dev->read(buf.data(), chunk)) > 0 && second.size() < first.size() + chunk)
                second.append(buf.constData(), int(n));
            if (!failed && second != first)
                abort();
        }
    }
    if (mode & 16) {
        dev->seek(first.size() / 2);
        char c;
        if (dev->getChar(&c)) {
            dev->ungetChar(c);
            char d = 0;
            if (dev->getChar(&d) && d != c)
                abort();
        }
    }
    dev->close();
    return 0;
}
