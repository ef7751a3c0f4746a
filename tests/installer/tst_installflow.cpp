/*
 * Runs whole installs end to end. Packages are built from generated files with PackageBuilder, or
 * in one case from a container and package.info written by hand. Each test then steps a real
 * wizard to the progress page and checks what lands on disk, in the log, in the wizard's file
 * lists and in the settings stores. The cases are a plain install, containers that split files, a
 * stop confirmed and a stop declined mid-install, a damaged container, a stopped re-install over
 * an existing library, the unattended run and the start-up entry point. ScriptedDialogs records
 * every dialog and gives the scripted answer. Mid-install actions hook QProgressBar::valueChanged,
 * which fires while the engine runs, and the outcomes are awaited with QTRY macros.
 */
#include "audiolike.h"
#include "containerwriter.h"
#include "destinationpage.h"
#include "installedfiles.h"
#include "installertestenv.h"
#include "installerwizard.h"
#include "licensepage.h"
#include "packagebuilder.h"
#include "packagedescription.h"
#include "progresspage.h"
#include "readypage.h"
#include "scramble.h"
#include "scripteddialogs.h"
#include "startup.h"
#include "volumefixture.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTextBrowser>
#include <QTimer>

namespace {

// Deterministic for a given size and seed: the tests regenerate the same bytes later to compare
// them with what was installed.
QByteArray pattern(qint64 size, int seed)
{
    return noiseLike(size, quint32(seed));
}

void writeFile(const QString &path, const QByteArray &content)
{
    // A failing check here returns from writeFile only; the test is marked failed, but the caller
    // goes on.
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(f.errorString()));
    QCOMPARE(f.write(content), qint64(content.size()));
}

QByteArray readInstalled(const QString &path)
{
    return readInstalledFile(path);
}

QStringList logLines(const InstallerWizard &w)
{
    QStringList lines;
    // Gathers the log lines in list order, oldest first.
    for (int i = 0; i < w.progressPage->listLog->count(); ++i)
        lines << w.progressPage->listLog->item(i)->text();
    return lines;
}

// Every file below root, relative, sorted.
QStringList treeOf(const QString &root)
{
    QStringList files;
    // Only files are listed, so a test can find the tree empty while emptied folders still stand;
    // relativeFilePath gives '/' separators on every platform.
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(root).relativeFilePath(it.next());
    // Sorted so that the result compares equal to a QMap's key list, which comes in the same
    // order.
    files.sort();
    return files;
}

} // namespace

class tst_InstallFlow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void oneContainerTwoEntries();
    void builtPackageInstallsByteForByte();
    void stopConfirmedMidInstall();
    void stopDeclinedGoesOn();
    void corruptContainerRollsBack();
    void reinstallStoppedKeepsTheLibrary();
    void unattendedRunEndsTheCallersLoop();
    void startupInstallsFromTheLocatedFolder();

private:
    // Loads the package from media and steps the wizard up to the progress
    // page with a new destination folder.
    void startInstall(InstallerWizard &w, const QString &media, const QString &destination);
    void buildPackage(const QString &source, const QString &output, qint64 containerLimit = 0);

    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_InstallFlow::init()
{
    m_dialogs = std::make_unique<ScriptedDialogs>();
    m_dir = std::make_unique<QTemporaryDir>();
}

void tst_InstallFlow::cleanup()
{
    // The recorder goes before the folder, and removing the folder takes every package and library
    // the test made in it.
    m_dialogs.reset();
    m_dir.reset();
}

void tst_InstallFlow::buildPackage(const QString &source, const QString &output, qint64 containerLimit)
{
    PackageOptions options;
    options.sourceDir = source;
    options.outputDir = output;
    options.title = QStringLiteral("Flow Test");
    options.productName = QStringLiteral("Flow Strings");
    options.agreementText = QStringLiteral("Agreed.");
    // Tests pass a limit only when they need a known split; the others keep the default of 0.
    options.containerLimit = containerLimit;
    options.threads = 2;
    PackageBuilder builder(options);
    // The builder's own error text becomes the failure message.
    QVERIFY2(builder.build(), qPrintable(builder.errorString()));
}

