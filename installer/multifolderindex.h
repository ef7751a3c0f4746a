#ifndef MULTIFOLDERINDEX_H
#define MULTIFOLDERINDEX_H

#include <QByteArray>
#include <QString>
#include <QStringList>

// The text of a multi-folder index: everything after its "SUBDIR" line.
// It is either "*" (every sub-folder of the index's folder) or one sub-folder
// name per line.
class MultiFolderIndex
{
public:
    // The sub-folder names the index text names, in install order. rootDir is
    // the folder that holds the index file.
    static QStringList entries(const QString &rootDir, const QByteArray &indexBytes);

    // The package description of one entry.
    static QString packageInfoPath(const QString &rootDir, const QString &entry);
};

#endif // MULTIFOLDERINDEX_H
