/*
 * Writes a container's entry stream either through a QFlakedFile that open() creates from the file
 * name or straight to a caller's device. The first failure is kept in m_error, and every later
 * write then returns false without writing. Only data bytes count toward payloadSize(), and
 * close() finishes and releases an owned file.
 */
#include "containerwriter.h"

#include "qflakedfile.h"

#include <QCoreApplication>
#include <QDir>

namespace {
QString tr(const char *text) { return QCoreApplication::translate("ContainerWriter", text); }
}

ContainerWriter::ContainerWriter(const QString &fileName)
    : m_fileName(fileName)
{
}

ContainerWriter::ContainerWriter(QIODevice *device)
    : m_device(device)
{
    m_stream.setDevice(device);
    m_stream.setVersion(12);
}

ContainerWriter::~ContainerWriter()
{
    // Only the file-name form is closed here; an error at this point cannot be reported.
    if (m_ownDevice)
        close();
}

bool ContainerWriter::open()
{
    // The device form, an empty name or a second call just reports whether a device is set;
    // nothing is reopened.
    if (m_fileName.isEmpty() || m_device)
        return m_device != nullptr;
    auto file = std::make_unique<QFlakedFile>(m_fileName);
    file->setCompressionLevel(m_level);
    if (!file->open(QIODevice::WriteOnly)) {
        m_error = tr("Cannot create %1: %2").arg(QDir::toNativeSeparators(m_fileName), file->errorString());
        return false;
    }
    // m_device keeps a raw pointer while m_ownDevice takes ownership; close() clears both.
    m_device = file.get();
    m_ownDevice = std::move(file);
    m_stream.setDevice(m_device);
    m_stream.setVersion(12);
    return true;
}

bool ContainerWriter::checkDevice()
{
    // Only the first error is recorded; a later stream failure does not overwrite it.
    if (!hasError() && m_stream.status() != QDataStream::Ok)
        m_error = tr("Cannot write %1: %2")
                      .arg(QDir::toNativeSeparators(m_fileName.isEmpty() ? tr("container") : m_fileName),
                           m_device->errorString());
    return !hasError();
}

bool ContainerWriter::writeEntryHeader(const QString &path, qint64 size)
{
    if (!m_device || hasError())
        return false;
    m_stream << path << size;
    return checkDevice();
}

QByteArray ContainerWriter::entryHeader(const QString &path, qint64 size)
{
    QByteArray bytes;
    QDataStream s(&bytes, QIODevice::WriteOnly);
    s.setVersion(12);
    s << path << size;
    return bytes;
}

bool ContainerWriter::writeData(const char *data, qint64 length)
{
    if (!m_device || hasError())
        return false;
    while (length > 0) {
        // writeRawData takes an int, so data goes in chunks of at most 1 << 30 bytes; 3 GiB is
        // written as three chunks.
        const int n = int(qMin<qint64>(length, 1 << 30));
        if (m_stream.writeRawData(data, n) != n)
            m_stream.setStatus(QDataStream::WriteFailed);
        if (!checkDevice())
            return false;
        m_payload += n;
        data += n;
        length -= n;
    }
    return true;
}

bool ContainerWriter::writeEntry(const QString &path, const QByteArray &data)
{
    return writeEntryHeader(path, data.size()) && writeData(data);
}

bool ContainerWriter::close()
{
    // The device form has nothing to finish; the caller owns the device.
    if (!m_ownDevice)
        return !hasError();
    auto *file = static_cast<QFlakedFile *>(m_ownDevice.get());
    if (!file->finish() && !hasError())
        m_error = tr("Cannot write %1: %2").arg(QDir::toNativeSeparators(m_fileName), file->errorString());
    // The stream is detached before the file is destroyed, so it keeps no pointer to a deleted
    // device.
    m_stream.setDevice(nullptr);
    m_device = nullptr;
    m_ownDevice.reset();
    return !hasError();
}
