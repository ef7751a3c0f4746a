/*
 * Unix side of the console helpers: each works on the stream's file descriptor, tested with
 * isatty, measured with the TIOCGWINSZ ioctl, and written with stdio.
 */
#include "console.h"

#include <sys/ioctl.h>
#include <unistd.h>

namespace Platform {

bool isTerminal(FILE *stream)
{
    return isatty(fileno(stream)) != 0;
}

int terminalColumns(FILE *stream)
{
    winsize size{};
    // A pipe or file fails the ioctl, and a reported width of 0 also counts as unknown.
    if (ioctl(fileno(stream), TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    return 0;
}

void writeText(FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

} // namespace Platform
