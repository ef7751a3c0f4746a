#ifndef PACKAGEDFILEDEVICE_H
#define PACKAGEDFILEDEVICE_H

#include <QByteArray>
#include <QFileDevice>
#include <QIODevice>
#include <QString>

// What the packaged-file devices have in common. Each one owns the device
// below it (QPackedFile a QFile, QFlakedFile a QPackedScrambledFile), opens
// and closes through it, lets its codec reach it through the raw hooks, and
// keeps its first failure readable after close().
//
// Only the bodies live here: the virtual raw hooks stay declared in each
// device, after its other operations. No meta-object.
template <typename Below>
class PackagedFileDevice : public QIODevice
{
public:
    QString fileName() const { return m_below.fileName(); }

    // Closes like close(); false when anything since open failed, in
    // particular when written data did not reach the file complete (a full disk).
    bool finish();
    QFileDevice::FileError error() const { return m_error; }

    // Reads to the end in a loop. QIODevice::readAll() would size its result
    // from size(), which is the physical size, not the payload's.
    QByteArray readAll();

protected:
    explicit PackagedFileDevice(const QString &fileName) : m_below(fileName) {}

    // The packed stream is written only for a plain write-only open; any other
    // mode, ReadWrite and Append included, reads it.
    static bool opensForWriting(OpenMode mode)
    {
        return mode == WriteOnly || mode == (WriteOnly | Truncate);
    }

    // The first step of every open: closes what is open, forgets the last
    // failure and opens the device below through opener. When that fails, the
    // device below says why (an OpenError).
    template <typename Opener>
    bool openBelow(Opener opener)
    {
        if (isOpen() || m_below.isOpen())
            close();
        m_error = QFileDevice::NoError;
        setErrorString(QString());
        if (opener())
            return true;
        setFailure(QFileDevice::OpenError, m_below.errorString());
        return false;
    }
    // The last step: the device does not go through QIODevice::open(), and
    // QIODevice keeps its own position across close(); start it at 0 again.
    void openAs(OpenMode mode)
    {
        setOpenMode(mode);
        QIODevice::seek(0);
    }
    // The last step of close(): closes the device below, whose failure is
    // this device's when writing, then QIODevice, which forgets the error text.
    void closeBelow(bool writing);

    // Keeps the first failure since open; later ones do not replace it.
    void setFailure(QFileDevice::FileError error, const QString &message);

    // The raw hooks' bodies. Lengths and positions are 32-bit at the hooks;
    // a position reads as its low 32 bits.
    int readBelow(char *data, int len) { return int(m_below.read(data, len)); }
    int writeBelow(const char *data, int len) { return int(m_below.write(data, len)); }
    int seekBelow(int offset, int whence);
    int belowPos() const { return int(quint32(quint64(m_below.pos()) & 0xFFFFFFFFu)); }
    int flushBelow() { return m_below.flush() ? 0 : -1; }

    Below m_below;

private:
    QFileDevice::FileError m_error = QFileDevice::NoError;
};

#endif // PACKAGEDFILEDEVICE_H
