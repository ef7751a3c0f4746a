#ifndef CONSOLE_H
#define CONSOLE_H

#include <QString>

#include <cstdio>

// The command-line tools' view of their console, apart from the Qt programs'
// platform library so that they need no widgets.
namespace Platform {

// Whether stream writes to a terminal (a console window on Windows).
bool isTerminal(FILE *stream);
// The width of the terminal stream writes to, in columns; 0 when unknown.
int terminalColumns(FILE *stream);
// Writes text to stream and flushes it: to a Windows console as UTF-16, which
// it shows as it is; elsewhere (pipes, files, Unix terminals) in the system's
// 8-bit encoding.
void writeText(FILE *stream, const QString &text);

} // namespace Platform

#endif // CONSOLE_H
