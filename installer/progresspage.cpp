#include "progresspage.h"

#include "destinationpage.h"
#include "installerwizard.h"
#include "installrollback.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

ProgressPage::ProgressPage(InstallerWizard *wizard)
    : QWizardPage(wizard)
    , m_wizard(wizard)
{
    setTitle(tr("Installation progress"));
    setSubTitle(tr("Please wait while files are being installed..."));

    labelStatus = new QLabel(tr("Preparing installation..."), this);
    labelStatus->setObjectName(QStringLiteral("labelStatus"));
    labelStatus->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    progressBar = new QProgressBar(this);
    progressBar->setObjectName(QStringLiteral("progressBar"));
    progressBar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    btnStop = new QPushButton(tr("Stop"), this);
    btnStop->setObjectName(QStringLiteral("btnStop"));
    btnStop->setShortcut(QKeySequence(Qt::Key_Escape));
    btnStop->setDefault(false);
    btnStop->setAutoDefault(false);
    labelTime = new QLabel(this);
    labelTime->setObjectName(QStringLiteral("labelTime"));
    labelTime->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *row = new QHBoxLayout;
    row->addWidget(btnStop);
    row->addWidget(labelTime);
    row->addItem(new QSpacerItem(210, 16, QSizePolicy::Expanding, QSizePolicy::Minimum));

    listLog = new QListWidget(this);
    listLog->setObjectName(QStringLiteral("listLog"));
    listLog->setSelectionMode(QAbstractItemView::NoSelection);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(labelStatus);
    layout->addWidget(progressBar);
    layout->addLayout(row);
    layout->addWidget(listLog);
}

namespace {

// Whether ancestor is folder or one of the folders above it. QFileInfo
// compares as the file system does (without case on Windows).
bool isSameOrAbove(const QString &ancestor, const QString &folder)
{
    const QFileInfo above(ancestor);
    if (!above.exists())
        return false;
    QString current = QFileInfo(folder).absoluteFilePath();
    for (;;) {
        const QFileInfo info(current);
        if (info.exists() && info == above)
            return true;
        const QString parent = info.absolutePath();
        if (parent == current || info.isRoot())
            return false;
        current = parent;
    }
}

QStringList foldersOutside(const QStringList &folders, const QString &destination)
{
    QStringList outside;
    for (const QString &folder : folders) {
        if (!isSameOrAbove(folder, destination) && !isSameOrAbove(destination, folder))
            outside.append(folder);
    }
    return outside;
}

} // namespace

InstallerWizard *ProgressPage::installer() const
{
    return m_wizard;
}

void ProgressPage::initializePage()
{
    InstallerWizard *w = installer();
    w->button(QWizard::NextButton)->setEnabled(false);
    w->button(QWizard::BackButton)->setEnabled(false);
    w->button(QWizard::FinishButton)->setEnabled(false);
    // Queued, so the page is on screen before the first byte is copied.
    QMetaObject::invokeMethod(this, "runInstall", Qt::QueuedConnection);
}

bool ProgressPage::isComplete() const
{
    // QWizard recomputes its buttons after initializePage() and on every
    // completeChanged(); this keeps Finish off until finishInstall().
    return m_completed;
}

void ProgressPage::runInstall()
{
    InstallerWizard *w = installer();
    w->installIdle = false;
    const bool completed = w->doInstall();
    if (completed) {
        // The folders the install went into must outlive the wizard; those
        // made for a destination the user then abandoned (Back, another
        // name) stay listed, and go with the wizard where they are empty.
        w->createdDirs = foldersOutside(w->createdDirs, w->destinationDir);
        w->installIdle = true;
        w->destinationPage->addInstallPath();
        return;
    }

    w->installIdle = true;
    w->addLogEntry(tr("Deleting installed files..."));
    progressBar->setValue(0);
    progressBar->setRange(0, w->installedFiles.size());
    int handled = 0;
    // Files the run replaced were kept aside: they go back where they were.
    InstallRollBack rollBack(w->destinationDir, w->installRecord());
    for (const QString &path : qAsConst(w->installedFiles)) {
        w->addLogEntry(tr("Deleting %1...").arg(QDir::toNativeSeparators(path)));
        if (rollBack.undo(path))
            w->addLogEntry(tr("Restoring %1...").arg(QDir::toNativeSeparators(path)));
        progressBar->setValue(++handled);
    }
    rollBack.finishRollBack();
    progressBar->setRange(0, 999);
    progressBar->setValue(0);
    w->addLogEntry(tr("Aborted."));

    setTitle(tr("Installation was incomplete"));
    // In a multi-folder run Quit closes only this package's window.
    setSubTitle(w->morePackagesFollow() ? tr("Press Quit button to go on with the remaining packages.")
                                        : tr("Press Quit button to exit setup."));
    w->setButtonText(QWizard::CancelButton, tr("&Quit"));
    w->button(QWizard::CancelButton)->setEnabled(true);
    w->button(QWizard::FinishButton)->setEnabled(false);
    w->button(QWizard::BackButton)->setEnabled(false);
    btnStop->setEnabled(false);
}

void ProgressPage::finishInstall()
{
    InstallerWizard *w = installer();
    progressBar->setRange(0, 100);
    progressBar->setValue(100);
    w->addLogEntry(tr("Complete!"));
    btnStop->setEnabled(false);
    m_completed = true;
    emit completeChanged();
    w->button(QWizard::FinishButton)->setEnabled(true);
    w->button(QWizard::BackButton)->setEnabled(false);
    setTitle(tr("Installation completed!"));
    setSubTitle(w->morePackagesFollow() ? tr("Going on with the next package...")
                                        : tr("Press Finish to exit setup."));
    if (w->quietLoad)
        QCoreApplication::exit(10);
}
