// Rescan speed against the least work a scan can do.
//
//   bench_rescan [folder] [folders] [files-per-folder]
//
// Builds (or reuses) a tree of installed files - volumes and other files over
// many folders - then times WScanTool::rescan() on it and, in the same run, a
// minimal scanner in plain C++ that lists the same folders and reads the first
// 376 bytes of every file. Prints both times and their ratio (target: 1.3 or
// less). Both are run several times with a warm file cache; the best run of
// each counts. The settings stores go to a temporary folder.
#include "wscantool.h"

#include "contentsettings.h"
#include "platform.h"
#include "volumefixture.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSettings>
#include <QTemporaryDir>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Every fourth file is a volume; the others are installed files of assorted
// sizes, some shorter than a header.
bool buildTree(const QString &root, int folders, int filesPerFolder)
{
    const QByteArray volume = VolumeFixture::scrambled(VolumeFixture::headerBytes() + QByteArray(2048, 's'));
    const QByteArray shortFile = VolumeFixture::scrambled(QByteArray(100, 'x'));
    const QByteArray otherFile = VolumeFixture::scrambled(QByteArray(4096, 'y'));
    for (int d = 0; d < folders; ++d) {
        const QString folder = QStringLiteral("%1/bank%2/set%3").arg(root).arg(d / 50).arg(d);
        if (!QDir().mkpath(folder))
            return false;
        for (int f = 0; f < filesPerFolder; ++f) {
            const QByteArray &data = f % 4 == 0 ? volume : f % 7 == 0 ? shortFile : otherFile;
            const QString name = QStringLiteral("%1/%2%3.%4")
                                     .arg(folder, f % 2 ? QStringLiteral("Sample") : QStringLiteral("sample"))
                                     .arg(f)
                                     .arg(f % 4 == 0 ? QStringLiteral("nkx") : QStringLiteral("dat"));
            QFile out(name);
            if (!out.open(QIODevice::WriteOnly) || out.write(data) != data.size())
                return false;
        }
    }
    return true;
}

QStringList listFolders(const QString &root)
{
    QStringList folders;
    const QStringList banks = QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &bank : banks) {
        const QString b = root + QLatin1Char('/') + bank;
        for (const QString &set : QDir(b).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
            folders << b + QLatin1Char('/') + set;
    }
    return folders;
}

// The baseline: list each folder, read 376 bytes of every visible regular file.
long minimalScan(const std::vector<std::string> &folders)
{
    long headers = 0;
    char buffer[376];
    for (const std::string &folder : folders) {
        DIR *dir = opendir(folder.c_str());
        if (!dir)
            continue;
        while (const dirent *e = readdir(dir)) {
            if (e->d_name[0] == '.')
                continue;
            const std::string path = folder + '/' + e->d_name;
            const int fd = open(path.c_str(), O_RDONLY);
            if (fd < 0)
                continue;
            if (read(fd, buffer, sizeof buffer) == ssize_t(sizeof buffer))
                ++headers;
            close(fd);
        }
        closedir(dir);
    }
    return headers;
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir stores;
    qputenv("HOME", stores.filePath("home").toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", stores.filePath("config").toLocal8Bit());
    qputenv("XDG_DATA_HOME", stores.filePath("data").toLocal8Bit());
    qputenv("ALLUSERSPROFILE", stores.filePath("allusers").toLocal8Bit());
    QDir().mkpath(stores.filePath("runtime"));
    QFile::setPermissions(stores.filePath("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", stores.filePath("runtime").toLocal8Bit());
    for (auto format : {QSettings::IniFormat, QSettings::NativeFormat}) {
        QSettings::setPath(format, QSettings::UserScope, stores.filePath("config"));
        QSettings::setPath(format, QSettings::SystemScope, stores.filePath("system"));
    }
    Platform::setSpecialFolderOverride(Platform::SpecialFolder::AppData, stores.filePath("appdata"));
    Platform::setSpecialFolderOverride(Platform::SpecialFolder::CommonDocuments, stores.filePath("docs"));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    QTemporaryDir scratch;
    const QString root = argc > 1 ? QString::fromLocal8Bit(argv[1]) : scratch.filePath("tree");
    const int folderCount = argc > 2 ? atoi(argv[2]) : 500;
    const int filesPerFolder = argc > 3 ? atoi(argv[3]) : 200;

    if (!QFileInfo(root).isDir()) {
        std::printf("building %d folders x %d files in %s ...\n", folderCount, filesPerFolder,
                    qPrintable(root));
        if (!buildTree(root, folderCount, filesPerFolder)) {
            std::fprintf(stderr, "cannot build the tree in %s\n", qPrintable(root));
            return 1;
        }
    }
    const QStringList folders = listFolders(root);
    std::vector<std::string> nativeFolders;
    for (const QString &f : folders)
        nativeFolders.push_back(QFile::encodeName(f).toStdString());
    {
        QSettings s(QSettings::IniFormat, QSettings::UserScope, Stores::organization(), Stores::dirs());
        s.setValue(Keys::bankDirs(), folders);
    }

    WScanTool window;
    constexpr int Runs = 5;
    qint64 bestMinimal = -1, bestRescan = -1;
    long headers = minimalScan(nativeFolders); // warm the file cache
    for (int run = 0; run < Runs; ++run) {
        QElapsedTimer t;
        t.start();
        headers = minimalScan(nativeFolders);
        const qint64 minimal = t.nsecsElapsed();
        t.restart();
        window.rescan();
        const qint64 rescan = t.nsecsElapsed();
        bestMinimal = bestMinimal < 0 ? minimal : std::min(bestMinimal, minimal);
        bestRescan = bestRescan < 0 ? rescan : std::min(bestRescan, rescan);
    }
    QSettings s(QSettings::IniFormat, QSettings::UserScope, Stores::organization(), Stores::dirs());
    const int volumes = s.value(Keys::volumes()).toStringList().size();

    std::printf("folders: %d, files: %d, headers read: %ld, volumes found: %d\n",
                int(folders.size()), int(folders.size()) * filesPerFolder, headers, volumes);
    std::printf("minimal scanner: %8.1f ms\n", bestMinimal / 1e6);
    std::printf("rescan:          %8.1f ms\n", bestRescan / 1e6);
    std::printf("ratio:           %8.2f (target <= 1.30)\n", double(bestRescan) / double(bestMinimal));
    return 0;
}
