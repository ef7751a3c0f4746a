// Walks Stowmaster through its pages for screenshots under Xvfb:
//   wizard_preview PACKAGE_INFO SHOT_FOLDER [de] [lowspace] [disc=FOLDER]
// Saves destination.png, ready.png, progress.png, completed.png (and
// space.png with "lowspace", disc-prompt.png when a disc prompt comes up,
// answered with FOLDER) in SHOT_FOLDER, taken with "import -window root".
// "de" installs the German catalogues. Every store and the install itself
// live in a temporary folder; nothing of the user's is touched.
#include "destinationpage.h"
#include "installerwizard.h"
#include "installertestenv.h"
#include "licensepage.h"
#include "progresspage.h"

#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QRadioButton>
#include <QPushButton>
#include <QTimer>
#include <QTranslator>

namespace {

// Opens the installer wizard on the package description named on the command line and steps it
// through the license, destination, ready and progress pages with next(). It saves a picture of
// the whole screen into the folder held here at each stage. Two timers run alongside: one answers
// any message box or text prompt after photographing the first of each kind. The other waits for
// the progress label and then for the finished state, takes the last picture and quits. settle()
// keeps events flowing between steps so each page is painted before shot() runs.
QString shotFolder;

// Pumps events for at least ms milliseconds instead of sleeping, so pages repaint and both timers
// keep firing; each pass processes events for at most 20 ms and may return at once when idle, so
// this loop can spin.
void settle(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Waits 400 ms for painting to finish, then runs the external grabber on the root window and
// blocks until it ends; its exit status is not looked at, so a failed grab produces no file but
// the walk goes on.
void shot(const QString &name)
{
    settle(400);
    QProcess::execute(QStringLiteral("import"),
                      { QStringLiteral("-window"), QStringLiteral("root"), shotFolder + QLatin1Char('/') + name + QStringLiteral(".png") });
}

// Returns the first visible top-level widget of type T, or nullptr; hidden widgets are skipped, so
// a dialog that was already answered but not yet deleted is not answered again.
template <typename T>
T *visibleTopLevel()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *t = qobject_cast<T *>(w); t && t->isVisible())
            return t;
    }
    return nullptr;
}

} // namespace

int main(int argc, char **argv)
{
    InstallerTestEnv env;
    QApplication app(argc, argv);
    env.applyToQt();
    const QStringList args = app.arguments();
    // Needs at least the package file and the shot folder; 2 marks a usage error, while 1 below
    // marks an unreadable or rejected package.
    if (args.size() < 3)
        return 2;
    shotFolder = args.at(2);
    const QStringList options = args.mid(3);
    // The translators live in this vector until main returns, so they outlive app.exec(); one that
    // fails to load stays in the list but is never installed.
    std::vector<std::unique_ptr<QTranslator>> translators;
    if (options.contains(QStringLiteral("de"))) {
        for (const char *catalogue : { ":/qt_de.qm", ":/stowkit_de.qm" }) {
            translators.push_back(std::make_unique<QTranslator>());
            if (translators.back()->load(QLatin1String(catalogue)))
                app.installTranslator(translators.back().get());
        }
    }
    if (options.contains(QStringLiteral("lowspace")))
        Platform::setFreeDiskSpaceOverride([](const QString &) { return qint64(3) << 20; });
    QString discFolder;
    // The last disc= option wins; without one, the disc prompt is answered with an empty text.
    for (const QString &o : options) {
        if (o.startsWith(QLatin1String("disc=")))
            discFolder = o.mid(5);
    }

    QFile info(args.at(1));
    if (!info.open(QIODevice::ReadOnly))
        return 1;
    InstallerWizard wizard;
    // Set before loadPackage reads the description, to the absolute folder that holds the package
    // file.
    wizard.mediaDir = QFileInfo(args.at(1)).absolutePath();
    if (!wizard.loadPackage(info.readAll()))
        return 1;
    wizard.show();
    settle(500);
    // The first next() leaves the opening page; the license must be accepted by clicking its radio
    // button before the second next() reaches the destination page.
    wizard.next();
    wizard.licensePage->radioAccept->click();
    wizard.next();
    shot(QStringLiteral("destination"));

    // Message boxes and the disc prompt are answered once they have been photographed.
    bool spaceShot = false;
    bool discShot = false;
    QTimer answer;
    // The timer is stopped while a dialog is handled because shot() and the click run events
    // through settle(), and a nested timeout would otherwise handle the same dialog twice; start()
    // with no argument restarts it at 200 ms.
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto *box = visibleTopLevel<QMessageBox>()) {
            answer.stop();
            // Only the first box is photographed, and it is saved as space.png whatever its text
            // is.
            if (!spaceShot) {
                spaceShot = true;
                shot(QStringLiteral("space"));
            }
            // Ignore is chosen when the box offers it; any other box is accepted.
            if (QAbstractButton *ignore = box->button(QMessageBox::Ignore))
                ignore->click();
            else
                box->accept();
            answer.start();
        } else if (auto *prompt = visibleTopLevel<QInputDialog>()) {
            answer.stop();
            if (!discShot) {
                discShot = true;
                shot(QStringLiteral("disc-prompt"));
            }
            prompt->setTextValue(discFolder);
            prompt->accept();
            answer.start();
        }
    });
    answer.start(200);

    // Destination to ready page; a box raised by this step runs its own event loop, inside which
    // the answer timer still fires.
    wizard.next();
    shot(QStringLiteral("ready"));
    bool progressShot = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        // Compares only the first four characters of the translated ETA text, so the same test
        // holds when the German catalogue is installed.
        if (!progressShot && wizard.progressPage->labelTime->text().startsWith(QCoreApplication::translate("InstallerWizard", "ETA:   Total: %1:%2:%3").left(4))) {
            progressShot = true;
            watch.stop();
            shot(QStringLiteral("progress"));
            watch.start();
        }
        // The run counts as finished when Finish is enabled, or when the cancel button's text
        // contains '&', an accelerator marker.
        if (wizard.button(QWizard::FinishButton)->isEnabled() || wizard.button(QWizard::CancelButton)->text().contains(QLatin1Char('&'))) {
            watch.stop();
            shot(QStringLiteral("completed"));
            wizard.close();
            QCoreApplication::quit();
        }
    });
    watch.start(100);
    // Starts the install; app.exec() then runs until the watch timer calls quit().
    wizard.next();
    return app.exec();
}
