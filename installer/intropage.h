#ifndef INTROPAGE_H
#define INTROPAGE_H

#include <QWizardPage>

class QLabel;
class InstallerWizard;

// Page 0: the welcome text and the components the package installs.
class IntroPage : public QWizardPage
{
    Q_OBJECT

public:
    explicit IntroPage(InstallerWizard *wizard);

    QLabel *labelComponents = nullptr;
};

#endif // INTROPAGE_H
