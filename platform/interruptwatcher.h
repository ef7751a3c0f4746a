#ifndef INTERRUPTWATCHER_H
#define INTERRUPTWATCHER_H

#include <QObject>

// Turns the system's request to stop a command-line run (Ctrl-C, SIGTERM, or
// the console's close and Ctrl-Break events on Windows) into a signal of the
// main thread, so that a running install can roll back before the program
// ends. Only one watcher may exist at a time; while it exists, those requests
// no longer end the process by themselves.
class InterruptWatcher : public QObject
{
    Q_OBJECT

public:
    explicit InterruptWatcher(QObject *parent = nullptr);
    ~InterruptWatcher() override;

    bool isInterrupted() const { return m_interrupted; }

signals:
    void interrupted();

private slots:
    void interruptRequested();

private:

    class Private;
    Private *d = nullptr;
    bool m_interrupted = false;
};

#endif // INTERRUPTWATCHER_H
