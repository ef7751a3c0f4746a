/*
 * Copies a package's files out of a series of container files, on one or more media, into the
 * destination folder. InstallEngine::run picks a thread count and uses a FrameDecoderPool only
 * with the default opener and more than one thread, then runs one Run. Run::exec checks the job,
 * then loops: find and open the next container (prompting for media when needed), read an entry
 * header, create its folders, open its output file after the roll-back has moved any old file
 * aside, and stream scrambled chunks into it while updating progress and the time estimate. Every
 * failure path ends in endUnsuccessfully, and only a complete run discards the roll-back.
 * InstallHost provides logging, prompts, progress, the abort flag and the work clock.
 */
#include "installengine.h"

#include "containerwalker.h"
#include "installrollback.h"
#include "parallelflakedfile.h"
#include "qflakedfile.h"
#include "scramble.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <limits>
#include <thread>

namespace {

// Each read from the walker and each write to the output is at most 1 MiB.
constexpr qint64 BufferSize = 1024 * 1024;
// updateProgress scales by 1024, so the value reaches 1024 only when every byte is done. That is
// above this maximum and is skipped, so exec sets the maximum itself at the end.
constexpr int ProgressMaximum = 1023;
// A time estimate longer than one day is not shown.
constexpr qint64 DayMs = 86400000;

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

QString supportLink()
{
    const QString address = QStringLiteral(STOWKIT_SUPPORT_EMAIL);
    return QStringLiteral("<a href=\"mailto:%1\">%1</a>").arg(address);
}

// The closing advice of the install's long error messages; %1 names the container.
QString mediaAdvice(const QString &containerName)
{
    // The text opens with ".</p>" to close the sentence of the message it is appended to; %1 is
    // the container name in native form.
    return QCoreApplication::translate(
               "InstallerWizard",
               ".</p>\n\n<p><b>DVD Collections:</b> Your DVD drive might be overheating.\nPlease take a break "
               "between the installation DVD´s or copy the\ncontent of all DVD´s to a temporary folder on "
               "your harddrive.\nThen point the Stowmaster to the package.info file in\nthis newly created "
               "folder and your installation will start from here.\n</p>\n\n<p><b>Download Instruments or "
               "Orvik RoomPacks:</b> Please re-download <b>%1</b> file of\nthis Instrument or RoomPack from "
               "the PXO User Area once again. Make sure to empty the cache\nof your browser before.</p>")
        .arg(native(containerName));
}

// Hours without leading zeros, minutes and seconds as two digits.
QString fillTime(const QString &pattern, qint64 ms)
{
    // For example, 3,725,000 ms gives hours "1", minutes "02" and seconds "05".
    const qint64 hours = ms / 3600000;
    const qint64 minutes = (ms / 60000) % 60;
    const qint64 seconds = (ms / 1000) % 60;
    return pattern.arg(QString::number(hours), QStringLiteral("%1").arg(minutes, 2, 10, QLatin1Char('0')),
                       QStringLiteral("%1").arg(seconds, 2, 10, QLatin1Char('0')));
}

// a * b / divisor for a, b >= 0 and divisor > 0, without overflowing.
qint64 scaled(qint64 a, qint64 b, qint64 divisor)
{
    constexpr qint64 max = std::numeric_limits<qint64>::max();
    // a * b fits when a <= max / b. With b = 1024, that holds for a up to about 9.0e15.
    if (b == 0 || a <= max / b)
        return a * b / divisor;
    // Only sizes far beyond any real package get here; an estimate need not
    // be exact to the millisecond then.
    const long double r = static_cast<long double>(a) * static_cast<long double>(b) / divisor;
    // The floating-point result is clamped to max instead of wrapping around.
    return r >= static_cast<long double>(max) ? max : qint64(r);
}

std::unique_ptr<QIODevice> openFlakedFile(const QString &path)
{
    // This is the default opener; a file that fails to open gives nullptr.
    auto file = std::make_unique<QFlakedFile>(path);
    if (!file->open(QIODevice::ReadOnly))
        return nullptr;
    return file;
}

} // namespace

// Holds the state of one install pass. It keeps references to the job, record, host and opener, so
// it must not outlive them.
class InstallEngine::Run
{
public:
    // pool: decodes containers in parallel and ahead when set; else opener.
    Run(const InstallJob &job, InstallRecord &record, InstallHost &host, const ContainerOpener &opener,
        std::unique_ptr<FrameDecoderPool> pool)
        : m_job(job), m_record(record), m_host(host), m_opener(opener), m_pool(std::move(pool)),
          m_walker(job.containerFiles, job.containerSizes), m_rollBack(job.destinationDir, record)
    {
    }

