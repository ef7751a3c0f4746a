#ifndef LIBRARYVERIFIER_H
#define LIBRARYVERIFIER_H

#include "librarycomparison.h"
#include "packagesource.h"
#include "stowmastercommandline.h"

#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QStringList>

class InstallLog;
class SilentHost;

// stowmaster --verify and --repair: compares a library installed in a folder
// with its package, file by file, byte by byte (the package decoded, the
// installed files read in their scrambled form). Verify writes nothing.
// Repair then rewrites only the files that are missing or damaged: each into
// a temporary file beside it, all of a package put in place once every one is
// complete, so a failed or cancelled repair leaves the package's files as it
// found them. A multi-folder index checks every sub-package (or those of
// --only) in the same folder, as a silent install puts them all there.
class LibraryVerifier
{
    Q_DECLARE_TR_FUNCTIONS(LibraryVerifier)

public:
    LibraryVerifier(const StowmasterCommandLine &options, const QString &packageInfoPath, InstallLog *log);

    int run();

private:
    struct Target
    {
        QString name;                              // the sub-folder; empty for a single package
        PackageSource package;
        QList<LibraryComparison::Finding> findings;
        QStringList entries;                       // every entry path of the package, in order
    };

    int load(const QByteArray &content);
    int verify(const QString &destination);
    int compare(Target &target, const QString &destination);
    int repair(const QString &destination);
    int repair(const Target &target, const QString &destination);
    QStringList extraFiles(const QString &destination) const;
    void announce(int index);

    const StowmasterCommandLine &m_options;
    QString m_packageInfo;
    InstallLog *m_log;
    SilentHost *m_host = nullptr;

    QList<Target> m_targets;
    bool m_multiFolder = false;
    QStringList m_extras;
};

#endif // LIBRARYVERIFIER_H
