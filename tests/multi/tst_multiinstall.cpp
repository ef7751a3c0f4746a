/*
 * Tests the multi-folder install run end to end: runMultiFolderInstall reads an index of
 * sub-folders, scans them under a progress dialog, offers the loadable packages in a
 * DirSelectDialog, then runs one InstallerWizard per checked package and ends with a closing
 * message. The call does not return until the run ends, so a RunDriver polls the top-level windows
 * and plays the user: it answers the selection, can cancel the scan, and quits wizards left
 * waiting. ScriptedDialogs answers and records every message box in order. makeEntry builds each
 * sub-folder as a real package, a bad package.info or a plain folder, and the remembered settings
 * are read back afterwards.
 */
#include "dirselectdialog.h"
#include "installerwizard.h"
#include "isolatedenvironment.h"
#include "multiinstall.h"
#include "packagefixture.h"
#include "platform.h"
#include "scripteddialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressDialog>
#include <QPushButton>
#include <QSettings>
#include <QTimer>
#include <QtTest>

// Static, so the environment exists before QTEST_MAIN's QApplication and every setting the runs
// write stays in it.
static IsolatedEnvironment env;

namespace {

// Plays the user's part while a multi-folder run is in progress: answers the
// selection dialog, can abort the scan, and quits every unattended wizard
// that stops short of completing (as a user would after reading its message).
class RunDriver : public QObject
{
public:
    // interval 0 looks at every pass of the event loop, so that nothing the
    // scan shows between two entries can be missed.
    explicit RunDriver(int interval = 5)
    {
        // Polling through a timer is what lets the driver act while each dialog's nested event
        // loop is running.
        connect(&m_timer, &QTimer::timeout, this, &RunDriver::poll);
        m_timer.start(interval);
        // Filtering the whole application sees every Show event, so a wizard shown and closed
        // between two polls is still counted.
        qApp->installEventFilter(this);
    }

    // When set, it must itself accept or reject the dialog: selectionShown is set first, so the
    // driver never handles that dialog again.
    std::function<void(DirSelectDialog *)> onSelection; // default: press "&Install"
    bool abortScan = false;

    // Set on the first sight of a selection dialog; one run is expected to show it once.
    bool selectionShown = false;
    // Item texts in list order, each unchecked one marked with " (unchecked)".
    QStringList offered;
    // Set when the dialog under the scan's progress dialog holds just the "Please wait..." item.
    bool sawPleaseWait = false;
    QString progressLabel;
    QString progressCancelText;
    int wizardsQuit = 0;
    int wizardsShown = 0;
    QStringList titles;      // of every wizard shown
    // Read before Cancel is clicked, so it is the page the user was looking at.
    QStringList quitTexts;   // the page's subtitle whenever a wizard is quit

protected:
    // Always returns false, so every event still reaches its widget.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            if (auto *wizard = qobject_cast<InstallerWizard *>(watched)) {
                ++wizardsShown;
                titles << wizard->windowTitle();
            }
        }
        return false;
    }

