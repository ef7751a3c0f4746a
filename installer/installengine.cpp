#include "installengine.h"

#include "readaheaddevice.h"
#include "qflakedfile.h"
#include "scramble.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QtEndian>

#include <limits>

namespace {

constexpr qint64 BufferSize = 1024 * 1024;
constexpr int ProgressMaximum = 1023;
constexpr qint64 DayMs = 86400000;

// A path in an entry header is counted in bytes of UTF-16. No real path comes
// near this; a larger count is a forged header and must not size an allocation.
constexpr quint32 MaxEntryPathBytes = 64 * 1024;
constexpr quint32 NullStringLength = 0xFFFFFFFFu;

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
    if (b == 0 || a <= max / b)
        return a * b / divisor;
    // Only sizes far beyond any real package get here; an estimate need not
    // be exact to the millisecond then.
    const long double r = static_cast<long double>(a) * static_cast<long double>(b) / divisor;
    return r >= static_cast<long double>(max) ? max : qint64(r);
}

// "Disc09" -> "Disc10"; the digits are incremented as text so that no run of
// digits is too long to count.
QString nextNumberedFolder(const QString &folder)
{
    int stem = folder.size();
    while (stem > 0 && folder.at(stem - 1) >= QLatin1Char('0') && folder.at(stem - 1) <= QLatin1Char('9'))
        --stem;
    if (stem == folder.size())
        return QString();
    QString digits = folder.mid(stem);
    while (digits.size() > 1 && digits.at(0) == QLatin1Char('0'))
        digits.remove(0, 1);
    int i = digits.size() - 1;
    for (; i >= 0; --i) {
        if (digits.at(i) == QLatin1Char('9')) {
            digits[i] = QLatin1Char('0');
        } else {
            digits[i] = QChar(digits.at(i).unicode() + 1);
            break;
        }
    }
    if (i < 0)
        digits.prepend(QLatin1Char('1'));
    return folder.left(stem) + digits;
}

bool canOpenForReading(const QString &path)
{
    QFile f(path);
    return f.exists() && f.open(QIODevice::ReadOnly);
}

// An entry path must name a file below the destination: anything that could
// reach elsewhere marks the container as forged or damaged.
bool isSafeEntryPath(const QString &path)
{
    if (path.isEmpty() || path.startsWith(QLatin1Char('/')) || path.contains(QChar(0)))
        return false;
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:"));
    if (drive.match(path).hasMatch())
        return false;
    const QStringList parts = path.split(QLatin1Char('/'));
    if (parts.last().isEmpty())
        return false;
    for (const QString &part : parts) {
        if (part == QLatin1String(".."))
            return false;
    }
    return true;
}

std::unique_ptr<QIODevice> openFlakedFile(const QString &path)
{
    auto file = std::make_unique<QFlakedFile>(path);
    if (!file->open(QIODevice::ReadOnly))
        return nullptr;
    return file;
}

} // namespace

class InstallEngine::Run
{
public:
    Run(const InstallJob &job, InstallRecord &record, InstallHost &host, const ContainerOpener &opener)
        : m_job(job), m_record(record), m_host(host), m_opener(opener)
    {
    }

    bool exec();

private:
    bool jobIsConsistent() const;
    bool findContainer();
    bool openContainer();
    bool beginEntry();
    bool readExactly(char *data, qint64 size);
    bool readEntryHeader(QString &path, qint64 &size);
    void createFolders(const QString &path);
    bool openOutput(const QString &path);
    void updateProgress();
    void removeOlderRoomPackRevisions();

    bool failCorrupt();
    bool failRead();
    bool failWrite();
    void clearTimeText() { m_host.setTimeText(QString()); }
    // Every unsuccessful end: drop the current container and output file
    // (the partial file stays for the roll-back) and clear the time line.
    bool endUnsuccessfully();

    const InstallJob &m_job;
    InstallRecord &m_record;
    InstallHost &m_host;
    const ContainerOpener &m_opener;

    std::unique_ptr<QIODevice> m_input;
    QString m_inputName;
    std::unique_ptr<QFile> m_output;
    quint64 m_outputPos = 0;
    qint64 m_fileRemaining = 0;
    qint64 m_containerRemaining = 0;
    qint64 m_discRemaining = 0;
    qint64 m_done = 0;
    qint64 m_total = 0;
    int m_index = 0;
    QString m_mediaFolder;
    QByteArray m_buffer;
    QElapsedTimer m_timer;
};

