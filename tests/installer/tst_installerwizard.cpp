/*
 * Tests the installer wizard's shape and its single-page behaviour without installing anything. It
 * covers the five pages and their titles, the fixed window, the licence gate on Next, when the
 * close control is honoured, the log list, the Stop confirmation and the removal of folders the
 * wizard created but never filled. Each test gets a fresh ScriptedDialogs, which records every
 * message box the wizard asks for and answers it with the button set by answerButton. The two
 * user-scope settings stores are cleared before each test, so no earlier test's values carry over.
 * stepToReadyPage walks the real pages from the welcome page to the ready page.
 */
#include "destinationpage.h"
#include "installertestenv.h"
#include "installerwizard.h"
#include "intropage.h"
#include "licensepage.h"
#include "progresspage.h"
#include "readypage.h"
#include "scripteddialogs.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTextBrowser>
#include <QTextEdit>

namespace {

const QString OwnTitle = QStringLiteral("Sarvok Vavadezur Stowmaster [Dornwick]");

} // namespace

class tst_InstallerWizard : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void pagesAsBuilt_data();
    void pagesAsBuilt();
    void windowAsBuilt();
    void agreementGate();
    void closeEvent_data();
    void closeEvent();
    void addLogEntry();
    void stopConfirmation_data();
    void stopConfirmation();
    void foldersOfIncompleteInstallRemovedOnDestruction();
    void stepToReadyPage();


private:
    // No test may ever show a real dialog: every one is answered here.
    std::unique_ptr<ScriptedDialogs> m_dialogs;
};

void tst_InstallerWizard::cleanup()
{
    m_dialogs.reset();
}

void tst_InstallerWizard::init()
{
    m_dialogs = std::make_unique<ScriptedDialogs>();
    // Both stores resolve under the temporary config folder set by applyToQt, so clearing them
    // only wipes this run's leftovers.
    QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("PXO"), QStringLiteral("pxodirs_dwk")).clear();
    QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("PXO"), QStringLiteral("pxofrontend")).clear();
}

void tst_InstallerWizard::pagesAsBuilt_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("subTitle");
    QTest::newRow("welcome") << 0 << "IntroPage" << "Welcome to the Sarvok Instruments Library Setup Wizard" << "";
    QTest::newRow("agreement") << 1 << "LicensePage" << "License Agreement"
                               << "Please read the following important information before continuing.";
    QTest::newRow("destination") << 2 << "DestinationPage" << "Select Destination Location"
                                 << "Where should the library files be installed?";
    QTest::newRow("ready") << 3 << "ReadyPage" << "Ready to Install"
                           << "Setup is now ready to begin installing library content on your computer.";
    QTest::newRow("progress") << 4 << "ProgressPage" << "Installation progress"
                              << "Please wait while files are being installed...";
}

void tst_InstallerWizard::pagesAsBuilt()
{
    QFETCH(int, id);
    QFETCH(QString, className);
    QFETCH(QString, title);
    QFETCH(QString, subTitle);
    InstallerWizard w;
    // The ids must be exactly these five, so a page that is added or renumbered fails every row,
    // not just its own.
    QCOMPARE(w.pageIds(), (QList<int>{ 0, 1, 2, 3, 4 }));
    QWizardPage *page = w.page(id);
    QVERIFY(page);
    // metaObject() gives the most-derived class that declares Q_OBJECT, so a page built from the
    // wrong class is caught even when its titles match.
    QCOMPARE(QString::fromLatin1(page->metaObject()->className()), className);
    QCOMPARE(page->title(), title);
    QCOMPARE(page->subTitle(), subTitle);
    QVERIFY(w.isAncestorOf(page));
}

