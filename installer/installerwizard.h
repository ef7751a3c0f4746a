#ifndef INSTALLERWIZARD_H
#define INSTALLERWIZARD_H

#include "installengine.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QWizard>

class IntroPage;
class LicensePage;
class DestinationPage;
class ReadyPage;
class ProgressPage;

// Stowmaster's main window: five pages in a fixed order, the loaded package
// description, and the lists the install engine fills. The engine runs in the
// GUI thread through the InstallHost side of this class.
class InstallerWizard : public QWizard, public InstallHost
{
    Q_OBJECT

public:
    enum PageId { IntroPageId = 0, LicensePageId, DestinationPageId, ReadyPageId, ProgressPageId };

    explicit InstallerWizard(QWidget *parent = nullptr);
    ~InstallerWizard() override;

    // Turns the bytes of package.info into the members below and fills the
    // pages; false when the package is refused (loadStatus tells why).
    bool loadPackage(const QByteArray &fileContent);

    // Places this wizard in a multi-folder run: the title names the package's
    // place in it, and the closing texts say what comes next.
    void setPackagePosition(int number, int count);
    bool morePackagesFollow() const { return packageNumber < packageCount; }

    // InstallHost
    Dialogs::StandardButton critical(const QString &title, const QString &text,
                                     Dialogs::StandardButtons buttons) override;
    QString getText(const QString &title, const QString &label, const QString &text, bool *ok) override;
    void confirmStop() override;
    bool abortRequested() const override;
    void setAbortRequested() override;
    void processEvents() override;
    void beginRun() override;
    void setProgressRange(int minimum, int maximum) override;
    int progressValue() const override;
    int progressMaximum() const override;
    void setProgressValue(int value) override;
    QString timeText() const override;
    void setTimeText(const QString &text) override;
    qint64 workClockMs() const override;

    // Unattended mode: no loader messages, and a completed install ends the
    // caller's event loop with 10.
    bool quietLoad = false;
    // 0, or -1 (description incomplete) / -2 (newer installer needed) after a refused load.
    int loadStatus = 0;
    // False while the engine runs; the window refuses to close then.
    bool installIdle = true;
    // 1-based place in a multi-folder run of packageCount packages; 0 of 0 alone.
    int packageNumber = 0;
    int packageCount = 0;

    QString mediaDir;
    QString destinationDir;

    QString packageTitle;
    QString productName;
    int installedSizeMB = 0;
    QString agreementText;
    QStringList discNames;
    QStringList containerFiles;
    QList<qint64> containerSizes;
    QVariantMap extraProperties;
    QString packageType;

private:
    InstallRecord m_record;
    bool m_abortRequested = false;

public:
    // What the engine records; kept for the wizard's whole life.
    InstallRecord &installRecord() { return m_record; }
    QStringList &installedFiles;
    QStringList &createdDirs;
    QStringList &contentDirs;
    QHash<QString, bool> &contentDirSeen;

    IntroPage *introPage = nullptr;
    LicensePage *licensePage = nullptr;
    DestinationPage *destinationPage = nullptr;
    ReadyPage *readyPage = nullptr;
    ProgressPage *progressPage = nullptr;

public slots:
    void addLogEntry(const QString &text) override;
    bool doInstall();
    void btnStop_clicked();

protected:
    void closeEvent(QCloseEvent *event) override;
};

#endif // INSTALLERWIZARD_H
