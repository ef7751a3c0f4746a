#include "librarycomparison.h"

#include "scramble.h"

#include <QFile>
#include <QFileInfo>

#include <memory>

namespace {

// Where the installed bytes first differ from plain bytes scrambled at
// position, or size when they all match. One pass over both, writing
// nothing: the installed file's scrambling is computed, not stored.
qint64 firstDifference(const char *plain, const char *installed, qint64 size, quint64 position)
{
    const quint8 *table = Scramble::table().data();
    const auto *p = reinterpret_cast<const quint8 *>(plain);
    const auto *q = reinterpret_cast<const quint8 *>(installed);
    quint32 index = quint32((position + Scramble::K) & 0xFFFF);
    qint64 done = 0;
    while (done < size) {
        // A block that stays within one pass of the table: the loop below
        // then has no wrap in it and vectorises.
        const qint64 block = qMin<qint64>(qMin<qint64>(size - done, 0x10000 - index), 4096);
        const quint8 *t = table + index;
        quint8 differs = 0;
        for (qint64 i = 0; i < block; ++i)
            differs |= quint8(quint8((p[i] << 4) | (p[i] >> 4)) ^ t[i] ^ Scramble::M ^ q[i]);
        if (differs != 0) {
            for (qint64 i = 0;; ++i) {
                if (quint8(quint8((p[i] << 4) | (p[i] >> 4)) ^ t[i] ^ Scramble::M) != q[i])
                    return done + i;
            }
        }
        p += block;
        q += block;
        done += block;
        index = (index + quint32(block)) & 0xFFFF;
    }
    return size;
}

// Compares each entry with the installed file while the package is decoded.
class CompareHandler : public PackageWalk::Handler
{
public:
    CompareHandler(const QString &destination, QList<LibraryComparison::Finding> *findings, QStringList *entries)
        : m_destination(destination), m_findings(findings), m_entries(entries), m_installed(1024 * 1024, Qt::Uninitialized)
    {
    }

    bool beginEntry(const QString &path, qint64 size) override
    {
        m_path = path;
        m_size = size;
        m_differs = false;
        m_entries->append(path);
        m_file = std::make_unique<QFile>(m_destination + QLatin1Char('/') + path);
        if (!QFileInfo(m_file->fileName()).isFile() || !m_file->open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
            m_file.reset();
            LibraryComparison::Finding f;
            f.kind = LibraryComparison::Finding::Missing;
            f.path = path;
            m_findings->append(f);
        }
        return true;
    }

    bool entryData(char *data, qint64 size, qint64 offset) override
    {
        if (!m_file || m_differs)
            return true;
        if (m_installed.size() < size)
            m_installed.resize(int(size));
        char *installed = m_installed.data();
        qint64 got = 0;
        while (got < size) {
            // Straight into the buffer, in the walk's large chunks: the
            // system reads a file read in order ahead by itself.
            const qint64 n = m_file->read(installed + got, size - got);
            if (n <= 0)
                break;
            got += n;
        }
        const qint64 differs = firstDifference(data, installed, got, quint64(offset));
        if (differs < got)
            return damaged(offset + differs);
        if (got < size)
            return damaged(offset + got);
        return true;
    }

    bool endEntry() override
    {
        if (m_file && !m_differs && m_file->size() != m_size)
            damaged(m_size);
        m_file.reset();
        return true;
    }

private:
    bool damaged(qint64 offset)
    {
        m_differs = true;
        LibraryComparison::Finding f;
        f.kind = LibraryComparison::Finding::Damaged;
        f.path = m_path;
        f.offset = offset;
        m_findings->append(f);
        return true;
    }

    QString m_destination;
    QList<LibraryComparison::Finding> *m_findings;
    QStringList *m_entries;
    QByteArray m_installed;
    std::unique_ptr<QFile> m_file;
    QString m_path;
    qint64 m_size = 0;
    bool m_differs = false;
};

} // namespace

LibraryComparison::LibraryComparison(const InstallJob &job, const QString &destination)
    : m_walk(job), m_destination(destination)
{
}

PackageWalk::Result LibraryComparison::run(const std::function<bool()> &cancelled)
{
    m_findings.clear();
    m_entries.clear();
    CompareHandler handler(m_destination, &m_findings, &m_entries);
    return m_walk.run(handler, cancelled);
}
