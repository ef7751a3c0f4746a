/*
 * Installs several packages from one multi-folder index. runMultiFolderInstall reads the index
 * entries and probes each sub-folder's package.info with a throwaway InstallerWizard in quiet
 * mode. It offers the loadable entries in a DirSelectDialog, then passes each checked one to
 * installOnePackage with the single destination chosen there. installOnePackage pre-fills the
 * answers the wizard would ask for, presses Next and runs the application's event loop until that
 * wizard ends. The last destination is kept in the frontend user store between runs.
 */
#include "multiinstall.h"

#include "destinationpage.h"
#include "contentsettings.h"
#include "dialogs.h"
#include "dirselectdialog.h"
#include "installerwizard.h"
#include "licensepage.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressDialog>
#include <QRadioButton>
#include <QSettings>

#include <memory>

namespace {

// User-store key for the last destination folder. It is read into the dialog before the scan and
// written only after the dialog is accepted.
const QString multiInstallDirKey = QStringLiteral("multiInstallDir");

} // namespace

void runMultiFolderInstall(const QString &indexPath, const QByteArray &indexBytes)
{
    // A window of our own for the selection dialog to belong to, so that it
    // gets a taskbar entry and comes to the front.
    QWidget anchor(nullptr, Qt::SplashScreen);
    anchor.resize(1, 1);
    anchor.show();

    Stores::UserStore settings(Stores::frontend());

    DirSelectDialog dialog(&anchor);
    dialog.show();
    QProgressDialog progress(InstallerWizard::tr("Scanning directories..."), InstallerWizard::tr("&Abort"), 0, 100,
                             &dialog);
    progress.setWindowModality(Qt::WindowModal);
    progress.show();
    dialog.dirList()->addItem(InstallerWizard::tr("Please wait..."));
    dialog.folderEdit()->setText(settings.value(multiInstallDirKey).toString());

    // Entries are resolved against the folder that holds the index file, not the current
    // directory.
    const QString root = QFileInfo(indexPath).absolutePath();
    const QStringList entries = multiFolderEntries(root, indexBytes);

    QStringList offered;
    const int n = entries.size();
    for (int i = 0; i < n; ++i) {
        if (progress.wasCanceled())
            return;
        // With n = 3 the bar shows 0, 33 and 66 for the entries and 100 after the loop. When n is
        // 0 the loop body never runs, so nothing divides by zero.
        progress.setValue(100 * i / n);
        // Pumping events here repaints the progress dialog and lets a click on Abort reach
        // wasCanceled on the next pass.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();

        const QString &entry = entries.at(i);
        QFile file(multiFolderPackageInfo(root, entry));
        // A sub-folder whose package.info cannot be opened is skipped silently and never offered.
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = file.readAll();
        file.close();
        QCoreApplication::processEvents();

        int status = 0;
        bool loaded = false;
        {
            // The probe lives only inside this block, so each entry gets a fresh wizard that is
            // destroyed before the next. quietLoad is set before loadPackage is called.
            InstallerWizard probe(nullptr);
            probe.quietLoad = true;
            loaded = probe.loadPackage(bytes);
            status = probe.loadStatus;
        }
        if (loaded) {
            offered.append(entry);
        } else if (status == -1) {
            anchor.hide();
            dialog.dirList()->clear();
            Dialogs::critical(&dialog, InstallerWizard::tr("Stowmaster"),
                              InstallerWizard::tr("%1/package.info file is incomplete.\n"
                                       "If this is a downloaded package, please ensure\n"
                                       "that the entire package is downloaded before\n"
                                       "starting the stowmaster.")
                                  .arg(entry));
            return;
        } else if (status == -2) {
            anchor.hide();
            dialog.dirList()->clear();
            Dialogs::critical(&dialog, InstallerWizard::tr("Setup"),
                              InstallerWizard::tr("A newer version of the Stowmaster\n"
                                       "is needed to install this package."));
            return;
        }
    }
    if (progress.wasCanceled())
        return;
    progress.setValue(100);
    QCoreApplication::processEvents();
    progress.hide();

    // This removes the "Please wait..." placeholder, so row i of the list matches offered.at(i)
    // when the choices are read back below.
    dialog.dirList()->clear();
    if (offered.isEmpty()) {
        Dialogs::information(&dialog, InstallerWizard::tr("Setup"),
                             InstallerWizard::tr("No installation sources were found.\n\n"
                                      "No installable subfolders were detected."));
        return;
    }
    for (const QString &entry : qAsConst(offered)) {
        auto *item = new QListWidgetItem(entry, dialog.dirList());
        item->setCheckState(Qt::Checked);
    }

    dialog.show();
    anchor.hide();
    // Repaints asked for while the scan's windows came and went can be lost
    // on X11 (Select All then looks unchecked while it is checked): paint the
    // whole dialog afresh before it waits for the user.
    dialog.update();
    dialog.setEnabled(true);
    // Cancelling returns without saving the folder or installing anything.
    if (dialog.exec() != QDialog::Accepted)
        return;

    // The folder is saved before the empty-selection check, so it is remembered even when no
    // package is chosen.
    settings.setValue(multiInstallDirKey, dialog.folderEdit()->text());
    settings.sync();
    QStringList selected;
    for (int i = 0; i < dialog.dirList()->count(); ++i) {
        const QListWidgetItem *item = dialog.dirList()->item(i);
        if (item->checkState() == Qt::Checked)
            selected.append(offered.at(i));
    }
    if (selected.isEmpty()) {
        Dialogs::information(nullptr, InstallerWizard::tr("Setup"),
                             InstallerWizard::tr("No packages were selected for installation.\n\n"
                                      "Stowmaster is exiting ."));
        return;
    }

    QString destination = dialog.folderEdit()->text();
    // Backslashes become forward slashes, for example "C:\Games\X" becomes "C:/Games/X".
    destination.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const int m = selected.size();
    // Every package that did not complete, in order, for the closing message.
    QStringList notInstalled;
    // Builds the closing message: the outcome alone, or the outcome followed by every entry that
    // was not installed, one per line.
    auto closingText = [&notInstalled](const QString &outcome) {
        if (notInstalled.isEmpty())
            return outcome;
        return outcome + QStringLiteral("\n\n")
               + InstallerWizard::tr("Not installed:\n%1").arg(notInstalled.join(QLatin1Char('\n')));
    };
    for (int j = 0; j < m; ++j) {
        const QString &entry = selected.at(j);
        if (installOnePackage(multiFolderPackageInfo(root, entry), destination, j + 1, m))
            continue;
        notInstalled.append(entry);
        // After a failure on the last package nothing remains to continue with, so no question is
        // asked.
        if (j == m - 1)
            break;
        const auto answer = Dialogs::question(
            nullptr, InstallerWizard::tr("Setup"),
            InstallerWizard::tr("Package %1 was not installed.\n\n"
                     "Continue with the rest of the packages?")
                .arg(entry),
            Dialogs::Yes | Dialogs::No);
        if (answer == Dialogs::No) {
            // The failed entry is already listed, and every entry not yet tried is added. With 4
            // selected and a failure at j = 1, entries 1, 2 and 3 are reported.
            notInstalled += selected.mid(j + 1);
            Dialogs::information(nullptr, InstallerWizard::tr("Setup"),
                                 closingText(InstallerWizard::tr("Installation was aborted.")));
            return;
        }
    }

    QString outcome;
    // A single selected package that failed is reported as aborted rather than as a partial
    // finish.
    if (notInstalled.isEmpty())
        outcome = InstallerWizard::tr("Packages were installed successfully.");
    else if (m == 1)
        outcome = InstallerWizard::tr("Installation was aborted.");
    else
        outcome = InstallerWizard::tr("Installation is finished, however some packages were not installed.");
    Dialogs::information(nullptr, InstallerWizard::tr("Setup"), closingText(outcome));
}

