/*
 * Reproduces how QSettings splits INI text into logical lines and value elements, so that a value
 * can be inspected before QSettings parses it. lines joins physical lines continued by a
 * backslash. elements splits a value at commas outside quotes and passes each piece through
 * unescape, which resolves escapes as QSettings does and narrows numeric escapes to Latin-1.
 */
#include "initext.h"

#include <cctype>
#include <cstring>

namespace IniText {

namespace {

// A numeric escape becomes a QChar (16 bits) and reaches the variant data
// through QString::toLatin1().
char latin1(uint v)
{
    // Only the low 16 bits survive, as in a QChar, and anything above Latin-1 becomes '?'. For
    // example, \x141 gives '?' and \x10041 masks to 0x41, 'A'.
    v &= 0xFFFF;
    return v > 0xFF ? '?' : char(v);
}

// The bytes of an INI value as QSettings unescapes them; quotes are dropped.
QByteArray unescape(const QByteArray &s)
{
    QByteArray out;
    out.reserve(s.size());
    for (int i = 0; i < s.size(); ++i) {
        const char c = s.at(i);
        if (c == '"')
            continue;
        // A lone backslash at the end is kept as it is.
        if (c != '\\' || i + 1 == s.size()) {
            out.append(c);
            continue;
        }
        const char e = s.at(++i);
        if (e == 'x') {
            uint v = 0;
            const int digitsFrom = i + 1;
            // Takes every hex digit that follows, with no limit; v may overflow, but latin1 keeps
            // only its low 16 bits.
            while (i + 1 < s.size() && isxdigit(uchar(s.at(i + 1)))) {
                const char h = s.at(++i);
                v = v * 16 + uint(h <= '9' ? h - '0' : (h | 0x20) - 'a' + 10);
            }
            if (i >= digitsFrom) // "\x" without digits gives nothing
                out.append(latin1(v));
        } else if (e >= '0' && e <= '7') {
            uint v = uint(e - '0');
            // Any number of octal digits; for example, \101 gives 'A'.
            while (i + 1 < s.size() && s.at(i + 1) >= '0' && s.at(i + 1) <= '7')
                v = v * 8 + uint(s.at(++i) - '0');
            out.append(latin1(v));
        } else {
            static const char from[] = "abfnrtv";
            static const char to[] = "\a\b\f\n\r\t\v";
            // A NUL after the backslash would match strchr's terminator, so it is sent to the
            // other branches.
            const char *k = e ? std::strchr(from, e) : nullptr;
            if (k)
                out.append(to[k - from]);
            else if (e == '"' || e == '?' || e == '\'' || e == '\\')
                out.append(e);
            // QSettings drops any other escaped character with its backslash.
        }
    }
    return out;
}

} // namespace

QList<Line> lines(const QList<QByteArray> &physicalLines)
{
    QList<Line> out;
    for (int i = 0; i < physicalLines.size(); ++i) {
        Line line;
        line.first = i;
        for (;;) {
            QByteArray physical = physicalLines.at(i);
            if (physical.endsWith('\r'))
                physical.chop(1);
            int backslashes = 0;
            // An odd run of trailing backslashes ends in an unescaped one, which continues the
            // line. For example, a line ending in two backslashes ends there, and one ending in a
            // single backslash joins the next.
            while (backslashes < physical.size() && physical.at(physical.size() - 1 - backslashes) == '\\')
                ++backslashes;
            // The last physical line always ends the logical one; a final piece is appended
            // unchopped, with its '\r' and backslashes.
            if (backslashes % 2 == 0 || i + 1 == physicalLines.size()) {
                line.text += physicalLines.at(i);
                break;
            }
            // Only the continuing backslash is dropped, the '\r' having already been cut.
            physical.chop(1);
            line.text += physical;
            ++i;
        }
        line.last = i;
        out.append(line);
    }
    return out;
}

QList<QByteArray> elements(const QByteArray &value)
{
    QList<QByteArray> out;
    bool inQuotes = false;
    int start = 0;
    // Runs one step past the end with a virtual comma, so the last element is emitted and an empty
    // value gives one empty element.
    for (int i = 0; i <= value.size(); ++i) {
        const char c = i < value.size() ? value.at(i) : ',';
        // Skips the escaped character, so an escaped quote or comma neither toggles quoting nor
        // splits; unescape resolves it later.
        if (c == '\\') {
            ++i;
            continue;
        }
        if (c == '"') {
            inQuotes = !inQuotes;
            continue;
        }
        // A comma inside quotes does not split, but the virtual comma at the end always does, even
        // inside an unclosed quote.
        if (c != ',' || (inQuotes && i < value.size()))
            continue;
        out.append(unescape(value.mid(start, i - start).trimmed()));
        start = i + 1;
    }
    return out;
}

} // namespace IniText
