#ifndef STOWMASTERCOMMANDLINE_H
#define STOWMASTERCOMMANDLINE_H

#include <QCoreApplication>
#include <QString>
#include <QStringList>

// Stowmaster's own options. Without any, the wizard runs as it always did.
// The spellings of the usual Windows installers (/SILENT, /DIR=, /LOG=, /?)
// are accepted as well, in any letter case.
class StowmasterCommandLine
{
    Q_DECLARE_TR_FUNCTIONS(StowmasterCommandLine)

public:
    enum Mode { Wizard, Help, Silent, Verify, Repair };

    // The program's result in the command-line modes.
    enum ExitCode { Success = 0, Failed = 1, BadArguments = 2, Cancelled = 3 };

    // Windows installer spellings turned into ours; other arguments unchanged.
    static QStringList normalized(const QStringList &arguments);

    // Whether the raw arguments (before the application object exists) ask
    // for a run without the wizard, which then must not need a display.
    static bool isCommandLineRun(int argc, char **argv);

    // arguments begin with the program name. False with errorText() set
    // when they cannot be used.
    bool parse(const QStringList &arguments);

    QString errorText() const { return m_error; }
    static QString helpText();

    Mode mode() const { return m_mode; }
    QString destination() const { return m_dir; }
    QString media() const { return m_media; }
    QString logFile() const { return m_log; }
    bool acceptAgreement() const { return m_acceptAgreement; }
    bool ignoreSpace() const { return m_ignoreSpace; }
    QStringList only() const { return m_only; }

private:
    bool fail(const QString &text);

    Mode m_mode = Wizard;
    QString m_dir;
    QString m_media;
    QString m_log;
    bool m_acceptAgreement = false;
    bool m_ignoreSpace = false;
    QStringList m_only;
    QString m_error;
};

#endif // STOWMASTERCOMMANDLINE_H
