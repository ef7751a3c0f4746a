#include "shelfwarden.h"

#include "contentsettings.h"
#include "dialogs.h"
#include "wscantool.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QTranslator>

namespace {

enum class Action { None, Migrate, SetFolderSys, SetFolder, Init, Add, Remove, Reset, Rescan };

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

bool usableFolder(const QDir &d)
{
    if (d.exists() && probeWritableFolder(d.absolutePath()))
        return true;
    Dialogs::critical(nullptr, QCoreApplication::translate("WScanTool", "Error"),
                      QCoreApplication::translate("WScanTool", "Cannot change Custom Data Folder to %1.")
                          .arg(QDir::toNativeSeparators(d.absolutePath())));
    return false;
}

void setCustomFolderSystemWide(const QDir &d)
{
    if (!usableFolder(d))
        return;
    // An existing setting wins; the given folder only fills an empty one.
    QString value;
    {
        Stores::UserStore user(Stores::dirs());
        value = user.value(Keys::customMatrixDir(), d.absolutePath()).toString();
        if (value.trimmed().isEmpty())
            value = d.absolutePath();
        user.setValue(Keys::customMatrixDir(), value);
    }
    QSettings system(QSettings::IniFormat, QSettings::SystemScope, Stores::organization(), Stores::dirs());
    if (system.isWritable())
        system.setValue(Keys::customMatrixDir(), value);
}

void setCustomFolder(const QDir &d)
{
    if (!d.exists())
        QDir().mkpath(d.absolutePath());
    if (!usableFolder(d))
        return;
    Stores::UserStore user(Stores::dirs());
    user.setValue(Keys::customMatrixDir(), d.absolutePath());
}

// Performs the action; answers whether a rescan is due at its end.
bool perform(Action action, const QStringList &args, WScanTool &tool)
{
    const QStringList folders = args.mid(1);
    switch (action) {
    case Action::Migrate:
        migrateSettings();
        tool.refreshList();
        return true;
    case Action::SetFolderSys:
        setCustomFolderSystemWide(joinedFolder(args));
        return false;
    case Action::SetFolder:
        setCustomFolder(joinedFolder(args));
        return false;
    case Action::Init:
    case Action::Rescan:
        return true;
    case Action::Add:
        for (const QString &f : folders)
            tool.addDir(f);
        break;
    case Action::Remove:
        for (const QString &f : folders)
            tool.removeDir(f);
        break;
    case Action::Reset:
        tool.resetAll();
        for (const QString &f : folders)
            tool.addDir(f);
        break;
    case Action::None:
        return false;
    }
    tool.saveSettings();
    tool.refreshList();
    return true;
}

} // namespace

int shelfwardenMain(int &argc, char **argv)
{
    QApplication app(argc, argv);
    // Before any store is opened: QSettings would abort on a forged value.
    Stores::repairStores();

    QTranslator qtTranslator;
    if (qtTranslator.load(QStringLiteral(":/qt_de.qm")))
        app.installTranslator(&qtTranslator);
    QTranslator ownTranslator;
    if (ownTranslator.load(QStringLiteral(":/stowkit_de.qm")))
        app.installTranslator(&ownTranslator);

    writeManagerPathFile();

    // Declared after the application, so destroyed before it: its destructor
    // may still rescan (with a progress dialog) and store settings.
    WScanTool tool(nullptr);

    {
        Stores::UserStore frontend(Stores::frontend());
        if (!frontend.isWritable()) {
            Dialogs::information(nullptr, QCoreApplication::translate("WScanTool", "Information"),
                                 QCoreApplication::translate("WScanTool", "Administrator account is required to run Shelfwarden."));
            return 0;
        }
        frontend.setValue(Keys::managerPath(),
                          QFileInfo(QCoreApplication::applicationFilePath()).absoluteFilePath());
    }

    // argv as the application left it (Qt's own options removed), in the
    // system's 8-bit encoding, as file names arrive on this system.
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));

    const Action action = args.isEmpty() ? Action::None : actionFor(args.constFirst());
    if (action != Action::None) {
        if (perform(action, args, tool))
            tool.rescan();
        return 0;
    }

    tool.show();
    app.setQuitOnLastWindowClosed(true);
    return app.exec();
}