    bool exec();

private:
    bool jobIsConsistent() const;
    bool findContainer();
    bool openContainer();
    std::unique_ptr<QIODevice> openDevice(const QString &path);
    void decodeNextAhead();
    bool endContainer();
    bool beginEntry();
    void createFolders(const QString &path);
    bool openOutput(const QString &path);
    bool writeAll(const char *data, qint64 size);
    void updateProgress();
    void removeOlderRoomPackRevisions();
    void recoverInterruptedRun();

    bool failCorrupt(const QString &reason);
    bool failWalk();
    bool failRead();
    bool failWrite(const QString &reason);
    void clearTimeText() { m_host.setTimeText(QString()); }
    // Every unsuccessful end: drop the current container and output file
    // (the partial file stays for the roll-back) and clear the time line.
    bool endUnsuccessfully();

    const InstallJob &m_job;
    InstallRecord &m_record;
    InstallHost &m_host;
    const ContainerOpener &m_opener;

    // Declared before every device that uses it, so that it outlives them.
    std::unique_ptr<FrameDecoderPool> m_pool;
    ContainerWalker m_walker;
    // The next container, opened and decoding before the engine reaches it.
    std::unique_ptr<QIODevice> m_ahead;
    QString m_aheadPath;
    InstallRollBack m_rollBack;
    QString m_inputName;
    std::unique_ptr<QFile> m_output;
    QString m_outputPath;
    // The byte offset within the current output file. scrambleInstalled receives it, so each chunk
    // is transformed according to its position in the file, even when a file spans containers.
    quint64 m_outputPos = 0;
    // Bytes left in the current disc's containers; it feeds the "This disc" estimate.
    qint64 m_discRemaining = 0;
    qint64 m_done = 0;
    qint64 m_total = 0;
    QString m_mediaFolder;
    QByteArray m_buffer;
    // Install time, by the host's clock: the user's time at a prompt or
    // message is not counted.
    qint64 m_startMs = 0;
    qint64 elapsedMs() const { return m_host.workClockMs() - m_startMs; }
    // True when any disc name differs from the first one. An empty list compares 0 with 0 and
    // gives false.
    bool m_severalDiscs = false;
};

bool InstallEngine::Run::exec()
{
    m_startMs = m_host.workClockMs();
    m_host.beginRun();
    m_host.processEvents();
    // Recovery comes before the consistency check, so files left by a killed run are restored even
    // when this job is refused.
    recoverInterruptedRun();

    if (!jobIsConsistent())
        return failCorrupt(QCoreApplication::translate("InstallerWizard", "The package description is inconsistent"));
    // The sum cannot overflow because jobIsConsistent has already checked it.
    for (qint64 size : m_job.containerSizes)
        m_total += size;
    m_severalDiscs = m_job.discNames.count(m_job.discNames.value(0)) != m_job.discNames.size();
    m_host.setProgressRange(0, ProgressMaximum);
    m_host.processEvents();

    m_buffer.resize(BufferSize);
    m_mediaFolder = m_job.mediaDir;

    for (;;) {
        m_host.processEvents();
        if (m_host.abortRequested()) {
            return endUnsuccessfully();
        }
        // With no container open, the walker either has nothing left, which ends the loop, or the
        // next container gets opened.
        if (!m_walker.hasContainer()) {
            if (m_walker.finished())
                break;
            if (!openContainer())
                return false;
        }
        // When an output is still open, its entry spans containers, and writing continues in the
        // newly opened container without reading a new header.
        if (!m_output && !beginEntry())
            return false;

        for (;;) {
            // Once the walker has left the entry, the file is complete and is closed.
            if (m_output && !m_walker.inEntry())
                m_output.reset();
            // A drained container is ended through the walker, which can still refuse it. Breaking
            // out afterwards with the output still open sends the outer loop to open the next
            // container.
            if (m_walker.hasContainer() && m_walker.containerRemaining() == 0 && !endContainer())
                return false;
            if (!m_output || !m_walker.hasContainer())
                break;

            char *data = m_buffer.data();
            const qint64 n = m_walker.readData(data, BufferSize);
            // Zero or a negative count means the walker refused or failed; failWalk reports it
            // according to the walker's status.
            if (n <= 0)
                return failWalk();
            // The chunk is transformed in place before it is written.
            Scramble::scrambleInstalled(data, n, m_outputPos);
            if (!writeAll(data, n))
                return failWrite(m_output->errorString());
            m_outputPos += quint64(n);
            m_discRemaining -= n;
            m_done += n;
            updateProgress();

            m_host.processEvents();
            // Abort is checked after every chunk; the outer loop then returns through
            // endUnsuccessfully.
            if (m_host.abortRequested())
                break;
        }
    }

    // The package ended inside a file: what is on the media is short.
    if (m_output && m_walker.inEntry()) {
        m_host.addLogEntry(QCoreApplication::translate("InstallerWizard", "Cannot read %1: %2")
                               .arg(native(m_inputName),
                                    QCoreApplication::translate("InstallerWizard",
                                                                "The package ends inside the file %1")
                                        .arg(native(m_outputPath))));
        return failRead();
    }
    m_output.reset();

    // Case-insensitive, the same as the package type test on the destination page.
    if (m_job.packageType.toLower() == QLatin1String("orvikroompack"))
        removeOlderRoomPackRevisions();

    // Only this successful path discards the roll-back; every failing return skips it.
    m_rollBack.discard();
    // The bar is set to its maximum here, because updateProgress never sets that value.
    m_host.setProgressValue(m_host.progressMaximum());
    m_host.setTimeText(elapsedText(elapsedMs()));
    return true;
}

