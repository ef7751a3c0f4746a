#ifndef PACKAGESOURCE_H
#define PACKAGESOURCE_H

#include "installengine.h"

#include <QCoreApplication>
#include <QString>

// A package read for a run without the wizard: the same checks as the
// wizard's loader, the results as plain values instead of filled pages.
class PackageSource
{
    Q_DECLARE_TR_FUNCTIONS(InstallerWizard)

public:
    enum Status { Loaded, Unreadable, Incomplete, NewerNeeded, Refused };

    // package.info at path, or in the folder path names.
    static QString packageInfoPath(const QString &path);

    // Reads and checks package.info; message() says why when not Loaded.
    Status load(const QString &packageInfoPath);
    // The same, for bytes already read from the file at packageInfoPath.
    Status load(const QString &packageInfoPath, const QByteArray &content);

    QString message() const { return m_message; }

    QString title;
    QString productName;
    int installedSizeMB = 0;
    QString agreementText;
    // mediaDir, the container lists and the package type; the destination is the caller's.
    InstallJob job;

    bool isRoomPack() const;
    // What the log and the messages call the package.
    QString displayName() const;

private:
    Status fail(Status status, const QString &text);
    QString m_message;
};

#endif // PACKAGESOURCE_H
