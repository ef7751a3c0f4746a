#ifndef DESTINATIONCHECK_H
#define DESTINATIONCHECK_H

#include <QCoreApplication>
#include <QString>
#include <QStringList>

// The checks a destination passes before anything is installed into it:
// not inside the media, a new folder created one level inside an existing
// one, writable, and with room for the package. No widgets: the destination
// page and the command line both ask it, and each tells the user in its own
// way. Its texts are the destination page's.
class DestinationCheck
{
    Q_DECLARE_TR_FUNCTIONS(DestinationPage)

public:
    enum Result { Passed, Empty, Relative, SourceFolder, NotAvailable, CannotCreate, Invalid, NotWritable };

    // entered: the folder as the user typed or chose it (either separator);
    // existingChoice: taken from the list of content folders rather than typed.
    Result check(const QString &entered, bool existingChoice, const QString &mediaDir);

    // After check(): the destination (canonical, "/" separators), and the
    // folders check() created for it, outermost first; the caller owns their
    // removal (they are created even when a later check fails).
    QString destinationDir() const { return m_destination; }
    QStringList createdDirs() const { return m_created; }

    // The warning for a failed check(): title and text.
    QString title() const { return m_title; }
    QString text() const { return m_text; }

    // Whether the destination has installedSizeMB free (a size of 0 or less
    // is not known and always fits); otherwise spaceText() says by how much not.
    bool hasSpaceFor(int installedSizeMB);
    QString spaceTitle() const;
    QString spaceText() const { return m_spaceText; }

    // Remembered for the next run's destination list.
    static void rememberDestination(const QString &destination, bool roomPack);

    // "750.00 MB", "1.50 GB": one gigabyte is 1000 megabytes here.
    static QString sizeText(double megabytes);

private:
    Result fail(Result result, const QString &text);
    bool createMissingLevels(const QString &folder, QString *created);

    QString m_destination;
    QStringList m_created;
    QString m_title;
    QString m_text;
    QString m_spaceText;
};

#endif // DESTINATIONCHECK_H
