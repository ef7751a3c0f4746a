// The suite end to end on Windows, under Wine (the x86_64 build, wine64), in a
// Wine prefix of its own: stowpack.exe packs a small two-disc library,
// stowmaster.exe installs it from the command line (--silent), the installed
// files unscramble to
// the source again, and shelfwarden.exe -rescan finds the volumes, which are
// then read back from the stores Windows keeps them in: the INI files of the
// user's application-data folder, the registry and the all-users profile.

#include "volumefixture.h"
#include "wineprefix.h"

#include <QtTest>

namespace {

const QString Destination = QStringLiteral("C:/Samples/Wine Library");

// The plain content of a volume file: a header as the recogniser expects it,
// then payload that FLAC cannot shrink much, so the package needs two discs.
QByteArray volumeBytes(int seed, int size)
{
    QByteArray bytes = VolumeFixture::headerBytes();
    quint32 x = 2463534242u + quint32(seed);
    while (bytes.size() < size) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        bytes.append(char(x >> 24));
    }
    return bytes;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Relative path -> content of every file below root.
QMap<QString, QByteArray> tree(const QString &root)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(QDir(root).relativeFilePath(path), readFile(path));
    }
    return files;
}

} // namespace

class tst_WindowsEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void packTwoDiscs();
    void installSilently();
    void installedFilesUnscrambleToSource();
    void rescanFindsVolumes();

private:
    int runWine(const QStringList &arguments, QString *output) { return m_prefix.run(arguments, output); }
    int run(const QString &program, const QStringList &arguments, QString *output)
    {
        return runWine(QStringList{QStringLiteral("C:\\StowKit\\") + program} + arguments, output);
    }
    QString driveC(const QString &path) const
    {
        return m_prefix.path(QStringLiteral("drive_c/")) + path;
    }
    // The user's roaming application-data folder inside the prefix.
    QString appData() const;
    QString registryValue(const QString &key, const QString &name);

    WinePrefix m_prefix;
    QMap<QString, QByteArray> m_source;
    QStringList m_volumes; // as the rescan lists them: absolute, "/" separators
};

QString tst_WindowsEndToEnd::appData() const
{
    const QStringList users = QDir(driveC(QStringLiteral("users"))).entryList({QStringLiteral("*")}, QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &user : users) {
        const QString candidate = driveC(QStringLiteral("users/%1/AppData/Roaming").arg(user));
        if (user != QLatin1String("Public") && QFileInfo(candidate).isDir())
            return candidate;
    }
    return QString();
}

// A REG_SZ value through Wine's own reg.exe, so it comes from the registry
// the programs wrote, not from our reading of Wine's files. Exported to a
// file, which is UTF-16 whatever the console's code page.
QString tst_WindowsEndToEnd::registryValue(const QString &key, const QString &name)
{
    const QString exported = driveC(QStringLiteral("registry-export.reg"));
    QFile::remove(exported);
    QString output;
    if (runWine({QStringLiteral("reg"), QStringLiteral("export"), key, QStringLiteral("C:\\registry-export.reg"),
                 QStringLiteral("/y")},
                &output) != 0)
        return QString();
    const QByteArray raw = readFile(exported);
    QString text = QString::fromUtf16(reinterpret_cast<const char16_t *>(raw.constData()), raw.size() / 2);
    if (text.startsWith(QChar(0xfeff)))
        text.remove(0, 1);
    const QString start = QLatin1Char('"') + name + QStringLiteral("\"=\"");
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        QString value = line.trimmed();
        if (!value.startsWith(start) || !value.endsWith(QLatin1Char('"')))
            continue;
        value = value.mid(start.size(), value.size() - start.size() - 1);
        return value.replace(QStringLiteral("\\\""), QStringLiteral("\"")).replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
    }
    return QString();
}