// A run that died (killed, power lost) left the files it was replacing in the
// kept folder: they go back before this run writes anything.
void InstallEngine::Run::recoverInterruptedRun()
{
    // Nothing is recovered unless the kept folder from an earlier run exists.
    if (!QFileInfo(m_rollBack.keptFolder()).isDir())
        return;
    m_host.addLogEntry(QCoreApplication::translate("InstallerWizard",
                                                   "Restoring the files an interrupted installation replaced..."));
    QStringList removed;
    const QStringList restored = InstallRollBack::recover(m_job.destinationDir, &removed);
    for (const QString &path : removed)
        m_host.addLogEntry(QCoreApplication::translate("InstallerWizard", "Deleting %1...").arg(native(path)));
    for (const QString &path : restored)
        m_host.addLogEntry(QCoreApplication::translate("InstallerWizard", "Restoring %1...").arg(native(path)));
}

bool InstallEngine::Run::jobIsConsistent() const
{
    // The loader refuses such descriptions; the engine still must not index
    // past a list or count with sizes that make no sense.
    const int count = m_job.containerFiles.size();
    // All three lists must have the same length, every size must be non-negative, and the sum must
    // fit in qint64. Sizes max and 1 fail, because 1 > max - max.
    if (m_job.discNames.size() != count || m_job.containerSizes.size() != count)
        return false;
    qint64 sum = 0;
    for (qint64 size : m_job.containerSizes) {
        if (size < 0 || size > std::numeric_limits<qint64>::max() - sum)
            return false;
        sum += size;
    }
    return true;
}

bool InstallEngine::Run::openContainer()
{
    const int index = m_walker.nextContainer();
    const QString &container = m_job.containerFiles.at(index);
    const QString &disc = m_job.discNames.at(index);
    m_host.addLogEntry(QCoreApplication::translate("InstallerWizard", "Processing %1 of %2")
                           .arg(native(container), disc));

    m_discRemaining = 0;
    // Adds up this container and those that follow it with the same disc name, stopping at the
    // first different name.
    for (int i = index; i < m_job.containerFiles.size() && m_job.discNames.at(i) == disc; ++i)
        m_discRemaining += m_job.containerSizes.at(i);

    // findContainer may change m_mediaFolder or ask the user for the media, so the input name is
    // built only after it returns.
    if (!findContainer())
        return false;

    m_inputName = m_mediaFolder + QLatin1Char('/') + container;
    std::unique_ptr<QIODevice> device;
    // The container decoded ahead is used only if the search found it where it
    // was looked for ahead; otherwise it is dropped and the found one opened.
    if (m_ahead && m_aheadPath == m_inputName)
        device = std::move(m_ahead);
    else
        device = openDevice(m_inputName);
    // Reset in every case, so a device decoded ahead from another path is dropped.
    m_ahead.reset();
    if (!device)
        return failCorrupt(QCoreApplication::translate("InstallerWizard", "%1 cannot be opened as a package data file")
                               .arg(native(m_inputName)));
    m_walker.beginContainer(std::move(device), m_inputName);
    // As soon as this container is set up, the next one starts decoding.
    decodeNextAhead();
    return true;
}

