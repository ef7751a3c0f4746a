/*
 * Tests the Startup functions that run before the wizard: finding package.info, telling a
 * multi-folder index apart from a package, and installing the German translation catalogues. Each
 * test gets fresh scripted dialogs, whose queued answers are used in order, and a temporary
 * directory that is deleted after the test. Dialogs raised here have no parent window. The one
 * exception is the loader's message, which is parented to a wizard that installFrom has destroyed
 * by the time it returns.
 */
#include "installertestenv.h"
#include "installerwizard.h"
#include "scripteddialogs.h"
#include "startup.h"

#include <QWizard>

namespace {

// Style block at the start of the information message that asks the user to locate the file.
const QString StylePrefix = QStringLiteral("<style type=\"text/css\">P {font-weight: normal; font-size: 11px;}</style>");

void writeFile(const QString &path, const QByteArray &content)
{
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(f.errorString()));
    f.write(content);
}

// Checks that a startup message has no parent window and only an Ok button.
void verifyCall(const Dialogs::Call &c, Dialogs::Kind kind, const QString &title, const QString &text)
{
    QCOMPARE(c.kind, kind);
    QCOMPARE(c.parent, nullptr);
    QCOMPARE(c.title, title);
    QCOMPARE(c.text, text);
    QCOMPARE(c.buttons, Dialogs::StandardButtons(Dialogs::Ok));
}

} // namespace

class tst_Startup : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void multiFolderTail_data();
    void multiFolderTail();
    void locateBesideProgram();
    void locateAsksUntilFileExists();
    void locateCancelled();
    void locateChosenFileCannotBeOpened();
    void installFromUnreadableFile();
    void installFromMultiFolderIndex_data();
    void installFromMultiFolderIndex();
    void installFromRefusedPackage();
    void germanCatalogues();

private:
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_Startup::init()
{
    m_dialogs = std::make_unique<ScriptedDialogs>();
    m_dir = std::make_unique<QTemporaryDir>();
}

void tst_Startup::cleanup()
{
    m_dialogs.reset();
    m_dir.reset();
}

void tst_Startup::multiFolderTail_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QByteArray>("tail");
    QTest::newRow("line feed") << QByteArray("SUBDIR\nA\nB\n") << QByteArray("\nA\nB\n");
    // The tail starts at the first '\n' or NUL, so the '\r' of a CRLF stays with the first line.
    QTest::newRow("carriage return stays with the first line") << QByteArray("SUBDIR\r\n*\r\n") << QByteArray("\n*\r\n");
    // The first line only has to begin with SUBDIR.
    QTest::newRow("longer first word") << QByteArray("SUBDIRS x\nA") << QByteArray("\nA");
    QTest::newRow("NUL ends the first line") << QByteArray("SUBDIR\0A\nB", 10) << QByteArray("\0A\nB", 4);
    // Without any line break there is no tail, and an empty array is returned.
    QTest::newRow("no line break") << QByteArray("SUBDIR *") << QByteArray();
}

void tst_Startup::multiFolderTail()
{
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, tail);
    QCOMPARE(Startup::multiFolderTail(content), tail);
}

void tst_Startup::locateBesideProgram()
{
    // A package.info next to the program is taken without asking the user.
    const QString info = m_dir->path() + QStringLiteral("/package.info");
    writeFile(info, "x");
    QCOMPARE(Startup::locatePackageInfo(m_dir->path()), info);
    QVERIFY(m_dialogs->calls().isEmpty());
}

void tst_Startup::locateAsksUntilFileExists()
{
    const QString programDir = m_dir->path() + QStringLiteral("/bin");
    QVERIFY(QDir().mkpath(programDir));
    const QString missing = m_dir->path() + QStringLiteral("/nowhere/package.info");
    const QString media = m_dir->path() + QStringLiteral("/DVD1/package.info");
    QVERIFY(QDir().mkpath(m_dir->path() + QStringLiteral("/DVD1")));
    writeFile(media, "x");

    // Queued answers: Ok for the information box, then the two file picks in order.
    m_dialogs->answerButton(Dialogs::Ok);
    m_dialogs->answerText(missing);
    m_dialogs->answerText(media);
    QCOMPARE(Startup::locatePackageInfo(programDir), media);

    const QList<Dialogs::Call> &calls = m_dialogs->calls();
    QCOMPARE(calls.size(), 3);
    verifyCall(calls.at(0), Dialogs::Kind::Information, QStringLiteral("Setup"),
               StylePrefix + QStringLiteral("<P>Please locate <i>package.info</i> file on dornwick Sarvok Vavadezur DVD</P>"));
    for (int i = 1; i < 3; ++i) {
        QCOMPARE(calls.at(i).kind, Dialogs::Kind::GetOpenFileName);
        QCOMPARE(calls.at(i).parent, nullptr);
        QCOMPARE(calls.at(i).title, QStringLiteral("Select package.info file from the installation media..."));
        QCOMPARE(calls.at(i).filter, QStringLiteral("package.info (*.info)"));
    }
    // The first picker is pre-filled with package.info in the program folder; the second with the
    // path that did not exist.
    QCOMPARE(calls.at(1).value, programDir + QStringLiteral("/package.info"));
    QCOMPARE(calls.at(2).value, missing);
}