private:
    // Three passes in order: the scan's progress dialog, then the selection dialog, then idle
    // wizards.
    void poll()
    {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *progress = qobject_cast<QProgressDialog *>(w)) {
                if (progress->isVisible()) {
                    // During the scan the progress dialog's parent is the selection dialog.
                    if (auto *d = qobject_cast<DirSelectDialog *>(progress->parentWidget())) {
                        if (d->dirList()->count() == 1
                            && d->dirList()->item(0)->text() == QLatin1String("Please wait..."))
                            sawPleaseWait = true;
                    }
                    progressLabel = progress->labelText();
                    if (auto *button = progress->findChild<QPushButton *>())
                        progressCancelText = button->text();
                    // Cancelled again on every poll while it stays visible.
                    if (abortScan)
                        progress->cancel();
                }
            }
        }
        DirSelectDialog *dialog = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *d = qobject_cast<DirSelectDialog *>(w);
            // Only a visible, modal selection dialog is taken as ready for a choice.
            if (d && d->isVisible() && d->isModal())
                dialog = d;
        }
        if (dialog && !selectionShown) {
            selectionShown = true;
            for (int i = 0; i < dialog->dirList()->count(); ++i) {
                offered << dialog->dirList()->item(i)->text();
                if (dialog->dirList()->item(i)->checkState() != Qt::Checked)
                    offered.last() += QLatin1String(" (unchecked)");
            }
            if (onSelection)
                onSelection(dialog);
            else
                dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
            // Wizards are left for a later poll, after the selection has taken effect.
            return;
        }
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *wizard = qobject_cast<InstallerWizard *>(w);
            // Skips wizards whose installIdle is false.
            if (!wizard || !wizard->isVisible() || !wizard->installIdle)
                continue;
            QAbstractButton *cancel = wizard->button(QWizard::CancelButton);
            // Quits a wizard standing on the destination page, or one whose enabled Cancel button
            // reads "&Quit".
            if (wizard->currentId() == InstallerWizard::DestinationPageId
                || (cancel->isEnabled() && cancel->text() == QLatin1String("&Quit"))) {
                ++wizardsQuit;
                quitTexts << wizard->currentPage()->subTitle();
                cancel->click();
            }
        }
    }

    QTimer m_timer;
};

// Message as "title|text", the form the messages columns are written in.
QString callText(const Dialogs::Call &c)
{
    return c.title + QLatin1Char('|') + c.text;
}

QStringList callTexts(const ScriptedDialogs &dialogs)
{
    QStringList texts;
    for (const Dialogs::Call &c : dialogs.calls())
        texts << callText(c);
    return texts;
}

// install compares messages with this title by the title alone.
const QString notEnoughSpace = QStringLiteral("Attention");

} // namespace

class tst_MultiInstall : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void scan_data();
    void scan();
    void abortScan();
    void install_data();
    void install();
    void destinationCreatedByFirstPackage();
    void failedPackageSaysWhatFollows_data();
    void failedPackageSaysWhatFollows();
    void missingPackageInfoAtInstallTime();

private:
    // A sub-folder of root in one of the kinds the tests need.
    void makeEntry(const QString &root, const QString &name, const QString &kind);
    void writeIndex(const QString &root, const QByteArray &text);

    QTemporaryDir m_templates;
};

// Every path reports 2^40 bytes (1 TiB) free; the "fail" kind asks for 2,000,000,000 MB, about
// 2×10^15 bytes, so only it fails the space check.
void tst_MultiInstall::initTestCase()
{
    // Plenty of room for ordinary packages; the "fail" kind claims far more.
    Platform::setFreeDiskSpaceOverride([](const QString &) { return qint64(1) << 40; });
}

// Runs after every row, failed or not.
void tst_MultiInstall::cleanup()
{
    // A failed row must not leave a window that ends the next row's event loop.
    for (QWidget *w : QApplication::topLevelWidgets())
        w->hide();
}