void tst_InstallFlow::startInstall(InstallerWizard &w, const QString &media, const QString &destination)
{
    QFile info(media + QStringLiteral("/package.info"));
    QVERIFY2(info.open(QIODevice::ReadOnly), qPrintable(info.errorString()));
    // mediaDir is set first; the containers named in package.info are relative paths under it.
    w.mediaDir = media;
    QVERIFY(w.loadPackage(info.readAll()));
    w.show();
    // Active, so that Esc reaches the Stop button's shortcut.
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QAbstractButton *next = w.button(QWizard::NextButton);
    // Next, accept, Next, new folder and Next reach the ready page; its Next, the Install button,
    // starts the engine on the progress page.
    next->click();
    w.licensePage->radioAccept->click();
    next->click();
    w.destinationPage->radioNew->setChecked(true);
    w.destinationPage->leFolder->setText(destination);
    next->click();
    QCOMPARE(w.currentId(), int(InstallerWizard::ReadyPageId));
    next->click();
    QCOMPARE(w.currentId(), int(InstallerWizard::ProgressPageId));
}

void tst_InstallFlow::oneContainerTwoEntries()
{
    const QString media = m_dir->path() + QStringLiteral("/media");
    // 70,000 and 123 bytes, so the single container's declared size below is 70,123.
    const QByteArray first = pattern(70000, 1);
    const QByteArray second = pattern(123, 2);
    QVERIFY(QDir().mkpath(media + QStringLiteral("/data")));
    ContainerWriter container(media + QStringLiteral("/data/c0.dat"));
    QVERIFY(container.open());
    // Entry names use backslashes, and they are expected to come out as nested folders under the
    // destination.
    QVERIFY(container.writeEntry(QStringLiteral("Strings\\Violin\\sustain.vol"), first));
    QVERIFY(container.writeEntry(QStringLiteral("readme.txt"), second));
    QVERIFY2(container.close(), qPrintable(container.errorString()));

    PackageDescription d;
    d.formatVersion = QStringLiteral("1.4");
    d.productName = QStringLiteral("Two Entries");
    d.discNames = QStringList{ QStringLiteral("Disc 1") };
    d.containerFiles = QStringList{ QStringLiteral("data\\c0.dat") };
    d.containerSizes = QList<qint64>{ first.size() + second.size() };
    writeFile(media + QStringLiteral("/package.info"), d.write());

    const QString destination = m_dir->path() + QStringLiteral("/Library");
    {
        InstallerWizard w;
        startInstall(w, media, destination);
        // An enabled Finish button marks a completed install; up to 30 seconds are allowed.
        QTRY_VERIFY_WITH_TIMEOUT(w.button(QWizard::FinishButton)->isEnabled(), 30000);
        // value(0) gives an empty Call when nothing was recorded, so the message can be built
        // whether or not a dialog was recorded.
        QVERIFY2(m_dialogs->calls().isEmpty(), qPrintable(m_dialogs->calls().value(0).text));

        const QString root = w.destinationDir;
        QCOMPARE(treeOf(root), (QStringList{ QStringLiteral("Strings/Violin/sustain.vol"), QStringLiteral("readme.txt") }));
        QCOMPARE(readInstalled(root + QStringLiteral("/Strings/Violin/sustain.vol")), first);
        QCOMPARE(readInstalled(root + QStringLiteral("/readme.txt")), second);
        // The files come in container order, as absolute paths under the canonical destination.
        QCOMPARE(w.installedFiles, (QStringList{ root + QStringLiteral("/Strings/Violin/sustain.vol"),
                                                 root + QStringLiteral("/readme.txt") }));
        // Only the folder holding the .vol entry counts as content; the root, which holds
        // readme.txt, does not.
        QCOMPARE(w.contentDirs, QStringList{ root + QStringLiteral("/Strings/Violin") });
        // createdDirs is empty after success, which is why the destination outlives the wizard
        // below.
        QVERIFY(w.createdDirs.isEmpty());
        QVERIFY(w.installIdle);

        ProgressPage *page = w.progressPage;
        QCOMPARE(page->title(), QStringLiteral("Installation completed!"));
        QCOMPARE(page->subTitle(), QStringLiteral("Press Finish to exit setup."));
        QCOMPARE(logLines(w).last(), QStringLiteral("Complete!"));
        QCOMPARE(page->labelStatus->text(), QStringLiteral("Complete!"));
        QCOMPARE(page->progressBar->maximum(), 100);
        QCOMPARE(page->progressBar->value(), 100);
        QVERIFY(!page->btnStop->isEnabled());
        QVERIFY(!w.button(QWizard::BackButton)->isEnabled());
        QVERIFY(!w.button(QWizard::CancelButton)->isEnabled());
        // The dot matches either separator, so the line passes with native separators on any
        // platform, such as Strings\Violin\sustain.vol on Windows.
        QVERIFY(logLines(w).filter(QRegularExpression(QStringLiteral("^    Writing Strings.Violin.sustain\\.vol\\.\\.\\.$"))).size() == 1);

        // The window's close control works again once the engine is done.
        QSignalSpy finished(&w, &QDialog::finished);
        // Finish accepts the dialog, and finished fires exactly once.
        w.button(QWizard::FinishButton)->click();
        QCOMPARE(finished.count(), 1);
        QCOMPARE(w.result(), int(QDialog::Accepted));
    }
    // A completed install keeps its folders.
    QVERIFY(QFileInfo(destination + QStringLiteral("/Strings/Violin/sustain.vol")).isFile());
}

