#ifndef READYPAGE_H
#define READYPAGE_H

#include <QWizardPage>

class QTextBrowser;
class InstallerWizard;

// Page 3: the summary of the destination check, and the Install button.
class ReadyPage : public QWizardPage
{
    Q_OBJECT

public:
    explicit ReadyPage(InstallerWizard *wizard);

    QTextBrowser *textStatus = nullptr;

public slots:
    void setStatusText(const QString &text);
};

#endif // READYPAGE_H