std::unique_ptr<QIODevice> InstallEngine::Run::openDevice(const QString &path)
{
    // Without a pool, the opener is used, whether the default or one injected through
    // setContainerOpener; with a pool, every device shares it.
    if (!m_pool)
        return m_opener(path);
    auto file = std::make_unique<ParallelFlakedFile>(path, m_pool.get());
    if (!file->open(QIODevice::ReadOnly))
        return nullptr;
    return file;
}

// Starts decoding the next container while this one is written, when it lies
// in the current media folder. Nothing is asked and nothing is logged here:
// the search, its prompt and the log line come when the engine reaches it.
void InstallEngine::Run::decodeNextAhead()
{
    const int next = m_walker.nextContainer();
    // Nothing is read ahead after the last container or without a pool; a container not in the
    // current folder is left for findContainer.
    if (!m_pool || next >= m_job.containerFiles.size())
        return;
    const QString path = m_mediaFolder + QLatin1Char('/') + m_job.containerFiles.at(next);
    if (!ContainerWalker::canOpenContainer(path))
        return;
    m_ahead = openDevice(path);
    m_aheadPath = path;
}

bool InstallEngine::Run::endContainer()
{
    if (m_walker.endContainer() != ContainerWalker::Ok)
        return failWalk();
    return true;
}

// Tries the current media folder, then the next numbered folder, and otherwise asks the user for
// the location. A cancel that is not confirmed as a stop repeats the search with the same folder.
// Every round makes the folder absolute.
bool InstallEngine::Run::findContainer()
{
    const int index = m_walker.nextContainer();
    const QString &container = m_job.containerFiles.at(index);
    const QString &disc = m_job.discNames.at(index);
    for (;;) {
        if (ContainerWalker::canOpenContainer(m_mediaFolder + QLatin1Char('/') + container))
            return true;
        const QString next = ContainerWalker::nextNumberedFolder(m_mediaFolder);
        // From here on, the numbered folder is the media folder for the rest of the run.
        if (!next.isEmpty() && ContainerWalker::canOpenContainer(next + QLatin1Char('/') + container)) {
            m_mediaFolder = next;
            return true;
        }

        bool ok = false;
        const QString label = QCoreApplication::translate(
                                  "InstallerWizard",
                                  "Please put %1 that contains %2 to the following location\n"
                                  "and press Ok to continue.")
                                  .arg(disc, native(container));
        const QString answer = m_host.getText(disc, label, native(m_mediaFolder), &ok);
        if (ok) {
            m_mediaFolder = QDir::fromNativeSeparators(answer);
        } else {
            m_host.confirmStop();
            if (m_host.abortRequested()) {
                // endUnsuccessfully always returns false, so openContainer and exec stop.
                return endUnsuccessfully();
            }
        }
        m_mediaFolder = QDir(m_mediaFolder).absolutePath();
    }
}

bool InstallEngine::Run::beginEntry()
{
    ContainerWalker::Entry entry;
    const ContainerWalker::Status status = m_walker.readEntry(&entry);
    // A damaged header fails before anything is logged, because it has no path to show.
    if (status == ContainerWalker::Damaged)
        return failWalk();
    // A header that could be read is logged even when its path is refused,
    // so that the log shows which entry it was.
    if (!entry.storedPath.isNull() || status == ContainerWalker::Ok)
        m_host.addLogEntry(QStringLiteral("    ")
                           + QCoreApplication::translate("InstallerWizard", "Writing %1...")
                                 .arg(native(entry.storedPath)));
    if (status != ContainerWalker::Ok)
        return failWalk();

    createFolders(entry.path);
    // The path is made absolute under the destination, and it is recorded in installedFiles only
    // after the file has opened.
    const QString outputPath = QFileInfo(m_job.destinationDir + QLatin1Char('/') + entry.path).absoluteFilePath();
    if (!openOutput(outputPath))
        return false;
    m_record.installedFiles.append(outputPath);
    m_outputPath = outputPath;
    m_outputPos = 0;
    return true;
}

