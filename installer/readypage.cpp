/*
 * Builds the page shown before the install starts: a fixed instruction line, plus a text area that
 * setStatusText fills with plain text.
 */
#include "readypage.h"

#include "installerwizard.h"

#include <QLabel>
#include <QTextBrowser>
#include <QVBoxLayout>

ReadyPage::ReadyPage(InstallerWizard *wizard)
    : QWizardPage(wizard)
{
    setTitle(tr("Ready to Install"));
    setSubTitle(tr("Setup is now ready to begin installing library content on your computer."));
    // Only this page's Next button reads Install; the other pages keep the default text.
    setButtonText(QWizard::NextButton, tr("Install"));

    auto *labelClick = new QLabel(tr("Click install to continue with the installation, or click Back if you want to review or change any settings."), this);
    labelClick->setWordWrap(true);
    textStatus = new QTextBrowser(this);
    textStatus->setObjectName(QStringLiteral("textStatus"));
    textStatus->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(labelClick);
    layout->addWidget(textStatus);
}

void ReadyPage::setStatusText(const QString &text)
{
    // Plain text: the summary carries folder names, which must never be read as markup.
    textStatus->setPlainText(text);
}
