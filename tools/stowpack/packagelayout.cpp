/*
 * Turns a source folder into a packing plan. walk() lists every file in a fixed sorted order.
 * planContainers() cuts that list into containers whose data payload stays within a limit.
 * assignDiscs() then places the containers, by their physical sizes and in the same order, on
 * discs. The pieces of a plan name files by their index in the list collectSourceFiles() produced,
 * so that list must not be reordered between the calls. forbiddenCharacter() is a separate check
 * on single names.
 */
#include "packagelayout.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <vector>

namespace {

QString tr(const char *text) { return QCoreApplication::translate("PackageLayout", text); }

bool walk(const QString &root, const QString &relative, QVector<SourceFile> *files, QString *error)
{
    const QString folder = relative.isEmpty() ? root : root + QLatin1Char('/') + relative;
    QDir dir(folder);
    if (!dir.exists() || !dir.isReadable()) {
        *error = tr("Cannot read folder %1").arg(QDir::toNativeSeparators(folder));
        return false;
    }
    QStringList names = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                      QDir::NoSort);
    // Plain code-unit order: the same on every system and locale.
    std::sort(names.begin(), names.end());
    // Each folder is entered at its sorted position among its siblings, so its files come between
    // theirs. With "B" and "a.txt" in one folder, the files of B come first, because "B" sorts
    // before "a".
    for (const QString &name : qAsConst(names)) {
        const QString rel = relative.isEmpty() ? name : relative + QLatin1Char('/') + name;
        const QFileInfo info(root + QLatin1Char('/') + rel);
        // Links to folders, and Windows shortcuts to them, are not content.
        if (info.isSymLink() && QFileInfo(info.symLinkTarget()).isDir())
            continue;
        if (info.isDir()) {
            if (!walk(root, rel, files, error))
                return false;
        } else if (info.isFile()) {
            if (!info.isReadable()) {
                *error = tr("Cannot read file %1").arg(QDir::toNativeSeparators(info.filePath()));
                return false;
            }
            // A Windows shortcut opens as its own small file, while its size
            // is the target's: its content is read from the target, as
            // opening a link does by itself elsewhere.
            const bool shortcut = info.isSymLink() && info.suffix().compare(QLatin1String("lnk"), Qt::CaseInsensitive) == 0;
            files->append(SourceFile{ rel, shortcut ? info.symLinkTarget() : info.absoluteFilePath(), info.size() });
        }
        // Sockets, devices and dangling links are not content.
    }
    return true;
}

} // namespace

bool PackageLayout::collectSourceFiles(const QString &root, QVector<SourceFile> *files, QString *error)
{
    files->clear();
    const QFileInfo info(root);
    if (!info.isDir()) {
        *error = tr("Source folder %1 does not exist").arg(QDir::toNativeSeparators(root));
        return false;
    }
    return walk(info.absoluteFilePath(), QString(), files, error);
}

QVector<ContainerPlan> PackageLayout::planContainers(const QVector<SourceFile> &files, qint64 limit)
{
    Q_ASSERT(limit > 0);
    QVector<ContainerPlan> plans(1);
    std::vector<int> pendingEmpty; // empty files waiting for a container that still owes data

    for (int i = 0; i < files.size(); ++i) {
        const qint64 size = files.at(i).size;
        // An empty file is held back and not placed at once, so that its header lands in front of
        // the next file that still has data.
        if (size <= 0) {
            pendingEmpty.push_back(i);
            continue;
        }
        qint64 offset = 0;
        while (offset < size) {
            // This check comes before the pending empty files are placed, so they never go into a
            // container already full to the limit. Containers are opened only here, when a byte
            // needs room, so a plan ending exactly at the limit leaves no empty container behind.
            if (plans.last().payload == limit)
                plans.append(ContainerPlan());
            ContainerPlan &current = plans.last();
            if (offset == 0) {
                for (int e : pendingEmpty)
                    current.pieces.append(ContainerPiece{ e, 0, 0, true });
                pendingEmpty.clear();
            }
            // Example with limit 10 and sizes 0, 25, 0: the first empty file and bytes 0..9 go
            // into container 1, bytes 10..19 into container 2 and bytes 20..24 into container 3.
            // The last empty file gets a fourth container of its own. limit must be positive: with
            // 0, n stays 0 and offset never advances.
            const qint64 n = qMin(size - offset, limit - current.payload);
            current.pieces.append(ContainerPiece{ i, offset, n, offset == 0 });
            current.payload += n;
            offset += n;
        }
    }
    // Only the initial plan can still be empty here, when there are no files or only empty ones.
    if (plans.last().pieces.isEmpty())
        plans.removeLast();
    for (int e : pendingEmpty) {
        ContainerPlan own;
        own.pieces.append(ContainerPiece{ e, 0, 0, true });
        plans.append(own);
    }
    return plans;
}

bool PackageLayout::assignDiscs(const QVector<qint64> &containerSizes, qint64 capacity, qint64 firstDiscReserve,
                                QVector<int> *discOfContainer, QString *error)
{
    // Every container starts on disc 0, and that is the whole answer when capacity is 0 or less.
    discOfContainer->fill(0, containerSizes.size());
    if (capacity <= 0)
        return true;
    if (firstDiscReserve > capacity) {
        *error = tr("The package description alone (%1 bytes) does not fit on a disc of %2 bytes")
                     .arg(firstDiscReserve)
                     .arg(capacity);
        return false;
    }
    int disc = 0;
    qint64 used = firstDiscReserve;
    for (int i = 0; i < containerSizes.size(); ++i) {
        const qint64 size = containerSizes.at(i);
        if (size > capacity) {
            *error = tr("Container %1 (%2 bytes) does not fit on a disc of %3 bytes; "
                        "lower the container size limit")
                         .arg(i + 1)
                         .arg(size)
                         .arg(capacity);
            return false;
        }
        // Containers are placed in order, and a new disc starts when the next container would
        // overflow the current one; an exact fit stays. With capacity 100, reserve 30 and sizes
        // 50, 40, 60: 30+50 = 80 stays on disc 0. 80+40 exceeds 100, so 40 starts disc 1. 40+60 =
        // 100 still fits there, which gives 0, 1, 1.
        if (used + size > capacity) {
            ++disc;
            used = 0;
        }
        used += size;
        (*discOfContainer)[i] = disc;
    }
    return true;
}

QChar PackageLayout::forbiddenCharacter(const QString &name)
{
    for (const QChar c : name) {
        if (c.unicode() < 0x20 || QStringLiteral("<>:\"|?*").contains(c))
            return c;
    }
    return QChar();
}
