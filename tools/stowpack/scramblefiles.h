#ifndef SCRAMBLEFILES_H
#define SCRAMBLEFILES_H

#include <QString>

#include <atomic>

// Installed files are stored scrambled by their position in the file. These
// turn them back into their plain bytes (or plain files into installed form),
// one file or a whole folder tree at a time.
namespace ScrambleFiles {

enum Direction { Unscramble, Scramble };

// input and output may name the same file: the result replaces it only once complete.
bool transformFile(const QString &input, const QString &output, Direction direction, QString *error);

// Mirrors every file below input into output (which must not exist or be empty,
// and must not lie inside input).
bool transformTree(const QString &input, const QString &output, Direction direction,
                   const std::atomic<bool> *cancel, QString *error, int *fileCount = nullptr);

} // namespace ScrambleFiles

#endif // SCRAMBLEFILES_H
