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
    static void registerDestination(const QString &destinationDir, const QStringList &contentDirs,
                                    bool roomPack, const std::function<void(const QString &)> &logLine);
};

#endif // INSTALLREGISTRATION_H
