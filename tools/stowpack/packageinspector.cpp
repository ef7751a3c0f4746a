/*
 * Checks a built package the way an installer reads it. loadDescription() reads package.info and
 * checks its lists and container sizes. inspect() looks for each container, first in the folder of
 * package.info and then in the following numbered folders. It walks the containers in order
 * through one ContainerWalker, so entries that span containers are followed. Once a container
 * cannot be found or walked, later ones are only read for length by countContainer(). inspect()
 * returns true only when no problem was recorded, and progress is reported against the sum of the
 * container sizes.
 */
#include "packageinspector.h"

#include "containerwalker.h"
#include "qflakedfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QString tr(const char *text) { return QCoreApplication::translate("PackageInspector", text); }
QString native(const QString &path) { return QDir::toNativeSeparators(path); }

constexpr qint64 Chunk = 1024 * 1024;

} // namespace

PackageInspector::PackageInspector(const QString &packageInfoPath)
    : m_infoPath(packageInfoPath)
{
    // The search starts in the folder that holds package.info; findContainer may move it on to a
    // later disc folder.
    m_mediaFolder = QFileInfo(packageInfoPath).absolutePath();
}

QString PackageInspector::pathProblem(const QString &path)
{
    return ContainerWalker::pathProblem(path);
}

bool PackageInspector::loadDescription()
{
    m_problems.clear();
    QFile file(m_infoPath);
    if (!file.open(QIODevice::ReadOnly)) {
        problem(tr("Cannot open %1: %2").arg(native(m_infoPath), file.errorString()));
        return false;
    }
    const QByteArray bytes = file.readAll();
    // A multi-folder index is recognised by its first bytes before any parsing is tried.
    if (bytes.startsWith("SUBDIR")) {
        problem(tr("%1 is a multi-folder index, not a package description").arg(native(m_infoPath)));
        return false;
    }
    switch (PackageDescription::read(bytes, &m_description)) {
    case PackageDescription::Ok:
        break;
    case PackageDescription::EmptyEnvelope:
        problem(tr("package.info is incomplete or not compressed"));
        return false;
    case PackageDescription::UnknownVersion:
        problem(tr("package.info has the unknown format version \"%1\"").arg(m_description.formatVersion));
        return false;
    case PackageDescription::Truncated:
        problem(tr("package.info ends before its closing flag"));
        return false;
    }
    // The installer refuses a closing flag of 0, so such a description fails even though it
    // parsed.
    if (m_description.closingFlag == 0) {
        problem(tr("package.info has a closing flag of 0; the installer refuses it"));
        return false;
    }
    if (!m_description.listsConsistent()) {
        problem(tr("package.info lists %1 disc names, %2 container files and %3 container sizes")
                    .arg(m_description.discNames.size())
                    .arg(m_description.containerFiles.size())
                    .arg(m_description.containerSizes.size()));
        return false;
    }
    // The sum of the declared sizes is the progress denominator; a negative size stops loading
    // before it is added.
    m_total = 0;
    for (int i = 0; i < m_description.containerSizes.size(); ++i) {
        const qint64 size = m_description.containerSizes.at(i);
        if (size < 0) {
            problem(tr("package.info gives container %1 the negative size %2")
                        .arg(m_description.containerFiles.at(i))
                        .arg(size));
            return false;
        }
        m_total += size;
    }
    return true;
}

bool PackageInspector::findContainer(int index, QString *path)
{
    QString relative = m_description.containerFiles.at(index);
    // Backslashes become '/' so that Windows-style names resolve here.
    relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString here = m_mediaFolder + QLatin1Char('/') + relative;
    if (ContainerWalker::canOpenContainer(here)) {
        *path = here;
        return true;
    }
    // The installer tries the next numbered folder, then asks for the disc.
    // Further folders are searched too so that one missing container does not
    // hide the rest, but finding one there is a problem of its own.
    QString folder = m_mediaFolder;
    // Up to 20 numbered folders after the current one are tried, and an empty name from
    // nextNumberedFolder ends the search. Only step 1 matches the installer's own search, so a
    // find at a later step is recorded as a problem. m_mediaFolder then moves along, so the next
    // container is looked for from there.
    for (int step = 1; step <= 20; ++step) {
        folder = ContainerWalker::nextNumberedFolder(folder);
        if (folder.isEmpty())
            break;
        const QString candidate = folder + QLatin1Char('/') + relative;
        if (ContainerWalker::canOpenContainer(candidate)) {
            if (step > 1)
                problem(tr("Container %1 is in %2; the installer looks for it only in %3 and %4, and asks for the disc")
                            .arg(native(relative), native(folder), native(m_mediaFolder),
                                 native(ContainerWalker::nextNumberedFolder(m_mediaFolder))));
            m_mediaFolder = folder;
            *path = candidate;
            return true;
        }
    }
    return false;
}

