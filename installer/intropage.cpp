#include "intropage.h"

#include "installerwizard.h"

#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

IntroPage::IntroPage(InstallerWizard *wizard)
    : QWizardPage(wizard)
{
    setTitle(tr("Welcome to the Sarvok Instruments Library Setup Wizard"));
    setPixmap(QWizard::WatermarkPixmap, QPixmap(QStringLiteral(":/images/watermark.bmp")));

    auto *labelQuit = new QLabel(tr("Please quit all sequencers, PXO utilities and other audio software before continuing."), this);
    labelQuit->setWordWrap(true);
    auto *labelHeading = new QLabel(tr("<b>The following components will be installed:</b>"), this);
    // Wrapped, as the next one: the window has a fixed size, and fonts and
    // translations vary in width.
    labelHeading->setWordWrap(true);
    // Replaced by the package's product name when the package gives one.
    labelComponents = new QLabel(QStringLiteral("Components"), this);
    labelComponents->setObjectName(QStringLiteral("labelComponents"));
    labelComponents->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    labelComponents->setAlignment(Qt::AlignLeft);
    labelComponents->setIndent(8);
    auto *labelNext = new QLabel(tr("Press <b>Next</b> to continue the installation"), this);
    labelNext->setWordWrap(true);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(labelQuit);
    layout->addWidget(labelHeading);
    layout->addWidget(labelComponents);
    layout->addWidget(labelNext);
}
