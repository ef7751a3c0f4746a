#include "interruptwatcher.h"

#include <QMetaObject>
#include <QPointer>

#include <windows.h>

namespace {

// The console calls the handler on a thread of its own; the watcher is told
// through a queued call, which is safe from any thread.
InterruptWatcher *activeWatcher = nullptr;

BOOL WINAPI onConsoleEvent(DWORD type)
{
    switch (type) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
        if (activeWatcher) {
            QMetaObject::invokeMethod(activeWatcher, "interruptRequested", Qt::QueuedConnection);
            // Returning from a close event ends the process; give the main
            // thread a moment to roll back first.
            if (type == CTRL_CLOSE_EVENT)
                Sleep(4000);
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}

} // namespace

class InterruptWatcher::Private
{
};

InterruptWatcher::InterruptWatcher(QObject *parent)
    : QObject(parent), d(new Private)
{
    activeWatcher = this;
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

InterruptWatcher::~InterruptWatcher()
{
    SetConsoleCtrlHandler(onConsoleEvent, FALSE);
    activeWatcher = nullptr;
    delete d;
}

void InterruptWatcher::interruptRequested()
{
    if (m_interrupted)
        return;
    m_interrupted = true;
    emit interrupted();
}
