#ifndef VOLUMEHEADER_H
#define VOLUMEHEADER_H

#include <QString>
#include <QtGlobal>

// The 376-byte record at the start of every volume (an installed sample-data
// file). The installer writes it, like every byte of an installed file, through
// the installed-file scramble rule; a volume is recognised by this header alone,
// never by its name. Multi-byte fields are in the writer's byte order, which
// byteOrderMark reveals. Only the tag, the mark, field36 and the marker matter
// for recognition; the other fields are carried so that the layout is complete.
struct VolumeHeader
{
    static constexpr int Size = 376;
    static constexpr quint32 ByteOrderMark = 0x12345678;

    char tag[8];            // "MFS1.00" .. "MFS1.04", zero-terminated if shorter than 8
    quint32 byteOrderMark;
    quint32 field12;        // zero in tags up to "MFS1.02"
    quint64 field16;
    quint32 field24;
    quint32 field28;
    quint32 field32;
    quint32 field36;        // small in either byte order: a second byte-order check
    quint8 field40;
    quint8 block41[256];
    quint8 pad297[3];
    quint32 field300;
    quint32 field304;
    quint32 fields308[7];   // zero in tags up to "MFS1.02"
    quint32 fields336[8];   // only meaningful from "MFS1.04" or with the marker
    char marker[8];         // "V4LMASK"

    VolumeHeader();

    // Undoes the installed-file scrambling of file positions 0..375.
    void descramble();
    // Reverses every multi-byte integer field except the single bytes and blocks.
    void swapByteOrder();
    // Brings the record into this machine's byte order and the newest layout;
    // true when it is a volume header.
    bool normalise();
    QString tagString() const;
};

// Whether path is a readable regular file that starts with a volume header.
bool isVolumeFile(const QString &path);

#endif // VOLUMEHEADER_H