// Kinds: "none" an empty folder, "broken" a package.info of eleven unusable bytes, "newer" and
// "refused" a description with nothing to install, "good", "damaged" and "fail" a built package.
void tst_MultiInstall::makeEntry(const QString &root, const QString &name, const QString &kind)
{
    const QString folder = root + QLatin1Char('/') + name;
    const QString info = folder + QLatin1String("/package.info");
    if (kind == QLatin1String("none")) {
        QVERIFY(QDir().mkpath(folder));
        return;
    }
    if (kind == QLatin1String("broken")) {
        // The explicit length keeps the leading zero bytes, which a plain C string would cut off.
        QVERIFY(PackageFixture::writeFile(info, QByteArray("\x00\x00\x10\x00garbage", 11)));
        return;
    }
    PackageDescription d;
    // "newer" carries format "1.5"; "refused" keeps "1.4" but with closingFlag 0.
    if (kind == QLatin1String("newer") || kind == QLatin1String("refused")) {
        d.formatVersion = QStringLiteral("1.4");
        if (kind == QLatin1String("newer"))
            d.formatVersion = QStringLiteral("1.5");
        else
            d.closingFlag = 0;
        QVERIFY(PackageFixture::writeFile(info, d.write()));
        return;
    }
    // "good" and "fail": a real package whose one file is named after the entry.
    const QString error = PackageFixture::build(
        folder, name, { { name + QLatin1String(".txt"), name.toUtf8().repeated(100) } });
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // Every file but package.info is overwritten with 64 'x' bytes after the build, so the
    // description still loads but the install fails.
    if (kind == QLatin1String("damaged")) {
        // Loads and passes the destination check; the install itself fails.
        const QStringList files = QDir(folder).entryList(QDir::Files);
        for (const QString &file : files) {
            if (file != QLatin1String("package.info"))
                QVERIFY(PackageFixture::writeFile(folder + QLatin1Char('/') + file, QByteArray(64, 'x')));
        }
    }
    if (kind == QLatin1String("fail")) {
        // Needs more room than any disk has: the destination check stops it.
        QVERIFY(PackageFixture::rewrite(info, [](PackageDescription &p) {
            p.installedSizeMB = 2000000000;
        }));
    }
}

// The root's own package.info; callers put "SUBDIR" before the index text.
void tst_MultiInstall::writeIndex(const QString &root, const QByteArray &text)
{
    QVERIFY(PackageFixture::writeFile(root + QLatin1String("/package.info"), text));
}

void tst_MultiInstall::scan_data()
{
    QTest::addColumn<QStringList>("entries");    // name:kind
    QTest::addColumn<QByteArray>("index");       // text after the SUBDIR line
    QTest::addColumn<QStringList>("offered");    // the selection dialog's items; empty: not shown
    QTest::addColumn<QStringList>("messages");   // title|text of every message of the run

    const QString incomplete = QStringLiteral(
        "Stowmaster|broken/package.info file is incomplete.\nIf this is a downloaded package, "
        "please ensure\nthat the entire package is downloaded before\nstarting the stowmaster.");

    // .hidden never shows, nopkg has no package.info and refused is not offered, so three packages
    // remain, upper case first.
    QTest::newRow("star: name order, upper case first")
        << QStringList{ "beta:good", "Zulu:good", "Alpha:good", ".hidden:good", "nopkg:none",
                        "refused:refused" }
        << QByteArray("\r\n\r\n*\r\n\r\n")
        << QStringList{ "Alpha", "Zulu", "beta" } << QStringList();
    // A missing folder is passed over without a message; a folder named twice is offered twice.
    QTest::newRow("listed twice, missing folder skipped")
        << QStringList{ "beta:good" } << QByteArray("\nbeta\nmissing\n beta \n")
        << QStringList{ "beta", "beta" } << QStringList();
    // With nothing to offer, a single Information message ends the run.
    QTest::newRow("nothing loadable")
        << QStringList{ "nopkg:none", "refused:refused" } << QByteArray("\nmissing\nnopkg\nrefused")
        << QStringList()
        << QStringList{ "Setup|No installation sources were found.\n\n"
                        "No installable subfolders were detected." };
    // One incomplete package.info ends the run with a Critical message before any selection, even
    // with good packages around it.
    QTest::newRow("one incomplete package ends the run")
        << QStringList{ "Alpha:good", "broken:broken", "beta:good" }
        << QByteArray("\nAlpha\nbroken\nbeta") << QStringList() << QStringList{ incomplete };
    QTest::newRow("a package for a newer installer ends the run")
        << QStringList{ "Alpha:good", "newer:newer" } << QByteArray("\nAlpha\nnewer")
        << QStringList()
        << QStringList{ "Setup|A newer version of the Stowmaster\n"
                        "is needed to install this package." };
}

