#ifndef MULTIFOLDERENTRIES_H
#define MULTIFOLDERENTRIES_H

#include <QByteArray>
#include <QString>
#include <QStringList>

// The sub-folder names that the text of a multi-folder index (everything after
// its "SUBDIR" line) names, in install order: every sub-folder of rootDir for
// "*", otherwise one name per line. rootDir holds the index file.
QStringList multiFolderEntries(const QString &rootDir, const QByteArray &indexBytes);

// The package description of one entry.
QString multiFolderPackageInfo(const QString &rootDir, const QString &entry);

#endif // MULTIFOLDERENTRIES_H