void tst_Startup::locateCancelled()
{
    m_dialogs->answerButton(Dialogs::Ok);
    // An empty name stands for a cancelled picker; locatePackageInfo then returns an empty string
    // after two calls.
    m_dialogs->answerText(QString());
    QCOMPARE(Startup::locatePackageInfo(m_dir->path()), QString());
    QCOMPARE(m_dialogs->calls().size(), 2);
    QCOMPARE(m_dialogs->calls().last().kind, Dialogs::Kind::GetOpenFileName);
}

void tst_Startup::locateChosenFileCannotBeOpened()
{
    // A folder of that name exists but cannot be opened as a file.
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("package.info")));
    // Only the critical box is shown; the file picker is not offered.
    QCOMPARE(Startup::locatePackageInfo(m_dir->path()), QString());
    QCOMPARE(m_dialogs->calls().size(), 1);
    verifyCall(m_dialogs->calls().first(), Dialogs::Kind::Critical, QStringLiteral("Setup"),
               QStringLiteral("Cannot open package.info file"));
}

void tst_Startup::installFromUnreadableFile()
{
    const QString located = m_dir->path() + QStringLiteral("/package.info");
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("package.info")));
    // installFrom returns 0 here, and the message names the path it could not open.
    QCOMPARE(Startup::installFrom(located), 0);
    QCOMPARE(m_dialogs->calls().size(), 1);
    verifyCall(m_dialogs->calls().first(), Dialogs::Kind::Critical, QStringLiteral("Error opening file"),
               QStringLiteral("Could not open file %1. File in use?").arg(located));
}

void tst_Startup::installFromMultiFolderIndex_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("every sub-folder") << QByteArray("SUBDIR\r\n*\r\n");
    QTest::newRow("longer first word") << QByteArray("SUBDIRS\nA\n");
}

void tst_Startup::installFromMultiFolderIndex()
{
    QFETCH(QByteArray, content);
    const QString located = m_dir->path() + QStringLiteral("/package.info");
    writeFile(located, content);
    QCOMPARE(Startup::installFrom(located), 0);
    // The multi-folder run: no sub-folder here holds a package.
    QCOMPARE(m_dialogs->calls().size(), 1);
    const Dialogs::Call &c = m_dialogs->calls().first();
    QCOMPARE(c.kind, Dialogs::Kind::Information);
    QCOMPARE(c.title, QStringLiteral("Setup"));
    QCOMPARE(c.text, QStringLiteral("No installation sources were found.\n\n"
                                    "No installable subfolders were detected."));
    // No window may be left open once installFrom returns.
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

void tst_Startup::installFromRefusedPackage()
{
    const QString located = m_dir->path() + QStringLiteral("/package.info");
    // Lower-case "subdir" is no index: it goes to the loader, which refuses it.
    writeFile(located, "subdir\n*\n");
    QCOMPARE(Startup::installFrom(located), 0);
    QCOMPARE(m_dialogs->calls().size(), 1);
    const Dialogs::Call &c = m_dialogs->calls().first();
    QCOMPARE(c.title, QStringLiteral("Stowmaster"));
    QVERIFY(c.parent);  // the wizard, destroyed by now
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

void tst_Startup::germanCatalogues()
{
    // Last: the catalogues stay installed for the rest of this program.
    Startup::installTranslations(*QCoreApplication::instance());
    QCOMPARE(QCoreApplication::translate("QWizard", "&Next >"), QStringLiteral("&Weiter >"));
    QCOMPARE(QCoreApplication::translate("LicensePage", "I accept the agreement"),
             QStringLiteral("Ich akzeptiere die Vereinbarung"));
    InstallerWizard w;
    // A wizard built after the catalogues are installed must show German page titles.
    QCOMPARE(w.page(InstallerWizard::ProgressPageId)->title(), QStringLiteral("Installationsfortschritt"));
}

INSTALLER_TEST_MAIN(tst_Startup)
#include "tst_startup.moc"
