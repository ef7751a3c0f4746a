/*
 * Turns a source folder into a finished package. validate() checks the options; build() collects
 * and vets the source files, plans the containers and writes everything into a hidden staging
 * folder beside the output, which it renames into place at the end. writeContainers() runs a pool
 * of threads that each take the next container index from a shared counter and fill it with
 * writeContainer(), while the calling thread reports progress from m_bytesDone. placeOnDiscs()
 * then fills the package description, assigns containers to discs by their written sizes, moves
 * them into numbered disc folders and writes package.info. fail() keeps only the first message,
 * which is what errorString() returns.
 */
#include "packagebuilder.h"

#include "containerwriter.h"
#include "packageinspector.h"
#include "qpackedfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QThread>

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace {

QString tr(const char *text) { return QCoreApplication::translate("PackageBuilder", text); }

QString native(const QString &path) { return QDir::toNativeSeparators(path); }

// Bytes read from a source file per copy step in writeContainer (1 MiB).
constexpr qint64 CopyChunk = 1024 * 1024;

// Compares cleaned absolute paths and appends '/' to the folder, so "/src2" is not inside "/src".
// A path equal to the folder counts as inside.
bool isInside(const QString &path, const QString &folder)
{
    const QString p = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const QString f = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    return p == f || p.startsWith(f.endsWith(QLatin1Char('/')) ? f : f + QLatin1Char('/'));
}

} // namespace

PackageBuilder::PackageBuilder(const PackageOptions &options)
    : m_options(options)
{
    // "out/" and "out" are the same folder; the staging folder is named after it.
    if (!m_options.outputDir.isEmpty())
        m_options.outputDir = QDir::cleanPath(QFileInfo(m_options.outputDir).absoluteFilePath());
    if (!m_options.sourceDir.isEmpty())
        m_options.sourceDir = QDir::cleanPath(QFileInfo(m_options.sourceDir).absoluteFilePath());
    // A limit of 0 or less selects the default. With a disc capacity of 4,700,000,000 the limit
    // becomes 587,500,000 bytes, which is below the 1 GiB default. A tiny capacity such as 5 still
    // yields 1, never 0.
    if (m_options.containerLimit <= 0) {
        m_options.containerLimit = DefaultContainerLimit;
        // Leave room for several containers per disc so that discs fill up well.
        if (m_options.discCapacity > 0)
            m_options.containerLimit = qBound<qint64>(1, m_options.discCapacity / 8, DefaultContainerLimit);
    }
}

// Always returns false, so callers can write "return fail(...)". A later message never overwrites
// the first one.
bool PackageBuilder::fail(const QString &message)
{
    if (m_error.isEmpty())
        m_error = message;
    return false;
}

QString PackageBuilder::containerName(int index, int count)
{
    // The number is zero-padded to at least three digits and widens with the digit count of count:
    // index 0 of 5 gives "data001.dat", and index 0 of 1500 gives "data0001.dat".
    const int width = qMax(3, int(QString::number(count).size()));
    return QStringLiteral("data%1.dat").arg(index + 1, width, 10, QLatin1Char('0'));
}

bool PackageBuilder::parseDeflateLevel(const QString &text, int *level)
{
    // Trimming and lower-casing accept " Huffman " and " 7 ".
    const QString t = text.trimmed().toLower();
    if (t == QLatin1String("huffman")) {
        *level = QPackedFile::HuffmanOnly;
        return true;
    }
    if (t == QLatin1String("fast")) {
        *level = 0;
        return true;
    }
    bool ok = false;
    const int n = t.toInt(&ok);
    // The single-character rule rejects forms such as "05" or "+5" that toInt would otherwise
    // accept.
    if (!ok || n < 0 || n > 9 || t.size() != 1)
        return false;
    *level = n;
    return true;
}

QString PackageBuilder::packageInfoFolder() const
{
    // m_discFolders is filled only when disc folders were made, so otherwise package.info sits in
    // the output folder itself.
    if (m_discFolders.isEmpty())
        return m_options.outputDir;
    return m_options.outputDir + QLatin1Char('/') + m_discFolders.first();
}

