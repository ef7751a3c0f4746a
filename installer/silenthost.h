#ifndef SILENTHOST_H
#define SILENTHOST_H

#include "dialogs.h"
#include "installengine.h"

#include <QCoreApplication>
#include <QString>

class InstallLog;

// The install engine's host when no one is there to answer: progress goes to
// standard output (one line per container) and to the log, every message to
// standard error and the log, and every question the engine would ask the
// user becomes a failure. While a host exists it also answers every dialog
// shown through the dialog gateway the same way, so nothing waits for a person.
class SilentHost : public InstallHost
{
    Q_DECLARE_TR_FUNCTIONS(InstallerWizard)

public:
    explicit SilentHost(InstallLog *log);
    ~SilentHost() override;
    SilentHost(const SilentHost &) = delete;
    SilentHost &operator=(const SilentHost &) = delete;

    // A stop request from outside (Ctrl-C, SIGTERM): the engine ends at its next chunk.
    void cancel();
    bool isCancelled() const { return m_cancelled; }
    // Ready for the next package of a multi-folder run.
    void reset();

    // Text for the user that is not a progress line: standard error and the log.
    void report(const QString &text);
    // A line of progress: standard output and the log.
    void progress(const QString &text);

    // The engine's prompts: told, and answered as a failure.
    Dialogs::StandardButton critical(const QString &title, const QString &text, Dialogs::StandardButtons buttons) override;
    QString getText(const QString &title, const QString &label, const QString &text, bool *ok) override;
    void addLogEntry(const QString &line) override;
    void confirmStop() override;
    bool abortRequested() const override { return m_abort; }
    void setAbortRequested() override { m_abort = true; }
    void processEvents() override;
    void beginRun() override {}
    void setProgressRange(int minimum, int maximum) override;
    int progressValue() const override { return m_value; }
    int progressMaximum() const override { return m_maximum; }
    void setProgressValue(int value) override { m_value = value; }
    QString timeText() const override { return m_timeText; }
    void setTimeText(const QString &text) override { m_timeText = text; }

private:
    Dialogs::Answer answer(const Dialogs::Call &call);

    InstallLog *m_log;
    bool m_abort = false;
    bool m_cancelled = false;
    int m_value = 0;
    int m_maximum = 0;
    QString m_timeText;
};

#endif // SILENTHOST_H
