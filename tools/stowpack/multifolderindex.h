#ifndef MULTIFOLDERINDEX_H
#define MULTIFOLDERINDEX_H

#include <QByteArray>
#include <QString>
#include <QStringList>

// The plain-text package.info of a multi-folder package: a first line
// "SUBDIR", then either one sub-folder name per line or a single "*" for
// every sub-folder.
namespace MultiFolderIndex {

// The file's bytes. entries is {"*"} for every sub-folder.
QByteArray text(const QStringList &entries);

// Why name cannot be an entry (the installer trims lines and reads "*" alone
// as "every sub-folder"); empty when it can.
QString entryProblem(const QString &name);

// Writes folder/package.info. With checkPackages, every listed sub-folder
// must already hold a package.info.
bool write(const QString &folder, const QStringList &entries, bool checkPackages, QString *error);

} // namespace MultiFolderIndex

#endif // MULTIFOLDERINDEX_H
