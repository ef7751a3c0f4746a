#ifndef CONTAINERWALKER_H
#define CONTAINERWALKER_H

#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class QIODevice;

// Walks the entry stream of a package's containers in list order: entry
// headers, each entry's data (which may run on from one container into the
// next without a header), and each container's end. The install engine and
// the packaging tool's list and verify use it alike, so that whatever one
// accepts the other accepts too.
//
// The walker does not find or open containers: the caller locates each one
// (nextNumberedFolder() is the rule for the next disc folder), opens it and
// hands the open device to beginContainer(). Any readable device does, so a
// caller may feed containers decoded elsewhere (ahead of time, in parallel).
//
// A walk, as the engine drives it:
//   while (!walker.finished()) {
//       if (!walker.hasContainer()) { open walker.nextContainer(); walker.beginContainer(device, name); }
//       if (!walker.inEntry()) walker.readEntry(&entry);      // never while a file runs on
//       while (walker.entryRemaining() > 0 && walker.containerRemaining() > 0)
//           walker.readData(buffer, size);                     // write it, or compare it
//       if (walker.containerRemaining() == 0) walker.endContainer();
//   }
// Every call that can fail returns Invalid or Damaged and leaves the reason in
// errorString(); the walk cannot go on after that.
class ContainerWalker
{
    Q_DECLARE_TR_FUNCTIONS(ContainerWalker)

public:
    enum Status {
        Ok,
        Invalid, // an entry header that no sound package holds (a path the rules refuse, a bad size)
        Damaged  // a container that cannot be read as written: its device failed, it ended early or holds more
    };

    struct Entry
    {
        QString storedPath; // as the header holds it
        QString path;       // with "/" separators; checked by pathProblem()
        qint64 size = 0;
        int container = -1; // index of the container holding the header
    };

    ContainerWalker(const QStringList &containerFiles, const QList<qint64> &containerSizes);
    ~ContainerWalker();

    ContainerWalker(const ContainerWalker &) = delete;
    ContainerWalker &operator=(const ContainerWalker &) = delete;

    int containerCount() const { return m_files.size(); }
    // Index of the container to open next; containerCount() once all were opened.
    int nextContainer() const { return m_next; }
    bool hasContainer() const { return m_input != nullptr; }
    // Every container was read through its end.
    bool finished() const { return !m_input && m_next >= m_files.size(); }

    // Takes the open device of container nextContainer(); name is how messages call it.
    void beginContainer(std::unique_ptr<QIODevice> input, const QString &name);
    // Counted data bytes of the current container not yet read.
    qint64 containerRemaining() const { return m_containerRemaining; }
    // The current (or last) container's name as given to beginContainer().
    QString containerName() const { return m_name; }
    // Reads the rest of the current container and closes it. A container holds
    // nothing after its counted bytes but the FLAC layer's padding of up to
    // three zero bytes, and its device must reach its end without an error
    // (for a packed container that includes the CRC-32 and length trailer).
    Status endContainer();
    // Drops the current container unread (an abort).
    void dropContainer();

    // An entry began and still owes data bytes (possibly from the next container).
    bool inEntry() const { return m_entryRemaining > 0; }
    qint64 entryRemaining() const { return m_entryRemaining; }
    // Reads the next entry header from the current container.
    Status readEntry(Entry *entry);
    // Reads the next bytes of the current entry: at most maxSize, never past the
    // entry's or the container's end. The count, or -1 (Damaged).
    qint64 readData(char *data, qint64 maxSize);

    Status status() const { return m_status; }
    QString errorString() const { return m_error; }

    // Why an entry path (with "\\" or "/" separators) cannot be installed: empty
    // when it is fine. Refused on every platform: anything that leaves the
    // destination, empty components, and what Windows cannot create safely or
    // as named (device names such as CON or COM1.txt, ":", a name ending in a
    // dot or a blank, characters Windows forbids).
    static QString pathProblem(const QString &path);
    // The disc folder after this one: "DVD1" -> "DVD2", "Disc09" -> "Disc10";
    // empty when the folder does not end with a digit.
    static QString nextNumberedFolder(const QString &folder);
    // A container is present at path when it is a file that can be opened for reading.
    static bool canOpenContainer(const QString &path);

private:
    Status fail(Status status, const QString &why);
    Status deviceFailure(qint64 got, qint64 wanted);
    bool readExactly(char *data, qint64 size, qint64 *got);
    Status invalidHeader(const QString &why);
    Status headerCut(qint64 got);

    QStringList m_files;
    QList<qint64> m_sizes;
    int m_next = 0;
    std::unique_ptr<QIODevice> m_input;
    QString m_name;
    qint64 m_containerRemaining = 0;
    qint64 m_entryRemaining = 0;
    Status m_status = Ok;
    QString m_error;
};

#endif // CONTAINERWALKER_H
