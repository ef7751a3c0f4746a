#ifndef PACKAGEDESCRIPTION_H
#define PACKAGEDESCRIPTION_H

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// The contents of a package.info file: a qCompress envelope around a
// QDataStream (version 12, big-endian) of the fields below, in this order.
// Shared by the installer, which reads it, and stowpack, which writes it.
struct PackageDescription
{
    QString formatVersion;          // "1.2", "1.3" or "1.4"
    QString title;
    QString productName;
    qint32 installedSizeMB = 0;
    QString agreementText;
    // two images follow in the stream; always written as "no image", read past
    QStringList discNames;
    QStringList containerFiles;
    QList<qint64> containerSizes;
    QStringList unused;             // read past by the installer
    qint32 closingFlag = 1;
    QVariantMap extraProperties;    // "1.3" and "1.4" only

    enum ReadStatus {
        Ok,                // every field up to the closing flag read (the flag itself may be 0)
        EmptyEnvelope,     // the envelope does not uncompress, or yields no bytes
        UnknownVersion,    // the version is not exactly "1.2", "1.3" or "1.4"
        Truncated          // the stream ends (or is malformed) before the closing flag
    };

    // Reads a whole package.info. Never allocates much more than the input
    // could hold, whatever counts a forged file carries. On Truncated the
    // fields read so far are filled in. Images are read past without decoding
    // them; a property map that cannot be read (including one holding values
    // other than plain QtCore types and their containers) is left empty.
    static ReadStatus read(const QByteArray &fileContent, PackageDescription *out);

    // The package.info bytes for this description.
    QByteArray write() const;

    static bool isKnownVersion(const QString &version);

    bool listsConsistent() const
    {
        return discNames.size() == containerFiles.size()
            && containerFiles.size() == containerSizes.size();
    }
};

#endif // PACKAGEDESCRIPTION_H
