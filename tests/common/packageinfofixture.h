#ifndef PACKAGEINFOFIXTURE_H
#define PACKAGEINFOFIXTURE_H

#include <QBuffer>
#include <QByteArray>
#include <QDataStream>
#include <QImage>
#include <QList>
#include <QStringList>
#include <QVariantMap>

// Writes package.info bytes field by field, so a test can cut, forge or
// vary any of them independently of the packaging tool. body() is the data
// stream, bytes() the file (body in a qCompress envelope).
struct PackageInfoFixture
{
    QString version = QStringLiteral("1.4");
    QString title = QStringLiteral("Test Library");
    QString product = QStringLiteral("Test Strings");
    qint32 installedSizeMB = 0;
    QString agreement = QStringLiteral("Be nice.");
    QByteArray image1;   // empty: "no image"; otherwise the bytes after the marker
    QByteArray image2;
    QStringList discs;
    QStringList containers;
    QList<qint64> sizes;
    QStringList unused;
    qint32 closingFlag = 1;
    QVariantMap properties;
    bool writeProperties = true;   // only for "1.3" and "1.4"
    // Bytes written in place of a field when not empty, so a case can forge it.
    QByteArray rawDiscs;
    QByteArray rawSizes;
    QByteArray rawProperties;

    QByteArray body() const
    {
        QByteArray out;
        QDataStream s(&out, QIODevice::WriteOnly);
        s.setVersion(12);
        s << version << title << product << installedSizeMB << agreement;
        for (const QByteArray &image : { image1, image2 }) {
            if (image.isEmpty()) {
                s << qint32(0);
            } else {
                s << qint32(1);
                s.writeRawData(image.constData(), image.size());
            }
        }
        if (rawDiscs.isEmpty())
            s << discs;
        else
            s.writeRawData(rawDiscs.constData(), rawDiscs.size());
        s << containers;
        if (rawSizes.isEmpty())
            s << sizes;
        else
            s.writeRawData(rawSizes.constData(), rawSizes.size());
        s << unused << closingFlag;
        if (writeProperties && version != QLatin1String("1.2")) {
            if (rawProperties.isEmpty())
                s << properties;
            else
                s.writeRawData(rawProperties.constData(), rawProperties.size());
        }
        return out;
    }

    QByteArray bytes() const { return qCompress(body()); }

    static QByteArray png(int width = 8, int height = 6)
    {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QByteArray data;
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return data;
    }
};

#endif // PACKAGEINFOFIXTURE_H
