// Runs the cross-built Latchwell under Wine, driven by the cross-built test
// client, in a Wine prefix of its own inside a temporary folder.

#include "latchwellstartcode.h"

#include <QtTest>

namespace {

const QString ClientWindowsFolder = QStringLiteral("C:\\latchwell");

} // namespace

class tst_LatchwellWine : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void requests_data();
    void requests();
    void refusedCommandLine_data();
    void refusedCommandLine();
    void manifest_data();
    void manifest();

private:
    // Runs a program under Wine in the test prefix; returns its exit code, or
    // -1 when it could not run or did not finish in time.
    int runWine(const QStringList &arguments, QString *output, int timeoutMs = 300000);
    int runClient(const QStringList &arguments, QString *output);

    QTemporaryDir m_temp;
    QString m_wine;
    QProcessEnvironment m_environment;
    QString m_client;
    bool m_prefixReady = false;
};

int tst_LatchwellWine::runWine(const QStringList &arguments, QString *output, int timeoutMs)
{
    QProcess wine;
    wine.setProcessEnvironment(m_environment);
    wine.setProcessChannelMode(QProcess::MergedChannels);
    const QString driveC = m_temp.filePath(QStringLiteral("prefix/drive_c"));
    wine.setWorkingDirectory(QFileInfo::exists(driveC) ? driveC : m_temp.path());
    wine.start(m_wine, arguments);
    if (!wine.waitForStarted()) {
        *output = wine.errorString();
        return -1;
    }
    const bool finished = wine.waitForFinished(timeoutMs);
    if (!finished) {
        wine.kill();
        wine.waitForFinished();
    }
    *output = QString::fromLocal8Bit(wine.readAll());
    if (!finished) {
        output->append(QStringLiteral("\n(timed out)"));
        return -1;
    }
    return wine.exitStatus() == QProcess::NormalExit ? wine.exitCode() : -1;
}

int tst_LatchwellWine::runClient(const QStringList &arguments, QString *output)
{
    return runWine(QStringList{m_client} + arguments, output);
}

void tst_LatchwellWine::initTestCase()
{
    const QString buildDir = QStringLiteral(LATCHWELL_X86_64_DIR);
    if (buildDir.isEmpty() || !QFile::exists(buildDir + QStringLiteral("/latchwellclient.exe")))
        QSKIP("Latchwell's Windows build is missing: STOWKIT_BUILD_LATCHWELL is OFF, or "
              "x86_64-w64-mingw32-g++ or its windres was not found when the project was configured "
              "(package g++-mingw-w64-x86-64)");
    m_wine = QStandardPaths::findExecutable(QStringLiteral("wine"));
    if (m_wine.isEmpty())
        QSKIP("wine was not found: install the packages wine and wine64 to run Latchwell under Wine");
    QVERIFY(m_temp.isValid());

    // Wine, its server and its helpers see only folders inside the temporary
    // folder: the prefix, and a home of their own.
    const QString home = m_temp.filePath(QStringLiteral("home"));
    QVERIFY(QDir().mkpath(home));
    m_environment = QProcessEnvironment::systemEnvironment();
    m_environment.insert(QStringLiteral("WINEPREFIX"), m_temp.filePath(QStringLiteral("prefix")));
    m_environment.insert(QStringLiteral("WINEDEBUG"), QStringLiteral("-all"));
    m_environment.insert(QStringLiteral("WINEDLLOVERRIDES"),
                         QStringLiteral("mscoree,mshtml=;winemenubuilder.exe=d"));
    m_environment.insert(QStringLiteral("HOME"), home);
    m_environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    m_environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    m_environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
    m_environment.remove(QStringLiteral("DISPLAY"));
    m_environment.remove(QStringLiteral("WAYLAND_DISPLAY"));

    QString output;
    const int booted = runWine({QStringLiteral("wineboot"), QStringLiteral("--init")}, &output, 300000);
    QVERIFY2(booted == 0, qPrintable(QStringLiteral("wineboot failed: ") + output));
    m_prefixReady = true;
    // wineboot returns while the prefix's first start still runs its own
    // programs; a program started meanwhile may not come up on a loaded machine.
    QProcess settle;
    settle.setProcessEnvironment(m_environment);
    settle.start(QFileInfo(m_wine).absolutePath() + QStringLiteral("/wineserver"), {QStringLiteral("--wait")});
    QVERIFY(settle.waitForFinished(300000));

    // A new prefix maps drive Z: to the filesystem root. Without it, nothing
    // Latchwell is asked to do can reach beyond the prefix.
    QFile::remove(m_temp.filePath(QStringLiteral("prefix/dosdevices/z:")));
    QVERIFY(!QFileInfo::exists(m_temp.filePath(QStringLiteral("prefix/dosdevices/z:"))));

    const QString folder = m_temp.filePath(QStringLiteral("prefix/drive_c/latchwell"));
    QVERIFY(QDir().mkpath(folder));
    for (const char *name : {"latchwell.exe", "latchwellclient.exe"})
        QVERIFY(QFile::copy(buildDir + QLatin1Char('/') + QLatin1String(name),
                            folder + QLatin1Char('/') + QLatin1String(name)));
    m_client = folder + QStringLiteral("/latchwellclient.exe");
}

