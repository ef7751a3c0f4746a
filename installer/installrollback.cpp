#include "installrollback.h"

#include "installengine.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace {

const char CreatedList[] = "created.lst";
const char KeptFiles[] = "files";

QString keptFolderOf(const QString &destinationDir)
{
    return QFileInfo(destinationDir).absoluteFilePath() + QLatin1Char('/') + InstallRollBack::folderName();
}

// A rename only: a copy would need the space a full disk does not have, and
// would not be atomic.
bool moveFile(const QString &from, const QString &to)
{
    return QDir().rename(from, to);
}

void removeEmptyFolders(const QString &top)
{
    // Deepest first, so that a folder is empty by the time it is tried.
    QStringList folders;
    QDirIterator it(top, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        folders.append(it.next());
    std::sort(folders.begin(), folders.end(), [](const QString &a, const QString &b) { return a.size() > b.size(); });
    for (const QString &folder : qAsConst(folders))
        QDir().rmdir(folder);
    QDir().rmdir(top);
}

} // namespace

InstallRollBack::InstallRollBack(const QString &destinationDir, InstallRecord &record)
    : m_destination(QFileInfo(destinationDir).absoluteFilePath()), m_record(record)
{
}

QString InstallRollBack::folderName()
{
    return QStringLiteral(".stowmaster-rollback");
}

QString InstallRollBack::keptFolder() const
{
    return keptFolderOf(m_destination);
}

QString InstallRollBack::relative(const QString &path) const
{
    return QDir(m_destination).relativeFilePath(path);
}

QString InstallRollBack::keptPath(const QString &path) const
{
    return keptFolder() + QLatin1Char('/') + QLatin1String(KeptFiles) + QLatin1Char('/') + relative(path);
}

void InstallRollBack::noteCreated(const QString &path)
{
    // Written before the file exists, so that a run that dies while writing
    // it still has it noted. A list that cannot be written only leaves a file
    // behind after a crash; it never loses one.
    QDir().mkpath(keptFolder());
    QFile list(keptFolder() + QLatin1Char('/') + QLatin1String(CreatedList));
    if (list.open(QIODevice::WriteOnly | QIODevice::Append))
        list.write(relative(path).toUtf8() + '\n');
}

bool InstallRollBack::prepareOutput(const QString &path, QString *error)
{
    if (m_written.contains(path))
        return true; // this run's own file, written again
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink()) {
        noteCreated(path);
        m_written.insert(path);
        return true;
    }
    if (!info.isFile() && !info.isSymLink()) {
        // A folder fails to open for writing and says so; a device (a disc
        // writer's /dev/full in a test, a pipe) is written as it is: neither
        // is a file that could be moved aside and back.
        m_written.insert(path);
        return true;
    }
    const QString kept = keptPath(path);
    QDir().mkpath(QFileInfo(kept).absolutePath());
    QFile::remove(kept); // a leftover that recover() could not put back is older than this file
    if (!moveFile(path, kept)) {
        if (QFileInfo::exists(path) || QFileInfo(path).isSymLink()) {
            *error = QCoreApplication::translate("InstallerWizard", "%1 cannot be moved aside to keep it")
                         .arg(QDir::toNativeSeparators(path));
            return false;
        }
    }
    m_record.keptFiles.append(path);
    m_written.insert(path);
    return true;
}

bool InstallRollBack::undo(const QString &path)
{
    if (m_undone.contains(path))
        return false;
    m_undone.insert(path);
    QFile::remove(path);
    if (m_kept.isEmpty())
        m_kept = QSet<QString>(m_record.keptFiles.begin(), m_record.keptFiles.end());
    if (!m_kept.contains(path))
        return false;
    return moveFile(keptPath(path), path);
}

void InstallRollBack::finishRollBack()
{
    // Kept files of paths the run never got to write back (none in practice)
    // go back too, so that nothing stays hidden.
    for (const QString &path : qAsConst(m_record.keptFiles)) {
        if (!m_undone.contains(path)) {
            m_undone.insert(path);
            QFile::remove(path);
            moveFile(keptPath(path), path);
        }
    }
    QFile::remove(keptFolder() + QLatin1Char('/') + QLatin1String(CreatedList));
    removeEmptyFolders(keptFolder());
}

void InstallRollBack::discard()
{
    QDir(keptFolder()).removeRecursively();
}

QStringList InstallRollBack::recover(const QString &destinationDir, QStringList *removed)
{
    const QString top = keptFolderOf(destinationDir);
    QStringList restored;
    if (!QFileInfo(top).isDir())
        return restored;
    const QString destination = QFileInfo(destinationDir).absoluteFilePath();

    QFile list(top + QLatin1Char('/') + QLatin1String(CreatedList));
    if (list.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> lines = list.readAll().split('\n');
        for (const QByteArray &line : lines) {
            const QString rel = QString::fromUtf8(line);
            // Only what the list may hold: a path inside the destination.
            if (rel.isEmpty() || rel.startsWith(QLatin1String("..")) || QDir::isAbsolutePath(rel))
                continue;
            const QString path = destination + QLatin1Char('/') + rel;
            if (QFile::remove(path) && removed)
                removed->append(path);
        }
        list.close();
    }

    const QString files = top + QLatin1Char('/') + QLatin1String(KeptFiles);
    QDirIterator it(files, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString kept = it.next();
        const QString path = destination + QLatin1Char('/') + QDir(files).relativeFilePath(kept);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile::remove(path);
        if (moveFile(kept, path))
            restored.append(path);
    }
    list.remove();
    removeEmptyFolders(top);
    return restored;
}
