/*
 * Builds the wizard page where the user picks either an existing content folder from a list or a
 * new folder typed or browsed, and turns that choice into the wizard's destination. reloadDirs
 * fills the list from stored settings and chooses which entry to preselect; with an empty list it
 * switches to the new-folder field and prefills a path. validatePage gives the choice to
 * DestinationCheck and copies its destination and created folders into the wizard even when the
 * check fails. It then asks about free space, remembers the destination and emits status with a
 * summary. After the files are in place, addInstallPath registers the destination and queues the
 * progress page's finishInstall.
 */
#include "destinationpage.h"

#include "contentfolders.h"
#include "contentsettings.h"
#include "destinationcheck.h"
#include "dialogs.h"
#include "installerwizard.h"
#include "installregistration.h"
#include "platform.h"
#include "progresspage.h"
#include "wscantool.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

// isRoomPack lowercases only the package type before comparing, so this value has to stay all
// lowercase for any capitalisation of the type to match.
const QString RoomPackType = QStringLiteral("orvikroompack");

} // namespace

// The list starts empty and is filled by reloadDirs; the constructor only builds and lays out the
// widgets and wires the buttons.
DestinationPage::DestinationPage(InstallerWizard *wizard)
    : QWizardPage(wizard)
    , m_wizard(wizard)
{
    setTitle(tr("Select Destination Location"));
    setSubTitle(tr("Where should the library files be installed?"));

    labelIcon = new QLabel(this);
    labelIcon->setObjectName(QStringLiteral("labelIcon"));
    labelIcon->setPixmap(QPixmap(QStringLiteral(":/images/folder.png")));
    labelIntro = new QLabel(tr("Setup will install the module files in the following folder."), this);
    labelIntro->setObjectName(QStringLiteral("labelIntro"));
    labelIntro->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    labelIntro->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *labelContinue = new QLabel(tr("To continue, click Next. If you would like to select a different folder, browse the list of content folders or enter a new folder name."), this);
    labelContinue->setWordWrap(true);
    radioExisting = new QRadioButton(tr("&Existing content folder"), this);
    radioExisting->setObjectName(QStringLiteral("radioExisting"));
    radioExisting->setChecked(true);
    comboDirs = new QComboBox(this);
    comboDirs->setObjectName(QStringLiteral("comboDirs"));
    comboDirs->setEditable(false);
    comboDirs->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    btnScantool = new QPushButton(tr("&Manage..."), this);
    btnScantool->setObjectName(QStringLiteral("btnScantool"));
    radioNew = new QRadioButton(tr("New &folder"), this);
    radioNew->setObjectName(QStringLiteral("radioNew"));
    leFolder = new QLineEdit(this);
    leFolder->setObjectName(QStringLiteral("leFolder"));
    leFolder->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    btnBrowse = new QPushButton(tr("B&rowse..."), this);
    btnBrowse->setObjectName(QStringLiteral("btnBrowse"));
    labelSpace = new QLabel(tr("Space information"), this);
    labelSpace->setObjectName(QStringLiteral("labelSpace"));
    labelSpace->setWordWrap(true);

    auto *rowIntro = new QHBoxLayout;
    rowIntro->addWidget(labelIcon);
    rowIntro->addWidget(labelIntro);
    auto *rowExisting = new QHBoxLayout;
    // The fixed spacer indents the list and its button under their radio button; rowNew uses the
    // same indent.
    rowExisting->addItem(new QSpacerItem(20, 21, QSizePolicy::Fixed, QSizePolicy::Fixed));
    rowExisting->addWidget(comboDirs);
    rowExisting->addWidget(btnScantool);
    auto *rowNew = new QHBoxLayout;
    rowNew->addItem(new QSpacerItem(20, 21, QSizePolicy::Fixed, QSizePolicy::Fixed));
    rowNew->addWidget(leFolder);
    rowNew->addWidget(btnBrowse);

    auto *layout = new QVBoxLayout(this);
    // The window has a fixed size; keep the rows close so that the longer
    // (translated, or three-line) texts below still fit.
    layout->setSpacing(2);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(rowIntro);
    layout->addWidget(labelContinue);
    layout->addWidget(radioExisting);
    layout->addLayout(rowExisting);
    layout->addItem(new QSpacerItem(16, 16, QSizePolicy::Fixed, QSizePolicy::Fixed));
    layout->addWidget(radioNew);
    layout->addLayout(rowNew);
    // This expanding spacer takes all spare height, which keeps labelSpace at the bottom of the
    // page.
    layout->addItem(new QSpacerItem(16, 16, QSizePolicy::Expanding, QSizePolicy::Expanding));
    layout->addWidget(labelSpace);

    // Both radios are connected because checking one unchecks the other and each emits toggled;
    // radioChanged only reads the checked state, so the second call changes nothing.
    connect(radioExisting, &QRadioButton::toggled, this, &DestinationPage::radioChanged);
    connect(radioNew, &QRadioButton::toggled, this, &DestinationPage::radioChanged);
    connect(btnScantool, &QPushButton::clicked, this, &DestinationPage::btnScantool_clicked);
    connect(btnBrowse, &QPushButton::clicked, this, &DestinationPage::btnBrowse_clicked);
    // radioExisting starts checked, so this enables the list and disables the folder field and
    // Browse.
    radioChanged();
}

