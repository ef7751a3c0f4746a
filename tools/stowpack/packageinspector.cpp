#include "packageinspector.h"

#include "qflakedfile.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

QString tr(const char *text) { return QCoreApplication::translate("PackageInspector", text); }
QString native(const QString &path) { return QDir::toNativeSeparators(path); }

constexpr qint64 Chunk = 1024 * 1024;

bool canOpen(const QString &path)
{
    QFile f(path);
    return QFileInfo(path).isFile() && f.open(QIODevice::ReadOnly);
}

// The installer's rule for the next disc: DVD1 -> DVD2, Disc09 -> Disc10.
QString nextNumberedFolder(const QString &folder)
{
    int i = folder.size();
    while (i > 0 && folder.at(i - 1).isDigit())
        --i;
    if (i == folder.size())
        return QString();
    bool ok = false;
    const qulonglong n = folder.mid(i).toULongLong(&ok);
    if (!ok)
        return QString();
    return folder.left(i) + QString::number(n + 1);
}

} // namespace

PackageInspector::PackageInspector(const QString &packageInfoPath)
    : m_infoPath(packageInfoPath)
{
    m_mediaFolder = QFileInfo(packageInfoPath).absolutePath();
}

QString PackageInspector::pathProblem(const QString &path)
{
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (p.isEmpty())
        return tr("empty path");
    if (p.startsWith(QLatin1Char('/')))
        return tr("absolute path");
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:"));
    if (drive.match(p).hasMatch())
        return tr("path with a drive letter");
    const QStringList parts = p.split(QLatin1Char('/'));
    for (const QString &part : parts) {
        if (part == QLatin1String(".."))
            return tr("path leaves the destination folder");
        if (part.isEmpty())
            return tr("empty path component");
        for (QChar c : part) {
            if (c.unicode() < 0x20 || QStringLiteral("<>:\"|?*").contains(c))
                return tr("character not allowed in a file name");
        }
    }
    return QString();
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
    relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString here = m_mediaFolder + QLatin1Char('/') + relative;
    if (canOpen(here)) {
        *path = here;
        return true;
    }
    // The installer tries the next numbered folder, then asks for the disc.
    // Further folders are searched too so that one missing container does not
    // hide the rest, but finding one there is a problem of its own.
    QString folder = m_mediaFolder;
    for (int step = 1; step <= 20; ++step) {
        folder = nextNumberedFolder(folder);
        if (folder.isEmpty())
            break;
        const QString candidate = folder + QLatin1Char('/') + relative;
        if (canOpen(candidate)) {
            if (step > 1)
                problem(tr("Container %1 is in %2; the installer looks for it only in %3 and %4, and asks for the disc")
                            .arg(native(relative), native(folder), native(m_mediaFolder),
                                 native(nextNumberedFolder(m_mediaFolder))));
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
    m_mediaFolder = QFileInfo(m_infoPath).absolutePath();

    WalkState state;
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
            loseTrack(&state, i);
            m_containerPaths.append(QString());
            continue;
        }
        m_containerPaths.append(path);
        inspectContainer(i, path, &state);
    }
    if (state.inSync && state.fileRemaining > 0)
        problem(tr("%1 lacks its last %2 bytes: the last container ends inside it")
                    .arg(native(state.currentFile))
                    .arg(state.fileRemaining));
    return m_problems.isEmpty();
}

void PackageInspector::loseTrack(WalkState *state, int index)
{
    // Where the entries of later containers begin depends on what this one
    // held; from here on only the containers themselves can be checked.
    if (state->inSync && index + 1 < m_description.containerFiles.size())
        problem(tr("Entries after %1 cannot be checked").arg(native(m_description.containerFiles.at(index))));
    state->inSync = false;
}

void PackageInspector::inspectContainer(int index, const QString &fileName, WalkState *state)
{
    const QString name = native(m_description.containerFiles.at(index));
    QFlakedFile in(fileName);
    if (!in.open(QIODevice::ReadOnly)) {
        problem(tr("%1: cannot be opened as a package data file").arg(name));
        loseTrack(state, index);
        return;
    }
    QDataStream stream(&in);
    stream.setVersion(12);
    QByteArray buffer(int(Chunk), Qt::Uninitialized);

    const qint64 size = m_description.containerSizes.at(index);
    qint64 remaining = size;
    // Data bytes read from the container; false when it ended too early.
    auto consume = [&](qint64 n) {
        while (n > 0) {
            const qint64 got = in.read(buffer.data(), qMin(n, Chunk));
            if (got <= 0)
                return false;
            n -= got;
            remaining -= got;
            m_done += got;
            if (m_progress)
                m_progress(m_done, m_total);
        }
        return true;
    };
    auto shortProblem = [&]() {
        problem(tr("%1: delivers only %2 of its %3 bytes").arg(name).arg(size - remaining).arg(size));
    };

    bool ok = true;
    if (!state->inSync) {
        // Headers are mixed in with the data bytes here, so a container can
        // only be too short, never recognisably too long.
        if (!consume(size)) {
            shortProblem();
            ok = false;
        }
    } else {
        // The installer reads an entry header right after opening a container
        // unless a file runs on into it, and after that only while the
        // container still owes data bytes.
        bool headerDue = state->fileRemaining == 0;
        if (!headerDue && remaining > 0) {
            const qint64 n = qMin(state->fileRemaining, remaining);
            if (!consume(n)) {
                shortProblem();
                ok = false;
            }
            state->fileRemaining -= n;
        }
        while (ok && (remaining > 0 || headerDue)) {
            headerDue = false;
            if (m_cancel && m_cancel->load())
                return;
            QString path;
            qint64 entrySize = 0;
            stream >> path >> entrySize;
            if (stream.status() != QDataStream::Ok) {
                problem(tr("%1: the entry stream ends inside an entry header (%2 of its %3 bytes delivered)")
                            .arg(name)
                            .arg(size - remaining)
                            .arg(size));
                loseTrack(state, index);
                ok = false;
                break;
            }
            m_entries.append(Entry{ path, entrySize, index });
            const QString why = pathProblem(path);
            if (!why.isEmpty())
                problem(tr("%1: entry \"%2\": %3").arg(name, path, why));
            if (entrySize < 0) {
                problem(tr("%1: entry \"%2\" has the negative size %3").arg(name, path).arg(entrySize));
                loseTrack(state, index);
                ok = false;
                break;
            }
            state->currentFile = path;
            const qint64 n = qMin(entrySize, remaining);
            // Later containers are laid out as if every counted byte arrived.
            state->fileRemaining = entrySize - n;
            if (!consume(n)) {
                shortProblem();
                ok = false;
            }
        }
    }

    if (ok && state->inSync) {
        // The FLAC layer pads the payload to a multiple of 4 with zero bytes;
        // anything else after the counted bytes is never read by the installer.
        qint64 extra = 0;
        bool padding = true;
        for (;;) {
            const qint64 got = in.read(buffer.data(), Chunk);
            if (got <= 0)
                break;
            for (qint64 k = 0; k < got && padding; ++k)
                padding = buffer.at(int(k)) == 0;
            extra += got;
        }
        if (extra > 3 || !padding)
            problem(tr("%1: holds %2 bytes after the %3 bytes package.info counts for it")
                        .arg(name)
                        .arg(extra)
                        .arg(size));
    }
    // Damage below the entry stream: a packed CRC that does not match, a
    // packed stream that stops early, a FLAC frame that does not decode.
    if (in.error() != QFileDevice::NoError)
        problem(tr("%1: %2").arg(name, in.errorString()));
}
