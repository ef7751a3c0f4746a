#ifndef VARIANTSTREAMREADER_H
#define VARIANTSTREAMREADER_H

#include <QDataStream>
#include <QList>
#include <QStringList>
#include <QVariant>

// Reads QVariants, and the lists and maps that hold them, from a data stream
// of the Qt 4 era (stream versions up to 12: package.info, presets, the
// @Variant values of settings stores) without trusting the input. A stock
// QDataStream reserves whatever count the input states and follows nested
// variants as deep as they go; this reader checks every count against the
// bytes left before anything is allocated, bounds the nesting, and refuses
// the types whose stock reader would trust a count of its own. Values without
// counts are handed to QDataStream.
//
// The stream's device must be random access (a QBuffer, say): a plain value
// is read again from its start by QDataStream.
class VariantStreamReader
{
public:
    enum OpaqueValues {
        // A value this reader cannot bound (images, fonts, unknown types) fails the read.
        RefuseOpaque,
        // Where nothing follows it (at the top level, or wrapped in variants
        // there) such a value ends the read successfully without reading it,
        // the value left invalid: a check of what a stock reader may safely
        // read. Inside a container it fails.
        AcceptOpaqueAtTopLevel
    };

    static constexpr int MaxNesting = 32;

    explicit VariantStreamReader(QDataStream &in, OpaqueValues opaque = RefuseOpaque);

    bool readVariant(QVariant *value);
    // A QMap<QString, QVariant>'s stream form: a count, then key and value pairs.
    bool readVariantMap(QVariantMap *map);
    bool readStringList(QStringList *list);
    // A list of fixed-size values (qint64, qint32...).
    template <typename T>
    bool readList(QList<T> *list)
    {
        list->clear();
        quint32 n = 0;
        if (!readCount(&n, int(sizeof(T))))
            return false;
        for (quint32 i = 0; i < n; ++i) {
            T value;
            m_in >> value;
            if (!ok())
                return false;
            list->append(value);
        }
        return true;
    }
    // A count of elements that take at least minSize bytes each: a count the
    // bytes left cannot hold is a lie.
    bool readCount(quint32 *n, int minSize);

    bool ok() const { return m_in.status() == QDataStream::Ok; }
    qint64 remaining() const;

private:
    // last: nothing follows this value in the stream.
    bool readVariant(QVariant *value, int depth, bool last);
    bool readMapBody(QVariantMap *map, int depth);

    QDataStream &m_in;
    OpaqueValues m_opaque;
};

#endif // VARIANTSTREAMREADER_H