InstallerWizard *DestinationPage::installer() const
{
    // Not parent(): the wizard moves its pages into a frame of its own.
    return m_wizard;
}

bool DestinationPage::isRoomPack() const
{
    return m_packageType.toLower() == RoomPackType;
}

QString DestinationPage::sizeText(double megabytes)
{
    return DestinationCheck::sizeText(megabytes);
}

void DestinationPage::setInstalledSize(int megabytes)
{
    m_installedSize = megabytes;
    if (megabytes < 1) {
        labelSpace->setText(tr("Warning: Installation package does not contain information about installed product size.\nPlease ensure that you have enough disk space to install this package."));
    } else {
        labelSpace->setText(tr("At least %1 of free disk space is required").arg(sizeText(megabytes)));
    }
}

void DestinationPage::setPackageType(const QString &type)
{
    m_packageType = type;
    // For room packs reloadDirs builds its list from per-application values, not from
    // ContentFolders, so Manage is switched off; it is switched on again when a later type is not
    // a room pack.
    btnScantool->setEnabled(!isRoomPack());
}

void DestinationPage::setComponentText(const QString &text)
{
    m_componentText = text;
}

// Rebuilds the list and keeps the current entry when it is still listed. On the first fill the
// list is still empty, so it falls back to the last install folder saved in the frontend store.
void DestinationPage::reloadDirs()
{
    QStringList dirs;
    if (isRoomPack()) {
        // The fallback folder is created when missing so that the list always holds at least one
        // folder that exists.
        const QString fallback = QDir::toNativeSeparators(
            Platform::specialFolder(Platform::SpecialFolder::CommonAppData)
            + QStringLiteral("/PXO/Sarvok Orvik Pro"));
        if (!QFileInfo(fallback).isDir())
            QDir().mkpath(fallback);
        // Reads one folder from another application's user store and falls back to the shared
        // folder when the key is absent.
        auto roomPackValue = [&](const QString &application, const QString &key) {
            Stores::UserStore s(application);
            return QDir::toNativeSeparators(s.value(key, fallback).toString());
        };
        // The first value is always listed; the others are added only when not already present.
        // When no store holds a value, all four are the fallback and the list has one entry. The
        // comparison is exact text, and every candidate already has native separators.
        dirs << roomPackValue(QStringLiteral("Sarvok Orvik Pro"), QStringLiteral("orvik/roompackFolder"));
        for (const QString &candidate : { roomPackValue(QStringLiteral("Sarvok Rodedode Pro"), QStringLiteral("orvik/roompackFolder")),
                                          roomPackValue(QStringLiteral("Sarvok Orvik"), QStringLiteral("DataFolder")),
                                          fallback }) {
            if (!dirs.contains(candidate))
                dirs << candidate;
        }
    } else {
        Stores::UserStore s(Stores::dirs());
        dirs = ContentFolders::storedFolders(s);
    }
    // Native separators let the entries compare equal to the list's own texts and to the saved
    // values below.
    for (QString &dir : dirs)
        dir = QDir::toNativeSeparators(dir);

    // This is read before clear(), so after a round trip through Manage the same folder is
    // selected again if it is still listed.
    const QString remembered = comboDirs->currentText();
    comboDirs->clear();
    comboDirs->addItems(dirs);
    if (!dirs.isEmpty())
        comboDirs->setCurrentIndex(0);
    if (!remembered.isEmpty()) {
        // lastIndexOf picks the later of two equal entries; an entry that is gone leaves index 0
        // selected.
        const int index = dirs.lastIndexOf(remembered);
        if (index >= 0)
            comboDirs->setCurrentIndex(index);
    } else {
        Stores::UserStore s(Stores::frontend());
        const QString last = s.value(isRoomPack() ? QStringLiteral("lastOrvikRoomPackInstallDir")
                                                  : QStringLiteral("lastInstallDir")).toString();
        if (!last.isEmpty()) {
            // Both sides go through QDir::absolutePath, so forms that differ only in separators or
            // in being relative still match. The loop does not break, so the last matching entry
            // wins.
            const QString lastAbsolute = QDir(last).absolutePath();
            for (int i = 0; i < dirs.size(); ++i) {
                if (QDir(dirs.at(i)).absolutePath() == lastAbsolute)
                    comboDirs->setCurrentIndex(i);
            }
        }
    }

    // With nothing to choose from, the new-folder radio is forced on and the existing radio is
    // disabled, so validatePage reads the typed folder.
    if (dirs.isEmpty()) {
        radioNew->setChecked(true);
        radioExisting->setEnabled(false);
    } else {
        radioExisting->setEnabled(true);
    }
    // This resyncs the widgets even when no radio changed state, for example after a radio was
    // disabled or enabled again.
    radioChanged();

    // This runs only when there is no existing folder to choose. The field is prefilled from the
    // first of three sources that gives something: one registry path, then a sibling of another
    // registry location, then a folder under Program Files.
    if (!radioExisting->isEnabled()) {
        const QString appPath = Platform::machineRegistryValue(
            QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\dornwick-Sarvok-vavadezur_is1"),
            QStringLiteral("Inno Setup: App Path")).toString().trimmed();
        const QVariant location = Platform::machineRegistryValue(
            QStringLiteral("HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{5B0E9C31-7A42-4D6E-8F13-2C9A71D4E650}"),
            QStringLiteral("InstallLocation"));
        if (!appPath.isEmpty()) {
            leFolder->setText(appPath);
        } else if (location.isValid()) {
            QString base = location.toString().trimmed();
            // A separator is needed before the appended "..\" so that the relative part does not
            // merge with the last folder name.
            if (!base.endsWith(QLatin1Char('\\')))
                base += QLatin1Char('\\');
            base += QStringLiteral("..\\dornwick-Sarvok-vavadezur");
            // Forward slashes let QFileInfo and cleanPath resolve the "..". For example, "C:\A\B"
            // becomes "C:/A/B/../<name>", which cleans to "C:/A/<name>".
            base.replace(QLatin1Char('\\'), QLatin1Char('/'));
            leFolder->setText(QDir::toNativeSeparators(
                QDir::cleanPath(QFileInfo(base).absoluteFilePath())));
        } else {
            const QString programFiles = Platform::specialFolder(Platform::SpecialFolder::ProgramFiles);
            leFolder->setText(QDir::toNativeSeparators(programFiles + QStringLiteral("/dornwick-software/dornwick-Sarvok-vavadezur")));
        }
    }
}

