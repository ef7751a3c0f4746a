#ifndef STOWPACKCOMMAND_H
#define STOWPACKCOMMAND_H

#include <QStringList>

#include <atomic>
#include <cstdio>

// The stowpack command line: build, index, list, verify, unscramble.
namespace StowpackCommand {

enum ExitCode {
    Success = 0,
    Failure = 1,     // the command ran and failed, or verify found problems
    UsageError = 2,  // bad arguments
    Interrupted = 130
};

// arguments[0] is the program name. Output goes to out, messages and the
// progress bar to err. The command stops, cleaning up, when cancel becomes true.
int run(const QStringList &arguments, FILE *out, FILE *err, const std::atomic<bool> *cancel);

// "4.7G", "700MiB", "dvd", "123456": bytes, or -1 when the text is no size.
qint64 parseSize(const QString &text);

} // namespace StowpackCommand

#endif // STOWPACKCOMMAND_H