// Builds the entries, runs the scan and rejects the selection, recording what was offered and how
// the dialog was filled.
void tst_MultiInstall::scan()
{
    QFETCH(QStringList, entries);
    QFETCH(QByteArray, index);
    QFETCH(QStringList, offered);
    QFETCH(QStringList, messages);

    QTemporaryDir root;
    for (const QString &e : entries) {
        makeEntry(root.path(), e.section(QLatin1Char(':'), 0, 0), e.section(QLatin1Char(':'), 1));
        if (QTest::currentTestFailed())
            return;
    }
    writeIndex(root.path(), "SUBDIR" + index);
    // Seeds the remembered destination, which should prefill the field and survive the cancelled
    // selection.
    QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("PXO"),
              QStringLiteral("pxofrontend"))
        .setValue(QStringLiteral("multiInstallDir"), QStringLiteral("/remembered"));

    ScriptedDialogs dialogs;
    bool parentIsDialog = false;
    // Answers every message with Ok and notes whether its parent was the selection dialog.
    dialogs.answerWith([&](const Dialogs::Call &c) {
        parentIsDialog = qobject_cast<DirSelectDialog *>(c.parent) != nullptr;
        Dialogs::Answer a;
        a.button = Dialogs::Ok;
        return a;
    });
    // Interval 0, so the brief "Please wait..." item cannot slip between polls.
    RunDriver driver(0);
    QString prefilled;
    bool allChecked = false;
    driver.onSelection = [&](DirSelectDialog *d) {
        prefilled = d->folderEdit()->text();
        allChecked = d->findChild<QCheckBox *>(QStringLiteral("checkSelectAll"))->isChecked();
        d->reject();
    };
    runMultiFolderInstall(root.filePath(QStringLiteral("package.info")), index);

    QCOMPARE(driver.offered, offered);
    QCOMPARE(callTexts(dialogs), messages);
    if (!messages.isEmpty()) {
        QVERIFY2(parentIsDialog, "scan messages belong to the selection dialog");
        // "No installation sources..." is Information; incomplete or newer packages are Critical.
        QCOMPARE(dialogs.calls().at(0).kind,
                 messages.first().startsWith(QLatin1String("Setup|No")) ? Dialogs::Kind::Information
                                                                        : Dialogs::Kind::Critical);
    }
    if (!offered.isEmpty()) {
        QVERIFY(driver.sawPleaseWait);
        QCOMPARE(prefilled, QStringLiteral("/remembered"));
        QVERIFY2(allChecked, "every package is offered checked, so Select All is checked");
    }
    // A cancelled selection leaves the remembered folder alone.
    QCOMPARE(QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("PXO"),
                       QStringLiteral("pxofrontend"))
                 .value(QStringLiteral("multiInstallDir"))
                 .toString(),
             QStringLiteral("/remembered"));
}

// Three good packages, and the driver cancels the progress dialog on sight: the run ends with no
// selection and no message.
void tst_MultiInstall::abortScan()
{
    QTemporaryDir root;
    for (const char *name : { "A", "B", "C" })
        makeEntry(root.path(), QLatin1String(name), QStringLiteral("good"));
    writeIndex(root.path(), "SUBDIR\n*");

    ScriptedDialogs dialogs;
    RunDriver driver(0);
    driver.abortScan = true;
    runMultiFolderInstall(root.filePath(QStringLiteral("package.info")), "\n*");
    QCOMPARE(driver.progressLabel, QStringLiteral("Scanning directories..."));
    QCOMPARE(driver.progressCancelText, QStringLiteral("&Abort"));
    QVERIFY(!driver.selectionShown);
    QVERIFY(dialogs.calls().isEmpty());
}

