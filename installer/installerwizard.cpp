/*
 * Builds the five-page window, loads a package description into its members and pages, and acts as
 * the engine's host. loadPackage fills the title, lists and sizes and refuses descriptions that
 * cannot be installed. doInstall copies the chosen folders into an InstallJob and runs
 * InstallEngine against m_record, whose lists the reference members expose. The host methods map
 * the engine's progress, time and log calls onto the progress page. Stop and confirmStop share one
 * confirmation that sets the abort flag.
 */
#include "installerwizard.h"

#include "destinationpage.h"
#include "dialogs.h"
#include "installlog.h"
#include "intropage.h"
#include "licensepage.h"
#include "packagedescription.h"
#include "progresspage.h"
#include "readypage.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTextEdit>

#include <limits>

InstallerWizard::InstallerWizard(QWidget *parent)
    : QWizard(parent)
    , installedFiles(m_record.installedFiles)
    , createdDirs(m_record.createdDirs)
    , contentDirs(m_record.contentDirs)
    , contentDirSeen(m_record.contentDirSeen)
{
    // Registers the compiled-in resources so the banner pixmap path below resolves.
    Q_INIT_RESOURCE(installer);

    setWindowFlags((windowFlags() | Qt::WindowMinimizeButtonHint) & ~Qt::WindowContextHelpButtonHint);

    introPage = new IntroPage(this);
    licensePage = new LicensePage(this);
    destinationPage = new DestinationPage(this);
    readyPage = new ReadyPage(this);
    progressPage = new ProgressPage(this);

    connect(destinationPage, &DestinationPage::status, readyPage, &ReadyPage::setStatusText);
    connect(progressPage->btnStop, &QPushButton::clicked, this, &InstallerWizard::btnStop_clicked);

    setPage(IntroPageId, introPage);
    setPage(LicensePageId, licensePage);
    setPage(DestinationPageId, destinationPage);
    setPage(ReadyPageId, readyPage);
    setPage(ProgressPageId, progressPage);
    setStartId(IntroPageId);
    setWizardStyle(QWizard::ModernStyle);
    setOption(QWizard::HaveHelpButton, false);

    setPixmap(QWizard::LogoPixmap, QPixmap(QStringLiteral(":/images/banner_icon.bmp")));
    setWindowTitle(tr("Sarvok Vavadezur Stowmaster [Dornwick]"));
    setFixedSize(496, 358);
    activateWindow();
}

InstallerWizard::~InstallerWizard()
{
    // Folders of an install that did not complete; rmdir leaves any that are
    // not empty, so nothing the user put there is lost.
    for (int i = createdDirs.size() - 1; i >= 0; --i)
        QDir().rmdir(createdDirs.at(i));
    createdDirs.clear();
}

bool InstallerWizard::loadPackage(const QByteArray &fileContent)
{
    // Cleared on every call, so a refused load carries no status over from an earlier one.
    loadStatus = 0;
    PackageDescription d;
    const PackageDescription::ReadStatus read = PackageDescription::read(fileContent, &d);

    const QString incompleteText = tr("This package.info file is incomplete.\nIf this is a downloaded package, please ensure\nthat the entire package is downloaded before\nstarting the stowmaster.");
    if (read == PackageDescription::EmptyEnvelope) {
        if (!quietLoad)
            Dialogs::critical(this, tr("Stowmaster"), incompleteText);
        loadStatus = -1;
        return false;
    }
    if (read == PackageDescription::UnknownVersion) {
        if (!quietLoad)
            Dialogs::critical(this, tr("Setup"), tr("A newer version of the Stowmaster\nis needed to install this package."));
        loadStatus = -2;
        return false;
    }

    // From here the members are filled even if the checks below then refuse the package.
    packageTitle = d.title;
    productName = d.productName;
    installedSizeMB = d.installedSizeMB;
    agreementText = d.agreementText;
    discNames = d.discNames;
    // Container paths may use either separator; "/" inside, as every path here,
    // so that they name the same file on every system.
    containerFiles.clear();
    for (const QString &container : qAsConst(d.containerFiles))
        containerFiles << QString(container).replace(QLatin1Char('\\'), QLatin1Char('/'));
    containerSizes = d.containerSizes;
    // A read that is not Ok, or a closing flag of 0, refuses the package without a message and
    // leaves loadStatus at 0.
    if (read != PackageDescription::Ok || d.closingFlag == 0)
        return false;

    // The engine walks the three lists with one index and adds up the sizes:
    // lists of different lengths, or a size below 0 or one that makes the
    // total overflow, describe no package that can be installed.
    bool sizesSane = true;
    qint64 total = 0;
    for (qint64 size : qAsConst(d.containerSizes)) {
        // Comparing against max minus the running total avoids the overflow itself: with total at
        // max-5, a size of 10 exceeds 5 and is refused before the addition.
        if (size < 0 || size > std::numeric_limits<qint64>::max() - total) {
            sizesSane = false;
            break;
        }
        total += size;
    }
    if (!d.listsConsistent() || !sizesSane) {
        if (!quietLoad)
            Dialogs::critical(this, tr("Stowmaster"), incompleteText);
        loadStatus = -1;
        return false;
    }

    // Only a package that passed every check gets its extra properties and type; packageType keeps
    // its earlier value when there is no type key.
    extraProperties = d.extraProperties;
    const auto type = extraProperties.constFind(QStringLiteral("type"));
    if (type != extraProperties.constEnd())
        packageType = type->toString();

    // Any product name containing Dornwick is replaced by one fixed name before it reaches the
    // pages.
    if (productName.contains(QLatin1String("Dornwick")))
        productName = QStringLiteral("dornwick Sarvok vavadezur");
    if (!productName.isEmpty()) {
        introPage->labelComponents->setText(productName);
        destinationPage->setComponentText(productName);
    }
    if (!agreementText.isEmpty())
        licensePage->textAgreement->setText(agreementText);
    if (!packageTitle.isEmpty())
        setWindowTitle(packageTitle);
    // The suffix is appended whether or not the package supplied a title, after the title is
    // chosen.
    setWindowTitle(windowTitle() + QStringLiteral(" [Dornwick] "));
    destinationPage->setInstalledSize(installedSizeMB);
    destinationPage->setPackageType(packageType);
    destinationPage->reloadDirs();
    return true;
}

