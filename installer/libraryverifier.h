#ifndef LIBRARYVERIFIER_H
#define LIBRARYVERIFIER_H

#include "librarycomparison.h"
#include "stowmastercommandline.h"

#include <QCoreApplication>
#include <QHash>
#include <QString>
#include <QStringList>

class InstallLog;
class PackageSource;
class SilentHost;

// stowmaster --verify and --repair: compares a library installed in a folder
// with its package, file by file, byte by byte (the package decoded, the
// installed files read in their scrambled form). Verify writes nothing.
// Repair then rewrites only the files that are missing or damaged: each into
// a temporary file beside it, all put in place once every one is complete,
// so a failed or cancelled repair leaves the folder as it found it.
class LibraryVerifier
{
    Q_DECLARE_TR_FUNCTIONS(LibraryVerifier)

public:
    LibraryVerifier(const StowmasterCommandLine &options, const QString &packageInfoPath, InstallLog *log);

    int run();

private:
    int verify(const PackageSource &package, const QString &destination);
    int repair(const PackageSource &package, const QString &destination);
    QStringList extraFiles(const QString &destination) const;

    const StowmasterCommandLine &m_options;
    QString m_packageInfo;
    InstallLog *m_log;
    SilentHost *m_host = nullptr;

    QList<LibraryComparison::Finding> m_findings;
    QStringList m_entries;     // every entry path of the package, in order
    QStringList m_extras;
};

#endif // LIBRARYVERIFIER_H
