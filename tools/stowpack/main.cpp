#include "stowpackcommand.h"

#include <QCoreApplication>

#include <csignal>

namespace {

std::atomic<bool> interrupted{ false };

extern "C" void onSignal(int signalNumber)
{
    interrupted = true;
    std::signal(signalNumber, SIG_DFL);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("stowpack"));
    // A first Ctrl-C stops the run and removes what it wrote; the default
    // action comes back for a second one.
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    return StowpackCommand::run(QCoreApplication::arguments(), stdout, stderr, &interrupted);
}
