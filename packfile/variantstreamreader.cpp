/*
 * Reads QVariant values in Qt 4's type numbering and rejects counts that the bytes left on the
 * device cannot hold, so a corrupt count fails instead of allocating. readVariant reads the type
 * header, maps the number with typeFromStreamNumber and picks a Form. Containers are read element
 * by element here, with recursion bounded by MaxNesting. Plain types rewind to the header and let
 * QDataStream read the whole variant, and Unbounded types are refused. Opaque values succeed only
 * as the last top-level value under AcceptOpaqueAtTopLevel, because their bytes are left unread.
 */
#include "variantstreamreader.h"

#include <QByteArrayList>
#include <QHash>
#include <QIODevice>

namespace {

constexpr int NoSuchType = -1;

// The type of a stream's variant as QVariant::load() sees it in a stream of
// Qt 4's numbering (versions before Qt 5.0): the core types Qt 5 added after
// the first thirty are written from 128 up, QSizePolicy and the GUI types Qt 5
// moved are shifted, and 127 names a type. NoSuchType for an unknown name.
int typeFromStreamNumber(quint32 number, const QByteArray &name)
{
    // 127 carries the type's name; a name QMetaType does not know gives NoSuchType, which
    // readVariant treats as Opaque.
    if (number == 127) {
        const int id = QMetaType::type(name.constData());
        return id == QMetaType::UnknownType ? NoSuchType : id;
    }
    // Stream number 128 maps to type 31, and 129 to 32.
    if (number >= 128)
        return int(number - 97);
    if (number == 75)
        return QMetaType::QSizePolicy;
    // Numbers 76 to 86 move down by one, so 80 becomes 79; 75 itself was mapped to QSizePolicy
    // above.
    if (number > 75 && number <= 86)
        return int(number - 1);
    return int(number);
}

enum class Form {
    Invalid,    // written as an empty string
    Variant,    // a nested variant
    List,       // QVariantList
    Map,        // QVariantMap
    Hash,       // QVariantHash
    StringList,
    ByteArrayList,
    Plain,      // no count QDataStream would trust: read by QDataStream
    Unbounded,  // QDataStream's reader trusts a count of its own
    Opaque      // needs QtGui, has no stream form, or is unknown
};

Form formOf(int type)
{
    switch (type) {
    case QMetaType::UnknownType:
        return Form::Invalid;
    case QMetaType::QVariant:
        return Form::Variant;
    case QMetaType::QVariantList:
        return Form::List;
    case QMetaType::QVariantMap:
        return Form::Map;
    case QMetaType::QVariantHash:
        return Form::Hash;
    case QMetaType::QStringList:
        return Form::StringList;
    case QMetaType::QByteArrayList:
        return Form::ByteArrayList;
    case QMetaType::Bool: case QMetaType::Int: case QMetaType::UInt:
    case QMetaType::LongLong: case QMetaType::ULongLong: case QMetaType::Double:
    case QMetaType::QChar: case QMetaType::QString: case QMetaType::QByteArray:
    case QMetaType::QDate: case QMetaType::QTime:
    case QMetaType::QDateTime: case QMetaType::QUrl: case QMetaType::QLocale:
    case QMetaType::QRect: case QMetaType::QRectF: case QMetaType::QSize: case QMetaType::QSizeF:
    case QMetaType::QLine: case QMetaType::QLineF: case QMetaType::QPoint: case QMetaType::QPointF:
    case QMetaType::QRegExp: case QMetaType::QEasingCurve: case QMetaType::QUuid:
    case QMetaType::Long: case QMetaType::Short: case QMetaType::Char: case QMetaType::SChar:
    case QMetaType::ULong: case QMetaType::UShort: case QMetaType::UChar: case QMetaType::Float:
    case QMetaType::QRegularExpression: case QMetaType::QJsonValue: case QMetaType::QJsonObject:
    case QMetaType::QJsonArray: case QMetaType::QJsonDocument: case QMetaType::QCborSimpleType:
    case QMetaType::QCborValue: case QMetaType::QCborArray: case QMetaType::QCborMap:
        return Form::Plain;
    case QMetaType::QBrush: case QMetaType::QPalette: case QMetaType::QPolygon:
    case QMetaType::QPolygonF: case QMetaType::QRegion: case QMetaType::QKeySequence:
    case QMetaType::QPen: case QMetaType::QTextFormat:
    case QMetaType::QBitArray: // sized from its count of bits
        return Form::Unbounded;
    default:
        return Form::Opaque;
    }
}

} // namespace

VariantStreamReader::VariantStreamReader(QDataStream &in, OpaqueValues opaque)
    : m_in(in), m_opaque(opaque)
{
}

qint64 VariantStreamReader::remaining() const
{
    const QIODevice *d = m_in.device();
    return d->size() - d->pos();
}

