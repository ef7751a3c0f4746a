#include "containerwalker.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QtEndian>

namespace {

// A path in an entry header is counted in bytes of UTF-16. No real path comes
// near this; a larger count is a forged header and must not size an allocation.
constexpr quint32 MaxEntryPathBytes = 64 * 1024;
constexpr quint32 NullStringLength = 0xFFFFFFFFu;
// The FLAC layer pads a container's payload to a multiple of four.
constexpr qint64 MaxPadding = 3;
constexpr qint64 DrainChunk = 64 * 1024;

bool isReservedDeviceName(const QString &name)
{
    // Windows opens the device for these names whatever extension follows,
    // and ignores blanks before the extension.
    QString base = name.section(QLatin1Char('.'), 0, 0);
    while (base.endsWith(QLatin1Char(' ')))
        base.chop(1);
    base = base.toUpper();
    if (base == QLatin1String("CON") || base == QLatin1String("PRN") || base == QLatin1String("AUX")
        || base == QLatin1String("NUL"))
        return true;
    return base.size() == 4 && (base.startsWith(QLatin1String("COM")) || base.startsWith(QLatin1String("LPT")))
           && base.at(3) >= QLatin1Char('1') && base.at(3) <= QLatin1Char('9');
}

} // namespace

ContainerWalker::ContainerWalker(const QStringList &containerFiles, const QList<qint64> &containerSizes)
    : m_files(containerFiles), m_sizes(containerSizes)
{
    // Callers check the lists; a shorter size list must still not be indexed past.
    while (m_sizes.size() < m_files.size())
        m_sizes.append(0);
}

ContainerWalker::~ContainerWalker() = default;

void ContainerWalker::beginContainer(std::unique_ptr<QIODevice> input, const QString &name)
{
    m_input = std::move(input);
    m_name = name;
    m_containerRemaining = m_next < m_files.size() ? qMax<qint64>(0, m_sizes.at(m_next)) : 0;
    ++m_next;
}

void ContainerWalker::dropContainer()
{
    m_input.reset();
    m_containerRemaining = 0;
}

ContainerWalker::Status ContainerWalker::fail(Status status, const QString &why)
{
    if (m_status == Ok) {
        m_status = status;
        m_error = why;
    }
    return m_status;
}

ContainerWalker::Status ContainerWalker::deviceFailure(qint64 got, qint64 wanted)
{
    Q_UNUSED(wanted)
    if (got < 0) {
        const QString why = m_input ? m_input->errorString() : QString();
        // QIODevice reports "Unknown error" when a device gave no reason.
        if (!why.isEmpty() && why != QLatin1String("Unknown error"))
            return fail(Damaged, why);
        return fail(Damaged, tr("The container cannot be read"));
    }
    return fail(Damaged, tr("The container ends before the data the package description counts for it"));
}

bool ContainerWalker::readExactly(char *data, qint64 size, qint64 *got)
{
    // A device may hand out less than asked before its end; only a read that
    // brings nothing (or fails) is its end.
    *got = 0;
    while (size > 0) {
        const qint64 n = m_input->read(data, size);
        if (n <= 0) {
            if (n < 0)
                *got = -1;
            return false;
        }
        data += n;
        size -= n;
        *got += n;
    }
    return true;
}

ContainerWalker::Status ContainerWalker::invalidHeader(const QString &why)
{
    // A damaged container can decode into any header at all; say that it is
    // damaged rather than that the package was made wrong, when the rest of
    // the container shows it.
    if (m_input) {
        QByteArray scratch(int(DrainChunk), Qt::Uninitialized);
        qint64 n = 0;
        while ((n = m_input->read(scratch.data(), DrainChunk)) > 0) { }
        if (n < 0)
            return deviceFailure(n, 0);
    }
    return fail(Invalid, why);
}

ContainerWalker::Status ContainerWalker::headerCut(qint64 got)
{
    if (got < 0)
        return deviceFailure(got, 0);
    return fail(Invalid, tr("The container ends inside an entry header"));
}

