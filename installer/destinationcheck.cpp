/*
 * Checks a folder the user typed as an install destination. check() refuses an empty, relative or
 * media-folder path, creates the folder (and missing parent levels unless an existing folder was
 * to be chosen), then proves it writable with a probe file. It reports through the members:
 * m_title and m_text for the message, m_destination for the canonical folder, and m_created for
 * every folder it made. hasSpaceFor() measures free space at m_destination, so it only means
 * something after check() has set it.
 */
#include "destinationcheck.h"

#include "contentsettings.h"
#include "platform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

// Keeps the message and passes the result through, so each refusal is a single return; m_title
// stays "Validation" unless changed first.
DestinationCheck::Result DestinationCheck::fail(Result result, const QString &text)
{
    m_text = text;
    return result;
}

DestinationCheck::Result DestinationCheck::check(const QString &entered, bool existingChoice, const QString &mediaDir)
{
    m_title = tr("Validation");
    m_text.clear();
    m_created.clear();
    // Only an existing folder gets a canonical path here; empty means the folder must still be
    // created below.
    m_destination = QFileInfo(entered).isDir() ? QFileInfo(entered).canonicalFilePath() : QString();

    if (entered.isEmpty())
        return fail(Empty, tr("You have to browse to a folder before continuing."));
    // A relative name would be taken from whatever folder Setup happens to
    // run in, which the user cannot see.
    if (QDir::isRelativePath(QDir::fromNativeSeparators(entered)))
        return fail(Relative, tr("Please enter the full path of the folder, not only its name."));

    auto withSlash = [](QString path) {
        if (!path.endsWith(QLatin1Char('/')))
            path += QLatin1Char('/');
        return path;
    };
    // Both sides are lower-cased and end in a slash, so "/mnt/dvd/sub" is refused for media
    // "/mnt/dvd", but "/mnt/dvdx" is not, since "/mnt/dvdx/" does not start with "/mnt/dvd/".
    const QString source = withSlash(QDir(mediaDir).absolutePath().toLower());
    const QString target = withSlash((m_destination.isEmpty()
                                          ? QFileInfo(QDir::fromNativeSeparators(entered)).absoluteFilePath()
                                          : m_destination).toLower());
    if (target.startsWith(source)) {
        m_title = tr("Invalid Destination");
        return fail(SourceFolder, tr("Cannot install to source directory. Please choose a different destination folder."));
    }

    if (m_destination.isEmpty() || !QFileInfo(entered).isDir()) {
        const QString path = QDir::fromNativeSeparators(entered);
        const int slash = path.lastIndexOf(QLatin1Char('/'));
        // "C:/Libs/New" gives parent "C:/Libs" and name "New", and "/New" gives parent "/". A
        // trailing slash leaves the name empty, which ends in CannotCreate.
        const QString parentPath = slash < 0 ? QStringLiteral(".") : slash == 0 ? QStringLiteral("/") : path.left(slash);
        const QString name = path.mid(slash + 1);
        QString parentCanonical = QFileInfo(parentPath).canonicalFilePath();
        // An empty canonical parent after a true return means there was no existing ancestor, so
        // the check falls through to NotAvailable.
        if (parentCanonical.isEmpty() && !existingChoice && !name.isEmpty()
            && !createMissingLevels(parentPath, &parentCanonical))
            return fail(CannotCreate, tr("Cannot create a new folder."));
        if (parentCanonical.isEmpty()) {
            return fail(NotAvailable, existingChoice ? tr("This folder is not available.")
                                                     : tr("Folders can only be created inside existing folders."));
        }
        if (name.isEmpty() || !QDir(parentCanonical).mkdir(name))
            return fail(CannotCreate, tr("Cannot create a new folder."));
        // The canonical path is taken after mkdir, so it resolves links in the parent, and the new
        // folder is listed for removal.
        m_destination = QFileInfo(parentCanonical + QLatin1Char('/') + name).canonicalFilePath();
        m_created.append(m_destination);
    }

    if (m_destination.isEmpty())
        return fail(Invalid, tr("Invalid folder was specified."));

    // Opening a file is the test of write access; it is removed again at once.
    QFile probe(m_destination + QStringLiteral("/checkwrite.tmp"));
    if (!probe.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return fail(NotWritable, tr("Folder is not writable."));
    probe.close();
    probe.remove();
    return Passed;
}

bool DestinationCheck::createMissingLevels(const QString &folder, QString *created)
{
    // The suggested folder may lie several levels below the nearest folder
    // that exists (the company folder is made by the first install). Each
    // level made here is listed, so that the roll-back removes it.
    created->clear();
    // "C:/Lib/Co/App" with only "C:/Lib" present collects ["Co", "App"] and creates them in that
    // order. If one mkdir fails, the levels already made stay in m_created.
    QString existing = QDir::cleanPath(folder);
    QStringList missing;
    while (QFileInfo(existing).canonicalFilePath().isEmpty()) {
        const int slash = existing.lastIndexOf(QLatin1Char('/'));
        // Above "//server/share" there is no folder to create anything in.
        if (slash < 0 || (existing.startsWith(QLatin1String("//")) && existing.count(QLatin1Char('/')) <= 3))
            return true;
        missing.prepend(existing.mid(slash + 1));
        existing = slash == 0 ? QStringLiteral("/") : existing.left(slash);
        // A bare drive name such as "C:" becomes "C:/" so that it names the drive's root folder.
        if (existing.endsWith(QLatin1Char(':')))
            existing += QLatin1Char('/');
    }
    QString current = QFileInfo(existing).canonicalFilePath();
    for (const QString &level : qAsConst(missing)) {
        if (level.isEmpty() || !QDir(current).mkdir(level))
            return false;
        current = QFileInfo(current + QLatin1Char('/') + level).canonicalFilePath();
        m_created.append(current);
    }
    *created = current;
    return true;
}

bool DestinationCheck::hasSpaceFor(int installedSizeMB)
{
    m_spaceText.clear();
    // A size of zero or less passes without asking the platform.
    if (installedSizeMB <= 0)
        return true;
    const qint64 free = qMax<qint64>(0, Platform::freeDiskSpace(m_destination));
    if (free >= qint64(installedSizeMB) * 1048576)
        return true;
    // With 1200 MB needed and 500 MB free the text reads "500.00 MB free, needed 700.00 MB more";
    // a negative free value counts as 0.
    const double freeMB = double(free) / 1048576;
    m_spaceText = tr("The destination directory doesn't have\nenough free space for the installation.\n    %1 (%2 free, needed %3 more)\n\nPlease press Ok and specify a different directory.")
                      .arg(QDir::toNativeSeparators(m_destination), sizeText(freeMB), sizeText(installedSizeMB - freeMB));
    return false;
}

QString DestinationCheck::spaceTitle() const
{
    return tr("Attention");
}

void DestinationCheck::rememberDestination(const QString &destination, bool roomPack)
{
    Stores::UserStore s(Stores::frontend());
    // Room packs and other installs each remember their own last folder.
    s.setValue(roomPack ? QStringLiteral("lastOrvikRoomPackInstallDir") : QStringLiteral("lastInstallDir"), destination);
}

QString DestinationCheck::sizeText(double megabytes)
{
    // Uses 1000 rather than 1024, so 1500 gives "1.50 GB".
    if (megabytes > 1000)
        return tr("%1 GB").arg(megabytes / 1000, 0, 'f', 2);
    return tr("%1 MB").arg(megabytes, 0, 'f', 2);
}