// Each row installs the entries into a fresh Library folder, unchecking some, answering the run's
// messages in order.
void tst_MultiInstall::install_data()
{
    QTest::addColumn<QStringList>("entries");     // name:kind, also the index order
    QTest::addColumn<QStringList>("uncheck");
    QTest::addColumn<QList<int>>("answers");      // buttons pressed in the run's messages, in order
    QTest::addColumn<QStringList>("installed");   // entries whose file ends up in the destination
    QTest::addColumn<QStringList>("messages");    // title|text after the selection
    QTest::addColumn<int>("attempts");            // packages whose wizard ran

    const QString ok = QStringLiteral("Setup|Packages were installed successfully.");
    const QString aborted = QStringLiteral("Setup|Installation was aborted.");
    const QString some = QStringLiteral(
        "Setup|Installation is finished, however some packages were not installed.");
    auto notInstalled = [](const char *name) {
        return QStringLiteral("Setup|Package %1 was not installed.\n\n"
                              "Continue with the rest of the packages?")
            .arg(QLatin1String(name));
    };
    const QString space = notEnoughSpace;

    QTest::newRow("two packages") << QStringList{ "One:good", "Two:good" } << QStringList()
                                  << QList<int>() << QStringList{ "One", "Two" }
                                  << QStringList{ ok } << 2;
    // The folder is made once but listed twice, so two wizards run for it.
    QTest::newRow("listed twice, installed twice")
        << QStringList{ "One:good", "One:good" } << QStringList() << QList<int>()
        << QStringList{ "One" } << QStringList{ ok } << 2;
    QTest::newRow("one of two unchecked")
        << QStringList{ "One:good", "Two:good" } << QStringList{ "One" } << QList<int>()
        << QStringList{ "Two" } << QStringList{ ok } << 1;
    // Nothing checked: no wizard runs and one message says so.
    QTest::newRow("nothing selected")
        << QStringList{ "One:good", "Two:good" } << QStringList{ "One", "Two" } << QList<int>()
        << QStringList()
        << QStringList{ "Setup|No packages were selected for installation.\n\n"
                        "Stowmaster is exiting ." } << 0;
    // The closing message names every package that was not installed.
    auto naming = [](const QString &outcome, const char *names) {
        return outcome + QStringLiteral("\n\nNot installed:\n") + QLatin1String(names);
    };
    QTest::newRow("one of one failing")
        << QStringList{ "Bad:fail" } << QStringList() << QList<int>() << QStringList()
        << QStringList{ space, naming(aborted, "Bad") } << 1;
    QTest::newRow("last of three failing")
        << QStringList{ "One:good", "Two:good", "Bad:fail" } << QStringList() << QList<int>()
        << QStringList{ "One", "Two" } << QStringList{ space, naming(some, "Bad") } << 3;
    // Ok closes the space warning, No refuses to go on, so the closing message names all three
    // packages.
    QTest::newRow("first of three failing, No")
        << QStringList{ "Bad:fail", "One:good", "Two:good" } << QStringList()
        << QList<int>{ Dialogs::Ok, Dialogs::No } << QStringList()
        << QStringList{ space, notInstalled("Bad"), naming(aborted, "Bad\nOne\nTwo") } << 1;
    QTest::newRow("first of three failing, Yes")
        << QStringList{ "Bad:fail", "One:good", "Two:good" } << QStringList()
        << QList<int>{ Dialogs::Ok, Dialogs::Yes } << QStringList{ "One", "Two" }
        << QStringList{ space, notInstalled("Bad"), naming(some, "Bad") } << 3;
    // After Bad: space Ok, then Yes to go on; One installs; Worse is last, so its space warning
    // (Ok) has no question after it.
    QTest::newRow("two of three failing, Yes")
        << QStringList{ "Bad:fail", "One:good", "Worse:fail" } << QStringList()
        << QList<int>{ Dialogs::Ok, Dialogs::Yes, Dialogs::Ok } << QStringList{ "One" }
        << QStringList{ space, notInstalled("Bad"), space, naming(some, "Bad\nWorse") } << 3;
}

