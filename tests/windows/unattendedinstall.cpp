// unattendedinstall PACKAGE_INFO DESTINATION
// The end-to-end test's stand-in for a silent Stowmaster: the installer's own
// unattended path (what a multi-folder install does for every package it
// installs), started like Stowmaster starts. A dialog that would ask the user
// is answered with its default and written to stderr, so the test sees it.
// Exit code 0 when the install completed.

#include "contentsettings.h"
#include "dialogs.h"
#include "multiinstall.h"
#include "rawfileenginehandler.h"
#include "startup.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: unattendedinstall PACKAGE_INFO DESTINATION\n");
        return 2;
    }
    Stores::repairStores();
    Startup::installTranslations(app);
    RawFileEngineHandler mediaPaths;

    int asked = 0;
    Dialogs::setResponder([&asked](const Dialogs::Call &call) {
        ++asked;
        std::fprintf(stderr, "dialog: %s: %s\n", qPrintable(call.title), qPrintable(call.text));
        Dialogs::Answer answer;
        answer.button = call.defaultButton != Dialogs::NoButton ? call.defaultButton : Dialogs::Ok;
        return answer;
    });
    const bool installed = installOnePackage(args.at(1), args.at(2));
    std::fprintf(stderr, "%s, %d dialog(s)\n", installed ? "installed" : "not installed", asked);
    return installed ? 0 : 1;
}
