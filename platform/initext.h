#ifndef INITEXT_H
#define INITEXT_H

#include <QByteArray>
#include <QList>

// The text of an INI file as QSettings reads it, for the checks that must run
// before QSettings does: a value that QSettings turns into a data stream
// ("@Variant(" and the stream) is read by a stock QDataStream, which reserves
// whatever count the stream states.
namespace IniText {

// One line as QSettings reads it: the physical lines first to last (a line
// that ends in an unescaped backslash goes on in the next), joined.
struct Line
{
    int first = 0;
    int last = 0;
    QByteArray text;
};
QList<Line> lines(const QList<QByteArray> &physicalLines);

// The elements QSettings makes of a value (the text after '='): each
// comma-separated element outside quotes, trimmed, with its escapes resolved
// and its quotes dropped.
QList<QByteArray> elements(const QByteArray &value);

// What an element that QSettings reads as a data stream begins with.
inline QByteArray variantTag()
{
    return QByteArrayLiteral("@Variant(");
}

} // namespace IniText

#endif // INITEXT_H