// The header is a QDataStream (version 12) QString and qint64, both
// big-endian. The string is read by hand so that its length is checked before
// anything is allocated for it.
ContainerWalker::Status ContainerWalker::readEntry(Entry *entry)
{
    if (m_status != Ok)
        return m_status;
    if (!m_input)
        return fail(Damaged, tr("No container is open"));

    uchar word[8];
    qint64 got = 0;
    if (!readExactly(reinterpret_cast<char *>(word), 4, &got))
        return headerCut(got);
    const quint32 length = qFromBigEndian<quint32>(word);
    QString stored;
    if (length != NullStringLength) {
        if (length % 2 != 0 || length > MaxEntryPathBytes)
            return invalidHeader(tr("An entry header is invalid"));
        QByteArray bytes(int(length), Qt::Uninitialized);
        if (!readExactly(bytes.data(), length, &got))
            return headerCut(got);
        stored.resize(int(length / 2));
        const auto *in = reinterpret_cast<const uchar *>(bytes.constData());
        for (int i = 0; i < stored.size(); ++i)
            stored[i] = QChar(qFromBigEndian<quint16>(in + 2 * i));
    }
    if (!readExactly(reinterpret_cast<char *>(word), 8, &got))
        return headerCut(got);
    const qint64 size = qFromBigEndian<qint64>(word);

    entry->storedPath = stored;
    entry->path = QString(stored).replace(QLatin1Char('\\'), QLatin1Char('/'));
    entry->size = size;
    entry->container = m_next - 1;
    if (size < 0)
        return invalidHeader(tr("The entry \"%1\" has the negative size %2").arg(stored).arg(size));
    const QString why = pathProblem(stored);
    if (!why.isEmpty())
        return invalidHeader(tr("The entry \"%1\" cannot be installed: %2").arg(stored, why));
    m_entryRemaining = size;
    return Ok;
}

qint64 ContainerWalker::readData(char *data, qint64 maxSize)
{
    if (m_status != Ok)
        return -1;
    const qint64 want = qMin(maxSize, qMin(m_entryRemaining, m_containerRemaining));
    if (want <= 0 || !m_input)
        return 0;
    qint64 got = 0;
    if (!readExactly(data, want, &got)) {
        deviceFailure(got, want);
        return -1;
    }
    m_entryRemaining -= want;
    m_containerRemaining -= want;
    return want;
}

ContainerWalker::Status ContainerWalker::endContainer()
{
    if (m_status != Ok || !m_input)
        return m_status;
    if (m_containerRemaining > 0)
        return fail(Damaged, tr("The container ends before the data the package description counts for it"));

    // Reading on to the end is what makes the lower layers check their
    // trailers: the packed stream's CRC-32 and length, the last FLAC frame.
    char tail[DrainChunk];
    qint64 extra = 0;
    bool onlyZeros = true;
    qint64 n = 0;
    while ((n = m_input->read(tail, DrainChunk)) > 0) {
        for (qint64 i = 0; i < n && onlyZeros; ++i)
            onlyZeros = tail[i] == 0;
        extra += n;
    }
    if (n < 0)
        return deviceFailure(n, 0);
    m_input.reset();
    if (extra > MaxPadding || !onlyZeros)
        return fail(Damaged, tr("The container holds %1 bytes more than the package description counts for it")
                                 .arg(extra));
    return Ok;
}

QString ContainerWalker::pathProblem(const QString &path)
{
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (p.isEmpty())
        return tr("empty path");
    if (p.startsWith(QLatin1Char('/')))
        return tr("absolute path");
    const QStringList parts = p.split(QLatin1Char('/'));
    // The installer keeps the files it replaces there until the install is over.
    if (parts.first().compare(QLatin1String(".stowmaster-rollback"), Qt::CaseInsensitive) == 0)
        return tr("reserved folder name");
    for (const QString &part : parts) {
        if (part == QLatin1String(".."))
            return tr("path leaves the destination folder");
        if (part.isEmpty())
            return tr("empty path component");
        for (QChar c : part) {
            if (c.unicode() < 0x20 || QStringLiteral("<>:\"|?*").contains(c))
                return tr("character not allowed in a file name");
        }
        if (part.endsWith(QLatin1Char('.')) || part.endsWith(QLatin1Char(' ')))
            return tr("name ending in a dot or a blank");
        if (isReservedDeviceName(part))
            return tr("reserved device name");
    }
    return QString();
}

QString ContainerWalker::nextNumberedFolder(const QString &folder)
{
    // The digits are incremented as text, so that no run of digits is too
    // long to count.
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

bool ContainerWalker::canOpenContainer(const QString &path)
{
    QFile f(path);
    return QFileInfo(path).isFile() && f.open(QIODevice::ReadOnly);
}
