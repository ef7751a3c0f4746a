#ifndef PACKAGELAYOUT_H
#define PACKAGELAYOUT_H

#include <QString>
#include <QVector>

// One file of the source folder, in packing order.
struct SourceFile
{
    QString relativePath; // "/" separators, relative to the source folder
    QString absolutePath;
    qint64 size = 0;
};

// A run of one file's bytes inside a container. withHeader marks the run that
// starts the file's entry; a continuation from the previous container has none.
struct ContainerPiece
{
    int file = 0;
    qint64 offset = 0;
    qint64 length = 0;
    bool withHeader = true;
};

struct ContainerPlan
{
    QVector<ContainerPiece> pieces;
    qint64 payload = 0; // data bytes only: the container's size in package.info
};

namespace PackageLayout {

// The largest payload one container may carry: the packed layer counts its
// stream in signed 32 bits, and the FLAC stream is slightly larger than its payload.
constexpr qint64 MaxContainerPayload = 2000000000;

// A disc must hold package.info and at least a container of this payload.
// Smaller containers cost more in opening, headers and disc prompts than they
// carry, and split a library into countless containers and discs.
constexpr qint64 MinUsefulContainer = 4 * 1024;

// More containers than this make no sense for any medium: the installer
// opens each one, and a disc prompt comes with every disc.
constexpr int MaxContainers = 10000;

// The first character of name that no Windows file name may hold (a control
// character, or one of < > : " | ? *), or a null QChar.
QChar forbiddenCharacter(const QString &name);

// Lists every file below root in a sorted walk (names compared case-sensitively,
// folders entered where they sort). Folders without files leave no trace;
// symbolic links to folders are not followed. False with a message when a
// folder cannot be listed or a file cannot be read.
bool collectSourceFiles(const QString &root, QVector<SourceFile> *files, QString *error);

// Splits the files over containers of at most limit payload bytes. A file's
// data runs on into the next container when one is full. The installer reads
// an entry header only while the current container still owes it data bytes,
// so an entry always starts in a container that delivers at least one more
// byte after it; empty files at the very end each get a container of their
// own with a payload of 0.
QVector<ContainerPlan> planContainers(const QVector<SourceFile> &files, qint64 limit);

// Puts containers (their physical sizes, in order) on discs of the given
// capacity, the first disc having firstDiscReserve bytes less room. A
// container that is larger than a disc is an error. Capacity 0 means one disc.
bool assignDiscs(const QVector<qint64> &containerSizes, qint64 capacity, qint64 firstDiscReserve,
                 QVector<int> *discOfContainer, QString *error);

} // namespace PackageLayout

#endif // PACKAGELAYOUT_H
