#ifndef STOWMASTERCOMMAND_H
#define STOWMASTERCOMMAND_H

#include "stowmastercommandline.h"

#include <QCoreApplication>

class InstallLog;

// Runs one command-line mode (--silent, --verify, --repair) after start-up
// and returns the program's result.
class StowmasterCommand
{
    Q_DECLARE_TR_FUNCTIONS(StowmasterCommandLine)

public:
    static int run(const StowmasterCommandLine &options, InstallLog *log);
};

#endif // STOWMASTERCOMMAND_H
