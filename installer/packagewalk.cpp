#include "packagewalk.h"

#include "qflakedfile.h"
#include "readaheaddevice.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QtEndian>

#include <memory>

namespace {

constexpr qint64 BufferSize = 1024 * 1024;
constexpr quint32 MaxEntryPathBytes = 64 * 1024;
constexpr quint32 NullStringLength = 0xFFFFFFFFu;

bool canOpenForReading(const QString &path)
{
    QFile f(path);
    return f.exists() && f.open(QIODevice::ReadOnly);
}

// "Disc09" -> "Disc10", as the engine counts up to the next disc.
QString nextNumberedFolder(const QString &folder)
{
    int stem = folder.size();
    while (stem > 0 && folder.at(stem - 1).isDigit() && folder.at(stem - 1).unicode() < 128)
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

bool readExactly(QIODevice &device, char *data, qint64 size)
{
    while (size > 0) {
        const qint64 got = device.read(data, size);
        if (got <= 0)
            return false;
        data += got;
        size -= got;
    }
    return true;
}

bool readEntryHeader(QIODevice &device, QString *path, qint64 *size)
{
    uchar word[8];
    if (!readExactly(device, reinterpret_cast<char *>(word), 4))
        return false;
    const quint32 length = qFromBigEndian<quint32>(word);
    path->clear();
    if (length != NullStringLength) {
        if (length % 2 != 0 || length > MaxEntryPathBytes)
            return false;
        QByteArray bytes(int(length), Qt::Uninitialized);
        if (!readExactly(device, bytes.data(), length))
            return false;
        path->resize(int(length / 2));
        const auto *in = reinterpret_cast<const uchar *>(bytes.constData());
        for (int i = 0; i < path->size(); ++i)
            (*path)[i] = QChar(qFromBigEndian<quint16>(in + 2 * i));
    }
    if (!readExactly(device, reinterpret_cast<char *>(word), 8))
        return false;
    *size = qFromBigEndian<qint64>(word);
    return *size >= 0;
}

} // namespace

PackageWalk::PackageWalk(const InstallJob &job)
    : m_job(job)
{
}

bool PackageWalk::findContainer(int index, QString *mediaFolder)
{
    const QString &container = m_job.containerFiles.at(index);
    if (canOpenForReading(*mediaFolder + QLatin1Char('/') + container))
        return true;
    const QString next = nextNumberedFolder(*mediaFolder);
    if (!next.isEmpty() && canOpenForReading(next + QLatin1Char('/') + container)) {
        *mediaFolder = next;
        return true;
    }
    m_error = tr("Please put %1 that contains %2 to the following location\nand press Ok to continue.")
                  .arg(m_job.discNames.at(index), QDir::toNativeSeparators(container))
              + QLatin1Char(' ') + QDir::toNativeSeparators(*mediaFolder);
    return false;
}

PackageWalk::Result PackageWalk::run(Handler &handler, const std::function<bool()> &cancelled)
{
    const QString corrupt = tr("File is invalid or corrupt.");
    QByteArray buffer(int(BufferSize), Qt::Uninitialized);
    QString mediaFolder = m_job.mediaDir;
    qint64 fileRemaining = 0;
    qint64 fileOffset = 0;
    bool inEntry = false;

    for (int index = 0; index < m_job.containerFiles.size(); ++index) {
        if (!findContainer(index, &mediaFolder))
            return ContainerMissing;
        const QString path = mediaFolder + QLatin1Char('/') + m_job.containerFiles.at(index);
        if (m_containerStarted)
            m_containerStarted(path, m_job.discNames.at(index));
        auto flaked = std::make_unique<QFlakedFile>(path);
        if (!flaked->open(QIODevice::ReadOnly)) {
            m_error = corrupt + QLatin1Char(' ') + QDir::toNativeSeparators(path);
            return Corrupt;
        }
        ReadAheadDevice input(std::move(flaked));
        qint64 containerRemaining = m_job.containerSizes.at(index);
        // As in the engine: a header is read whenever a container is opened
        // with no file running on from the one before, and after each file
        // that ends before its container does.
        for (;;) {
            if (!inEntry) {
                QString entryPath;
                if (!readEntryHeader(input, &entryPath, &fileRemaining)) {
                    m_error = corrupt + QLatin1Char(' ') + QDir::toNativeSeparators(path);
                    return Corrupt;
                }
                entryPath.replace(QLatin1Char('\\'), QLatin1Char('/'));
                if (!isSafeEntryPath(entryPath)) {
                    m_error = corrupt + QLatin1Char(' ') + QDir::toNativeSeparators(path);
                    return Corrupt;
                }
                if (!handler.beginEntry(entryPath, fileRemaining))
                    return Stopped;
                inEntry = true;
                fileOffset = 0;
            }
            while (fileRemaining > 0 && containerRemaining > 0) {
                const qint64 n = qMin(qMin(fileRemaining, containerRemaining), BufferSize);
                if (!readExactly(input, buffer.data(), n)) {
                    m_error = tr("Cannot read installation package (file is corrupted?)") + QLatin1Char(' ')
                              + QDir::toNativeSeparators(path);
                    return Corrupt;
                }
                if (!handler.entryData(buffer.data(), n, fileOffset))
                    return Stopped;
                fileOffset += n;
                fileRemaining -= n;
                containerRemaining -= n;
                if (cancelled && cancelled())
                    return Cancelled;
            }
            if (fileRemaining == 0) {
                inEntry = false;
                if (!handler.endEntry())
                    return Stopped;
            }
            if (containerRemaining == 0)
                break;
        }
    }
    if (inEntry) {
        m_error = tr("Cannot read installation package (file is corrupted?)");
        return Corrupt;
    }
    return Completed;
}