bool InstallEngine::Run::exec()
{
    m_timer.start();
    m_host.beginRun();
    m_host.processEvents();

    if (!jobIsConsistent())
        return failCorrupt();
    for (qint64 size : m_job.containerSizes)
        m_total += size;
    m_host.setProgressRange(0, ProgressMaximum);
    m_host.processEvents();

    m_buffer.resize(BufferSize);
    m_mediaFolder = m_job.mediaDir;

    for (;;) {
        m_host.processEvents();
        if (m_host.abortRequested()) {
            return endUnsuccessfully();
        }
        if (!m_input) {
            if (m_index >= m_job.containerFiles.size())
                break;
            if (!openContainer())
                return false;
        }
        if (!m_output && !beginEntry())
            return false;

        for (;;) {
            if (m_output && m_fileRemaining == 0)
                m_output.reset();
            if (m_input && m_containerRemaining == 0)
                m_input.reset();
            if (!m_output || !m_input)
                break;

            const qint64 n = qMin(qMin(m_fileRemaining, m_containerRemaining), BufferSize);
            char *data = m_buffer.data();
            if (!readExactly(data, n))
                return failRead();
            Scramble::scrambleInstalled(data, n, m_outputPos);
            if (m_output->write(data, n) != n)
                return failWrite();
            m_outputPos += quint64(n);
            m_fileRemaining -= n;
            m_containerRemaining -= n;
            m_discRemaining -= n;
            m_done += n;
            updateProgress();

            m_host.processEvents();
            if (m_host.abortRequested())
                break;
        }
    }

    // The package ended inside a file: what is on the media is short.
    if (m_output && m_fileRemaining > 0)
        return failRead();
    m_output.reset();

    if (m_job.packageType.toLower() == QLatin1String("orvikroompack"))
        removeOlderRoomPackRevisions();

    m_host.setProgressValue(m_host.progressMaximum());
    m_host.setTimeText(elapsedText(m_timer.elapsed()));
    return true;
}

bool InstallEngine::Run::jobIsConsistent() const
{
    // The loader refuses such descriptions; the engine still must not index
    // past a list or count with sizes that make no sense.
    const int count = m_job.containerFiles.size();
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
    const QString &container = m_job.containerFiles.at(m_index);
    const QString &disc = m_job.discNames.at(m_index);
    m_host.addLogEntry(QCoreApplication::translate("InstallerWizard", "Processing %1 of %2")
                           .arg(native(container), disc));

    m_discRemaining = 0;
    for (int i = m_index; i < m_job.containerFiles.size() && m_job.discNames.at(i) == disc; ++i)
        m_discRemaining += m_job.containerSizes.at(i);

    if (!findContainer())
        return false;

    m_inputName = m_mediaFolder + QLatin1Char('/') + container;
    std::unique_ptr<QIODevice> device = m_opener(m_inputName);
    if (!device)
        return failCorrupt();
    // Decoding the container runs on another core while this thread scrambles
    // and writes what was decoded before.
    m_input = std::make_unique<ReadAheadDevice>(std::move(device));
    m_containerRemaining = m_job.containerSizes.at(m_index);
    ++m_index;
    return true;
}

bool InstallEngine::Run::findContainer()
{
    const QString &container = m_job.containerFiles.at(m_index);
    const QString &disc = m_job.discNames.at(m_index);
    for (;;) {
        if (canOpenForReading(m_mediaFolder + QLatin1Char('/') + container))
            return true;
        const QString next = nextNumberedFolder(m_mediaFolder);
        if (!next.isEmpty() && canOpenForReading(next + QLatin1Char('/') + container)) {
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
                return endUnsuccessfully();
            }
        }
        m_mediaFolder = QDir(m_mediaFolder).absolutePath();
    }
}

bool InstallEngine::Run::beginEntry()
{
    QString path;
    qint64 size = 0;
    if (!readEntryHeader(path, size))
        return failCorrupt();
    m_fileRemaining = size;

    m_host.addLogEntry(QStringLiteral("    ")
                       + QCoreApplication::translate("InstallerWizard", "Writing %1...").arg(native(path)));

    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!isSafeEntryPath(path))
        return failCorrupt();

    createFolders(path);
    const QString outputPath = QFileInfo(m_job.destinationDir + QLatin1Char('/') + path).absoluteFilePath();
    if (!openOutput(outputPath))
        return false;
    m_record.installedFiles.append(outputPath);
    m_outputPos = 0;
    return true;
}

bool InstallEngine::Run::readExactly(char *data, qint64 size)
{
    // A device may hand out less than asked before its end; only a read that
    // brings nothing counts as the end.
    while (size > 0) {
        const qint64 got = m_input->read(data, size);
        if (got <= 0)
            return false;
        data += got;
        size -= got;
    }
    return true;
}