// Runs one row of install_data and checks wizards, window titles, messages, files and settings.
void tst_MultiInstall::install()
{
    QFETCH(QStringList, entries);
    QFETCH(QStringList, uncheck);
    QFETCH(QList<int>, answers);
    QFETCH(QStringList, installed);
    QFETCH(QStringList, messages);
    QFETCH(int, attempts);

    QTemporaryDir root;
    QTemporaryDir target;
    QByteArray index("\r\n");
    for (const QString &e : entries) {
        const QString name = e.section(QLatin1Char(':'), 0, 0);
        // A name listed twice is built only once.
        if (!QFileInfo::exists(root.filePath(name)))
            makeEntry(root.path(), name, e.section(QLatin1Char(':'), 1));
        if (QTest::currentTestFailed())
            return;
        index += name.toUtf8() + "\r\n";
    }
    writeIndex(root.path(), "SUBDIR" + index);
    const QString destination = QDir::toNativeSeparators(target.filePath(QStringLiteral("Library")));
    // The destination exists before the run, unlike in destinationCreatedByFirstPackage.
    QVERIFY(QDir().mkpath(destination));

    ScriptedDialogs dialogs;
    for (int a : answers)
        dialogs.answerButton(Dialogs::StandardButton(a));
    // Default interval of 5 ms.
    RunDriver driver;
    driver.onSelection = [&](DirSelectDialog *d) {
        d->folderEdit()->setText(destination);
        for (int i = 0; i < d->dirList()->count(); ++i) {
            if (uncheck.contains(d->dirList()->item(i)->text()))
                d->dirList()->item(i)->setCheckState(Qt::Unchecked);
        }
        d->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    };
    runMultiFolderInstall(root.filePath(QStringLiteral("package.info")), index);

    QVERIFY(driver.selectionShown);
    QCOMPARE(driver.wizardsShown, attempts);
    // Each window says where in the run it stands.
    const int selected = entries.size() - uncheck.size();
    QCOMPARE(driver.titles.size(), attempts);
    for (int i = 0; i < attempts; ++i) {
        const QString place = QStringLiteral("(package %1 of %2)").arg(i + 1).arg(selected);
        QCOMPARE(driver.titles.at(i).endsWith(place), selected > 1);
        QCOMPARE(driver.titles.at(i).count(QStringLiteral("(package ")), selected > 1 ? 1 : 0);
    }
    QStringList seen;
    for (const Dialogs::Call &c : dialogs.calls())
        seen << (c.title == notEnoughSpace ? notEnoughSpace : callText(c));
    QCOMPARE(seen, messages);
    for (const Dialogs::Call &c : dialogs.calls()) {
        // Messages titled "Setup" are shown without a parent window.
        if (c.title == QLatin1String("Setup"))
            QVERIFY2(!c.parent, "the run's own messages have no parent");
    }

    for (const QString &e : entries) {
        const QString name = e.section(QLatin1Char(':'), 0, 0);
        QCOMPARE(QFileInfo::exists(destination + QLatin1Char('/') + name + QLatin1String(".txt")),
                 installed.contains(name));
    }
    // The chosen destination is remembered even when nothing was installed.
    QCOMPARE(QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("PXO"),
                       QStringLiteral("pxofrontend"))
                 .value(QStringLiteral("multiInstallDir"))
                 .toString(),
             destination);
    if (!installed.isEmpty()) {
        // Once anything is installed, the destination's canonical path is in the stored "bankdirs"
        // list.
        const QStringList dirs = QSettings(QSettings::IniFormat, QSettings::UserScope,
                                           QStringLiteral("PXO"), QStringLiteral("pxodirs_dwk"))
                                     .value(QStringLiteral("bankdirs"))
                                     .toStringList();
        QVERIFY2(dirs.contains(QDir(destination).canonicalPath()), qPrintable(dirs.join(',')));
    }
}

// The failed package's last page tells the user what Quit leads to: on to the next package, or out
// of setup.
void tst_MultiInstall::failedPackageSaysWhatFollows_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("quitText");   // the failed package's page when the user quits it
    QTest::addColumn<QString>("closing");

    const QString some = QStringLiteral(
        "Setup|Installation is finished, however some packages were not installed.\n\nNot installed:\nBad");
    QTest::newRow("more packages follow")
        << QStringList{ "Bad:damaged", "One:good" }
        << QStringLiteral("Press Quit button to go on with the remaining packages.") << some;
    QTest::newRow("the last package")
        << QStringList{ "One:good", "Bad:damaged" } << QStringLiteral("Press Quit button to exit setup.") << some;
}

