#include "rawfileengine.h"

#include <QVector>

constexpr const char RawFileEngine::MediaPrefix[];

namespace {

constexpr qint64 Sector = 2048;

constexpr qint64 alignToSector(qint64 offset)
{
    return (offset + Sector - 1) / Sector * Sector;
}

QVector<RawFileEngine::TableRow> makeFileTable()
{
    // The two-disc set: the package description and four containers on the
    // first disc, four containers on the second. Files follow each other from
    // sector 288, each starting on a sector boundary.
    struct Entry { int disc; const char *name; qint64 size; };
    static const Entry entries[] = {
        { 1, "package.info", 2847 },
        { 1, "dornwick1.dat", 1047528413 },
        { 1, "dornwick2.dat", 1046991802 },
        { 1, "dornwick3.dat", 1048207755 },
        { 1, "dornwick4.dat", 1044873116 },
        { 2, "dornwick5.dat", 1048011290 },
        { 2, "dornwick6.dat", 1047338467 },
        { 2, "dornwick7.dat", 1045729981 },
        { 2, "dornwick8.dat", 598314207 },
    };
    QVector<RawFileEngine::TableRow> rows;
    qint64 next[3] = { 0, 288 * Sector, 288 * Sector };
    for (const Entry &e : entries) {
        rows.append({ e.disc, e.name, next[e.disc], e.size });
        next[e.disc] = alignToSector(next[e.disc] + e.size);
    }
    return rows;
}

} // namespace

const QVector<RawFileEngine::TableRow> &RawFileEngine::fileTable()
{
    // Filled once, on first use, safely from any thread.
    static const QVector<TableRow> table = makeFileTable();
    return table;
}

RawFileEngine::RawFileEngine(int disc, const QString &rawDiscPath, const QString &fileName)
    : QFSFileEngine(rawDiscPath)
    , m_mediaPath(QLatin1String(MediaPrefix) + fileName)
{
    for (const TableRow &row : fileTable()) {
        if (row.disc == disc && fileName.compare(QLatin1String(row.fileName), Qt::CaseInsensitive) == 0) {
            m_windowOffset = row.offset;
            m_windowSize = row.size;
            break;
        }
    }
}

RawFileEngine::~RawFileEngine() = default;

bool RawFileEngine::open(QIODevice::OpenMode openMode)
{
    Q_UNUSED(openMode)
    // Read-only whatever was asked: a claimed file is never written. (Qt's own
    // engine works unbuffered only; QFile buffers above it.)
    if (!QFSFileEngine::open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return false;
    seek(0);
    return true;
}

qint64 RawFileEngine::size() const
{
    return m_windowSize;
}

qint64 RawFileEngine::pos() const
{
    return QFSFileEngine::pos() - m_windowOffset;
}

bool RawFileEngine::seek(qint64 pos)
{
    if (pos < 0)
        return false;
    if (pos > m_windowSize)
        pos = m_windowSize;
    return QFSFileEngine::seek(m_windowOffset + pos);
}

QString RawFileEngine::fileName(FileName type) const
{
    switch (type) {
    case BaseName:
        return m_mediaPath.mid(MediaPrefixLength);
    case PathName:
    case AbsolutePathName:
    case CanonicalPathName:
        return QLatin1String(MediaPrefix);
    default:
        return m_mediaPath;
    }
}

qint64 RawFileEngine::read(char *data, qint64 maxlen)
{
    const qint64 at = pos();
    // A raw position before the window (or unknown) would read outside it.
    if (at < 0)
        return -1;
    const qint64 n = qMin(maxlen, m_windowSize - at);
    if (n <= 0)
        return 0;
    return QFSFileEngine::read(data, n);
}

qint64 RawFileEngine::write(const char *data, qint64 len)
{
    Q_UNUSED(data)
    Q_UNUSED(len)
    return 0;
}

bool RawFileEngine::extension(Extension extension, const ExtensionOption *option, ExtensionReturn *output)
{
    if (extension == AtEndExtension)
        return pos() >= m_windowSize;
    // Mapping would address the raw disc, not the window.
    if (extension == MapExtension || extension == UnMapExtension)
        return false;
    return QFSFileEngine::extension(extension, option, output);
}

bool RawFileEngine::supportsExtension(Extension extension) const
{
    switch (extension) {
    case AtEndExtension:
        return true;
    case MapExtension:
    case UnMapExtension:
    case FastReadLineExtension:   // reads past the window through stdio
        return false;
    default:
        return QFSFileEngine::supportsExtension(extension);
    }
}

bool RawFileEngine::remove() { return false; }
// QFile::copy falls back to reading the window through this engine.
bool RawFileEngine::copy(const QString &) { return false; }
bool RawFileEngine::cloneTo(QAbstractFileEngine *) { return false; }
bool RawFileEngine::rename(const QString &) { return false; }
bool RawFileEngine::renameOverwrite(const QString &) { return false; }
bool RawFileEngine::link(const QString &) { return false; }
bool RawFileEngine::setSize(qint64) { return false; }
bool RawFileEngine::setPermissions(uint) { return false; }
bool RawFileEngine::setFileTime(const QDateTime &, FileTime) { return false; }
