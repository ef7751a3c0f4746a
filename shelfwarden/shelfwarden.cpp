#include "shelfwarden.h"

#include "console.h"
#include "contentfolders.h"
#include "contentsettings.h"
#include "dialogs.h"
#include "wscantool.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QTranslator>

#include <cstdio>

namespace {

enum class Action { None, Migrate, SetFolderSys, SetFolder, Init, Add, Remove, Reset, Rescan };

// Exit codes of a command-line run.
enum ExitCode { Done = 0, Failed = 1, Refused = 2 };

void print(FILE *stream, const QString &text)
{
    Platform::writeText(stream, text);
}

bool isHelpWord(const QString &word)
{
    return word == QLatin1String("--help") || word == QLatin1String("-h") || word == QLatin1String("/?");
}

void printHelp()
{
    print(stdout, QCoreApplication::translate("Shelfwarden",
        "Usage: shelfwarden [ACTION [FOLDER...]]\n"
        "Without an action the manager window opens. An action changes the content-folder\n"
        "settings without it and rescans the listed folders at its end. Actions may be\n"
        "written with \"-\" or \"/\", in upper or lower case:\n"
        "  -add FOLDER...        add existing folders, each given with its full path\n"
        "  -remove FOLDER...     remove listed folders (also -del)\n"
        "  -reset [FOLDER...]    empty the list, then add the folders given\n"
        "  -rescan               rescan the listed folders\n"
        "  -init                 only rescan (also -exit)\n"
        "  -migrate              copy the settings of earlier versions, then rescan\n"
        "  -setfolder FOLDER     set the custom data folder, creating it if needed (also -setdir)\n"
        "  -setfoldersys FOLDER  set the custom data folder if none is set, and copy it to the\n"
        "                        settings of all users (also -setdirsys)\n"
        "  -h, --help, /?        print this help\n"
        "Exit codes: 0 done, 1 failed (the reason goes to standard error),\n"
        "2 a folder was refused.\n"));
}

// A failure is shown in a message box and, for scripts, on standard error.
int failWith(ExitCode code, const QString &text)
{
    print(stderr, QStringLiteral("shelfwarden: %1\n").arg(text));
    Dialogs::critical(nullptr, QCoreApplication::translate("WScanTool", "Error"), text);
    return code;
}

// A folder that the list should not hold: one that is not there, or that
// would name another folder from another working folder.
QString refusedFolder(const QString &folder)
{
    const QString shown = QDir::toNativeSeparators(folder);
    if (QDir::isRelativePath(folder))
        return QCoreApplication::translate("WScanTool", "Cannot add %1: give the folder with its full path.").arg(shown);
    if (!QFileInfo(folder).isDir())
        return QCoreApplication::translate("WScanTool", "Cannot add %1: there is no such folder.").arg(shown);
    return QString();
}


Action actionFor(const QString &word)
{
    // Lower case first, then exact: "-RESET" works, "--reset" and "reset" do not.
    const QString w = word.toLower();
    const struct {
        Action action;
        std::initializer_list<const char *> words;
    } table[] = {
        {Action::Migrate, {"/migrate", "-migrate"}},
        {Action::SetFolderSys, {"/setfoldersys", "-setfoldersys", "/setdirsys", "-setdirsys"}},
        {Action::SetFolder, {"/setfolder", "-setfolder", "/setdir", "-setdir"}},
        {Action::Init, {"/init", "-init", "/exit", "-exit"}},
        {Action::Add, {"/add", "-add"}},
        {Action::Remove, {"/remove", "/del", "-remove", "-del"}},
        {Action::Reset, {"/reset", "-reset"}},
        {Action::Rescan, {"/rescan", "-rescan"}},
    };
    for (const auto &row : table) {
        for (const char *candidate : row.words) {
            if (w == QLatin1String(candidate))
                return row.action;
        }
    }
    return Action::None;
}

// The folder of a set-folder action: every argument after the first, joined
// by single spaces, so that a path with spaces may be given unquoted.
QDir joinedFolder(const QStringList &args)
{
    return QDir(args.mid(1).join(QLatin1Char(' ')).trimmed());
}

QString usableFolderProblem(const QDir &d)
{
    if (d.exists() && probeWritableFolder(d.absolutePath()))
        return QString();
    return QCoreApplication::translate("WScanTool", "Cannot change Custom Data Folder to %1.").arg(QDir::toNativeSeparators(d.absolutePath()));
}

// Answers the message of a failure, or an empty string.
QString setCustomFolderSystemWide(const QDir &d)
{
    const QString problem = usableFolderProblem(d);
    if (!problem.isEmpty())
        return problem;
    // An existing setting wins; the given folder only fills an empty one.
    QString value;
    QString error;
    {
        Stores::UserStore user(Stores::dirs());
        value = user.value(Keys::customMatrixDir(), d.absolutePath()).toString();
        if (value.trimmed().isEmpty())
            value = d.absolutePath();
        user.setValue(Keys::customMatrixDir(), value);
        Stores::commit(user, &error);
    }
    QSettings system(QSettings::IniFormat, QSettings::SystemScope, Stores::organization(), Stores::dirs());
    if (system.isWritable()) {
        system.setValue(Keys::customMatrixDir(), value);
        Stores::commit(system, &error);
    }
    return error;
}

QString setCustomFolder(const QDir &d)
{
    if (!d.exists())
        QDir().mkpath(d.absolutePath());
    const QString problem = usableFolderProblem(d);
    if (!problem.isEmpty())
        return problem;
    Stores::UserStore user(Stores::dirs());
    user.setValue(Keys::customMatrixDir(), d.absolutePath());
    QString error;
    Stores::commit(user, &error);
    return error;
}

struct Outcome
{
    ExitCode code = Done;
    QString message; // why it failed
    bool rescan = true; // whether the action ends with a rescan
};

Outcome failure(ExitCode code, const QString &message)
{
    return Outcome{code, message, false};
}

// Done, without the rescan at the end (the session still does the one it owes).
Outcome doneWithoutRescan()
{
    return Outcome{Done, QString(), false};
}

Outcome perform(Action action, const QStringList &args, ContentFolders &folders)
{
    const QStringList given = args.mid(1);
    switch (action) {
    case Action::Migrate:
        migrateSettings();
        folders.sortAndCount();
        return Outcome();
    case Action::SetFolderSys: {
        const QString error = setCustomFolderSystemWide(joinedFolder(args));
        return error.isEmpty() ? doneWithoutRescan() : failure(Failed, error);
    }
    case Action::SetFolder: {
        const QString error = setCustomFolder(joinedFolder(args));
        return error.isEmpty() ? doneWithoutRescan() : failure(Failed, error);
    }
    case Action::Init:
    case Action::Rescan:
        return Outcome();
    case Action::Add:
    case Action::Reset:
        // All or nothing: a refused folder leaves the list as it was.
        for (const QString &f : given) {
            const QString refused = refusedFolder(f);
            if (!refused.isEmpty())
                return failure(Refused, refused);
        }
        if (action == Action::Reset && !folders.resetAll())
            return failure(Failed, folders.errorString());
        for (const QString &f : given)
            folders.addDir(f);
        break;
    case Action::Remove:
        for (const QString &f : given)
            folders.removeDir(f);
        break;
    case Action::None:
        return doneWithoutRescan();
    }
    const bool saved = folders.saveSettings();
    folders.sortAndCount();
    if (!saved)
        return failure(Failed, folders.errorString());
    return Outcome();
}

// The "pxofrontend" store must take the program's path; a user who cannot
// write it is told so.
Outcome recordProgramPath()
{
    Stores::UserStore frontend(Stores::frontend());
    if (!frontend.isWritable())
        return failure(Failed, QCoreApplication::translate("WScanTool", "Administrator account is required to run Shelfwarden."));
    frontend.setValue(Keys::managerPath(),
                      QFileInfo(QCoreApplication::applicationFilePath()).absoluteFilePath());
    QString error;
    if (!Stores::commit(frontend, &error))
        return failure(Failed, error);
    return Outcome();
}

void refuseToRun(const Outcome &o)
{
    // This one is a notice in an information box, not an error.
    print(stderr, QStringLiteral("shelfwarden: %1\n").arg(o.message));
    Dialogs::information(nullptr, QCoreApplication::translate("WScanTool", "Information"), o.message);
}

// One action on the stores, without a window: only progress and message
// dialogs appear. The session ends as a window's life would: with the rescan
// it still owes, the cache limit and the trim of the cache. Every failure is
// told and ends the run with a code other than 0.
int runAction(Action action, const QStringList &args)
{
    ContentFolders folders;
    QStringList errors;
    if (!folders.beginSession())
        errors.append(folders.errorString());

    const Outcome start = recordProgramPath();
    Outcome outcome = start;
    if (start.code == Done)
        outcome = perform(action, args, folders);
    if (outcome.code == Done && outcome.rescan && !rescanWithProgress(folders, nullptr))
        errors.append(folders.errorString());
    if (folders.isRescanPending() && !rescanWithProgress(folders, nullptr))
        errors.append(folders.errorString());
    if (!folders.endSession())
        errors.append(folders.errorString());

    if (start.code != Done) {
        refuseToRun(start);
        return start.code;
    }
    if (outcome.code != Done)
        return failWith(outcome.code, outcome.message);
    errors.removeDuplicates();
    errors.removeAll(QString());
    if (!errors.isEmpty())
        return failWith(Failed, errors.join(QLatin1Char('\n')));
    return Done;
}

int runWindow(QApplication &app)
{
    // Destroyed before the application: its destructor may still rescan
    // (with a progress dialog) and store settings.
    WScanTool tool(nullptr);
    const Outcome start = recordProgramPath();
    if (start.code != Done) {
        refuseToRun(start);
        return start.code;
    }
    tool.show();
    app.setQuitOnLastWindowClosed(true);
    return app.exec();
}

} // namespace

int shelfwardenMain(int &argc, char **argv)
{
    QApplication app(argc, argv);

    QTranslator qtTranslator;
    if (qtTranslator.load(QStringLiteral(":/qt_de.qm")))
        app.installTranslator(&qtTranslator);
    QTranslator ownTranslator;
    if (ownTranslator.load(QStringLiteral(":/stowkit_de.qm")))
        app.installTranslator(&ownTranslator);

    // argv as the application left it (Qt's own options removed), in the
    // system's 8-bit encoding, as file names arrive on this system.
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));

    // Asking for help touches no store and opens no window.
    if (!args.isEmpty() && isHelpWord(args.constFirst())) {
        printHelp();
        return Done;
    }

    // Before any store is opened: QSettings would abort on a forged value.
    Stores::repairStores();
    writeManagerPathFile();

    const Action action = args.isEmpty() ? Action::None : actionFor(args.constFirst());
    if (action != Action::None)
        return runAction(action, args);
    return runWindow(app);
}
