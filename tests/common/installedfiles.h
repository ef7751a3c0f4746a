#ifndef INSTALLEDFILES_H
#define INSTALLEDFILES_H

#include "scramble.h"

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QString>

// Installed files as the sample player sees them: scrambled from position 0.

// The plain content of an installed file; "<missing>" when it cannot be read,
// so that a comparison names the file that is not there.
inline QByteArray readInstalledFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    QByteArray data = f.readAll();
    Scramble::unscrambleInstalled(data.data(), data.size(), 0);
    return data;
}

// Every file below dir by its relative path: unscrambled as installed files,
// or as stored.
inline QMap<QString, QByteArray> filesBelow(const QString &dir, bool unscramble)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        QByteArray data = f.readAll();
        if (unscramble)
            Scramble::unscrambleInstalled(data.data(), data.size(), 0);
        files.insert(QDir(dir).relativeFilePath(path), data);
    }
    return files;
}

// Scrambles plain file content as an installed file (positions from 0).
inline QByteArray scrambled(QByteArray plain)
{
    Scramble::scrambleInstalled(plain.data(), plain.size(), 0);
    return plain;
}

// Writes plain content scrambled; creates missing parent folders.
inline bool writeInstalledFile(const QString &path, const QByteArray &plain)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(scrambled(plain)) == plain.size();
}

#endif // INSTALLEDFILES_H