void tst_MultiInstall::failedPackageSaysWhatFollows()
{
    QFETCH(QStringList, entries);
    QFETCH(QString, quitText);
    QFETCH(QString, closing);

    QTemporaryDir root;
    QTemporaryDir target;
    QByteArray index("\n");
    for (const QString &e : entries) {
        makeEntry(root.path(), e.section(QLatin1Char(':'), 0, 0), e.section(QLatin1Char(':'), 1));
        index += e.section(QLatin1Char(':'), 0, 0).toUtf8() + "\n";
    }
    writeIndex(root.path(), "SUBDIR" + index);

    ScriptedDialogs dialogs;
    // Eight scripted answers, more than either row needs: Yes to each question, Ok to anything
    // else.
    for (int i = 0; i < 8; ++i) {
        dialogs.answerWith([](const Dialogs::Call &c) {
            Dialogs::Answer a;
            a.button = c.kind == Dialogs::Kind::Question ? Dialogs::Yes : Dialogs::Ok;
            return a;
        });
    }
    RunDriver driver;
    driver.onSelection = [&](DirSelectDialog *d) {
        d->folderEdit()->setText(target.path());
        d->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    };
    runMultiFolderInstall(root.filePath(QStringLiteral("package.info")), index);

    // Both wizards run; only the damaged one is quit, so exactly one subtitle is recorded.
    QCOMPARE(driver.wizardsShown, 2);
    QCOMPARE(driver.quitTexts, QStringList{ quitText });
    QVERIFY(!dialogs.calls().isEmpty());
    QCOMPARE(callText(dialogs.calls().last()), closing);
    QVERIFY(QFileInfo::exists(target.filePath(QStringLiteral("One.txt"))));
    QVERIFY(!QFileInfo::exists(target.filePath(QStringLiteral("Bad.txt"))));
}

// The destination folder does not exist when the selection is accepted, and the install still
// fills it.
void tst_MultiInstall::destinationCreatedByFirstPackage()
{
    QTemporaryDir root;
    QTemporaryDir target;
    makeEntry(root.path(), QStringLiteral("One"), QStringLiteral("good"));
    makeEntry(root.path(), QStringLiteral("Two"), QStringLiteral("good"));
    writeIndex(root.path(), "SUBDIR\nOne\nTwo");
    const QString destination = target.filePath(QStringLiteral("Not Yet"));

    ScriptedDialogs dialogs;
    RunDriver driver;
    bool existedWhenAccepted = true;
    driver.onSelection = [&](DirSelectDialog *d) {
        d->folderEdit()->setText(destination);
        d->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
        // Read right after the Ok click, before any wizard runs.
        existedWhenAccepted = QFileInfo::exists(destination);
    };
    runMultiFolderInstall(root.filePath(QStringLiteral("package.info")), "\nOne\nTwo");

    QVERIFY2(!existedWhenAccepted, "the selection dialog's check leaves the folder uncreated");
    QCOMPARE(callTexts(dialogs),
             QStringList{ QStringLiteral("Setup|Packages were installed successfully.") });
    QVERIFY(QFileInfo::exists(destination + QLatin1String("/One.txt")));
    QVERIFY(QFileInfo::exists(destination + QLatin1String("/Two.txt")));
}

// installOnePackage on a package.info in a folder that does not exist fails with one Critical
// "Error opening file" message naming the path.
void tst_MultiInstall::missingPackageInfoAtInstallTime()
{
    QTemporaryDir target;
    ScriptedDialogs dialogs;
    const QString path = target.filePath(QStringLiteral("gone/package.info"));
    QVERIFY(!installOnePackage(path, target.path()));
    QCOMPARE(callTexts(dialogs),
             QStringList{ QStringLiteral("Error opening file|Could not open file %1. File in use?")
                              .arg(path) });
    QCOMPARE(dialogs.calls().at(0).kind, Dialogs::Kind::Critical);
}

QTEST_MAIN(tst_MultiInstall)
#include "tst_multiinstall.moc"
