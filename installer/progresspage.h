#ifndef PROGRESSPAGE_H
#define PROGRESSPAGE_H

#include <QWizardPage>

class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class InstallerWizard;

// Page 4: runs the install once it is shown, then shows how it ended.
class ProgressPage : public QWizardPage
{
    Q_OBJECT

public:
    explicit ProgressPage(InstallerWizard *wizard);

    void initializePage() override;
    // Finish stays disabled until the install has completed.
    bool isComplete() const override;

    QLabel *labelStatus = nullptr;
    QProgressBar *progressBar = nullptr;
    QPushButton *btnStop = nullptr;
    QLabel *labelTime = nullptr;
    QListWidget *listLog = nullptr;
    // Set when the installed folder could not be recorded in the settings.
    bool registrationFailed = false;

public slots:
    virtual void runInstall();
    void finishInstall();

private:
    InstallerWizard *installer() const;

    InstallerWizard *m_wizard;
    bool m_completed = false;
};

#endif // PROGRESSPAGE_H