void tst_InstallerWizard::windowAsBuilt()
{
    InstallerWizard w;
    QCOMPARE(w.windowTitle(), OwnTitle);
    // Equal minimum and maximum sizes keep the window at 496 by 358 and stop it from being
    // resized.
    QCOMPARE(w.minimumSize(), QSize(496, 358));
    QCOMPARE(w.maximumSize(), QSize(496, 358));
    QCOMPARE(w.startId(), 0);
    QCOMPARE(w.wizardStyle(), QWizard::ModernStyle);
    QVERIFY(!w.testOption(QWizard::HaveHelpButton));
    QVERIFY(w.windowFlags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(!(w.windowFlags() & Qt::WindowContextHelpButtonHint));
    QVERIFY(!w.pixmap(QWizard::LogoPixmap).isNull());
    QVERIFY(!w.introPage->pixmap(QWizard::WatermarkPixmap).isNull());
    // This is the idle starting state: no quiet load, no abort, the engine idle and a load status
    // of zero.
    QVERIFY(!w.quietLoad);
    QVERIFY(!w.abortRequested());
    QVERIFY(w.installIdle);
    QCOMPARE(w.loadStatus, 0);

    QCOMPARE(w.introPage->labelComponents->text(), QStringLiteral("Components"));
    QCOMPARE(w.introPage->labelComponents->indent(), 8);
    // Decline starts checked, so Next stays shut on the licence page until the user accepts.
    QVERIFY(w.licensePage->radioDecline->isChecked());
    QVERIFY(w.licensePage->textAgreement->isReadOnly());
    QCOMPARE(w.readyPage->buttonText(QWizard::NextButton), QStringLiteral("Install"));
    QCOMPARE(w.progressPage->labelStatus->text(), QStringLiteral("Preparing installation..."));
    QCOMPARE(w.progressPage->btnStop->text(), QStringLiteral("Stop"));
    QCOMPARE(w.progressPage->btnStop->shortcut(), QKeySequence(Qt::Key_Escape));
    // The button is neither default nor auto-default, so pressing Enter does not stand in for a
    // Stop click; Esc is its shortcut.
    QVERIFY(!w.progressPage->btnStop->isDefault());
    QVERIFY(!w.progressPage->btnStop->autoDefault());
    QVERIFY(w.progressPage->labelTime->text().isEmpty());
    QCOMPARE(w.progressPage->listLog->selectionMode(), QAbstractItemView::NoSelection);

    // The destination page's summary reaches the ready page unchanged.
    emit w.destinationPage->status(QStringLiteral("Destination location:\n        <b>x</b>\n"));
    // The markup survives toPlainText(), so the ready page must show the string as plain text
    // rather than render it.
    QCOMPARE(w.readyPage->textStatus->toPlainText(), QStringLiteral("Destination location:\n        <b>x</b>\n"));
}

void tst_InstallerWizard::agreementGate()
{
    InstallerWizard w;
    w.show();
    QAbstractButton *next = w.button(QWizard::NextButton);
    // The first Next moves from the welcome page, id 0, to the licence page, id 1.
    next->click();
    QCOMPARE(w.currentId(), 1);
    QVERIFY(!next->isEnabled());
    w.licensePage->radioAccept->click();
    QVERIFY(next->isEnabled());
    w.licensePage->radioDecline->click();
    QVERIFY(!next->isEnabled());
    // click() on a disabled button does nothing, so after declining, the wizard must stay on page
    // 1.
    next->click();
    QCOMPARE(w.currentId(), 1);
    w.licensePage->radioAccept->click();
    next->click();
    QCOMPARE(w.currentId(), 2);
}

void tst_InstallerWizard::closeEvent_data()
{
    QTest::addColumn<bool>("installIdle");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("closes");
    // Only the idle, enabled window closes; a running engine or a disabled window refuses the
    // close.
    QTest::newRow("idle") << true << true << true;
    QTest::newRow("engine running") << false << true << false;
    QTest::newRow("window disabled") << true << false << false;
}

void tst_InstallerWizard::closeEvent()
{
    QFETCH(bool, installIdle);
    QFETCH(bool, enabled);
    QFETCH(bool, closes);
    InstallerWizard w;
    w.show();
    // Waits until the window is exposed, so that close() acts on a real, shown window.
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.installIdle = installIdle;
    w.setEnabled(enabled);
    QSignalSpy rejected(&w, &QDialog::rejected);
    QCOMPARE(w.close(), closes);
    QCOMPARE(w.isVisible(), !closes);
    // A close that goes through ends the dialog as a rejection, exactly once; a refused close
    // emits nothing.
    QCOMPARE(rejected.count(), closes ? 1 : 0);
}

void tst_InstallerWizard::addLogEntry()
{
    InstallerWizard w;
    w.addLogEntry(QStringLiteral("first"));
    w.addLogEntry(QStringLiteral("second"));
    QListWidget *log = w.progressPage->listLog;
    QCOMPARE(log->count(), 2);
    QCOMPARE(log->item(0)->text(), QStringLiteral("first"));
    // The newest entry becomes current without being selected, in line with the list's NoSelection
    // mode, and the status label mirrors it.
    QCOMPARE(log->currentRow(), 1);
    QVERIFY(log->selectedItems().isEmpty());
    QCOMPARE(w.progressPage->labelStatus->text(), QStringLiteral("second"));
}

void tst_InstallerWizard::stopConfirmation_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("aborts");
    QTest::newRow("yes") << int(Dialogs::Yes) << true;
    QTest::newRow("no") << int(Dialogs::No) << false;
    // NoButton answers as if the box were dismissed without a choice; like No, it must not abort.
    QTest::newRow("closed") << int(Dialogs::NoButton) << false;
}

