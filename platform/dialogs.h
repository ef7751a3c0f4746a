#ifndef DIALOGS_H
#define DIALOGS_H

#include <QLineEdit>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

// Every message box, input dialog and file dialog of the suite goes through
// here. By default each call shows the standard Qt dialog; a test installs a
// responder that sees every call (kind, parent, title, text, buttons) and
// answers it, so the programs can be driven without a person.
namespace Dialogs {

enum class Kind {
    Critical,
    Warning,
    Information,
    Question,
    GetText,
    GetItem,
    GetExistingDirectory,
    GetOpenFileName
};

struct Call
{
    Kind kind = Kind::Information;
    QWidget *parent = nullptr;
    QString title;          // window title or caption
    QString text;           // message text or input label
    QMessageBox::StandardButtons buttons = QMessageBox::NoButton;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    QString value;          // initial text, start folder or start file
    QStringList items;      // GetItem
    int current = 0;        // GetItem
    bool editable = false;  // GetItem
    QString filter;         // GetOpenFileName
};

struct Answer
{
    QMessageBox::StandardButton button = QMessageBox::NoButton; // message boxes
    QString text;           // input dialogs and file dialogs; empty = cancelled for file dialogs
    bool accepted = false;  // input dialogs
};

using Responder = std::function<Answer(const Call &)>;

// Every call of this module waits for the user. The time spent so far in
// such calls is kept, so that work can be timed without it (WorkClock).
// Times are monotonic milliseconds from the clock set here (tests put a
// fake one), by default a steady system timer.
using Clock = std::function<qint64()>;
void setClock(Clock clock);
qint64 now();
qint64 waitedMs();

// Gives the buttons of a message box that Qt leaves without one an access
// key (Retry, Abort, Ignore); every message box shown here has them.
void giveAccessKeys(QMessageBox &box);

// Installs a responder for every later call; an empty function restores the real dialogs.
void setResponder(Responder responder);
bool hasResponder();

QMessageBox::StandardButton critical(QWidget *parent, const QString &title, const QString &text,
                                     QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                     QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
QMessageBox::StandardButton warning(QWidget *parent, const QString &title, const QString &text,
                                    QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
QMessageBox::StandardButton information(QWidget *parent, const QString &title, const QString &text,
                                        QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
QMessageBox::StandardButton question(QWidget *parent, const QString &title, const QString &text,
                                     QMessageBox::StandardButtons buttons = QMessageBox::StandardButtons(QMessageBox::Yes | QMessageBox::No),
                                     QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);

QString getText(QWidget *parent, const QString &title, const QString &label,
                QLineEdit::EchoMode mode = QLineEdit::Normal, const QString &text = QString(),
                bool *ok = nullptr);
QString getItem(QWidget *parent, const QString &title, const QString &label,
                const QStringList &items, int current = 0, bool editable = true, bool *ok = nullptr);
QString getExistingDirectory(QWidget *parent, const QString &caption, const QString &dir);
QString getOpenFileName(QWidget *parent, const QString &caption, const QString &dir,
                        const QString &filter);

} // namespace Dialogs

#endif // DIALOGS_H