void InstallerWizard::setPackagePosition(int number, int count)
{
    packageNumber = number;
    packageCount = count;
    // Alone (count 0) or with a count of 1, the title is unchanged; for number 2 of count 3 it
    // gains "(package 2 of 3)".
    if (count > 1)
        setWindowTitle(windowTitle() + tr("(package %1 of %2)").arg(number).arg(count));
}

Dialogs::StandardButton InstallerWizard::critical(const QString &title, const QString &text,
                                                  Dialogs::StandardButtons buttons)
{
    return Dialogs::critical(this, title, text, buttons);
}

QString InstallerWizard::getText(const QString &title, const QString &label, const QString &text, bool *ok)
{
    return Dialogs::getText(this, title, label, Dialogs::Normal, text, ok);
}

void InstallerWizard::confirmStop()
{
    // The engine's stop request goes through the same Yes/No question as the button.
    btnStop_clicked();
}

bool InstallerWizard::abortRequested() const
{
    return m_abortRequested;
}

void InstallerWizard::setAbortRequested()
{
    m_abortRequested = true;
}

void InstallerWizard::processEvents()
{
    QCoreApplication::processEvents();
}

void InstallerWizard::beginRun()
{
    progressPage->btnStop->setEnabled(true);
    // While the engine runs, the wizard's own buttons cannot move off the progress page; only Stop
    // stays usable.
    for (WizardButton which : { FinishButton, BackButton, NextButton, CancelButton })
        button(which)->setEnabled(false);
}

void InstallerWizard::setProgressRange(int minimum, int maximum)
{
    progressPage->progressBar->setRange(minimum, maximum);
}

int InstallerWizard::progressValue() const
{
    return progressPage->progressBar->value();
}

int InstallerWizard::progressMaximum() const
{
    return progressPage->progressBar->maximum();
}

void InstallerWizard::setProgressValue(int value)
{
    progressPage->progressBar->setValue(value);
}

QString InstallerWizard::timeText() const
{
    return progressPage->labelTime->text();
}

void InstallerWizard::setTimeText(const QString &text)
{
    progressPage->labelTime->setText(text);
}

qint64 InstallerWizard::workClockMs() const
{
    // Every prompt, message and the Stop question go through the dialog seam.
    return Dialogs::workTimeMs();
}

void InstallerWizard::addLogEntry(const QString &text)
{
    QListWidget *log = progressPage->listLog;
    log->addItem(text);
    log->setCurrentRow(log->count() - 1);
    log->scrollToBottom();
    progressPage->labelStatus->setText(text);
    if (InstallLog *installLog = InstallLog::active())
        installLog->write(text);
    // Twice: the first pass may post further events (layout, repaint) that
    // the second delivers, so Stop is answered while the install runs.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

bool InstallerWizard::doInstall()
{
    InstallJob job;
    job.mediaDir = mediaDir;
    job.destinationDir = destinationDir;
    job.containerFiles = containerFiles;
    job.discNames = discNames;
    job.containerSizes = containerSizes;
    job.packageType = packageType;
    // The log brackets the run: installStarted before the engine, installEnded with its result
    // after.
    InstallLog *installLog = InstallLog::active();
    if (installLog)
        installLog->installStarted(windowTitle(), mediaDir, destinationDir);
    // The engine is a temporary; it writes into m_record, so what it records stays for the
    // destructor's clean-up.
    const bool completed = InstallEngine(job, m_record, *this).run();
    if (installLog)
        installLog->installEnded(completed ? InstallLog::Completed : InstallLog::Failed);
    return completed;
}

void InstallerWizard::btnStop_clicked()
{
    const Dialogs::StandardButton answer = Dialogs::question(
        this, tr("Confirmation"),
        tr("Do you really want to terminate installation?\n\nNote, that all installed files will be deleted."),
        Dialogs::Yes | Dialogs::No);
    // Any answer but Yes leaves the install running and the flag untouched.
    if (answer != Dialogs::Yes)
        return;
    // The flag is only set here; the engine polls it through abortRequested.
    m_abortRequested = true;
    addLogEntry(tr("Aborting installation..."));
}

void InstallerWizard::closeEvent(QCloseEvent *event)
{
    // While the window is disabled or the engine runs, closing is refused; otherwise closing acts
    // like Cancel through reject.
    if (!isEnabled() || !installIdle) {
        event->ignore();
        return;
    }
    event->accept();
    reject();
}