void tst_InstallFlow::builtPackageInstallsByteForByte()
{
    const QString source = m_dir->path() + QStringLiteral("/source");
    QMap<QString, QByteArray> files;
    files.insert(QStringLiteral("Brass/Horn/horn.vol"), pattern(3 * 1024 * 1024 + 17, 3));
    // The input is 3 MiB plus 17 bytes, an empty file, 1 MiB and 18 bytes of text, 4,194,339 bytes
    // in all; the empty file must still come out as a file.
    files.insert(QStringLiteral("Brass/Horn/empty.txt"), QByteArray());
    files.insert(QStringLiteral("Brass/tuba.vol"), pattern(1024 * 1024, 4));
    files.insert(QStringLiteral("notes.txt"), QByteArray("Horns and a tuba.\n"));
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        writeFile(source + QLatin1Char('/') + it.key(), it.value());
    const QString package = m_dir->path() + QStringLiteral("/package");
    // Small containers: files run on from one container into the next.
    buildPackage(source, package, 1500 * 1024);

    InstallerWizard w;
    startInstall(w, package, m_dir->path() + QStringLiteral("/Library"));
    QTRY_VERIFY_WITH_TIMEOUT(w.button(QWizard::FinishButton)->isEnabled(), 60000);
    QVERIFY2(m_dialogs->calls().isEmpty(), qPrintable(m_dialogs->calls().value(0).text));
    // QMap keys come sorted, like treeOf's result, so the whole tree is compared at once.
    QCOMPARE(treeOf(w.destinationDir), QStringList(files.keys()));
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        QCOMPARE(readInstalled(w.destinationDir + QLatin1Char('/') + it.key()), it.value());
    // 4,194,339 bytes against a 1,536,000-byte limit make three containers if the data keeps about
    // its size, which is what this check asks for.
    QVERIFY(w.containerFiles.size() > 2);
}

