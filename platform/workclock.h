#ifndef WORKCLOCK_H
#define WORKCLOCK_H

#include "dialogs.h"

// Times work the way QElapsedTimer would, less the time spent in dialogs
// waiting for the user (a disc prompt, a message box, the Stop question):
// that time says nothing about how long the rest of the work will take.
class WorkClock
{
public:
    void start()
    {
        m_start = Dialogs::now();
        m_waitedAtStart = Dialogs::waitedMs();
    }
    qint64 elapsed() const
    {
        return (Dialogs::now() - m_start) - (Dialogs::waitedMs() - m_waitedAtStart);
    }

private:
    qint64 m_start = 0;
    qint64 m_waitedAtStart = 0;
};

#endif // WORKCLOCK_H
