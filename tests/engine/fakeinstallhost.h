#ifndef FAKEINSTALLHOST_H
#define FAKEINSTALLHOST_H

#include "dialogs.h"
#include "installengine.h"

#include <QStringList>
#include <functional>

// The progress page without widgets: records what the engine shows and
// confirms Stop through the dialog seam as the wizard does.
class FakeInstallHost : public InstallHost
{
public:
    Dialogs::StandardButton critical(const QString &title, const QString &text,
                                     Dialogs::StandardButtons buttons) override
    {
        return Dialogs::critical(nullptr, title, text, buttons);
    }
    QString getText(const QString &title, const QString &label, const QString &text, bool *ok) override
    {
        return Dialogs::getText(nullptr, title, label, Dialogs::Normal, text, ok);
    }

    void addLogEntry(const QString &line) override
    {
        log.append(line);
        processEvents();
        processEvents();
    }

    void confirmStop() override
    {
        const auto answer = Dialogs::question(
            nullptr, QStringLiteral("Confirmation"),
            QStringLiteral("Do you really want to terminate installation?\n\n"
                           "Note, that all installed files will be deleted."),
            Dialogs::Yes | Dialogs::No);
        if (answer == Dialogs::Yes) {
            abort = true;
            addLogEntry(QStringLiteral("Aborting installation..."));
        }
    }

    bool abortRequested() const override { return abort; }
    void setAbortRequested() override { abort = true; }

    // As the wizard's: time in the dialog seam does not count.
    qint64 workClockMs() const override { return Dialogs::workTimeMs(); }

    void processEvents() override
    {
        ++eventRuns;
        if (onEvents)
            onEvents();
    }

    void beginRun() override { ++beginRuns; }

    // Behaves like QProgressBar: a new range resets the value below the
    // minimum, and values outside the range are ignored.
    void setProgressRange(int minimum, int maximum) override
    {
        min = minimum;
        max = maximum;
        value = minimum - 1;
    }
    int progressValue() const override { return value; }
    int progressMaximum() const override { return max; }
    void setProgressValue(int v) override
    {
        if (v < min || v > max || v == value)
            return;
        value = v;
        progressSets.append(v);
    }

    QString timeText() const override { return time; }
    void setTimeText(const QString &text) override
    {
        time = text;
        timeSets.append(text);
    }

    QStringList log;
    bool abort = false;
    int eventRuns = 0;
    int beginRuns = 0;
    int min = 0;
    int max = 99;
    int value = -1;
    QList<int> progressSets;
    QString time;
    QStringList timeSets;
    std::function<void()> onEvents;
};

#endif // FAKEINSTALLHOST_H
