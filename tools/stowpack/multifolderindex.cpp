/*
 * Builds and writes the plain-text index that lists the sub-folders of a multi-folder package.
 * write() refuses an empty list and accepts "*" only as the sole entry. Every other name is
 * checked by entryProblem(), and with checkPackages it must also name a sub-folder that already
 * holds a package.info. Only then does write() create the folder and store text() through
 * QSaveFile, so no half-written index is left behind.
 */
#include "multifolderindex.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace {
QString tr(const char *text) { return QCoreApplication::translate("MultiFolderIndex", text); }
QString native(const QString &path) { return QDir::toNativeSeparators(path); }
}

QByteArray MultiFolderIndex::text(const QStringList &entries)
{
    // PackageInspector::loadDescription tells an index from a package description by this leading
    // "SUBDIR". Each entry gets its own '\n', so {"a","b"} gives "SUBDIR\na\nb\n".
    QByteArray out("SUBDIR\n");
    for (const QString &e : entries)
        out += e.toUtf8() + '\n';
    return out;
}

QString MultiFolderIndex::entryProblem(const QString &name)
{
    if (name.trimmed().isEmpty())
        return tr("an empty name");
    // The empty check comes first, so a name made only of blanks is reported as empty, not as
    // having blanks.
    if (name.trimmed() != name)
        return tr("blanks at its start or end, which the installer drops");
    for (QChar c : name) {
        if (c.unicode() < 0x20)
            return tr("a control character or line break");
    }
    QString p = name;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Backslashes count as separators here. A colon at index 1 catches drive forms, so "C:x" and
    // "\\share" are both refused as absolute.
    if (p.startsWith(QLatin1Char('/')) || (p.size() > 1 && p.at(1) == QLatin1Char(':')))
        return tr("an absolute path");
    // Only a whole ".." component is refused; "a..b" passes.
    if (p.split(QLatin1Char('/')).contains(QStringLiteral("..")))
        return tr("a path leaving the index folder");
    return QString();
}

bool MultiFolderIndex::write(const QString &folder, const QStringList &entries, bool checkPackages, QString *error)
{
    if (entries.isEmpty()) {
        *error = tr("An index needs at least one sub-folder, or \"*\" for all of them");
        return false;
    }
    // Only the exact list {"*"} means every sub-folder; a "*" beside other names is rejected
    // below.
    const bool all = entries == QStringList{ QStringLiteral("*") };
    if (!all) {
        for (const QString &e : entries) {
            QString why = e == QLatin1String("*") ? tr("\"*\" mixed with names") : entryProblem(e);
            // The package.info check runs only once the name itself has passed.
            if (why.isEmpty() && checkPackages && !QFileInfo(folder + QLatin1Char('/') + e + QLatin1String("/package.info")).isFile())
                why = tr("no package.info in it");
            if (!why.isEmpty()) {
                *error = tr("Cannot list \"%1\": %2").arg(e, why);
                return false;
            }
        }
    }
    if (!QDir().mkpath(folder)) {
        *error = tr("Cannot create folder %1").arg(native(folder));
        return false;
    }
    const QByteArray bytes = text(entries);
    QSaveFile file(folder + QLatin1String("/package.info"));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        *error = tr("Cannot write %1: %2").arg(native(folder + QLatin1String("/package.info")), file.errorString());
        return false;
    }
    return true;
}
