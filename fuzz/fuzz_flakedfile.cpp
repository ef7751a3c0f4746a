// The input follows the fixed stream header as a FLAC stream, is packed into an
// in-memory container, and is read back through QFlakedFile. With the first
// byte 0 the rest is instead a payload that must survive a round trip.
#include "memoryfile.h"
#include "qflacio.h"
#include "qflakedfile.h"
#include "qpackedscrambledfile.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>

namespace {

bool pack(int fd, const QByteArray &stream)
{
    QPackedScrambledFile inner(QString{});
    return inner.open(fd, QIODevice::WriteOnly) && inner.write(stream) == stream.size() && inner.finish();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const int fd = memfd_create("container", 0);
    if (fd < 0)
        return 0;
    const QByteArray rest(reinterpret_cast<const char *>(data + 1), int(size - 1));

    if (data[0] == 0) {
        {
            QFlakedFile out{ QString() };
            if (!out.open(fd, QIODevice::WriteOnly) || out.write(rest) != rest.size() || !out.finish())
                abort();
        }
        lseek(fd, 0, SEEK_SET);
        QFlakedFile in{ QString() };
        if (!in.open(fd, QIODevice::ReadOnly))
            abort();
        const QByteArray back = in.readAll();
        const QByteArray expected = rest + QByteArray((4 - rest.size() % 4) % 4, '\0');
        if (back != expected)
            abort();
    } else {
        if (pack(fd, QFLACIO::streamHeader() + rest)) {
            lseek(fd, 0, SEEK_SET);
            QFlakedFile in{ QString() };
            if (in.open(fd, QIODevice::ReadOnly)) {
                char buf[65536];
                const int chunk = 1 + data[0] * 97;
                qint64 total = 0;
                while (in.read(buf, chunk) > 0 && total < (64 << 20))
                    total += chunk;
            }
        }
    }
    close(fd);
    return 0;
}