void DestinationPage::radioChanged()
{
    // Only the control that belongs to the checked radio is editable.
    const bool existing = radioExisting->isChecked();
    comboDirs->setEnabled(existing);
    leFolder->setEnabled(!existing);
    btnBrowse->setEnabled(!existing);
}

void DestinationPage::btnScantool_clicked()
{
    // The page stays disabled while the modal manager runs. The manager is scoped so that it is
    // destroyed before reloadDirs reads the stored folders again.
    setEnabled(false);
    {
        WScanTool manager(this);
        manager.exec();
    }
    setEnabled(true);
    reloadDirs();
}

void DestinationPage::btnBrowse_clicked()
{
    // Browsing starts at the typed folder, or at the selected list entry while the field is empty.
    const QString start = leFolder->text().isEmpty() ? comboDirs->currentText() : leFolder->text();
    const QString chosen = Dialogs::getExistingDirectory(this, tr("Select a destination folder..."), start);
    // An empty answer, as on cancel, leaves the field as it was.
    if (!chosen.isEmpty())
        leFolder->setText(QDir::toNativeSeparators(chosen));
}

bool DestinationPage::validatePage()
{
    InstallerWizard *w = installer();
    const bool existingChoice = radioExisting->isChecked();
    QString entered;
    if (existingChoice) {
        entered = comboDirs->currentText();
    } else {
        entered = leFolder->text().trimmed();
        // The trimmed text is written back, so the field shows exactly what was checked.
        leFolder->setText(entered);
    }

    DestinationCheck check;
    const DestinationCheck::Result result = check.check(entered, existingChoice, w->mediaDir);
    // These are copied before the result is tested because check() may have created folders even
    // when it fails. append keeps adding them across repeated presses of Next, so the wizard can
    // remove all of them.
    w->destinationDir = check.destinationDir();
    w->createdDirs.append(check.createdDirs());
    if (result != DestinationCheck::Passed) {
        Dialogs::warning(this, check.title(), check.text());
        // Focus goes to the field only for failures the user fixes by typing: a folder inside the
        // media, or a relative path that was typed.
        if (result == DestinationCheck::SourceFolder || (result == DestinationCheck::Relative && !existingChoice)) {
            leFolder->setFocus();
            leFolder->selectAll();
        }
        return false;
    }

    if (!check.hasSpaceFor(m_installedSize)) {
        const Dialogs::StandardButton answer = Dialogs::warning(
            this, check.spaceTitle(), check.spaceText(), Dialogs::Ok | Dialogs::Ignore);
        // Ok or closing the warning keeps the page open; only Ignore goes on with too little
        // space.
        if (answer != Dialogs::Ignore) {
            leFolder->setFocus();
            return false;
        }
    }

    // The destination is saved only once every check has passed or been ignored.
    DestinationCheck::rememberDestination(w->destinationDir, isRoomPack());

    // Each line of the component text is indented by eight spaces, and carriage returns are
    // removed. For example, "A\r\nB" becomes "        A\n        B".
    QString components = QStringLiteral("        ") + m_componentText;
    components.remove(QLatin1Char('\r'));
    components.replace(QLatin1Char('\n'), QStringLiteral("\n        "));
    const QString summary = tr("Destination location:")
        + QStringLiteral("\n        %1\n\n").arg(QDir::toNativeSeparators(w->destinationDir))
        + tr("Module size:") + QStringLiteral("\n        %1\n\n").arg(sizeText(m_installedSize))
        + tr("Installed components:") + QStringLiteral("\n%1\n").arg(components)
        + replaceNotice();
    emit status(summary);
    return true;
}

