#include "console.h"

#include <io.h>

namespace Platform {

bool isTerminal(FILE *stream)
{
    return _isatty(_fileno(stream)) != 0;
}

} // namespace Platform
