#ifndef INSTALLROLLBACK_H
#define INSTALLROLLBACK_H

#include <QSet>
#include <QString>
#include <QStringList>

struct InstallRecord;

// Keeps what an install overwrites until the install is over, so that a run
// that does not complete leaves the destination as it found it.
//
// Before the engine replaces the first byte of an existing file, the file is
// moved (renamed, never copied: the folder lies inside the destination, on the
// same volume) into the kept folder, under its path relative to the
// destination; each file the run creates is noted in the folder's list. A
// failed or stopped run deletes what it wrote and moves the kept files back; a
// completed run deletes the kept folder. If the process dies in between, the
// folder stays, and the next install into the destination puts everything
// back (recover()) before it writes anything.
class InstallRollBack
{
public:
    InstallRollBack(const QString &destinationDir, InstallRecord &record);

    // The kept folder's name inside the destination.
    static QString folderName();
    QString keptFolder() const;

    // Called before the file at path (absolute, inside the destination) is
    // opened for writing. False, with the reason, when an existing file could
    // not be moved aside: it must not be overwritten then.
    bool prepareOutput(const QString &path, QString *error);

    // The roll-back of one written file: deletes it and puts back what it
    // replaced. True when a kept file was put back.
    bool undo(const QString &path);
    // After every written file was undone: removes the kept folder when
    // nothing is left in it (a file that could not be put back keeps it).
    void finishRollBack();
    // After a completed run: the kept files are no longer needed.
    void discard();

    // Puts back what an interrupted run left in the destination's kept
    // folder: deletes the files it noted as created, moves every kept file
    // back. Returns the paths put back (absolute).
    static QStringList recover(const QString &destinationDir, QStringList *removed = nullptr);

private:
    QString relative(const QString &path) const;
    QString keptPath(const QString &path) const;
    void noteCreated(const QString &path);

    QString m_destination;
    InstallRecord &m_record;
    QSet<QString> m_written; // paths this run already prepared: never kept twice
    QSet<QString> m_undone;
    QSet<QString> m_kept;
};

#endif // INSTALLROLLBACK_H
