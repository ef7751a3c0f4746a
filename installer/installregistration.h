#ifndef INSTALLREGISTRATION_H
#define INSTALLREGISTRATION_H

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <functional>

// What follows a completed install: a room pack's folder goes into the
// companion products' settings; any other destination, with the content
// folders the install filled, into the content-folder list, which is then
// rescanned. logLine receives the lines the progress page shows for it.
class InstallRegistration
{
    Q_DECLARE_TR_FUNCTIONS(DestinationPage)

public:
    enum Progress { NoProgressDialog, ProgressDialog };

    // Returns why a store could not be written, or an empty string when
    // everything was stored. The files stay installed either way.
    static QString registerDestination(const QString &destinationDir, const QStringList &contentDirs,
                                       bool roomPack, const std::function<void(const QString &)> &logLine,
                                       Progress progress = NoProgressDialog);
    // The warning for a library that is installed but not registered.
    static QString notRegisteredText(const QString &destinationDir, const QString &error);
};

#endif // INSTALLREGISTRATION_H