void tst_InstallFlow::stopConfirmedMidInstall()
{
    const QString source = m_dir->path() + QStringLiteral("/source");
    // Four files of 1.5 MiB each, layer0 to layer3, all in one folder.
    for (int i = 0; i < 4; ++i)
        writeFile(source + QStringLiteral("/Keys/Grand/layer%1.vol").arg(i), pattern(1536 * 1024, 10 + i));
    const QString package = m_dir->path() + QStringLiteral("/package");
    buildPackage(source, package);

    const QString destination = m_dir->path() + QStringLiteral("/Library");
    {
        InstallerWizard w;
        // Esc is pressed as soon as the progress moves while the second file
        // is being written: from inside the engine's run, as a user's key
        // press is delivered while the engine lets events through.
        QListWidget *log = w.progressPage->listLog;
        // valueChanged fires many times, and pressed ensures that Esc is sent once.
        bool pressed = false;
        // Using &w as the context object disconnects the lambda with the wizard, before the
        // captured locals go.
        connect(w.progressPage->progressBar, &QProgressBar::valueChanged, &w, [&] {
            if (!pressed && log->count() > 0 && log->item(log->count() - 1)->text().contains(QLatin1String("layer1"))) {
                pressed = true;
                QTest::keyClick(&w, Qt::Key_Escape);
                // The shortcut clicks the button a moment later, as a click
                // animation: let it through before the engine writes on.
                QTRY_COMPARE(m_dialogs->calls().size(), 1);
            }
        });
        // The answer is set before the run starts, since the question is asked from inside the
        // engine's run.
        m_dialogs->answerButton(Dialogs::Yes);
        startInstall(w, package, destination);
        QTRY_COMPARE_WITH_TIMEOUT(w.progressPage->title(), QStringLiteral("Installation was incomplete"), 60000);

        QCOMPARE(m_dialogs->calls().size(), 1);
        QCOMPARE(m_dialogs->calls().first().title, QStringLiteral("Confirmation"));
        QVERIFY(w.abortRequested());
        QVERIFY(w.installIdle);
        // Stopped while the second file was being written.
        QCOMPARE(w.installedFiles.size(), 2);
        for (const QString &file : qAsConst(w.installedFiles))
            QVERIFY2(!QFileInfo::exists(file), qPrintable(file));
        // The tree is empty of files only; the folders stay until the wizard is destroyed, as
        // checked below.
        QVERIFY(treeOf(destination).isEmpty());

        const QStringList lines = logLines(w);
        QVERIFY(lines.contains(QStringLiteral("Aborting installation...")));
        const int deleting = lines.indexOf(QStringLiteral("Deleting installed files..."));
        QVERIFY(deleting > 0);
        // Each deleted file gets its own line right after the heading, in installedFiles order and
        // with native separators.
        for (int i = 0; i < w.installedFiles.size(); ++i)
            QCOMPARE(lines.at(deleting + 1 + i), QStringLiteral("Deleting %1...").arg(QDir::toNativeSeparators(w.installedFiles.at(i))));
        QCOMPARE(lines.last(), QStringLiteral("Aborted."));

        ProgressPage *page = w.progressPage;
        QCOMPARE(page->title(), QStringLiteral("Installation was incomplete"));
        QCOMPARE(page->subTitle(), QStringLiteral("Press Quit button to exit setup."));
        QCOMPARE(w.button(QWizard::CancelButton)->text(), QStringLiteral("&Quit"));
        QVERIFY(!page->btnStop->isEnabled());
        QVERIFY(!w.button(QWizard::FinishButton)->isEnabled());
        QVERIFY(!w.button(QWizard::BackButton)->isEnabled());
        // After the abort the bar is reset to 0 of 999.
        QCOMPARE(page->progressBar->maximum(), 999);
        QCOMPARE(page->progressBar->value(), 0);
        QVERIFY(page->labelTime->text().isEmpty());

        // The destination and the sub-folders made for this install are still
        // there until the wizard goes.
        QVERIFY(QFileInfo(destination + QStringLiteral("/Keys/Grand")).isDir());
        // The destination heads createdDirs as the first folder made for this install.
        QCOMPARE(w.createdDirs.first(), QFileInfo(destination).canonicalFilePath());
        // The Cancel button, now labelled Quit, closes the wizard; the folders go only when the
        // wizard is destroyed at the end of this block.
        w.button(QWizard::CancelButton)->click();
        QVERIFY(!w.isVisible());
    }
    QVERIFY(!QFileInfo::exists(destination));
}

