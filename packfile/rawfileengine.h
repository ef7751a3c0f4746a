#ifndef RAWFILEENGINE_H
#define RAWFILEENGINE_H

#include <QString>
#include <QVector>
#include <QtCore/private/qfsfileengine_p.h>

// A media path "/DVDROM/<name>" served as a byte window (offset, size) of the
// raw disc file, read-only. The window comes from a built-in table of the
// disc set's files; everything outside the window stays out of reach.
class RawFileEngine : public QFSFileEngine
{
public:
    static constexpr const char MediaPrefix[] = "/DVDROM/";
    static constexpr int MediaPrefixLength = 8;

    // disc: 1-based number of the disc in the drive; rawDiscPath: where its
    // raw bytes are read; fileName: the media path without "/DVDROM/".
    RawFileEngine(int disc, const QString &rawDiscPath, const QString &fileName);
    ~RawFileEngine() override;

    bool open(QIODevice::OpenMode openMode) override;
    qint64 size() const override;
    qint64 pos() const override;
    bool seek(qint64 pos) override;
    QString fileName(FileName type = DefaultName) const override;
    qint64 read(char *data, qint64 maxlen) override;
    qint64 write(const char *data, qint64 len) override;
    bool extension(Extension extension, const ExtensionOption *option = nullptr,
                   ExtensionReturn *output = nullptr) override;
    bool supportsExtension(Extension extension) const override;

    // A claimed file is a read-only window: nothing may change, move, map or
    // copy the raw disc file behind it.
    bool remove() override;
    bool copy(const QString &newName) override;
    bool cloneTo(QAbstractFileEngine *target) override;
    bool rename(const QString &newName) override;
    bool renameOverwrite(const QString &newName) override;
    bool link(const QString &newName) override;
    bool setSize(qint64 size) override;
    bool setPermissions(uint perms) override;
    bool setFileTime(const QDateTime &newDate, FileTime time) override;

    qint64 windowOffset() const { return m_windowOffset; }
    qint64 windowSize() const { return m_windowSize; }

    struct TableRow
    {
        int disc;
        const char *fileName;
        qint64 offset;   // a multiple of 2048
        qint64 size;
    };
    // The disc set's files, in table order.
    static const QVector<TableRow> &fileTable();

private:
    qint64 m_windowOffset = -1;
    qint64 m_windowSize = -1;
    QString m_mediaPath;
};

#endif // RAWFILEENGINE_H