// A re-install replaces files: the ready page says so before Install is pressed.
QString DestinationPage::replaceNotice() const
{
    // Builds just enough of an InstallJob to let existingInstall read the first package entry. An
    // empty result leaves the summary without the extra block.
    const InstallerWizard *w = installer();
    InstallJob job;
    job.mediaDir = w->mediaDir;
    job.destinationDir = w->destinationDir;
    job.containerFiles = w->containerFiles;
    job.discNames = w->discNames;
    job.containerSizes = w->containerSizes;
    const InstallEngine::ExistingInstall existing = InstallEngine::existingInstall(job);
    if (existing.files == 0)
        return QString();
    return QStringLiteral("\n") + tr("Already installed:") + QStringLiteral("\n        ")
           + tr("Files already in %1: %2. Files of this package in it will be replaced.")
                 .arg(QDir::toNativeSeparators(existing.folder))
                 .arg(existing.files)
           + QStringLiteral("\n");
}

// Registers the destination with the wizard's content folders and copies each progress line into
// the install log.
void DestinationPage::addInstallPath()
{
    InstallerWizard *w = installer();
    const bool roomPack = isRoomPack();
    const QString error = InstallRegistration::registerDestination(
        w->destinationDir, w->contentDirs, roomPack,
        [w, roomPack](const QString &line) {
            w->addLogEntry(line);
            // The rescan has no measurable progress: the bar shows it is busy.
            if (!roomPack)
                w->progressPage->progressBar->setRange(0, 0);
        },
        InstallRegistration::ProgressDialog);
    // A failed registration is logged, flagged on the progress page and shown, but the install
    // still goes on to finish.
    if (!error.isEmpty()) {
        // The files are in place; only the record of where they are is missing.
        w->addLogEntry(error);
        w->progressPage->registrationFailed = true;
        Dialogs::warning(w, tr("Warning"), InstallRegistration::notRegisteredText(w->destinationDir, error));
    }
    // Queued so that finishInstall runs from the event loop after this slot has returned.
    QMetaObject::invokeMethod(w->progressPage, "finishInstall", Qt::QueuedConnection);
}