void tst_InstallFlow::stopDeclinedGoesOn()
{
    const QString source = m_dir->path() + QStringLiteral("/source");
    writeFile(source + QStringLiteral("/a.vol"), pattern(2 * 1024 * 1024 + 5, 20));
    writeFile(source + QStringLiteral("/b.vol"), pattern(1024 * 1024, 21));
    const QString package = m_dir->path() + QStringLiteral("/package");
    buildPackage(source, package);

    InstallerWizard w;
    QListWidget *log = w.progressPage->listLog;
    bool pressed = false;
    // It starts true, so the !closed check also fails if the lambda never ran.
    bool closed = true;
    QList<bool> buttonsWhileRunning;
    connect(w.progressPage->progressBar, &QProgressBar::valueChanged, &w, [&] {
        if (!pressed && log->count() > 0 && log->item(log->count() - 1)->text().contains(QLatin1String("b.vol"))) {
            pressed = true;
            for (QWizard::WizardButton b : { QWizard::BackButton, QWizard::NextButton, QWizard::FinishButton, QWizard::CancelButton })
                buttonsWhileRunning << w.button(b)->isEnabled();
            // Recorded mid-run: Back, Next, Finish and Cancel must all be disabled, and Stop alone
            // enabled.
            buttonsWhileRunning << w.progressPage->btnStop->isEnabled();
            // The window's close control is refused while the engine runs.
            closed = w.close();
            // The stop is answered No below, so the install must go on to the end.
            w.progressPage->btnStop->click();
        }
    });
    m_dialogs->answerButton(Dialogs::No);
    startInstall(w, package, m_dir->path() + QStringLiteral("/Library"));
    QTRY_VERIFY_WITH_TIMEOUT(w.button(QWizard::FinishButton)->isEnabled(), 60000);
    QVERIFY(pressed);
    QVERIFY(!closed);
    QVERIFY(w.isVisible());
    QCOMPARE(buttonsWhileRunning, (QList<bool>{ false, false, false, false, true }));
    QCOMPARE(m_dialogs->calls().size(), 1);
    QVERIFY(!w.abortRequested());
    // b.vol was being written when the stop was refused, and it must still arrive intact.
    QCOMPARE(readInstalled(w.destinationDir + QStringLiteral("/b.vol")), pattern(1024 * 1024, 21));
}

void tst_InstallFlow::corruptContainerRollsBack()
{
    const QString source = m_dir->path() + QStringLiteral("/source");
    writeFile(source + QStringLiteral("/a.vol"), pattern(3000, 50));
    writeFile(source + QStringLiteral("/b.vol"), pattern(3000, 51));
    const QString package = m_dir->path() + QStringLiteral("/package");
    // One container per file; the second one is then damaged.
    buildPackage(source, package, 3000);
    QFile info(package + QStringLiteral("/package.info"));
    QVERIFY(info.open(QIODevice::ReadOnly));
    PackageDescription d;
    QCOMPARE(PackageDescription::read(info.readAll(), &d), PackageDescription::Ok);
    QCOMPARE(d.containerFiles.size(), 2);
    // Overwrites the second container with bytes that are not a container and leaves a.vol's
    // container untouched.
    writeFile(package + QLatin1Char('/') + d.containerFiles.at(1), QByteArray("not a container"));

    const QString destination = m_dir->path() + QStringLiteral("/Library");
    {
        InstallerWizard w;
        startInstall(w, package, destination);
        QTRY_COMPARE_WITH_TIMEOUT(w.progressPage->title(), QStringLiteral("Installation was incomplete"), 30000);
        QCOMPARE(m_dialogs->calls().size(), 1);
        const Dialogs::Call &c = m_dialogs->calls().first();
        QCOMPARE(c.kind, Dialogs::Kind::Critical);
        QCOMPARE(c.parent, &w);
        // A container that does not decode is that container's read failure,
        // named in the box, with the reason in the log right before it.
        QCOMPARE(c.title, QStringLiteral("Error"));
        QVERIFY(c.text.contains(QLatin1String("Cannot read installation package (file is corrupted?)")));
        const QString container = QDir::toNativeSeparators(package + QLatin1Char('/') + d.containerFiles.at(1));
        QVERIFY2(c.text.contains(QStringLiteral("<b>%1</b>").arg(container)), qPrintable(c.text));
        QVERIFY(w.abortRequested());
        // Only a.vol, from the first container, was installed before the failure, and it was
        // removed again.
        QCOMPARE(w.installedFiles.size(), 1);
        QVERIFY(!QFileInfo::exists(w.installedFiles.first()));
        const QStringList lines = logLines(w);
        // The log names the container without the bold markup that the message box uses.
        QVERIFY2(lines.contains(QStringLiteral("Cannot read %1: The compressed stream is damaged").arg(container)),
                 qPrintable(lines.join(QLatin1Char('\n'))));
        QCOMPARE(logLines(w).last(), QStringLiteral("Aborted."));
    }
    QVERIFY(!QFileInfo::exists(destination));
}

