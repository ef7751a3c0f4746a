// Media paths "/DVDROM/<name>" served from the raw disc by RawFileEngine.
// First byte: bits 0-1 the disc in the drive (0: none, 3: not of the set),
// bit 2 a raw image cut short, bit 3 the name without the "/DVDROM/" prefix.
// Then the name up to a newline, then operations, two bytes each (kind,
// argument): reads, seeks, file information, and attempts to change, move or
// copy the file. Every byte outside a file's window is an 'X' on the images;
// none may ever be read, and the images must survive unchanged.
#include "fuzzsupport.h"
#include "rawfileengine.h"
#include "rawfileenginehandler.h"

#include <QFileInfo>

#include <cstring>
#include <memory>

namespace {

QByteArray g_images[2][2]; // [disc - 1][short]
QByteArray g_raw;          // the image path the locator reports
int g_disc = 0;

int locator(char *rawPath, int size)
{
    qstrncpy(rawPath, g_raw.constData(), uint(size));
    return g_disc;
}

// A sparse image: everything around the disc's windows is 'X', the windows
// hold 'W' at both ends (zeros between). Windows may lie closer together than
// the marks are long, so the marks go first and the windows' ends over them.
void writeImage(const QString &path, int disc, bool cut)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        FuzzSupport::fail("cannot write an image");
    const QByteArray x(64, 'X'), w(64, 'W');
    qint64 end = 0;
    for (const RawFileEngine::TableRow &row : RawFileEngine::fileTable()) {
        if (row.disc != disc)
            continue;
        if (row.offset >= 64) {
            f.seek(row.offset - 64);
            f.write(x);
        }
        f.seek(row.offset + row.size);
        f.write(x);
        end = qMax(end, row.offset + row.size + 64);
    }
    for (const RawFileEngine::TableRow &row : RawFileEngine::fileTable()) {
        if (row.disc != disc)
            continue;
        const int n = int(qMin<qint64>(64, row.size));
        f.seek(row.offset);
        f.write(w.left(n));
        f.seek(row.offset + row.size - n);
        f.write(w.left(n));
    }
    f.resize(cut ? end / 2 + 1000 : end);
}

qint64 number(const uint8_t *p)
{
    return qint64(p[0]) * 7919 * 4096 + qint64(p[1]) * 1021;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzSupport::initialise();
    for (int disc = 1; disc <= 2; ++disc) {
        for (int cut = 0; cut < 2; ++cut) {
            const QString path = FuzzSupport::scratch().path()
                                 + QStringLiteral("/disc%1%2.iso").arg(disc).arg(cut ? "-cut" : "");
            writeImage(path, disc, cut);
            g_images[disc - 1][cut] = QFile::encodeName(path);
        }
    }
    RawFileEngineHandler::setDiscLocator(locator);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    static RawFileEngineHandler handler;
    const uint8_t mode = data[0];
    g_disc = mode & 3;
    g_raw = g_images[g_disc == 2 ? 1 : 0][(mode >> 2) & 1];

    const QByteArray rest = FuzzSupport::bytes(data + 1, size - 1);
    const int newline = rest.indexOf('\n');
    const QByteArray name = newline < 0 ? rest.left(64) : rest.left(qMin(newline, 64));
    const QByteArray ops = newline < 0 ? QByteArray() : rest.mid(newline + 1, 64);
    const QString path = ((mode & 8) ? QString() : QStringLiteral("/DVDROM/")) + QString::fromUtf8(name);
    const QString scratchCopy = FuzzSupport::scratch().path() + QStringLiteral("/copy");

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const bool claimed = path.startsWith(QLatin1String("/DVDROM/")) && g_disc >= 1;
    char buffer[70000];
    for (int i = 0; i + 1 < ops.size(); i += 2) {
        const auto *op = reinterpret_cast<const uint8_t *>(ops.constData() + i);
        switch (op[0] % 6) {
        case 0: {
            const qint64 n = file.read(buffer, qint64(op[1]) * 271);
            if (claimed && n > 0 && std::memchr(buffer, 'X', size_t(n)))
                FuzzSupport::fail("a read reached outside the file's window");
            break;
        }
        case 1:
            file.seek(number(op) * ((op[0] & 0x80) ? -1 : 1));
            break;
        case 2: {
            const QFileInfo info(path);
            (void)info.exists();
            (void)info.size();
            (void)info.isDir();
            (void)info.lastModified();
            break;
        }
        case 3: {
            // The engine opens a claimed file read-only whatever was asked.
            QFile other(path);
            if (claimed && other.open(QIODevice::ReadWrite)) {
                other.write("Z", 1);
                if (other.flush())
                    FuzzSupport::fail("a media file was written");
            }
            break;
        }
        case 4:
            if (claimed && (QFile::rename(path, scratchCopy) || QFile::remove(path) || QFile::resize(path, 1)))
                FuzzSupport::fail("a media file was moved, removed or cut");
            break;
        default:
            QFile::remove(scratchCopy);
            (void)QFile::copy(path, scratchCopy);
            break;
        }
        // As with any file, a seek past the end is allowed; reads there give nothing.
        if (file.pos() < 0)
            FuzzSupport::fail("a negative position");
    }
    for (const QByteArray &image : {g_images[0][0], g_images[1][0]}) {
        if (!QFileInfo::exists(QFile::decodeName(image)))
            FuzzSupport::fail("an image is gone");
    }
    return 0;
}
