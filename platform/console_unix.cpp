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
    if (ioctl(fileno(stream), TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    return 0;
}

} // namespace Platform