void tst_LatchwellWine::cleanupTestCase()
{
    if (!m_prefixReady)
        return;
    // Stops the Wine server of this prefix only, before its folder goes away.
    QProcess server;
    server.setProcessEnvironment(m_environment);
    server.start(QFileInfo(m_wine).absolutePath() + QStringLiteral("/wineserver"),
                 {QStringLiteral("--kill")});
    server.waitForFinished(30000);
}

void tst_LatchwellWine::requests_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::newRow("handshake and product number") << "lock";
    QTest::newRow("registry values") << "registry";
    QTest::newRow("folders and attributes") << "folders";
    QTest::newRow("backup folder emptied") << "backup";
    QTest::newRow("settings-file entry") << "settings";
    QTest::newRow("short and unterminated requests") << "malformed";
}

void tst_LatchwellWine::requests()
{
    QFETCH(QString, scenario);
    QString output;
    const int exitCode = runClient({ClientWindowsFolder + QStringLiteral("\\latchwell.exe"), scenario}, &output);
    if (output.contains(QStringLiteral("note:")))
        qInfo().noquote() << output.trimmed();
    QVERIFY2(exitCode == 0, qPrintable(QStringLiteral("exit code %1\n%2").arg(exitCode).arg(output)));
}

void tst_LatchwellWine::refusedCommandLine_data()
{
    const QString code = QString::fromUtf16(Latchwell::StartCodeText);
    QTest::addColumn<QString>("arguments");
    QTest::newRow("no argument") << QString();
    QTest::newRow("start code twice") << code + QLatin1Char(' ') + code;
    QTest::newRow("start code and more") << code + QStringLiteral(" x");
    QTest::newRow("another number") << QString::number(Latchwell::StartCode + 1);
    QTest::newRow("leading zero") << QLatin1Char('0') + code;
    QTest::newRow("trailing blank inside quotes") << QLatin1Char('"') + code + QStringLiteral(" \"");
}

void tst_LatchwellWine::refusedCommandLine()
{
    QFETCH(QString, arguments);
    QString output;
    const int exitCode = runClient(
        {ClientWindowsFolder + QStringLiteral("\\latchwell.exe"), QStringLiteral("refuse"), arguments},
        &output);
    QVERIFY2(exitCode == 0, qPrintable(QStringLiteral("exit code %1\n%2").arg(exitCode).arg(output)));
}

void tst_LatchwellWine::manifest_data()
{
    QTest::addColumn<QString>("buildDir");
    QTest::addColumn<QString>("architecture");
    QTest::newRow("shipped 32-bit build") << QStringLiteral(LATCHWELL_I686_DIR) << "x86";
    QTest::newRow("64-bit test build") << QStringLiteral(LATCHWELL_X86_64_DIR) << "amd64";
}

void tst_LatchwellWine::manifest()
{
    QFETCH(QString, buildDir);
    QFETCH(QString, architecture);
    if (buildDir.isEmpty())
        QSKIP("this build was skipped: its mingw-w64 cross compiler was not found");
    const QString target = m_temp.filePath(QStringLiteral("prefix/drive_c/latchwell/manifest-%1.exe").arg(architecture));
    QFile::remove(target);
    QVERIFY(QFile::copy(buildDir + QStringLiteral("/latchwell.exe"), target));
    QString output;
    const int exitCode = runClient({ClientWindowsFolder + QStringLiteral("\\manifest-%1.exe").arg(architecture),
                                    QStringLiteral("manifest"), architecture},
                                   &output);
    QVERIFY2(exitCode == 0, qPrintable(QStringLiteral("exit code %1\n%2").arg(exitCode).arg(output)));
}

QTEST_GUILESS_MAIN(tst_LatchwellWine)
#include "tst_latchwellwine.moc"