void tst_InstallFlow::reinstallStoppedKeepsTheLibrary()
{
    // Volume files, so that the registration stores them in the volume list.
    const QString source = m_dir->path() + QStringLiteral("/source");
    for (int i = 0; i < 4; ++i)
        writeFile(source + QStringLiteral("/Keys/Grand/layer%1.vol").arg(i),
                  VolumeFixture::headerBytes() + pattern(1536 * 1024, 60 + i));
    const QString package = m_dir->path() + QStringLiteral("/package");
    // Four files, each a header plus 1.5 MiB, against a 2 MiB limit.
    buildPackage(source, package, 2 * 1024 * 1024);

    const QString destination = m_dir->path() + QStringLiteral("/Library");
    {
        InstallerWizard w;
        startInstall(w, package, destination);
        QTRY_COMPARE_WITH_TIMEOUT(w.progressPage->title(), QStringLiteral("Installation completed!"), 60000);
        // Finish accepts the first run, after which the store below must list the four volumes.
        w.button(QWizard::FinishButton)->click();
    }
    auto storedVolumes = [] {
        QSettings store(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("PXO"), QStringLiteral("pxodirs_dwk"));
        return store.value(QStringLiteral("volumes")).toStringList();
    };
    QCOMPARE(storedVolumes().size(), 4);
    // A file of the user's own inside the library, which the stopped re-install must neither
    // remove nor change.
    writeFile(destination + QStringLiteral("/Keys/notes.txt"), "the user's own");
    QMap<QString, QByteArray> before;
    // Takes a snapshot of every file and its bytes: the four layers and notes.txt.
    for (const QString &file : treeOf(destination)) {
        QFile f(destination + QLatin1Char('/') + file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        before.insert(file, f.readAll());
    }
    // Drops what the first run recorded before the second wizard starts.
    m_dialogs->clear();

    {
        // Stepped by hand rather than with startInstall, because the ready page must be read, and
        // the stop hook connected, before Install is clicked.
        InstallerWizard w;
        QFile info(package + QStringLiteral("/package.info"));
        QVERIFY(info.open(QIODevice::ReadOnly));
        w.mediaDir = package;
        QVERIFY(w.loadPackage(info.readAll()));
        w.show();
        QAbstractButton *next = w.button(QWizard::NextButton);
        next->click();
        w.licensePage->radioAccept->click();
        next->click();
        w.destinationPage->radioNew->setChecked(true);
        w.destinationPage->leFolder->setText(destination);
        next->click();
        QCOMPARE(w.currentId(), int(InstallerWizard::ReadyPageId));
        // The ready page says that this is a re-install, and what it replaces.
        const QString ready = w.readyPage->findChild<QTextBrowser *>()->toPlainText();
        // Worked count: the four layers under Keys/Grand plus the user's notes.txt in Keys make 5.
        QVERIFY2(ready.contains(QStringLiteral("Files already in %1: 5.")
                                    .arg(QDir::toNativeSeparators(QFileInfo(destination).canonicalFilePath() + "/Keys"))),
                 qPrintable(ready));

        // Stop, confirmed, at about 60 %.
        bool pressed = false;
        connect(w.progressPage->progressBar, &QProgressBar::valueChanged, &w, [&](int value) {
            if (!pressed && value >= 600) {
                pressed = true;
                // Stop is clicked directly, not through Esc, so this run does not wait for an
                // active window.
                w.progressPage->btnStop->click();
            }
        });
        m_dialogs->answerButton(Dialogs::Yes);
        next->click();
        QTRY_COMPARE_WITH_TIMEOUT(w.progressPage->title(), QStringLiteral("Installation was incomplete"), 60000);
        QVERIFY(pressed);
        // installRecord().keptFiles must name at least one file, and the log needs a Restoring
        // line for each one, with native separators.
        QVERIFY(!w.installRecord().keptFiles.isEmpty());
        const QStringList lines = logLines(w);
        for (const QString &kept : qAsConst(w.installRecord().keptFiles))
            QVERIFY2(lines.contains(QStringLiteral("Restoring %1...").arg(QDir::toNativeSeparators(kept))),
                     qPrintable(kept));
        w.button(QWizard::CancelButton)->click();
    }

    // Every file that was there is there again, byte for byte, and nothing else.
    QMap<QString, QByteArray> after;
    for (const QString &file : treeOf(destination)) {
        QFile f(destination + QLatin1Char('/') + file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        after.insert(file, f.readAll());
    }
    // The names and the bytes must both match, so no file is left behind by the stopped run and
    // none is lost.
    QCOMPARE(after.keys(), before.keys());
    QVERIFY(after == before);
    // The stores name no file that is gone.
    for (const QString &volume : storedVolumes())
        QVERIFY2(QFileInfo::exists(QDir::fromNativeSeparators(volume)), qPrintable(volume));
}

void tst_InstallFlow::unattendedRunEndsTheCallersLoop()
{
    const QString source = m_dir->path() + QStringLiteral("/source");
    writeFile(source + QStringLiteral("/Pads/warm.vol"), pattern(5000, 30));
    const QString package = m_dir->path() + QStringLiteral("/package");
    buildPackage(source, package);
    QFile info(package + QStringLiteral("/package.info"));
    QVERIFY(info.open(QIODevice::ReadOnly));

    InstallerWizard w;
    // Quiet load, with the answers set before show, so the four next() calls need no clicks.
    w.quietLoad = true;
    w.mediaDir = package;
    QVERIFY(w.loadPackage(info.readAll()));
    w.licensePage->radioAccept->setChecked(true);
    w.destinationPage->radioNew->setChecked(true);
    w.destinationPage->leFolder->setText(m_dir->path() + QStringLiteral("/Unattended"));
    w.show();
    // Welcome, licence, destination and ready make four steps; the last one starts the install.
    for (int i = 0; i < 4; ++i)
        w.next();
    QCOMPARE(w.currentId(), int(InstallerWizard::ProgressPageId));
    QTimer guard;
    guard.setSingleShot(true);
    QEventLoop loop;
    // The guard exits with -1 after 60 seconds, so a run that never ends this loop fails the
    // compare instead of hanging.
    connect(&guard, &QTimer::timeout, &loop, [&loop] { loop.exit(-1); });
    guard.start(60000);
    // The finished unattended run is expected to end the running event loop with code 10.
    QCOMPARE(loop.exec(), 10);
    QVERIFY(w.button(QWizard::FinishButton)->isEnabled());
    QVERIFY(m_dialogs->calls().isEmpty());
    QCOMPARE(readInstalled(w.destinationDir + QStringLiteral("/Pads/warm.vol")), pattern(5000, 30));
}

void tst_InstallFlow::startupInstallsFromTheLocatedFolder()
{
    const QString source = m_dir->path() + QStringLiteral("/source");
    writeFile(source + QStringLiteral("/one.vol"), pattern(4096, 40));
    const QString package = m_dir->path() + QStringLiteral("/package");
    buildPackage(source, package);
    const QString destination = m_dir->path() + QStringLiteral("/Library");

    // Steps the wizard that start-up shows, from inside its event loop.
    bool stepped = false;
    // Captures itself by reference so that it can reschedule itself every 10 ms, first until a
    // wizard is visible and then until Finish is enabled.
    std::function<void()> drive = [&] {
        InstallerWizard *w = nullptr;
        for (QWidget *top : QApplication::topLevelWidgets())
            w = w ? w : qobject_cast<InstallerWizard *>(top);
        if (!w || !w->isVisible()) {
            QTimer::singleShot(10, drive);
            return;
        }
        // The steps are taken once; later calls only poll for Finish.
        if (!stepped) {
            stepped = true;
            w->next();
            w->licensePage->radioAccept->click();
            w->next();
            w->destinationPage->radioNew->setChecked(true);
            w->destinationPage->leFolder->setText(destination);
            w->next();
            w->next();
        }
        if (w->button(QWizard::FinishButton)->isEnabled())
            w->button(QWizard::FinishButton)->click();
        else
            QTimer::singleShot(10, drive);
    };
    // Queued before installFrom, so that it runs inside the event loop installFrom enters rather
    // than before it.
    QTimer::singleShot(0, drive);
    // Start-up is given the package.info path; it must show the wizard, run it to the end and
    // return 0.
    QCOMPARE(Startup::installFrom(package + QStringLiteral("/package.info")), 0);
    QVERIFY(stepped);
    // Afterwards no wizard may be left visible.
    QVERIFY(QApplication::topLevelWidgets().isEmpty() || !QApplication::topLevelWidgets().first()->isVisible());
    QCOMPARE(readInstalled(destination + QStringLiteral("/one.vol")), pattern(4096, 40));
}

INSTALLER_TEST_MAIN(tst_InstallFlow)
#include "tst_installflow.moc"