bool PackageInspector::inspect()
{
    if (!loadDescription())
        return false;
    m_entries.clear();
    m_containerPaths.clear();
    m_done = 0;
    // Reset on each run, because findContainer may have moved it during an earlier inspect().
    m_mediaFolder = QFileInfo(m_infoPath).absolutePath();

    // The same walk as the installer's, so that verify passes exactly the
    // packages that install. After the first problem the entry boundaries are
    // lost; the later containers are still decoded and counted.
    ContainerWalker walker(m_description.containerFiles, m_description.containerSizes);
    bool inSync = true;
    const int count = m_description.containerFiles.size();
    for (int i = 0; i < count; ++i) {
        if (m_cancel && m_cancel->load()) {
            problem(tr("Interrupted"));
            return false;
        }
        QString path;
        if (!findContainer(i, &path)) {
            problem(tr("Container %1 of %2 not found")
                        .arg(native(m_description.containerFiles.at(i)), m_description.discNames.at(i)));
            loseTrack(&inSync, i);
            // An empty path keeps m_containerPaths aligned by index with containerFiles.
            m_containerPaths.append(QString());
            continue;
        }
        m_containerPaths.append(path);
        if (inSync) {
            if (!walkContainer(i, path, &walker))
                loseTrack(&inSync, i);
        } else {
            countContainer(i, path);
        }
    }
    // If an entry is still open after the last container, the rest of its bytes do not exist
    // anywhere in the package.
    if (inSync && walker.inEntry())
        problem(tr("%1 lacks its last %2 bytes: the last container ends inside it")
                    .arg(native(m_entries.isEmpty() ? QString() : m_entries.last().path))
                    .arg(walker.entryRemaining()));
    return m_problems.isEmpty();
}

void PackageInspector::loseTrack(bool *inSync, int index)
{
    // Where the entries of later containers begin depends on what this one
    // held; from here on only the containers themselves can be checked.
    if (*inSync && index + 1 < m_description.containerFiles.size())
        problem(tr("Entries after %1 cannot be checked").arg(native(m_description.containerFiles.at(index))));
    *inSync = false;
}

void PackageInspector::addProgress(qint64 n)
{
    m_done += n;
    if (m_progress)
        m_progress(m_done, m_total);
}

bool PackageInspector::walkContainer(int index, const QString &fileName, ContainerWalker *walker)
{
    const QString name = native(m_description.containerFiles.at(index));
    auto in = std::make_unique<QFlakedFile>(fileName);
    if (!in->open(QIODevice::ReadOnly)) {
        problem(tr("%1: cannot be opened as a package data file").arg(name));
        return false;
    }
    // The walker takes ownership of the opened file.
    walker->beginContainer(std::move(in), fileName);
    QByteArray &buffer = m_buffer;
    // The buffer is kept in m_buffer and reused across containers, so it is allocated only once.
    if (buffer.size() != int(Chunk))
        buffer = QByteArray(int(Chunk), Qt::Uninitialized);
    // As in the installer: a header is read right after opening a container
    // unless a file runs on into it, and after that only while the container
    // still owes data bytes.
    bool opened = true;
    for (;;) {
        if (m_cancel && m_cancel->load())
            return false;
        // A header is read only between entries, and only right after opening or while the
        // container still owes bytes.
        if (!walker->inEntry() && (opened || walker->containerRemaining() > 0)) {
            ContainerWalker::Entry entry;
            const ContainerWalker::Status status = walker->readEntry(&entry);
            // An entry whose path was read is listed even when reading it failed, so the listing
            // shows the entry that broke.
            if (!entry.storedPath.isNull() || status == ContainerWalker::Ok)
                m_entries.append(Entry{ entry.storedPath, entry.size, index });
            if (status != ContainerWalker::Ok)
                break;
        }
        opened = false;
        // Data bytes are copied until the entry ends or the container runs out. A short read
        // breaks out, and the walker status is checked next.
        while (walker->inEntry() && walker->containerRemaining() > 0) {
            const qint64 n = walker->readData(buffer.data(), Chunk);
            if (n <= 0)
                break;
            addProgress(n);
        }
        if (walker->status() != ContainerWalker::Ok)
            break;
        // At the end of the container the walker is closed and the loop stops. An entry still open
        // continues into the next container through the same walker.
        if (walker->containerRemaining() == 0) {
            walker->endContainer();
            break;
        }
    }
    if (walker->status() != ContainerWalker::Ok) {
        problem(tr("%1: %2").arg(name, walker->errorString()));
        return false;
    }
    return true;
}

void PackageInspector::countContainer(int index, const QString &fileName)
{
    const QString name = native(m_description.containerFiles.at(index));
    QFlakedFile in(fileName);
    if (!in.open(QIODevice::ReadOnly)) {
        problem(tr("%1: cannot be opened as a package data file").arg(name));
        return;
    }
    // Headers are mixed in with the data bytes here, so a container can only
    // be too short, never recognisably too long.
    QByteArray buffer(int(Chunk), Qt::Uninitialized);
    const qint64 size = m_description.containerSizes.at(index);
    qint64 remaining = size;
    qint64 got = 0;
    // Reads at most the declared size, in chunks, counting each chunk as progress.
    while (remaining > 0 && (got = in.read(buffer.data(), qMin(remaining, Chunk))) > 0) {
        remaining -= got;
        addProgress(got);
    }
    // Any bytes beyond the declared size are read and discarded, only so that a read error in them
    // still comes to light.
    while (got > 0)
        got = in.read(buffer.data(), Chunk);
    if (got < 0)
        problem(tr("%1: %2").arg(name, in.errorString()));
    else if (remaining > 0)
        problem(tr("%1: delivers only %2 of its %3 bytes").arg(name).arg(size - remaining).arg(size));
}
