#ifndef PACKAGEFIXTURE_H
#define PACKAGEFIXTURE_H

#include "packagebuilder.h"
#include "packagedescription.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

// Small real packages for the installer tests, built with stowpack's builder.
namespace PackageFixture {

inline bool writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(content) == content.size();
}

// Builds a package into outputDir (which must not exist yet) holding the
// given files (relative path -> content). Returns an error text, empty on success.
inline QString build(const QString &outputDir, const QString &title,
                     const QList<QPair<QString, QByteArray>> &files,
                     const QString &packageType = QString())
{
    QTemporaryDir source;
    for (const auto &file : files) {
        if (!writeFile(source.filePath(file.first), file.second))
            return QStringLiteral("cannot write the source file ") + file.first;
    }
    PackageOptions options;
    options.sourceDir = source.path();
    options.outputDir = outputDir;
    options.title = title;
    options.productName = title;
    options.packageType = packageType;
    options.threads = 1;
    PackageBuilder builder(options);
    if (!builder.build())
        return builder.errorString();
    return QString();
}

// Rewrites an existing package.info with a change to its description.
template <typename Change>
inline bool rewrite(const QString &packageInfo, Change change)
{
    QFile f(packageInfo);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    PackageDescription d;
    if (PackageDescription::read(f.readAll(), &d) != PackageDescription::Ok)
        return false;
    f.close();
    change(d);
    return writeFile(packageInfo, d.write());
}

} // namespace PackageFixture

#endif // PACKAGEFIXTURE_H