bool VariantStreamReader::readCount(quint32 *n, int minSize)
{
    m_in >> *n;
    // A count whose minimal encoding exceeds what remains is rejected: n = 1000 with minSize 8
    // needs 8000 bytes, so with 500 left the read fails before any element is built. The product
    // is taken in 64 bits, so even n = 0xFFFFFFFF cannot overflow.
    return ok() && qint64(*n) * minSize <= remaining();
}

bool VariantStreamReader::readStringList(QStringList *list)
{
    list->clear();
    quint32 n = 0;
    // Each string takes at least its 4-byte length.
    if (!readCount(&n, 4))
        return false;
    for (quint32 i = 0; i < n; ++i) {
        QString s;
        m_in >> s; // reads in bounded steps and fails past the end
        if (!ok())
            return false;
        list->append(s);
    }
    return true;
}

bool VariantStreamReader::readVariantMap(QVariantMap *map)
{
    return readMapBody(map, 0);
}

bool VariantStreamReader::readVariant(QVariant *value)
{
    // The top-level read uses depth 0 and last=true, so an opaque value can only be accepted here.
    return readVariant(value, 0, true);
}

bool VariantStreamReader::readMapBody(QVariantMap *map, int depth)
{
    map->clear();
    quint32 n = 0;
    // A key takes 4 bytes at least, a variant's type number 4 more.
    if (depth > MaxNesting || !readCount(&n, 8))
        return false;
    for (quint32 i = 0; i < n; ++i) {
        QString key;
        QVariant value;
        m_in >> key;
        if (!ok() || !readVariant(&value, depth + 1, false))
            return false;
        map->insert(key, value);
    }
    return true;
}

bool VariantStreamReader::readVariant(QVariant *value, int depth, bool last)
{
    *value = QVariant();
    if (depth > MaxNesting)
        return false;
    QIODevice *device = m_in.device();
    // Remembered so that a Plain value can be re-read from its header by QDataStream.
    const qint64 start = device->pos();
    quint32 number = 0;
    m_in >> number;
    QByteArray name;
    if (number == 127)
        m_in >> name; // a QByteArray: read in bounded steps
    // Streams of Qt 4.2 and later write a null flag after the type; it is read and discarded.
    if (m_in.version() >= QDataStream::Qt_4_2) {
        qint8 isNull = 0;
        m_in >> isNull;
    }
    if (!ok())
        return false;

    const int type = typeFromStreamNumber(number, name);
    const Form form = type == NoSuchType ? Form::Opaque : formOf(type);
    switch (form) {
    case Form::Invalid: {
        QString ignored;
        m_in >> ignored;
        return ok();
    }
    case Form::Variant:
        // A nested variant keeps the caller's last flag and costs one level of depth.
        return readVariant(value, depth + 1, last);
    case Form::List: {
        quint32 n = 0;
        if (!readCount(&n, 4))
            return false;
        QVariantList list;
        for (quint32 i = 0; i < n; ++i) {
            QVariant e;
            if (!readVariant(&e, depth + 1, false))
                return false;
            list.append(e);
        }
        *value = list;
        return true;
    }
    case Form::Map: {
        QVariantMap map;
        // Passed the same depth: readMapBody checks it and gives each value depth + 1.
        if (!readMapBody(&map, depth))
            return false;
        *value = map;
        return true;
    }
    case Form::Hash: {
        // Read as a map and then copied into a hash; each key appears once, because the map holds
        // each key only once.
        QVariantMap map;
        if (!readMapBody(&map, depth))
            return false;
        QVariantHash hash;
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            hash.insert(it.key(), it.value());
        *value = hash;
        return true;
    }
    case Form::StringList: {
        QStringList list;
        if (!readStringList(&list))
            return false;
        *value = list;
        return true;
    }
    case Form::ByteArrayList: {
        quint32 n = 0;
        if (!readCount(&n, 4))
            return false;
        QByteArrayList list;
        for (quint32 i = 0; i < n; ++i) {
            QByteArray b;
            m_in >> b;
            if (!ok())
                return false;
            list.append(b);
        }
        *value = QVariant::fromValue(list);
        return true;
    }
    case Form::Plain:
        // Rewinds to the type number so that QDataStream reads the whole variant; fails if the
        // device cannot seek back.
        if (!device->seek(start))
            return false;
        m_in >> *value;
        return ok();
    case Form::Unbounded:
        // Refused because QDataStream would allocate from a count it reads and trusts itself.
        return false;
    case Form::Opaque:
        // Opaque bytes are left unread, so only a last top-level value can succeed without
        // misplacing whatever follows it.
        return last && m_opaque == AcceptOpaqueAtTopLevel;
    }
    return false;
}
