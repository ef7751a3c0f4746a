#ifndef DESTINATIONPAGE_H
#define DESTINATIONPAGE_H

#include <QWizardPage>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class InstallerWizard;

// Page 2: an existing content folder or a new folder, checked when the user
// presses Next; registers the destination after a completed install.
class DestinationPage : public QWizardPage
{
    Q_OBJECT

public:
    explicit DestinationPage(InstallerWizard *wizard);

    void setInstalledSize(int megabytes);
    void setPackageType(const QString &type);
    void setComponentText(const QString &text);

    // "750.00 MB", "1.50 GB": one gigabyte is 1000 megabytes here.
    static QString sizeText(double megabytes);

    QLabel *labelIcon = nullptr;
    QLabel *labelIntro = nullptr;
    QLabel *labelSpace = nullptr;
    QLineEdit *leFolder = nullptr;
    QComboBox *comboDirs = nullptr;
    QRadioButton *radioExisting = nullptr;
    QRadioButton *radioNew = nullptr;
    QPushButton *btnScantool = nullptr;
    QPushButton *btnBrowse = nullptr;

signals:
    void status(const QString &summary);

public slots:
    void reloadDirs();
    void radioChanged();
    void btnScantool_clicked();
    void btnBrowse_clicked();
    void addInstallPath();
    bool validatePage() override;

private:
    InstallerWizard *installer() const;
    QString replaceNotice() const;
    bool isRoomPack() const;
    // Creates every missing folder of an absolute path and gives its
    // canonical path (empty when no part of the path exists); false when a
    // level cannot be made.

    InstallerWizard *m_wizard;
    QString m_packageType;
    QString m_componentText;
    int m_installedSize = 0;
};

#endif // DESTINATIONPAGE_H