bool installOnePackage(const QString &packageInfoPath, const QString &destination, int number, int count)
{
    QFile file(packageInfoPath);
    if (!file.open(QIODevice::ReadOnly)) {
        Dialogs::critical(nullptr, InstallerWizard::tr("Error opening file"),
                          InstallerWizard::tr("Could not open file %1. File in use?").arg(packageInfoPath));
        return false;
    }
    const QByteArray bytes = file.readAll();
    file.close();

    // The unique_ptr destroys the wizard on every return path, including a failed load.
    auto wizard = std::make_unique<InstallerWizard>(nullptr);
    wizard->quietLoad = true;
    // mediaDir is set to the package's own folder before loadPackage runs.
    wizard->mediaDir = QFileInfo(packageInfoPath).absolutePath();
    if (!wizard->loadPackage(bytes))
        return false;
    wizard->setPackagePosition(number, count);

    // These pre-answer the license, destination-choice and folder pages, so the Next presses below
    // can pass them without the user.
    wizard->licensePage->radioAccept->setChecked(true);
    wizard->destinationPage->radioNew->setChecked(true);
    wizard->destinationPage->leFolder->setText(destination);
    wizard->destinationDir = destination;

    wizard->show();
    // Next is pressed at most four times, and pressing stops early at the first page that stays
    // put.
    for (int i = 0; i < 4; ++i) {
        const int before = wizard->currentId();
        wizard->next();
        // A page that refused to be left has told the user why once; pressing
        // Next again would only repeat its message. The user takes over there.
        if (wizard->currentId() == before)
            break;
    }
    // Ends when the completed progress page quits it, or when the user
    // closes the window of an install that did not complete.
    QApplication::exec();

    // An enabled Finish button, read after the event loop ends, is the sign that the install
    // completed.
    return wizard->button(QWizard::FinishButton)->isEnabled();
}