void tst_WindowsEndToEnd::initTestCase()
{
    const QString bin = QStringLiteral(STOWKIT_WINDOWS_BIN);
    for (const char *program : {"stowpack.exe", "stowmaster.exe", "shelfwarden.exe"})
        QVERIFY2(QFileInfo::exists(bin + QLatin1Char('/') + QLatin1String(program)),
                 qPrintable(bin + QStringLiteral(" lacks ") + QLatin1String(program)));
    QString error;
    QVERIFY2(m_prefix.create(&error), qPrintable(error));
    QString output;
    // Wine hands no QT_* variable to Windows programs; the prefix's own
    // environment reaches every program started in it.
    QVERIFY2(runWine({QStringLiteral("reg"), QStringLiteral("add"), QStringLiteral("HKCU\\Environment"),
                      QStringLiteral("/v"), QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("/d"),
                      QStringLiteral("offscreen"), QStringLiteral("/f")},
                     &output) == 0,
             qPrintable(output));

    // The programs with their DLLs and plugins, as the shipped folder holds them.
    QDirIterator it(bin, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        if (file.endsWith(QLatin1String(".dll")) || QFileInfo(file).fileName() == QLatin1String("stowpack.exe")
            || QFileInfo(file).fileName() == QLatin1String("stowmaster.exe")
            || QFileInfo(file).fileName() == QLatin1String("shelfwarden.exe")) {
            const QString target = driveC(QStringLiteral("StowKit/")) + QDir(bin).relativeFilePath(file);
            QDir().mkpath(QFileInfo(target).absolutePath());
            QVERIFY(QFile::copy(file, target));
        }
    }

    // Four volumes in two folders, and a file that is not a volume.
    const QList<QPair<QString, int>> volumes = {
        {QStringLiteral("Grand Piano/Samples/piano-soft.vol"), 300000},
        {QStringLiteral("Grand Piano/Samples/piano-loud.vol"), 260000},
        {QStringLiteral("Grand Piano/Räume/hall.vol"), 240000},
        {QStringLiteral("Strings/violins.vol"), 280000},
    };
    int seed = 1;
    for (const auto &v : volumes) {
        m_source.insert(v.first, volumeBytes(seed++, v.second));
        m_volumes << Destination + QLatin1Char('/') + v.first;
    }
    m_source.insert(QStringLiteral("Grand Piano/readme.txt"), QByteArray("Not a volume.\r\n"));
    for (auto it = m_source.constBegin(); it != m_source.constEnd(); ++it)
        QVERIFY(writeFile(driveC(QStringLiteral("source/")) + it.key(), it.value()));
    QVERIFY(writeFile(driveC(QStringLiteral("licence.txt")), "Use it well.\n"));
    QVERIFY(QDir().mkpath(driveC(QStringLiteral("Samples"))));
    m_volumes.sort();
}

void tst_WindowsEndToEnd::packTwoDiscs()
{
    QString output;
    const int exitCode = run(QStringLiteral("stowpack.exe"),
                             {QStringLiteral("build"), QStringLiteral("-q"),
                              QStringLiteral("-t"), QStringLiteral("Wine Library"),
                              QStringLiteral("-p"), QStringLiteral("Wine Library"),
                              QStringLiteral("-a"), QStringLiteral("C:/licence.txt"),
                              QStringLiteral("--container-size"), QStringLiteral("300K"),
                              QStringLiteral("--disc-capacity"), QStringLiteral("700K"),
                              QStringLiteral("--disc-name"), QStringLiteral("Wine Disc %1"),
                              QStringLiteral("C:/source"), QStringLiteral("C:/media")},
                             &output);
    QVERIFY2(exitCode == 0, qPrintable(QStringLiteral("exit code %1\n%2").arg(exitCode).arg(output)));
    QVERIFY(QFileInfo::exists(driveC(QStringLiteral("media/DVD1/package.info"))));
    QVERIFY2(QFileInfo(driveC(QStringLiteral("media/DVD2"))).isDir(), "the library did not span two discs");
    QVERIFY(!QFileInfo::exists(driveC(QStringLiteral("media/DVD3"))));

    QCOMPARE(run(QStringLiteral("stowpack.exe"), {QStringLiteral("verify"), QStringLiteral("C:/media/DVD1")}, &output), 0);
}

