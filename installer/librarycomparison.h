#ifndef LIBRARYCOMPARISON_H
#define LIBRARYCOMPARISON_H

#include "installengine.h"
#include "packagewalk.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// Compares a library installed in a folder with its package while the
// package is decoded: each entry, scrambled as the engine would write it,
// against the installed file, chunk by chunk. Reads only. Containers decode
// in parallel and the next one ahead, as in the engine, and the comparison
// takes no more work than the engine's writing does (a read in place of a
// write, and the scrambling computed in the comparing pass), so that a check
// is no slower than the install; its memory is the install's and one buffer
// more.
class LibraryComparison
{
public:
    struct Finding
    {
        enum Kind { Missing, Damaged };
        Kind kind = Missing;
        QString path;          // relative, "/" separators
        qint64 offset = 0;     // first differing byte, for Damaged
    };

    LibraryComparison(const InstallJob &job, const QString &destination);

    void setContainerHandler(std::function<void(const QString &, const QString &)> handler)
    {
        m_walk.setContainerHandler(std::move(handler));
    }
    void setDecodingThreads(int threads) { m_walk.setDecodingThreads(threads); }
    PackageWalk::Result run(const std::function<bool()> &cancelled);
    QString errorString() const { return m_walk.errorString(); }

    // In package order.
    const QList<Finding> &findings() const { return m_findings; }
    // Every entry path of the package, in order.
    const QStringList &entries() const { return m_entries; }

private:
    PackageWalk m_walk;
    QString m_destination;
    QList<Finding> m_findings;
    QStringList m_entries;
};

#endif // LIBRARYCOMPARISON_H
