/*
 * Uses a self-pipe: the SIGINT and SIGTERM handler writes a byte to a non-blocking pipe, and a
 * QSocketNotifier on its read end calls interruptRequested on the main thread. The constructor
 * installs the handler and saves the previous actions; the destructor restores them and closes the
 * pipe. wakeFd is the one global the handler reads.
 */
#include "interruptwatcher.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Written from the signal handler, which may do nothing but async-signal-safe
// calls: one byte into a pipe that the event loop watches.
int wakeFd = -1;

void onSignal(int)
{
    // write may change errno, which the interrupted code could be about to read.
    const int saved = errno;
    if (wakeFd >= 0) {
        const char byte = 1;
        // On a full pipe the non-blocking write fails, but a wakeup is then already pending, so
        // the result is ignored.
        [[maybe_unused]] const ssize_t n = ::write(wakeFd, &byte, 1);
    }
    errno = saved;
}

} // namespace

class InterruptWatcher::Private
{
public:
    int fds[2] = { -1, -1 };
    QSocketNotifier *notifier = nullptr;
    struct sigaction oldInt {};
    struct sigaction oldTerm {};
};

InterruptWatcher::InterruptWatcher(QObject *parent)
    : QObject(parent), d(new Private)
{
    // If the pipe cannot be made, no handler is installed and both signals keep their earlier
    // actions.
    if (::pipe(d->fds) != 0)
        return;
    for (int fd : d->fds) {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    wakeFd = d->fds[1];
    d->notifier = new QSocketNotifier(d->fds[0], QSocketNotifier::Read, this);
    connect(d->notifier, &QSocketNotifier::activated, this, [this] {
        char buffer[64];
        // Drains every pending byte, so signals that arrive together give one activation.
        while (::read(d->fds[0], buffer, sizeof buffer) > 0) {
        }
        interruptRequested();
    });

    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, &d->oldInt);
    ::sigaction(SIGTERM, &action, &d->oldTerm);
}

InterruptWatcher::~InterruptWatcher()
{
    if (d->fds[0] >= 0) {
        ::sigaction(SIGINT, &d->oldInt, nullptr);
        ::sigaction(SIGTERM, &d->oldTerm, nullptr);
        wakeFd = -1;
        ::close(d->fds[0]);
        ::close(d->fds[1]);
    }
    delete d;
}

void InterruptWatcher::interruptRequested()
{
    // Later requests change nothing, so interrupted is emitted once.
    if (m_interrupted)
        return;
    m_interrupted = true;
    emit interrupted();
}
