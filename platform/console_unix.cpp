#include "console.h"

#include <unistd.h>

namespace Platform {

bool isTerminal(FILE *stream)
{
    return isatty(fileno(stream)) != 0;
}

} // namespace Platform
