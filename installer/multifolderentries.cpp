#include "multifolderentries.h"

#include <QDir>

#include <algorithm>

QStringList multiFolderEntries(const QString &rootDir, const QByteArray &indexBytes)
{
    // The text ends at the first NUL, as a C string would.
    const int nul = indexBytes.indexOf('\0');
    QString text = QString::fromUtf8(nul < 0 ? indexBytes : indexBytes.left(nul));
    text.remove(QLatin1Char('\r'));
    text = text.trimmed();

    if (text == QLatin1String("*")) {
        QStringList names = QDir(rootDir).entryList(
            QDir::Dirs | QDir::NoDotAndDotDot | QDir::Readable, QDir::NoSort);
        // Plain code-unit order, so upper-case names come before lower-case ones
        // whatever the locale.
        std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
            return QString::compare(a, b, Qt::CaseSensitive) < 0;
        });
        return names;
    }

    QStringList names;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        const QString name = line.trimmed();
        // A blank line names no sub-folder: taken literally it would point at
        // the index file itself, which would then be refused as an incomplete
        // package and end the whole run.
        if (!name.isEmpty())
            names.append(name);
    }
    return names;
}

QString multiFolderPackageInfo(const QString &rootDir, const QString &entry)
{
    return rootDir + QLatin1Char('/') + entry + QLatin1String("/package.info");
}
