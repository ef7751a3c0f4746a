#ifndef PACKAGEBUILDER_H
#define PACKAGEBUILDER_H

#include "packagedescription.h"
#include "packagelayout.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <atomic>
#include <functional>

struct PackageOptions
{
    QString sourceDir;
    QString outputDir;            // must not exist yet, or be empty
    QString title;
    QString productName;
    QString agreementText;        // plain or rich text
    QString formatVersion = QStringLiteral("1.4");
    QString packageType;          // "1.3" and "1.4" only
    qint64 containerLimit = 0;    // payload bytes per container; 0: the default
    qint64 discCapacity = 0;      // bytes per disc folder; 0: no disc folders
    QString discFolderPrefix = QStringLiteral("DVD");   // folders DVD1, DVD2, ...
    QString discNameTemplate;     // %1 = disc number; empty: the folder name, or "Disc %1"
    int threads = 0;              // 0: one per core
    // Deflate level of the containers' packed layer, 0 to 9 or
    // QPackedFile::HuffmanOnly (see PackageBuilder::parseDeflateLevel).
    int deflateLevel = DefaultDeflateLevel;

    // Stored blocks: deflating the FLAC stream saves about 1 % of the size and
    // costs more time than the FLAC encoder itself (see bench_stowpack).
    static constexpr int DefaultDeflateLevel = 0;
};

// Builds a whole package from a source folder: the containers (in parallel,
// each one independent of the others), the disc folders and package.info.
// Everything is written into a hidden folder beside the output folder and
// renamed into place at the very end, so a failed or interrupted build leaves
// nothing that looks like a package.
class PackageBuilder
{
public:
    static constexpr qint64 DefaultContainerLimit = 1024LL * 1024 * 1024;

    explicit PackageBuilder(const PackageOptions &options);

    // Checked before anything is written; also done by build().
    bool validate();
    bool build();
    QString errorString() const { return m_error; }

    // Polled while building; when it becomes true the build stops and removes what it wrote.
    void setCancelFlag(const std::atomic<bool> *flag) { m_cancel = flag; }
    // Called on the building thread, a few times a second, with payload bytes done and in all.
    void setProgressHandler(std::function<void(qint64, qint64)> handler) { m_progress = std::move(handler); }

    // After a successful build:
    const PackageDescription &description() const { return m_description; }
    const QVector<SourceFile> &files() const { return m_files; }
    const QVector<ContainerPlan> &containers() const { return m_plans; }
    // The folder that holds package.info: the output folder, or its first disc folder.
    QString packageInfoFolder() const;
    QStringList discFolders() const { return m_discFolders; }

    static QString containerName(int index, int count);
    // "0" to "9", "huffman", or "fast" (0, stored blocks); false for anything else.
    static bool parseDeflateLevel(const QString &text, int *level);

private:
    bool fail(const QString &message);
    bool writeContainers(const QString &staging);
    bool writeContainer(int index, const QString &staging, QString *error);
    bool placeOnDiscs(const QString &staging);
    bool cancelled() const { return m_cancel && m_cancel->load(); }

    PackageOptions m_options;
    QString m_error;
    const std::atomic<bool> *m_cancel = nullptr;
    std::function<void(qint64, qint64)> m_progress;

    QVector<SourceFile> m_files;
    QVector<ContainerPlan> m_plans;
    QVector<qint64> m_physicalSizes;
    QStringList m_discFolders;
    PackageDescription m_description;
    std::atomic<qint64> m_bytesDone{ 0 };
};

#endif // PACKAGEBUILDER_H