// The header is a QDataStream (version 12) QString and qint64, both
// big-endian. The string is read by hand so that its length is checked before
// anything is allocated for it.
bool InstallEngine::Run::readEntryHeader(QString &path, qint64 &size)
{
    uchar word[8];
    if (!readExactly(reinterpret_cast<char *>(word), 4))
        return false;
    const quint32 length = qFromBigEndian<quint32>(word);
    if (length == NullStringLength) {
        path.clear();
    } else {
        if (length % 2 != 0 || length > MaxEntryPathBytes)
            return false;
        QByteArray bytes(int(length), Qt::Uninitialized);
        if (!readExactly(bytes.data(), length))
            return false;
        path.resize(int(length / 2));
        const auto *in = reinterpret_cast<const uchar *>(bytes.constData());
        for (int i = 0; i < path.size(); ++i)
            path[i] = QChar(qFromBigEndian<quint16>(in + 2 * i));
    }
    if (!readExactly(reinterpret_cast<char *>(word), 8))
        return false;
    size = qFromBigEndian<qint64>(word);
    return size >= 0;
}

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
    if (QFileInfo(absolute).isDir() && !m_record.contentDirSeen.contains(absolute)) {
        m_record.contentDirs.append(absolute);
        m_record.contentDirSeen.insert(absolute, true);
    }
}

bool InstallEngine::Run::openOutput(const QString &path)
{
    // Unbuffered, so that a full disk shows in the write's count and not
    // only when the file is closed.
    m_output = std::make_unique<QFile>(path);
    while (!m_output->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        m_host.addLogEntry(QCoreApplication::translate("InstallerWizard", "Error writing %1").arg(native(path)));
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
        if (button == Dialogs::Retry)
            continue;
        m_host.confirmStop();
        if (m_host.abortRequested()) {
            return endUnsuccessfully();
        }
    }
    return true;
}

void InstallEngine::Run::updateProgress()
{
    if (m_total <= 0)
        return;
    const qint64 value = scaled(m_done, 1024, m_total);
    if (value == m_host.progressValue())
        return;
    if (value <= m_host.progressMaximum())
        m_host.setProgressValue(int(value));
    if (value <= 0) {
        if (!m_host.timeText().isEmpty())
            clearTimeText();
        return;
    }
    const QString text = estimateText(m_timer.elapsed(), m_total, m_done, m_discRemaining);
    if (text != m_host.timeText())
        m_host.setTimeText(text);
}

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
            it = present.erase(it);
        }
    }
}

bool InstallEngine::Run::endUnsuccessfully()
{
    m_input.reset();
    m_output.reset();
    clearTimeText();
    return false;
}

bool InstallEngine::Run::failCorrupt()
{
    m_host.critical(QCoreApplication::translate("InstallerWizard", "Fatal error"),
                    QCoreApplication::translate("InstallerWizard", "File is invalid or corrupt."), Dialogs::Ok);
    m_host.addLogEntry(QCoreApplication::translate("InstallerWizard", "Fatal error"));
    return endUnsuccessfully();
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
    m_host.setAbortRequested();
    return endUnsuccessfully();
}

bool InstallEngine::Run::failWrite()
{
    m_host.critical(QCoreApplication::translate("InstallerWizard", "Error"),
                    QCoreApplication::translate("InstallerWizard",
                                                "Cannot write output data\nDisk is full or inaccessible for writing."),
                    Dialogs::Ok);
    m_host.setAbortRequested();
    return endUnsuccessfully();
}

InstallEngine::InstallEngine(const InstallJob &job, InstallRecord &record, InstallHost &host)
    : m_job(job), m_record(record), m_host(host), m_opener(openFlakedFile)
{
}

InstallEngine::~InstallEngine() = default;

void InstallEngine::setContainerOpener(ContainerOpener opener)
{
    m_opener = opener ? std::move(opener) : ContainerOpener(openFlakedFile);
}

bool InstallEngine::run()
{
    Run run(m_job, m_record, m_host, m_opener);
    return run.exec();
}

QString InstallEngine::elapsedText(qint64 elapsedMs)
{
    return fillTime(QCoreApplication::translate("InstallerWizard", "Time elapsed: %1:%2:%3"), elapsedMs);
}

QString InstallEngine::estimateText(qint64 elapsedMs, qint64 total, qint64 done, qint64 discRemaining)
{
    if (done <= 0)
        return QString();
    const qint64 totalEstimate = scaled(elapsedMs, total - done, done);
    if (totalEstimate > DayMs)
        return QString();
    const qint64 discEstimate = scaled(elapsedMs, discRemaining, done);
    return fillTime(QCoreApplication::translate("InstallerWizard", "ETA:   Total: %1:%2:%3"), totalEstimate)
           + fillTime(QCoreApplication::translate("InstallerWizard", "   This disc: %1:%2:%3"), discEstimate);
}
