#ifndef STARTUP_H
#define STARTUP_H

#include <QByteArray>
#include <QCoreApplication>
#include <QString>

class QCoreApplication;

// Stowmaster's start-up between creating the application and showing the
// wizard. Every path ends the program with result 0.
class Startup
{
    Q_DECLARE_TR_FUNCTIONS(InstallerWizard)

public:
    // Installs the two German catalogues compiled into the program; one that
    // cannot be loaded is skipped silently.
    static void installTranslations(QCoreApplication &app);

    // package.info beside the program, or wherever the user points to;
    // empty when the user gives up or the file cannot be opened.
    static QString locatePackageInfo(const QString &programDir);

    // Reads the located file and installs from it: a multi-folder index or
    // one package through the wizard. Returns the program's result.
    static int installFrom(const QString &located);

    // The bytes of a multi-folder index that follow its first line: from the
    // first line feed or NUL on, that byte included; empty when there is none.
    static QByteArray multiFolderTail(const QByteArray &content);
};

#endif // STARTUP_H
