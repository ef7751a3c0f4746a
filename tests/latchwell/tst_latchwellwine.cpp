// Runs the cross-built Latchwell under Wine, driven by the cross-built test
// client, in a Wine prefix of its own inside a temporary folder.

#include "latchwellstartcode.h"
#include "wineprefix.h"

#include <QtTest>

namespace {

// Windows form of the folder that initTestCase creates as drive_c/latchwell in the prefix.
// Arguments read inside Wine use this form, since Wine shows the prefix's drive_c as drive C:.
const QString ClientWindowsFolder = QStringLiteral("C:\\latchwell");

} // namespace

// Each row starts the client under Wine and passes when the client exits with 0; the client's
// output goes into the failure message, so a failing scenario shows what it reported.
class tst_LatchwellWine : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void requests_data();
    void requests();
    void refusedCommandLine_data();
    void refusedCommandLine();
    void manifest_data();
    void manifest();

private:
    int runClient(const QStringList &arguments, QString *output);

    // Created by initTestCase, which also copies both executables into it; every later test runs
    // the client through it.
    WinePrefix m_prefix;
    // Host path of the copied client, empty until initTestCase has run; runClient puts it first on
    // the command line.
    QString m_client;
};

int tst_LatchwellWine::runClient(const QStringList &arguments, QString *output)
{
    // The client is named by its host path, while the arguments after it are read inside Wine and
    // therefore use C: paths.
    return m_prefix.run(QStringList{m_client} + arguments, output, 300000);
}

void tst_LatchwellWine::initTestCase()
{
    const QString buildDir = QStringLiteral(LATCHWELL_X86_64_DIR);
    // Only the 64-bit build is required here; a missing 32-bit build skips just its manifest row.
    if (buildDir.isEmpty() || !QFile::exists(buildDir + QStringLiteral("/latchwellclient.exe")))
        QSKIP("Latchwell's Windows build is missing: STOWKIT_BUILD_LATCHWELL is OFF, or "
              "x86_64-w64-mingw32-g++ or its windres was not found when the project was configured "
              "(package g++-mingw-w64-x86-64)");
    if (QStandardPaths::findExecutable(QStringLiteral("wine")).isEmpty())
        QSKIP("wine was not found: install the packages wine and wine64 to run Latchwell under Wine");
    QString error;
    QVERIFY2(m_prefix.create(&error), qPrintable(error));

    const QString folder = m_prefix.path(QStringLiteral("drive_c/latchwell"));
    QVERIFY(QDir().mkpath(folder));
    // Both executables go into the same folder, so the client finds latchwell.exe under
    // ClientWindowsFolder.
    for (const char *name : {"latchwell.exe", "latchwellclient.exe"})
        QVERIFY(QFile::copy(buildDir + QLatin1Char('/') + QLatin1String(name),
                            folder + QLatin1Char('/') + QLatin1String(name)));
    m_client = folder + QStringLiteral("/latchwellclient.exe");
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
    // Lines that the client marks with "note:" are printed even when the row passes, so they still
    // reach the test log.
    if (output.contains(QStringLiteral("note:")))
        qInfo().noquote() << output.trimmed();
    QVERIFY2(exitCode == 0, qPrintable(QStringLiteral("exit code %1\n%2").arg(exitCode).arg(output)));
}

void tst_LatchwellWine::refusedCommandLine_data()
{
    // The start code's text is the base for each refused command line: the rows repeat it, add a
    // word, use another value, prefix a zero or keep a blank inside quotes.
    const QString code = QString::fromUtf16(Latchwell::StartCodeText);
    QTest::addColumn<QString>("arguments");
    QTest::newRow("no argument") << QString();
    QTest::newRow("start code twice") << code + QLatin1Char(' ') + code;
    QTest::newRow("start code and more") << code + QStringLiteral(" x");
    QTest::newRow("another number") << QString::number(Latchwell::StartCode + 1);
    // Only a leading zero separates this from the start code text, yet the row expects the command
    // line to be refused.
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
    // Each architecture gets its own file name, so the two rows never share one executable.
    const QString target = m_prefix.path(QStringLiteral("drive_c/latchwell/manifest-%1.exe").arg(architecture));
    // QFile::copy does not overwrite an existing file, so any copy left by an earlier run is
    // removed first.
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
