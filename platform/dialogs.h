#ifndef DIALOGS_H
#define DIALOGS_H

#include <QFlags>
#include <QString>
#include <QStringList>
#include <functional>

class QMessageBox;
class QWidget;

// Every message box, input dialog and file dialog of the suite goes through
// here. By default each call shows the standard Qt dialog; a test installs a
// responder that sees every call (kind, parent, title, text, buttons) and
// answers it, so the programs can be driven without a person.
//
// The header needs QtCore only, so that code without widgets (the install
// engine) can speak the gateway's types; dialogs.cpp maps them onto widgets.
namespace Dialogs {

// The buttons of a message box, with QMessageBox::StandardButton's values.
enum StandardButton {
    NoButton = 0x00000000,
    Ok = 0x00000400,
    Save = 0x00000800,
    SaveAll = 0x00001000,
    Open = 0x00002000,
    Yes = 0x00004000,
    YesToAll = 0x00008000,
    No = 0x00010000,
    NoToAll = 0x00020000,
    Abort = 0x00040000,
    Retry = 0x00080000,
    Ignore = 0x00100000,
    Close = 0x00200000,
    Cancel = 0x00400000,
    Discard = 0x00800000,
    Help = 0x01000000,
    Apply = 0x02000000,
    Reset = 0x04000000,
    RestoreDefaults = 0x08000000
};
Q_DECLARE_FLAGS(StandardButtons, StandardButton)

// How an input dialog shows what is typed, as QLineEdit::EchoMode.
enum EchoMode { Normal, NoEcho, Password, PasswordEchoOnEdit };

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
    StandardButtons buttons = NoButton;
    StandardButton defaultButton = NoButton;
    QString value;          // initial text, start folder or start file
    QStringList items;      // GetItem
    int current = 0;        // GetItem
    bool editable = false;  // GetItem
    QString filter;         // GetOpenFileName
};

struct Answer
{
    StandardButton button = NoButton; // message boxes
    QString text;           // input dialogs and file dialogs; empty = cancelled for file dialogs
    bool accepted = false;  // input dialogs
};

using Responder = std::function<Answer(const Call &)>;

// Every call of this module waits for the user. The time spent so far in
// such calls is kept, so that work can be timed without it. Times are
// monotonic milliseconds from the clock set here (tests put a fake one), by
// default a steady system timer.
using Clock = std::function<qint64()>;
void setClock(Clock clock);
qint64 now();
qint64 waitedMs();
// now() less waitedMs(): a clock that stands still while the user is asked.
qint64 workTimeMs();

// Gives the buttons of a message box that Qt leaves without one an access
// key (Retry, Abort, Ignore); every message box shown here has them.
void giveAccessKeys(QMessageBox &box);

// Installs a responder for every later call; an empty function restores the real dialogs.
void setResponder(Responder responder);
bool hasResponder();

// Sees every message box and text input before it is shown or answered (the
// install log records them); it cannot change the answer.
using Observer = std::function<void(const Call &)>;
void setObserver(Observer observer);

StandardButton critical(QWidget *parent, const QString &title, const QString &text,
                        StandardButtons buttons = Ok, StandardButton defaultButton = NoButton);
StandardButton warning(QWidget *parent, const QString &title, const QString &text,
                       StandardButtons buttons = Ok, StandardButton defaultButton = NoButton);
StandardButton information(QWidget *parent, const QString &title, const QString &text,
                           StandardButtons buttons = Ok, StandardButton defaultButton = NoButton);
StandardButton question(QWidget *parent, const QString &title, const QString &text,
                        StandardButtons buttons = StandardButtons(Yes | No),
                        StandardButton defaultButton = NoButton);

QString getText(QWidget *parent, const QString &title, const QString &label,
                EchoMode mode = Normal, const QString &text = QString(),
                bool *ok = nullptr);
QString getItem(QWidget *parent, const QString &title, const QString &label,
                const QStringList &items, int current = 0, bool editable = true, bool *ok = nullptr);
QString getExistingDirectory(QWidget *parent, const QString &caption, const QString &dir);
QString getOpenFileName(QWidget *parent, const QString &caption, const QString &dir,
                        const QString &filter);

} // namespace Dialogs

Q_DECLARE_OPERATORS_FOR_FLAGS(Dialogs::StandardButtons)

#endif // DIALOGS_H
