// Shelfwarden as the tests run it: the real start-up and actions, with every
// dialog logged and answered with OK, the system-scope stores moved into the
// test's folder, and a shown window closed after a while.
//
//   SHELFWARDEN_TEST_ROOT      folder of the system-scope stores (required)
//   SHELFWARDEN_TEST_LOG       file that receives one line per dialog or window
//   SHELFWARDEN_TEST_CLOSE_MS  close every visible window after this many ms

#include "dialogs.h"
#include "shelfwarden.h"

#include <QApplication>
#include <QFile>
#include <QSettings>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace {

void logLine(const QString &line)
{
    QFile f(qEnvironmentVariable("SHELFWARDEN_TEST_LOG"));
    if (f.fileName().isEmpty() || !f.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    QString flat = line;
    flat.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    f.write(flat.toUtf8() + '\n');
}

QString kindName(Dialogs::Kind kind)
{
    switch (kind) {
    case Dialogs::Kind::Critical: return QStringLiteral("critical");
    case Dialogs::Kind::Warning: return QStringLiteral("warning");
    case Dialogs::Kind::Information: return QStringLiteral("information");
    case Dialogs::Kind::Question: return QStringLiteral("question");
    default: return QStringLiteral("input");
    }
}

void closeWindowsLater()
{
    const int ms = qEnvironmentVariableIntValue("SHELFWARDEN_TEST_CLOSE_MS");
    if (ms <= 0)
        return;
    QTimer::singleShot(ms, qApp, [] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->isVisible())
                logLine(QStringLiteral("window\t%1\t%2").arg(QLatin1String(w->metaObject()->className()), w->windowTitle()));
        }
        QApplication::closeAllWindows();
    });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(closeWindowsLater)

int main(int argc, char **argv)
{
    const QString root = qEnvironmentVariable("SHELFWARDEN_TEST_ROOT");
    if (root.isEmpty() || qEnvironmentVariable("ALLUSERSPROFILE").isEmpty()) {
        std::fputs("refusing to run outside a test folder\n", stderr);
        return 99;
    }
    QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, root);
    QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope, root);
#ifdef Q_OS_WIN
    // Windows asks the shell for the user's folder and ignores XDG_CONFIG_HOME;
    // the user-scope INI stores go where the test looks for them on every system.
    const QString userConfig = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!userConfig.isEmpty())
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, userConfig);
#endif

    Dialogs::setResponder([](const Dialogs::Call &c) {
        logLine(QStringLiteral("%1\t%2\t%3\t%4")
                    .arg(kindName(c.kind), c.title, c.text, c.parent ? QStringLiteral("parent") : QStringLiteral("no parent")));
        Dialogs::Answer a;
        a.button = Dialogs::Ok;
        return a;
    });
    return shelfwardenMain(argc, argv);
}
