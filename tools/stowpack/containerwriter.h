#ifndef CONTAINERWRITER_H
#define CONTAINERWRITER_H

#include <QDataStream>
#include <QString>

#include <memory>

class QIODevice;

// Writes the entry stream of one container: for each file an entry header
// (QString path, qint64 size; QDataStream version 12) and then the file's
// bytes. Nothing is checked: tests use it to craft broken containers too
// (absolute paths, "..", negative sizes, data shorter than announced).
//
// Constructed on a file name it writes a package data file through
// QFlakedFile (FLAC inside packed, scrambled); on a device it writes the
// plain entry stream to that device, which must be open.
class ContainerWriter
{
public:
    explicit ContainerWriter(const QString &fileName);
    explicit ContainerWriter(QIODevice *device);
    ~ContainerWriter();
    ContainerWriter(const ContainerWriter &) = delete;
    ContainerWriter &operator=(const ContainerWriter &) = delete;

    // Only for the file-name form; the device form is open from the start.
    bool open();
    // The packed layer's deflate level (QPackedFile::setCompressionLevel), before open().
    void setCompressionLevel(int level) { m_level = level; }

    bool writeEntryHeader(const QString &path, qint64 size);
    // The bytes of one entry header, for tests and tools that lay out a stream by hand.
    static QByteArray entryHeader(const QString &path, qint64 size);
    bool writeData(const char *data, qint64 length);
    bool writeData(const QByteArray &data) { return writeData(data.constData(), data.size()); }
    // A header announcing data.size() bytes, then the bytes.
    bool writeEntry(const QString &path, const QByteArray &data);

    // Finishes the streams (file-name form). False when any write failed,
    // for example on a full disk.
    bool close();

    // Data bytes written, headers not counted: the container's size in package.info.
    qint64 payloadSize() const { return m_payload; }
    bool hasError() const { return !m_error.isEmpty(); }
    QString errorString() const { return m_error; }

private:
    bool checkDevice();

    QString m_fileName;
    std::unique_ptr<QIODevice> m_ownDevice;
    QIODevice *m_device = nullptr;
    QDataStream m_stream;
    qint64 m_payload = 0;
    int m_level = 9;
    QString m_error;
};

#endif // CONTAINERWRITER_H
