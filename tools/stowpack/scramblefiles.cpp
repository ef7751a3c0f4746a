/*
 * Converts files between installed and plain form. transformFile() streams one file through the
 * Scramble routines in 1 MiB chunks into a QSaveFile, which replaces the output only once every
 * byte has been written. transformTree() gathers files with the same walk used for packing, checks
 * where the output goes, and converts each file into the same relative path below the output.
 */
#include "scramblefiles.h"

#include "packagelayout.h"
#include "scramble.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {
QString tr(const char *text) { return QCoreApplication::translate("ScrambleFiles", text); }
QString native(const QString &path) { return QDir::toNativeSeparators(path); }
}

bool ScrambleFiles::transformFile(const QString &input, const QString &output, Direction direction, QString *error)
{
    QFile in(input);
    if (!QFileInfo(input).isFile() || !in.open(QIODevice::ReadOnly)) {
        *error = tr("Cannot read %1: %2").arg(native(input), in.errorString());
        return false;
    }
    QSaveFile out(output);
    if (!out.open(QIODevice::WriteOnly)) {
        *error = tr("Cannot write %1: %2").arg(native(output), out.errorString());
        return false;
    }
    QByteArray buffer(1024 * 1024, Qt::Uninitialized);
    // position carries the absolute offset across chunks, because each byte's scrambling depends
    // on where it sits in the file.
    quint64 position = 0;
    for (;;) {
        const qint64 n = in.read(buffer.data(), buffer.size());
        if (n < 0) {
            *error = tr("Cannot read %1: %2").arg(native(input), in.errorString());
            // Returning without commit() leaves the destination untouched, since QSaveFile
            // discards its uncommitted temporary file.
            return false;
        }
        if (n == 0)
            break;
        if (direction == Scramble)
            Scramble::scrambleInstalled(buffer.data(), n, position);
        else
            Scramble::unscrambleInstalled(buffer.data(), n, position);
        if (out.write(buffer.constData(), n) != n) {
            *error = tr("Cannot write %1: %2").arg(native(output), out.errorString());
            return false;
        }
        position += quint64(n);
    }
    // Windows cannot replace a file that is still open, and in place the
    // input is the file the commit replaces.
    in.close();
    if (!out.commit()) {
        *error = tr("Cannot write %1: %2").arg(native(output), out.errorString());
        return false;
    }
    return true;
}

bool ScrambleFiles::transformTree(const QString &input, const QString &output, Direction direction,
                                  const std::atomic<bool> *cancel, QString *error, int *fileCount)
{
    QVector<SourceFile> files;
    // The input is listed first, so an unreadable source fails before the output is looked at.
    if (!PackageLayout::collectSourceFiles(input, &files, error))
        return false;
    const QString in = QDir::cleanPath(QFileInfo(input).absoluteFilePath());
    const QString out = QDir::cleanPath(QFileInfo(output).absoluteFilePath());
    // Both paths are cleaned and absolute. The appended "/" keeps a sibling such as "in2" from
    // counting as inside "in".
    if (out == in || out.startsWith(in + QLatin1Char('/'))) {
        *error = tr("The output folder must not lie inside the input folder");
        return false;
    }
    const QFileInfo outInfo(out);
    if (outInfo.exists() && (!outInfo.isDir() || !QDir(out).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))) {
        *error = tr("Output %1 exists and is not an empty folder").arg(native(output));
        return false;
    }
    for (const SourceFile &f : qAsConst(files)) {
        // Cancellation is checked only between files, so a file in progress is finished first.
        if (cancel && cancel->load()) {
            *error = tr("Interrupted");
            return false;
        }
        const QString target = out + QLatin1Char('/') + f.relativePath;
        // Each file's parent folder is created as needed. Folders without files are not recreated,
        // because the walk lists only files.
        if (!QDir().mkpath(QFileInfo(target).absolutePath())) {
            *error = tr("Cannot create folder %1").arg(native(QFileInfo(target).absolutePath()));
            return false;
        }
        if (!transformFile(f.absolutePath, target, direction, error))
            return false;
    }
    // The count is set only when every file was converted.
    if (fileCount)
        *fileCount = files.size();
    return true;
}