bool PackageBuilder::validate()
{
    const PackageOptions &o = m_options;
    if (!PackageDescription::isKnownVersion(o.formatVersion))
        return fail(tr("Unknown format version \"%1\": use 1.2, 1.3 or 1.4").arg(o.formatVersion));
    if (!o.packageType.isEmpty() && o.formatVersion == QLatin1String("1.2"))
        return fail(tr("A package type needs format version 1.3 or 1.4"));
    if (o.containerLimit < 1 || o.containerLimit > PackageLayout::MaxContainerPayload)
        return fail(tr("The container size limit must lie between 1 and %1 bytes")
                        .arg(PackageLayout::MaxContainerPayload));
    if (o.discCapacity < 0)
        return fail(tr("The disc capacity must not be negative"));
    if (o.discCapacity > 0) {
        static const QString forbidden = QStringLiteral("/\\:*?\"<>|");
        const QString &prefix = o.discFolderPrefix;
        // A prefix is refused if it is empty, ends in a digit, starts with '.', or holds a path,
        // wildcard or control character. "DVD" passes; "Disc1" fails.
        bool bad = prefix.isEmpty() || prefix.at(prefix.size() - 1).isDigit() || prefix.startsWith(QLatin1Char('.'));
        for (QChar c : prefix)
            bad = bad || forbidden.contains(c) || c.unicode() < 0x20;
        // The installer finds the next disc by counting up the number at the
        // end of the folder name, so the prefix itself must not end in a digit.
        if (bad)
            return fail(tr("Invalid disc folder name \"%1\": it must not be empty, end in a digit "
                           "or contain separators").arg(prefix));
    }
    if (o.sourceDir.isEmpty() || !QFileInfo(o.sourceDir).isDir())
        return fail(tr("Source folder %1 does not exist").arg(native(o.sourceDir)));
    if (o.outputDir.isEmpty())
        return fail(tr("No output folder given"));
    const QFileInfo out(o.outputDir);
    // A symbolic link is refused even when it points to a folder, because the final rename would
    // replace the link.
    if (out.exists() || out.isSymLink()) {
        if (!out.isDir() || out.isSymLink())
            return fail(tr("Output %1 exists and is not a folder").arg(native(o.outputDir)));
        // Hidden and system entries count as well, so a folder that holds only hidden files is
        // still refused.
        if (!QDir(o.outputDir).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
            return fail(tr("Output folder %1 exists and is not empty").arg(native(o.outputDir)));
    }
    // The output must not be inside the source folder or equal to it, or the build would pack its
    // own output.
    if (isInside(o.outputDir, o.sourceDir))
        return fail(tr("The output folder must not lie inside the source folder"));
    return true;
}

bool PackageBuilder::build()
{
    // Both are reset so that a builder can run build() again; the rest is overwritten by the steps
    // below.
    m_error.clear();
    m_discFolders.clear();
    if (!validate())
        return false;

    if (!PackageLayout::collectSourceFiles(m_options.sourceDir, &m_files, &m_error))
        return false;
    if (m_files.isEmpty())
        return fail(tr("Source folder %1 holds no files").arg(native(m_options.sourceDir)));
    // The installer writes on Windows and reads "\\" as a separator too: a
    // name it cannot create, or would split, must not get into a package.
    for (const SourceFile &f : qAsConst(m_files)) {
        // Every relative path is vetted before anything is written, so a bad name aborts the build
        // without leaving any files.
        QString why = PackageInspector::pathProblem(f.relativePath);
        if (why.isEmpty() && f.relativePath.contains(QLatin1Char('\\')))
            why = tr("a backslash, which the installer reads as a folder separator");
        if (!why.isEmpty())
            return fail(tr("%1 cannot be packed: %2").arg(native(f.absolutePath), why));
    }
    m_plans = PackageLayout::planContainers(m_files, m_options.containerLimit);

    const QFileInfo out(m_options.outputDir);
    const QString parent = out.absolutePath();
    // Folders made for the output's parent are taken away again on failure.
    QStringList madeFolders;
    // Collects each ancestor of the parent that does not exist yet, deepest first, stopping at the
    // first one that exists or at the root. For /a/b/c/out with only /a present, this gives
    // {/a/b/c, /a/b}, so rmdir later removes children before their parents.
    for (QString f = parent; !QFileInfo::exists(f) && !QDir(f).isRoot(); f = QFileInfo(f).absolutePath())
        madeFolders.append(f);
    // The destructor runs on every return below. It removes the collected folders unless keep was
    // set; rmdir removes only empty folders.
    struct RemoveMade
    {
        const QStringList &folders;
        bool keep = false;
        ~RemoveMade()
        {
            for (int i = 0; !keep && i < folders.size(); ++i)
                QDir().rmdir(folders.at(i));
        }
    } removeMade{ madeFolders };
    if (!QDir().mkpath(parent))
        return fail(tr("Cannot create folder %1").arg(native(parent)));
    // The staging folder is named ".<output>.partial-XXXXXX" in the same parent, so the final
    // rename stays within one folder. It is declared after removeMade, so it is removed first and
    // the made folders are empty by the time they are removed.
    QTemporaryDir staging(parent + QLatin1String("/.") + out.fileName() + QLatin1String(".partial-XXXXXX"));
    if (!staging.isValid())
        return fail(tr("Cannot write to %1: %2").arg(native(parent), staging.errorString()));

    if (!writeContainers(staging.path()) || !placeOnDiscs(staging.path()))
        return false;
    // placeOnDiscs does not poll the flag, so a cancel that arrives during it is caught here.
    if (cancelled())
        return fail(tr("Interrupted"));

    // QTemporaryDir creates the folder readable by its owner only. Read and list rights for the
    // group and others are added so that, once renamed, the package behaves like an ordinary
    // folder.
    QFile::setPermissions(staging.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                              | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    // validate() allows an existing empty output folder; it is removed so that the staging folder
    // can take its name.
    if (out.exists() && !QDir(parent).rmdir(out.fileName()))
        return fail(tr("Cannot replace the empty folder %1").arg(native(m_options.outputDir)));
    if (!QDir(parent).rename(QFileInfo(staging.path()).fileName(), out.fileName()))
        return fail(tr("Cannot rename the finished package to %1").arg(native(m_options.outputDir)));
    // After the rename the staging path no longer exists, and both guards are disarmed so nothing
    // is deleted.
    staging.setAutoRemove(false);
    removeMade.keep = true;
    return true;
}

bool PackageBuilder::writeContainers(const QString &staging)
{
    // The sum of planned payloads is the denominator for progress.
    qint64 total = 0;
    for (const ContainerPlan &p : qAsConst(m_plans))
        total += p.payload;
    m_bytesDone = 0;
    m_physicalSizes.fill(0, m_plans.size());
    m_physicalSizes.detach(); // workers write their own elements; nothing may copy it meanwhile

    int threads = m_options.threads > 0 ? m_options.threads : QThread::idealThreadCount();
    // Uses no more threads than containers: with 16 cores and 3 plans, 3 threads run.
    threads = qBound(1, threads, qMax(1, int(m_plans.size())));

    std::atomic<int> next{ 0 };
    std::atomic<bool> failed{ false };
    std::atomic<int> running{ threads };
    std::mutex errorLock;
    QString firstError;
    int firstErrorIndex = -1;

    auto work = [&]() {
        for (;;) {
            // The atomic post-increment hands each index to exactly one thread. An index past the
            // end ends that thread.
            const int i = next++;
            // Once any container fails or the build is cancelled, no new containers are started.
            // Those already running stop at their own cancel check or finish.
            if (i >= m_plans.size() || failed || cancelled())
                break;
            QString error;
            if (!writeContainer(i, staging, &error)) {
                std::lock_guard<std::mutex> guard(errorLock);
                // Report the error of the earliest container, as a single thread would.
                if (firstErrorIndex < 0 || i < firstErrorIndex) {
                    firstErrorIndex = i;
                    firstError = error;
                }
                failed = true;
            }
        }
        // Each thread counts itself out on exit, so the progress loop below ends when all threads
        // have finished.
        --running;
    };

    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back(work);
    // The calling thread polls progress every 50 ms until the workers end. Without a handler it
    // goes straight to join.
    if (m_progress) {
        while (running > 0) {
            m_progress(m_bytesDone, total);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    for (std::thread &t : pool)
        t.join();
    // One last report after join, so a finished build reports done equal to total.
    if (m_progress)
        m_progress(m_bytesDone, total);

    // A cancel during copying also lands here, because writeContainer reports it as an
    // "Interrupted" error.
    if (failed)
        return fail(firstError);
    if (cancelled())
        return fail(tr("Interrupted"));
    return true;
}

bool PackageBuilder::writeContainer(int index, const QString &staging, QString *error)
{
    // Runs on worker threads. It only reads m_plans, m_files and m_options, and it writes only its
    // own element of m_physicalSizes and the atomic m_bytesDone.
    const ContainerPlan &plan = m_plans.at(index);
    const QString fileName = staging + QLatin1Char('/') + containerName(index, m_plans.size());
    ContainerWriter writer(fileName);
    writer.setCompressionLevel(m_options.deflateLevel);
    if (!writer.open()) {
        *error = writer.errorString();
        return false;
    }
    QByteArray buffer(int(CopyChunk), Qt::Uninitialized);
    for (const ContainerPiece &piece : plan.pieces) {
        const SourceFile &source = m_files.at(piece.file);
        // A piece with a header writes the file's full size even when its data continues in later
        // containers. A zero-length piece, such as an empty file's, writes only the header.
        if (piece.withHeader && !writer.writeEntryHeader(source.relativePath, source.size)) {
            *error = writer.errorString();
            return false;
        }
        if (piece.length == 0)
            continue;
        QFile in(source.absolutePath);
        // Each piece opens the file and seeks to its own offset, because parts of one file may be
        // copied by different threads at once.
        if (!in.open(QIODevice::ReadOnly) || !in.seek(piece.offset)) {
            *error = tr("Cannot read %1: %2").arg(native(source.absolutePath), in.errorString());
            return false;
        }
        qint64 left = piece.length;
        while (left > 0) {
            if (cancelled()) {
                *error = tr("Interrupted");
                return false;
            }
            const qint64 n = in.read(buffer.data(), qMin(left, CopyChunk));
            // A read of 0 before left reaches 0 means the file is now shorter than when it was
            // collected.
            if (n <= 0) {
                *error = n < 0 ? tr("Cannot read %1: %2").arg(native(source.absolutePath), in.errorString())
                               : tr("%1 became shorter while it was being packed").arg(native(source.absolutePath));
                return false;
            }
            if (!writer.writeData(buffer.constData(), n)) {
                *error = writer.errorString();
                return false;
            }
            left -= n;
            m_bytesDone += n;
        }
        // Only the piece that ends the file compares sizes, which catches growth. For a 100-byte
        // file split 60 + 40, the second piece checks that the file still has 100 bytes.
        if (piece.offset + piece.length == source.size && in.size() != source.size) {
            *error = tr("%1 changed while it was being packed").arg(native(source.absolutePath));
            return false;
        }
    }
    if (!writer.close()) {
        *error = writer.errorString();
        return false;
    }
    Q_ASSERT(writer.payloadSize() == plan.payload);
    // The size on disk differs from the payload; disc assignment in placeOnDiscs uses this size.
    m_physicalSizes[index] = QFileInfo(fileName).size();
    return true;
}

bool PackageBuilder::placeOnDiscs(const QString &staging)
{
    const PackageOptions &o = m_options;
    PackageDescription &d = m_description;
    d = PackageDescription();
    d.formatVersion = o.formatVersion;
    d.title = o.title;
    d.productName = o.productName;
    d.agreementText = o.agreementText;
    qint64 total = 0;
    for (int i = 0; i < m_plans.size(); ++i) {
        total += m_plans.at(i).payload;
        d.containerFiles.append(containerName(i, m_plans.size()));
        d.containerSizes.append(m_plans.at(i).payload);
    }
    // Rounds up to whole MiB: 1 byte gives 1, and 1,048,577 bytes give 2. The result is capped at
    // the qint32 maximum.
    const qint64 mib = (total + 1024 * 1024 - 1) / (1024 * 1024);
    d.installedSizeMB = qint32(qMin<qint64>(mib, std::numeric_limits<qint32>::max()));
    d.closingFlag = 1;
    if (d.formatVersion != QLatin1String("1.2") && !o.packageType.isEmpty())
        d.extraProperties.insert(QStringLiteral("type"), o.packageType);

    const bool numbered = o.discCapacity > 0;
    QString nameTemplate = o.discNameTemplate;
    if (nameTemplate.isEmpty())
        nameTemplate = numbered ? o.discFolderPrefix + QLatin1String("%1") : QStringLiteral("Disc %1");

    // package.info shares the first disc with the containers; its size depends
    // on the disc names, which depend on where the containers go.
    QVector<int> disc;
    QByteArray info;
    qint64 reserve = 0;
    // The loop runs at most four rounds. Each one leaves reserve bytes free on the first disc,
    // names the discs and serialises the description. Round 0 has a reserve of 0; if the info is
    // 300 bytes, the reserve becomes 300 and round 1 stops once the info still fits in 300.
    for (int round = 0; round < 4; ++round) {
        if (!PackageLayout::assignDiscs(m_physicalSizes, o.discCapacity, reserve, &disc, &m_error))
            return false;
        d.discNames.clear();
        for (int i = 0; i < m_plans.size(); ++i)
            d.discNames.append(nameTemplate.contains(QLatin1String("%1"))
                                   ? QString(nameTemplate).replace(QLatin1String("%1"), QString::number(disc.at(i) + 1))
                                   : nameTemplate);
        info = d.write();
        if (info.size() <= reserve)
            break;
        reserve = info.size();
    }
    // When the info still outgrows the reserve after four rounds, only a disc-limited build fails;
    // without a capacity the reserve has no effect.
    if (o.discCapacity > 0 && reserve < info.size())
        return fail(tr("Cannot fit the package description on the first disc"));
    // The installer asks for a disc by its name and times "this disc" by it.
    if (!disc.isEmpty() && disc.last() > 0 && !nameTemplate.contains(QLatin1String("%1")))
        return fail(tr("The package needs %1 discs, so the disc name must contain %2 for the disc number")
                        .arg(disc.last() + 1)
                        .arg(QLatin1String("%1")));

    QString infoFolder = staging;
    if (numbered) {
        // The number of folders is taken from the last container's disc number, plus one.
        const int discs = disc.isEmpty() ? 1 : disc.last() + 1;
        for (int k = 0; k < discs; ++k) {
            // Folders are named prefix plus number, such as DVD1 and DVD2.
            const QString name = o.discFolderPrefix + QString::number(k + 1);
            if (!QDir(staging).mkdir(name))
                return fail(tr("Cannot create folder %1").arg(native(o.outputDir + QLatin1Char('/') + name)));
            m_discFolders.append(name);
        }
        for (int i = 0; i < m_plans.size(); ++i) {
            const QString name = containerName(i, m_plans.size());
            // Containers were written to the staging root and are now moved into the folder of
            // their assigned disc.
            if (!QDir(staging).rename(name, m_discFolders.at(disc.at(i)) + QLatin1Char('/') + name))
                return fail(tr("Cannot move %1 into its disc folder").arg(name));
        }
        infoFolder = staging + QLatin1Char('/') + m_discFolders.first();
    }

    QSaveFile file(infoFolder + QLatin1String("/package.info"));
    if (!file.open(QIODevice::WriteOnly) || file.write(info) != info.size() || !file.commit())
        return fail(tr("Cannot write %1: %2")
                        .arg(native(o.outputDir + QLatin1String("/package.info")), file.errorString()));
    return true;
}
