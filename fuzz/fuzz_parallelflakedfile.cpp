// The input follows the fixed stream header as a FLAC stream and is packed into
// a container file. The parallel reader must read it exactly as QFlakedFile
// does: the same bytes, and a failure exactly where QFlakedFile fails. Forged
// frame boundaries, damage at every layer and streams of another shape all
// come this way.
#include "fuzzsupport.h"
#include "parallelflakedfile.h"
#include "qflacio.h"
#include "qflakedfile.h"
#include "qpackedscrambledfile.h"

namespace {

struct Reading
{
    QByteArray bytes;
    bool failed = false;
};

Reading readAll(QIODevice &device, int chunk)
{
    Reading r;
    if (!device.open(QIODevice::ReadOnly)) {
        r.failed = true;
        return r;
    }
    QByteArray buf(chunk, Qt::Uninitialized);
    for (;;) {
        const qint64 n = device.read(buf.data(), chunk);
        if (n < 0) {
            r.failed = true;
            break;
        }
        if (n == 0 && device.atEnd())
            break;
        r.bytes.append(buf.constData(), int(n));
        if (r.bytes.size() > (64 << 20))
            break;
    }
    return r;
}

FrameDecoderPool &pool()
{
    static FrameDecoderPool threads(3);
    return threads;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzSupport::initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QString path = FuzzSupport::scratch().path() + QStringLiteral("/container.dat");
    {
        QPackedScrambledFile out(path);
        const QByteArray stream = QFLACIO::streamHeader() + FuzzSupport::bytes(data + 1, size - 1);
        if (!out.open(QIODevice::WriteOnly) || out.write(stream) != stream.size() || !out.finish())
            return 0;
    }
    const int chunk = 1 + data[0] * 257;
    QFlakedFile serial(path);
    const Reading expected = readAll(serial, chunk);
    ParallelFlakedFile parallel(path, &pool());
    const Reading got = readAll(parallel, chunk);
    if (got.failed != expected.failed)
        FuzzSupport::fail("the parallel reader and QFlakedFile disagree on a failure");
    if (got.bytes != expected.bytes)
        FuzzSupport::fail("the parallel reader delivered other bytes than QFlakedFile");
    return 0;
}