void tst_WindowsEndToEnd::installSilently()
{
    // The way a script installs it: Windows spellings and ours mixed, the
    // second disc found beside the first.
    QString output;
    const int exitCode = run(QStringLiteral("stowmaster.exe"),
                             {QStringLiteral("/SILENT"), QStringLiteral("/DIR=") + QString(Destination).replace(QLatin1Char('/'), QLatin1Char('\\')),
                              QStringLiteral("--accept-agreement"), QStringLiteral("--media"),
                              QStringLiteral("C:\\media\\DVD1"), QStringLiteral("--log"), QStringLiteral("C:\\install.log")},
                             &output);
    const QString log = QString::fromUtf8(readFile(driveC(QStringLiteral("install.log"))));
    QVERIFY2(exitCode == 0, qPrintable(QStringLiteral("exit code %1\n%2\n%3").arg(exitCode).arg(output, log)));
    QVERIFY2(log.contains(QLatin1String("Wine Library")), qPrintable(log));

    // Registered as a content folder, and the installer's own rescan listed the volumes.
    QSettings dirs(appData() + QStringLiteral("/PXO/pxodirs_dwk.ini"), QSettings::IniFormat);
    const QStringList bankdirs = dirs.value(QStringLiteral("bankdirs")).toStringList();
    bool registered = false;
    for (const QString &folder : bankdirs)
        registered = registered || QDir::fromNativeSeparators(folder) == Destination;
    QVERIFY2(registered, qPrintable(bankdirs.join(QLatin1Char('|'))));
}

void tst_WindowsEndToEnd::installedFilesUnscrambleToSource()
{
    const QMap<QString, QByteArray> installed = tree(driveC(QStringLiteral("Samples/Wine Library")));
    QCOMPARE(installed.keys(), m_source.keys());
    // Written scrambled: no installed file equals its source.
    for (auto it = installed.constBegin(); it != installed.constEnd(); ++it)
        QVERIFY2(it.value() != m_source.value(it.key()), qPrintable(it.key()));

    QString output;
    const int exitCode = run(QStringLiteral("stowpack.exe"),
                             {QStringLiteral("unscramble"), Destination, QStringLiteral("C:/plain")}, &output);
    QVERIFY2(exitCode == 0, qPrintable(QStringLiteral("exit code %1\n%2").arg(exitCode).arg(output)));
    const QMap<QString, QByteArray> plain = tree(driveC(QStringLiteral("plain")));
    QCOMPARE(plain.keys(), m_source.keys());
    for (auto it = plain.constBegin(); it != plain.constEnd(); ++it)
        QVERIFY2(it.value() == m_source.value(it.key()), qPrintable(it.key()));
}

void tst_WindowsEndToEnd::rescanFindsVolumes()
{
    // Forget what the installer's rescan stored, so that what is read back
    // below comes from Shelfwarden.
    const QString iniFile = appData() + QStringLiteral("/PXO/pxodirs_dwk.ini");
    {
        QSettings dirs(iniFile, QSettings::IniFormat);
        dirs.remove(QStringLiteral("volumes"));
    }
    QString output;
    runWine({QStringLiteral("reg"), QStringLiteral("delete"), QStringLiteral("HKCU\\Software\\PXO\\pxodirs1"),
             QStringLiteral("/v"), QStringLiteral("volumes"), QStringLiteral("/f")},
            &output);
    QVERIFY(registryValue(QStringLiteral("HKCU\\Software\\PXO\\pxodirs1"), QStringLiteral("volumes")).isEmpty());

    const int exitCode = run(QStringLiteral("shelfwarden.exe"), {QStringLiteral("-rescan")}, &output);
    QVERIFY2(exitCode == 0, qPrintable(QStringLiteral("exit code %1\n%2").arg(exitCode).arg(output)));

    // The user's INI store in the application-data folder.
    QSettings dirs(iniFile, QSettings::IniFormat);
    QStringList volumes = dirs.value(QStringLiteral("volumes")).toStringList();
    volumes.sort();
    QCOMPARE(volumes, m_volumes);

    // The registry copy, in the legacy single-string encoding.
    const QString legacy = registryValue(QStringLiteral("HKCU\\Software\\PXO\\pxodirs1"), QStringLiteral("volumes"));
    QVERIFY2(legacy.endsWith(QLatin1String("^e")), qPrintable(legacy));
    for (const QString &volume : qAsConst(m_volumes))
        QVERIFY2(legacy.contains(volume + QLatin1String("^e")), qPrintable(legacy));

    // The manager path file in the all-users profile: UTF-16LE, native separators, nothing else.
    const QByteArray pathFile = readFile(driveC(QStringLiteral("ProgramData/.pxoscantool_dornwick_path")));
    QCOMPARE(QString::fromUtf16(reinterpret_cast<const char16_t *>(pathFile.constData()), pathFile.size() / 2),
             QStringLiteral("C:\\StowKit\\shelfwarden.exe"));
}

QTEST_GUILESS_MAIN(tst_WindowsEndToEnd)
#include "tst_windowsendtoend.moc"
