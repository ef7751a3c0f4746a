/*
 * Start-up helpers for the wizard path: installTranslations, then locatePackageInfo to find a
 * readable package.info, then installFrom to read and dispatch it. Content beginning with SUBDIR
 * goes to the multi-folder install together with its tail. Any other content is loaded into the
 * wizard, whose event loop runs until it closes.
 */
#include "startup.h"

#include "dialogs.h"
#include "installerwizard.h"
#include "multiinstall.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTranslator>

void Startup::installTranslations(QCoreApplication &app)
{
    for (const char *catalogue : { ":/qt_de.qm", ":/stowkit_de.qm" }) {
        // The translator is parented to the application, so one that loads lives as long as the
        // application; one that fails to load is deleted at once rather than left attached.
        auto *translator = new QTranslator(&app);
        if (translator->load(QLatin1String(catalogue)))
            app.installTranslator(translator);
        else
            delete translator;
    }
}

QString Startup::locatePackageInfo(const QString &programDir)
{
    QString name = programDir + QStringLiteral("/package.info");
    // The hint appears only once, and only when the file is not beside the program; the loop below
    // asks again without repeating it.
    if (!QFile::exists(name)) {
        Dialogs::information(nullptr, tr("Setup"),
                             tr("<style type=\"text/css\">P {font-weight: normal; font-size: 11px;}</style><P>Please locate <i>package.info</i> file on dornwick Sarvok Vavadezur DVD</P>"));
    }
    while (!QFile::exists(name)) {
        // The missing path is offered as the dialog's starting point; cancelling gives an empty
        // name, which ends the search with an empty result.
        name = Dialogs::getOpenFileName(nullptr, tr("Select package.info file from the installation media..."),
                                        name, tr("package.info (*.info)"));
        if (name.isEmpty())
            return QString();
    }
    // Existing is not enough: a file that cannot be opened is refused here with a message, so the
    // caller only has to test for an empty name.
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly)) {
        Dialogs::critical(nullptr, tr("Setup"), tr("Cannot open package.info file"));
        return QString();
    }
    file.close();
    return name;
}

QByteArray Startup::multiFolderTail(const QByteArray &content)
{
    // For content "SUBDIR\nA\nB" the scan stops at index 6, and the tail is "\nA\nB", with the
    // line feed kept.
    for (int i = 0; i < content.size(); ++i) {
        if (content.at(i) == '\n' || content.at(i) == '\0')
            return content.mid(i);
    }
    return QByteArray();
}

int Startup::installFrom(const QString &located)
{
    QFile file(located);
    if (!file.open(QIODevice::ReadOnly)) {
        Dialogs::critical(nullptr, tr("Error opening file"), tr("Could not open file %1. File in use?").arg(located));
        return 0;
    }
    const QByteArray content = file.readAll();
    file.close();

    // Both branches return 0, and open failures are reported only through dialogs.
    if (content.startsWith("SUBDIR")) {
        runMultiFolderInstall(located, multiFolderTail(content));
        return 0;
    }

    InstallerWizard wizard;
    wizard.mediaDir = QFileInfo(located).absolutePath();
    // The wizard is shown and the event loop runs only when loadPackage accepts the content;
    // otherwise the function returns without opening any window.
    if (wizard.loadPackage(content)) {
        wizard.show();
        QApplication::exec();
    }
    return 0;
}
