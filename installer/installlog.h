#ifndef INSTALLLOG_H
#define INSTALLLOG_H

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QString>

// The install log on disk: every run of Stowmaster, wizard or command line,
// appends to it what the progress page shows, every message box and how the
// run ended. One log is active at a time; the wizard and the engine's host
// write to whichever is.
class InstallLog
{
    Q_DECLARE_TR_FUNCTIONS(InstallLog)

public:
    // stowmaster.log in the user's log folder.
    static QString defaultPath();

    // Opens path for appending (creating its folder) and becomes the active
    // log; message boxes and text inputs are recorded from now on.
    explicit InstallLog(const QString &path);
    ~InstallLog();
    InstallLog(const InstallLog &) = delete;
    InstallLog &operator=(const InstallLog &) = delete;

    static InstallLog *active();

    bool isOpen() const { return m_file.isOpen(); }
    QString fileName() const { return m_file.fileName(); }
    QString errorString() const { return m_file.errorString(); }

    // One line (or several: later lines indented), with the time in front.
    void write(const QString &text);

    void installStarted(const QString &title, const QString &mediaDir, const QString &destination);
    enum Outcome { Completed, Failed, Cancelled };
    void installEnded(Outcome outcome);

    // Rich message text as the log shows it: tags and style sheets dropped.
    static QString plainText(const QString &text);

private:
    QFile m_file;
    QElapsedTimer m_installTimer;
};

#endif // INSTALLLOG_H