void tst_InstallerWizard::stopConfirmation()
{
    QFETCH(int, answer);
    QFETCH(bool, aborts);
    InstallerWizard w;
    ScriptedDialogs &dialogs = *m_dialogs;
    // The answer is set before the click, because the assertion right after the click finds the
    // question already asked inside click().
    dialogs.answerButton(Dialogs::StandardButton(answer));
    w.progressPage->btnStop->click();

    QCOMPARE(dialogs.calls().size(), 1);
    const Dialogs::Call &c = dialogs.calls().first();
    QCOMPARE(c.kind, Dialogs::Kind::Question);
    QCOMPARE(c.parent, &w);
    QCOMPARE(c.title, QStringLiteral("Confirmation"));
    QCOMPARE(c.text, QStringLiteral("Do you really want to terminate installation?\n\nNote, that all installed files will be deleted."));
    QCOMPARE(c.buttons, Dialogs::StandardButtons(Dialogs::Yes | Dialogs::No));
    QCOMPARE(w.abortRequested(), aborts);
    // Only a confirmed stop writes the aborting line to the log; a refused stop leaves the log
    // empty.
    QCOMPARE(w.progressPage->listLog->count(), aborts ? 1 : 0);
    if (aborts)
        QCOMPARE(w.progressPage->listLog->item(0)->text(), QStringLiteral("Aborting installation..."));
}

void tst_InstallerWizard::foldersOfIncompleteInstallRemovedOnDestruction()
{
    QTemporaryDir dir;
    const QString a = dir.path() + QStringLiteral("/a");
    const QString ab = a + QStringLiteral("/b");
    const QString kept = dir.path() + QStringLiteral("/kept");
    // mkpath on a/b also makes a, the parent the wizard is later told it created.
    QVERIFY(QDir().mkpath(ab));
    QVERIFY(QDir().mkpath(kept));
    QFile user(kept + QStringLiteral("/mine.txt"));
    QVERIFY(user.open(QIODevice::WriteOnly));
    user.close();
    {
        // The wizard is destroyed at the end of this block, and its destructor acts on the folders
        // listed below, including never-created, which does not exist.
        InstallerWizard w;
        // Parents before children, as they were created; a folder the user
        // filled in the meantime must survive.
        w.createdDirs << kept << a << ab << dir.path() + QStringLiteral("/never-created");
    }
    // a, which held only the empty b, is gone, while kept still holds the user's file.
    QVERIFY(!QFileInfo::exists(a));
    QVERIFY(QFileInfo::exists(kept + QStringLiteral("/mine.txt")));
}

void tst_InstallerWizard::stepToReadyPage()
{
    QTemporaryDir media;
    QTemporaryDir target;
    const QString destination = target.path() + QStringLiteral("/Strings");
    {
        InstallerWizard w;
        // An empty media folder is enough, since this test never reaches the install step.
        w.mediaDir = media.path();
        // Worked example: 750 shows up below as 750.00 MB, and the CRLF-separated components
        // appear as two indented lines.
        w.destinationPage->setInstalledSize(750);
        w.destinationPage->setComponentText(QStringLiteral("Violins\r\nViolas"));
        w.destinationPage->reloadDirs();
        w.show();
        QAbstractButton *next = w.button(QWizard::NextButton);
        next->click();
        w.licensePage->radioAccept->click();
        next->click();
        QCOMPARE(w.currentId(), 2);
        // Nothing in the content-folder list: the new-folder choice is taken.
        QVERIFY(w.destinationPage->radioNew->isChecked());
        QVERIFY(!w.destinationPage->radioExisting->isEnabled());
        // The spaces before and after the typed path are expected to be trimmed before the folder
        // is made.
        w.destinationPage->leFolder->setText(QStringLiteral("  ") + destination + QStringLiteral(" "));
        next->click();
        // Leaving the destination page creates the folder itself, asking no dialog, before the
        // ready page shows.
        QCOMPARE(w.currentId(), 3);
        QVERIFY(m_dialogs->calls().isEmpty());
        QVERIFY(QFileInfo(destination).isDir());
        // canonicalFilePath resolves any links in the temporary path, so the wizard is expected to
        // store the resolved form.
        QCOMPARE(w.destinationDir, QFileInfo(destination).canonicalFilePath());
        // Only Strings was made; target already existed, so it is not recorded as created.
        QCOMPARE(w.createdDirs, QStringList{ w.destinationDir });
        QCOMPARE(w.readyPage->textStatus->toPlainText(),
                 QStringLiteral("Destination location:\n        %1\n\nModule size:\n        750.00 MB\n\n"
                                "Installed components:\n        Violins\n        Violas\n")
                     .arg(QDir::toNativeSeparators(w.destinationDir)));
    }
    // Never installed into: the folder made for this install goes with the wizard.
    QVERIFY(!QFileInfo::exists(destination));
}

INSTALLER_TEST_MAIN(tst_InstallerWizard)
#include "tst_installerwizard.moc"
