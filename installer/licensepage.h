#ifndef LICENSEPAGE_H
#define LICENSEPAGE_H

#include <QWizardPage>

class QRadioButton;
class QTextEdit;
class InstallerWizard;

// Page 1: the agreement text. Next stays disabled until the user accepts it.
class LicensePage : public QWizardPage
{
    Q_OBJECT

public:
    explicit LicensePage(InstallerWizard *wizard);

    bool isComplete() const override;

    QTextEdit *textAgreement = nullptr;
    QRadioButton *radioAccept = nullptr;
    QRadioButton *radioDecline = nullptr;

public slots:
    void radioChanged(bool checked);
};

#endif // LICENSEPAGE_H
