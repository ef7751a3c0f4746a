/*
 * Turns a package.info file into a PackageSource. Each refusal from PackageDescription::read maps
 * to a Status, and its user-facing text is kept in m_message. The loader then checks the container
 * sizes and list consistency, and only then copies the title, product name, size, agreement and
 * install-job fields. A failed load therefore leaves the fields from any earlier successful load
 * in place.
 */
#include "packagesource.h"

#include "packagedescription.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <limits>

QString PackageSource::packageInfoPath(const QString &path)
{
    // A folder is taken to hold package.info. Any other path is treated as the file itself and
    // made absolute.
    if (QFileInfo(path).isDir())
        return QDir(path).absoluteFilePath(QStringLiteral("package.info"));
    return QFileInfo(path).absoluteFilePath();
}

// Stores the message and returns the status, so each refusal is a single return statement.
PackageSource::Status PackageSource::fail(Status status, const QString &text)
{
    m_message = text;
    return status;
}

PackageSource::Status PackageSource::load(const QString &packageInfoPath)
{
    QFile file(packageInfoPath);
    if (!file.open(QIODevice::ReadOnly))
        return fail(Unreadable, tr("Could not open file %1. File in use?").arg(QDir::toNativeSeparators(packageInfoPath)));
    return load(packageInfoPath, file.readAll());
}

PackageSource::Status PackageSource::load(const QString &packageInfoPath, const QByteArray &content)
{
    // Clearing first means a successful load after a failed one reports no stale message.
    m_message.clear();
    const QString incomplete = tr("This package.info file is incomplete.\nIf this is a downloaded package, please ensure\nthat the entire package is downloaded before\nstarting the stowmaster.");
    PackageDescription d;
    const PackageDescription::ReadStatus read = PackageDescription::read(content, &d);
    if (read == PackageDescription::EmptyEnvelope)
        return fail(Incomplete, incomplete);
    if (read == PackageDescription::UnknownVersion)
        return fail(NewerNeeded, tr("A newer version of the Stowmaster\nis needed to install this package."));
    // A description that reads cleanly but has a zero closingFlag is refused as well.
    if (read != PackageDescription::Ok || d.closingFlag == 0)
        return fail(Refused, tr("This package cannot be installed."));

    qint64 total = 0;
    for (qint64 size : qAsConst(d.containerSizes)) {
        // The check runs before adding, so the total cannot overflow. With total at max − 10, a
        // size of 11 is refused. A negative size also counts as incomplete.
        if (size < 0 || size > std::numeric_limits<qint64>::max() - total)
            return fail(Incomplete, incomplete);
        total += size;
    }
    if (!d.listsConsistent())
        return fail(Incomplete, incomplete);

    title = d.title;
    productName = d.productName;
    installedSizeMB = d.installedSizeMB;
    agreementText = d.agreementText;
    job.mediaDir = QFileInfo(packageInfoPath).absolutePath();
    job.discNames = d.discNames;
    job.containerFiles.clear();
    // Backslashes in container paths become forward slashes, for example "data\a.bin" becomes
    // "data/a.bin".
    for (const QString &container : qAsConst(d.containerFiles))
        job.containerFiles << QString(container).replace(QLatin1Char('\\'), QLatin1Char('/'));
    job.containerSizes = d.containerSizes;
    const auto type = d.extraProperties.constFind(QStringLiteral("type"));
    // The package type is an empty string when there is no "type" property.
    job.packageType = type != d.extraProperties.constEnd() ? type->toString() : QString();
    return Loaded;
}

bool PackageSource::isRoomPack() const
{
    // The comparison ignores case.
    return job.packageType.toLower() == QLatin1String("orvikroompack");
}

QString PackageSource::displayName() const
{
    // The fallback order is the title, then the product name, then the media folder in native
    // separators.
    if (!title.isEmpty())
        return title;
    if (!productName.isEmpty())
        return productName;
    return QDir::toNativeSeparators(job.mediaDir);
}