// For "A/B/file", this creates destination/A and destination/A/B when missing, records each one it
// tried to create, and lists destination/A/B once as a content folder. A path without "/" creates
// nothing.
void InstallEngine::Run::createFolders(const QString &path)
{
    const QStringList parts = path.split(QLatin1Char('/'));
    if (parts.size() < 2)
        return;
    QString relative;
    QString absolute;
    for (int i = 0; i < parts.size() - 1; ++i) {
        relative += QLatin1Char('/') + parts.at(i);
        absolute = QFileInfo(m_job.destinationDir + relative).absoluteFilePath();
        if (!QFileInfo(absolute).isDir()) {
            QDir().mkdir(absolute);
            m_record.createdDirs.append(absolute);
        }
    }
    // contentDirSeen gives a fast duplicate test, so a folder holding many files is added to
    // contentDirs only once.
    if (QFileInfo(absolute).isDir() && !m_record.contentDirSeen.contains(absolute)) {
        m_record.contentDirs.append(absolute);
        m_record.contentDirSeen.insert(absolute, true);
    }
}

bool InstallEngine::Run::openOutput(const QString &path)
{
    m_outputPath = path;
    // Unbuffered, so that a full disk shows in the write's count and not
    // only when the file is closed.
    m_output = std::make_unique<QFile>(path);
    for (;;) {
        // What the file held is moved aside before its first byte is replaced.
        QString why;
        // prepareOutput moves the old file aside before the truncating open can destroy it.
        // Failure of either step leads to the Retry/Abort prompt.
        if (m_rollBack.prepareOutput(path, &why)
            && m_output->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
            break;
        m_host.addLogEntry(QCoreApplication::translate("InstallerWizard", "Error writing %1").arg(native(path)));
        m_host.addLogEntry(QCoreApplication::translate("InstallerWizard", "Cannot write %1: %2")
                               .arg(native(path), why.isEmpty() ? m_output->errorString() : why));
        const QString text =
            QCoreApplication::translate(
                "InstallerWizard",
                "<style type=\"text/css\">P {font-weight: normal; font-size: 11px;}</style>"
                "<p>Cannot create output file %1.<br>\nYour installation data might be corrupted.</p><p></p>\n\n"
                "<p><b>HDD and USB Flash-Drive:</b> There is a problem accessing\nthe installer or writing the "
                "output data. Please check connectivity\nand integrity of the drives, and in case of a "
                "persistent error\ncontact ")
                .arg(native(path))
            + supportLink()
            + mediaAdvice(m_inputName);
        const auto button = m_host.critical(QCoreApplication::translate("InstallerWizard", "Error"), text,
                                            Dialogs::Retry | Dialogs::Abort);
        // Retry tries again; Abort must be confirmed, and an unconfirmed Abort also tries again.
        if (button == Dialogs::Retry)
            continue;
        m_host.confirmStop();
        if (m_host.abortRequested()) {
            return endUnsuccessfully();
        }
    }
    return true;
}

bool InstallEngine::Run::writeAll(const char *data, qint64 size)
{
    // A file system may take part of a chunk before it is full; writing on
    // is what makes it say why (no space, file too large).
    while (size > 0) {
        const qint64 n = m_output->write(data, size);
        // Zero or a negative count means the write failed; failWrite then takes the reason from
        // errorString.
        if (n <= 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
}

void InstallEngine::Run::updateProgress()
{
    // A package with a total size of 0 never moves the bar.
    if (m_total <= 0)
        return;
    // For example, with total 2,000 MB and done 500 MB, the value is 500 * 1024 / 2000 = 256.
    const qint64 value = scaled(m_done, 1024, m_total);
    // An unchanged value also skips the time text, so the estimate is refreshed at most 1024 times
    // per run.
    if (value == m_host.progressValue())
        return;
    if (value <= m_host.progressMaximum())
        m_host.setProgressValue(int(value));
    // At value 0 there is no rate to estimate from, so any old text is cleared.
    if (value <= 0) {
        if (!m_host.timeText().isEmpty())
            clearTimeText();
        return;
    }
    // The remaining bytes for the disc are passed only with several discs; -1 leaves out the disc
    // part.
    const QString text = estimateText(elapsedMs(), m_total, m_done, m_severalDiscs ? m_discRemaining : -1);
    if (text != m_host.timeText())
        m_host.setTimeText(text);
}

// For each installed file name ending in "-r" plus one to five digits and "vmi", this deletes
// files directly in the destination that share the name's part before that ending and have any
// revision. Files that were just installed are spared. For example, after "Hall-r3.vmi", the file
// "Hall-r2.vmi" goes and "Hall2-r1.vmi" stays.
void InstallEngine::Run::removeOlderRoomPackRevisions()
{
    QStringList installedNames;
    for (const QString &file : qAsConst(m_record.installedFiles))
        installedNames.append(QFileInfo(file).fileName());

    QStringList present = QDir(m_job.destinationDir)
                              .entryList(QDir::Files | QDir::NoSymLinks | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QString &name : qAsConst(installedNames))
        present.removeAll(name);

    static const QLatin1String revision("-r[0-9]{1,5}.vmi$");
    static const QRegularExpression revisionSuffix(revision, QRegularExpression::CaseInsensitiveOption);
    for (const QString &name : qAsConst(installedNames)) {
        const QRegularExpressionMatch match = revisionSuffix.match(name);
        if (!match.hasMatch())
            continue;
        // The stem is escaped and anchored at the start, so its characters match literally and a
        // longer name with the same ending is not caught.
        const QRegularExpression older(QLatin1Char('^') + QRegularExpression::escape(name.left(match.capturedStart()))
                                           + revision,
                                       QRegularExpression::CaseInsensitiveOption);
        for (auto it = present.begin(); it != present.end();) {
            if (!older.match(*it).hasMatch()) {
                ++it;
                continue;
            }
            const QString path = m_job.destinationDir + QLatin1Char('/') + *it;
            m_host.addLogEntry(QCoreApplication::translate("InstallerWizard", "Deleting %1...").arg(native(path)));
            QFile::remove(path);
            // Erasing the entry keeps a later installed name from deleting or logging the same
            // file again.
            it = present.erase(it);
        }
    }
}

bool InstallEngine::Run::endUnsuccessfully()
{
    // Devices are dropped here while m_pool still exists; the member order keeps the pool alive
    // until every device is gone.
    m_ahead.reset();
    m_walker.dropContainer();
    m_output.reset();
    clearTimeText();
    return false;
}

// Unlike failRead and failWrite, this does not set the abort flag; the caller sees only the false
// return.
bool InstallEngine::Run::failCorrupt(const QString &reason)
{
    if (!reason.isEmpty())
        m_host.addLogEntry(reason);
    m_host.critical(QCoreApplication::translate("InstallerWizard", "Fatal error"),
                    QCoreApplication::translate("InstallerWizard", "File is invalid or corrupt."), Dialogs::Ok);
    m_host.addLogEntry(QCoreApplication::translate("InstallerWizard", "Fatal error"));
    return endUnsuccessfully();
}

// A container the walker refused: an entry no sound package holds is
// "invalid or corrupt"; a container that cannot be read as written (a failed
// device, a CRC that does not match, too few or too many bytes) is the read
// failure of that container.
bool InstallEngine::Run::failWalk()
{
    const QString why = m_walker.errorString();
    if (m_walker.status() == ContainerWalker::Invalid)
        return failCorrupt(QCoreApplication::translate("InstallerWizard", "%1 is invalid or corrupt: %2")
                               .arg(native(m_inputName), why));
    m_host.addLogEntry(QCoreApplication::translate("InstallerWizard", "Cannot read %1: %2")
                           .arg(native(m_inputName), why));
    return failRead();
}

bool InstallEngine::Run::failRead()
{
    const QString text =
        QCoreApplication::translate(
            "InstallerWizard",
            "<style type=\"text/css\">P {font-weight: normal; font-size: 11px;}</style>"
            "<p>Cannot read installation package (file is corrupted?)</p>\n"
            "<p><b>HDD and USB Flash-Drive:</b> There is a problem accessing\nthe installer or writing the "
            "output data. Please check connectivity\nand integrity of the drives, and in case of a "
            "persistent error\ncontact ")
        + supportLink()
        + mediaAdvice(m_inputName);
    m_host.critical(QCoreApplication::translate("InstallerWizard", "Error"), text, Dialogs::Ok);
    // Setting the flag tells the host that the run ended as a stop.
    m_host.setAbortRequested();
    return endUnsuccessfully();
}

bool InstallEngine::Run::failWrite(const QString &reason)
{
    m_host.addLogEntry(QCoreApplication::translate("InstallerWizard", "Cannot write %1: %2")
                           .arg(native(m_outputPath), reason));
    m_host.critical(QCoreApplication::translate("InstallerWizard", "Error"),
                    QCoreApplication::translate("InstallerWizard",
                                                "Cannot write output data\nDisk is full or inaccessible for writing."),
                    Dialogs::Ok);
    m_host.setAbortRequested();
    return endUnsuccessfully();
}

// A single static timer, started on first use and shared by every host. exec takes its first
// reading as the start, so only differences matter.
qint64 InstallHost::workClockMs() const
{
    static QElapsedTimer timer;
    if (!timer.isValid())
        timer.start();
    return timer.elapsed();
}

InstallEngine::InstallEngine(const InstallJob &job, InstallRecord &record, InstallHost &host)
    : m_job(job), m_record(record), m_host(host), m_opener(openFlakedFile)
{
}

InstallEngine::~InstallEngine() = default;

void InstallEngine::setContainerOpener(ContainerOpener opener)
{
    // An empty opener restores the default, and only the default opener gets a decoding pool in
    // run().
    m_defaultOpener = !opener;
    m_opener = opener ? std::move(opener) : ContainerOpener(openFlakedFile);
}

bool InstallEngine::run()
{
    // A count of 0 or less means the hardware thread count. That count can itself be 0 or 1, and
    // then no pool is made.
    int threads = m_decodingThreads;
    if (threads <= 0)
        threads = int(std::thread::hardware_concurrency());
    std::unique_ptr<FrameDecoderPool> pool;
    if (m_defaultOpener && threads > 1)
        pool = std::make_unique<FrameDecoderPool>(threads);
    Run run(m_job, m_record, m_host, m_opener, std::move(pool));
    return run.exec();
}

// Reads only the first entry header of the first container, looking in the media folder and then
// the next numbered folder, without prompting. Files are counted under that entry's top-level
// folder in the destination. An unreadable container, an entry without "/", or a missing folder
// leaves files at 0.
InstallEngine::ExistingInstall InstallEngine::existingInstall(const InstallJob &job)
{
    ExistingInstall existing;
    if (job.containerFiles.isEmpty() || job.containerSizes.size() != job.containerFiles.size())
        return existing;
    const QString &first = job.containerFiles.first();
    QString path = job.mediaDir + QLatin1Char('/') + first;
    if (!ContainerWalker::canOpenContainer(path)) {
        path = ContainerWalker::nextNumberedFolder(job.mediaDir) + QLatin1Char('/') + first;
        if (!ContainerWalker::canOpenContainer(path))
            return existing;
    }
    std::unique_ptr<QIODevice> device = openFlakedFile(path);
    if (!device)
        return existing;
    ContainerWalker walker(job.containerFiles, job.containerSizes);
    walker.beginContainer(std::move(device), path);
    ContainerWalker::Entry entry;
    if (walker.readEntry(&entry) != ContainerWalker::Ok || !entry.path.contains(QLatin1Char('/')))
        return existing;
    // For an entry "Lib/Samples/a.bin", the folder counted is destination/Lib.
    const QString folder = QFileInfo(job.destinationDir + QLatin1Char('/') + entry.path.section(QLatin1Char('/'), 0, 0))
                               .absoluteFilePath();
    if (!QFileInfo(folder).isDir())
        return existing;
    existing.folder = folder;
    // Files in every subfolder are counted; folders themselves are not.
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        ++existing.files;
    }
    return existing;
}

QString InstallEngine::elapsedText(qint64 elapsedMs)
{
    return fillTime(QCoreApplication::translate("InstallerWizard", "Time elapsed: %1:%2:%3"), elapsedMs);
}

QString InstallEngine::estimateText(qint64 elapsedMs, qint64 total, qint64 done, qint64 discRemaining)
{
    if (done <= 0)
        return QString();
    // Time still needed at the rate so far. For example, 60,000 ms for a quarter of the bytes
    // gives 60,000 * 3 = 180,000 ms, shown as "0:03:00".
    const qint64 totalEstimate = scaled(elapsedMs, total - done, done);
    if (totalEstimate > DayMs)
        return QString();
    const QString text = fillTime(QCoreApplication::translate("InstallerWizard", "ETA:   Total: %1:%2:%3"), totalEstimate);
    if (discRemaining < 0)
        return text;
    // The disc part uses the same rate on the bytes left on the current disc.
    const qint64 discEstimate = scaled(elapsedMs, discRemaining, done);
    return text + fillTime(QCoreApplication::translate("InstallerWizard", "   This disc: %1:%2:%3"), discEstimate);
}
