#include "licensepage.h"

#include "installerwizard.h"

#include <QLabel>
#include <QRadioButton>
#include <QTextEdit>
#include <QVBoxLayout>

LicensePage::LicensePage(InstallerWizard *wizard)
    : QWizardPage(wizard)
{
    setTitle(tr("License Agreement"));
    setSubTitle(tr("Please read the following important information before continuing."));

    auto *labelRead = new QLabel(tr("Please read the following License Agreement. You must accept the terms of this agreement before continuing with the installation."), this);
    labelRead->setWordWrap(true);
    textAgreement = new QTextEdit(this);
    textAgreement->setObjectName(QStringLiteral("textAgreement"));
    textAgreement->setReadOnly(true);
    textAgreement->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    radioAccept = new QRadioButton(tr("I accept the agreement"), this);
    radioAccept->setObjectName(QStringLiteral("radioAccept"));
    radioDecline = new QRadioButton(tr("I do not accept the agreement"), this);
    radioDecline->setObjectName(QStringLiteral("radioDecline"));
    // Decline starts checked, so a newly built page is incomplete and Next stays disabled until
    // accept is chosen.
    radioDecline->setChecked(true);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(labelRead);
    layout->addWidget(textAgreement);
    layout->addWidget(radioAccept);
    layout->addWidget(radioDecline);

    // Only clicked is connected, and setChecked called from code emits no clicked signal, so
    // checking a button from code emits no completeChanged.
    connect(radioAccept, &QRadioButton::clicked, this, &LicensePage::radioChanged);
    connect(radioDecline, &QRadioButton::clicked, this, &LicensePage::radioChanged);
}

bool LicensePage::isComplete() const
{
    return radioAccept->isChecked();
}

// The argument is ignored because isComplete reads the buttons' state itself.
void LicensePage::radioChanged(bool)
{
    emit completeChanged();
}
