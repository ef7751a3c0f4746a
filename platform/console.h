#ifndef CONSOLE_H
#define CONSOLE_H

#include <cstdio>

// The command-line tools' view of their console, apart from the Qt programs'
// platform library so that they need no widgets.
namespace Platform {

// Whether stream writes to a terminal (a console window on Windows).
bool isTerminal(FILE *stream);

} // namespace Platform

#endif // CONSOLE_H
