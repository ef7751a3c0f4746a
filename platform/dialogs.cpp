/*
 * Sends each message box, input dialog and file dialog either to an installed responder or to the
 * real Qt dialog, after passing message boxes and text inputs to the observer. Every call is
 * wrapped in a Waiting span, and the spans add up the time spent waiting in a shared WaitState;
 * workTimeMs subtracts that total from the clock. The responder, observer and wait state are
 * function-local statics, built on first use. Message boxes are assembled here rather than through
 * QMessageBox's static functions, so that their buttons get access keys before the box is shown.
 */
#include "dialogs.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QPushButton>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>

namespace Dialogs {

namespace {

// The gateway's values are Qt's own, so mapping them is a cast.
static_assert(int(Ok) == int(QMessageBox::Ok) && int(Yes) == int(QMessageBox::Yes)
              && int(No) == int(QMessageBox::No) && int(Cancel) == int(QMessageBox::Cancel)
              && int(Abort) == int(QMessageBox::Abort) && int(Retry) == int(QMessageBox::Retry)
              && int(Ignore) == int(QMessageBox::Ignore) && int(Save) == int(QMessageBox::Save)
              && int(Discard) == int(QMessageBox::Discard) && int(Close) == int(QMessageBox::Close)
              && int(RestoreDefaults) == int(QMessageBox::RestoreDefaults),
              "Dialogs::StandardButton must keep QMessageBox's values");
// These values let getText pass its mode to QInputDialog with a plain cast.
static_assert(int(Normal) == int(QLineEdit::Normal) && int(NoEcho) == int(QLineEdit::NoEcho)
              && int(Password) == int(QLineEdit::Password)
              && int(PasswordEchoOnEdit) == int(QLineEdit::PasswordEchoOnEdit),
              "Dialogs::EchoMode must keep QLineEdit's values");

// Empty until setResponder installs a function; while it is empty, every call shows the real
// dialog.
Responder &responder()
{
    static Responder r;
    return r;
}

Observer &observer()
{
    static Observer o;
    return o;
}

// Only the kind, title and text reach the observer, and the other Call fields keep their defaults.
// Callers run this before the responder or the dialog, so the call is recorded before it is
// answered.
void observe(Kind kind, const QString &title, const QString &text)
{
    if (observer()) {
        Call c;
        c.kind = kind;
        c.title = title;
        c.text = text;
        observer()(c);
    }
}

// depth counts open Waiting spans, since is the now() at which the outermost one opened, and
// waited is the sum of every closed outermost span, all in milliseconds.
struct WaitState
{
    Clock clock;
    int depth = 0;
    qint64 since = 0;
    qint64 waited = 0;
};

WaitState &waitState()
{
    static WaitState s;
    return s;
}

// Spans one call of this module: the time until the user answers. A dialog
// opened while another waits (Stop pressed under a message) counts once.
class Waiting
{
public:
    Waiting()
    {
        WaitState &s = waitState();
        // Only the outermost span starts timing. For example, an outer span that opens at 100 with
        // an inner one from 150 to 170, closing at 200, adds 100 to waited, not 120.
        if (s.depth++ == 0)
            s.since = now();
    }
    ~Waiting()
    {
        WaitState &s = waitState();
        // Only when the last open span closes is the whole span added.
        if (--s.depth == 0)
            s.waited += now() - s.since;
    }
    Waiting(const Waiting &) = delete;
    Waiting &operator=(const Waiting &) = delete;
};

StandardButton messageBox(Kind kind, QWidget *parent, const QString &title, const QString &text,
                          StandardButtons buttons, StandardButton defaultButton)
{
    observe(kind, title, text);

    // Held until the function returns, so the time the responder or the dialog takes counts as
    // waiting.
    const Waiting waiting;
    if (responder()) {
        Call c;
        c.kind = kind;
        c.parent = parent;
        c.title = title;
        c.text = text;
        c.buttons = buttons;
        c.defaultButton = defaultButton;
        // The responder's button is returned as it comes, and no widget is built.
        return responder()(c).button;
    }
    // Information is the icon for Kind::Information and for any kind not named below.
    QMessageBox::Icon icon = QMessageBox::Information;
    if (kind == Kind::Critical)
        icon = QMessageBox::Critical;
    else if (kind == Kind::Warning)
        icon = QMessageBox::Warning;
    else if (kind == Kind::Question)
        icon = QMessageBox::Question;
    // Built as QMessageBox's static functions build it, so that the buttons
    // can be given access keys before it is shown.
    QMessageBox box(icon, title, text, QMessageBox::NoButton, parent);
    // The box's inner button box, used only to ask a button's role. If it is null, only an
    // explicit defaultButton can become the default.
    auto *buttonBox = box.findChild<QDialogButtonBox *>();
    const uint wanted = uint(int(buttons));
    // Walks the standard-button bits from lowest to highest, so buttons are added in value order.
    // For example, Yes|No adds Yes (0x4000) and then No (0x10000).
    for (uint mask = QMessageBox::FirstButton; mask <= QMessageBox::LastButton; mask <<= 1) {
        const uint which = wanted & mask;
        if (!which)
            continue;
        QPushButton *button = box.addButton(QMessageBox::StandardButton(which));
        // Once a default is set it stays, and later buttons are only added.
        if (box.defaultButton())
            continue;
        // With no default asked for, the first button in the accept role (Ok, for one) becomes the
        // default; otherwise it is the button whose bit equals defaultButton.
        if ((defaultButton == NoButton && buttonBox
             && buttonBox->buttonRole(button) == QDialogButtonBox::AcceptRole)
            || (defaultButton != NoButton && which == uint(defaultButton)))
            box.setDefaultButton(button);
    }
    giveAccessKeys(box);
    // A result of -1 is read as Cancel. Otherwise the answer is taken from the clicked button, not
    // from exec's result.
    if (box.exec() == -1)
        return Cancel;
    // Maps the clicked button back to its flag value, which Dialogs::StandardButton shares by the
    // assertion above.
    return StandardButton(int(box.standardButton(box.clickedButton())));
}

} // namespace

void setObserver(Observer o)
{
    observer() = std::move(o);
}

void setClock(Clock clock)
{
    waitState().clock = std::move(clock);
}

// An installed clock takes precedence. Otherwise a process-wide QElapsedTimer starts on the first
// call, so times count from then and only differences between them mean anything.
qint64 now()
{
    const WaitState &s = waitState();
    if (s.clock)
        return s.clock();
    static QElapsedTimer timer;
    if (!timer.isValid())
        timer.start();
    return timer.elapsed();
}

// For example, now() at 5000 with 1200 waited gives 3800.
qint64 workTimeMs()
{
    return now() - waitedMs();
}

qint64 waitedMs()
{
    const WaitState &s = waitState();
    // An open span adds its running length, so during a dialog waitedMs keeps growing and
    // workTimeMs stands still.
    return s.waited + (s.depth > 0 ? now() - s.since : 0);
}

void giveAccessKeys(QMessageBox &box)
{
    // Qt's own texts for these have none; Yes and No have theirs, Ok and
    // Cancel answer to Enter and Esc.
    static const struct { QMessageBox::StandardButton which; const char *text; } keyed[] = {
        { QMessageBox::Retry, QT_TRANSLATE_NOOP("Dialogs", "&Retry") },
        { QMessageBox::Abort, QT_TRANSLATE_NOOP("Dialogs", "&Abort") },
        { QMessageBox::Ignore, QT_TRANSLATE_NOOP("Dialogs", "&Ignore") },
    };
    // Buttons the box lacks are skipped. Each text is translated in the Dialogs context on every
    // call.
    for (const auto &k : keyed) {
        if (QAbstractButton *button = box.button(k.which))
            button->setText(QCoreApplication::translate("Dialogs", k.text));
    }
}

void setResponder(Responder r)
{
    responder() = std::move(r);
}

bool hasResponder()
{
    return bool(responder());
}

StandardButton critical(QWidget *parent, const QString &title, const QString &text,
                        StandardButtons buttons, StandardButton defaultButton)
{
    return messageBox(Kind::Critical, parent, title, text, buttons, defaultButton);
}

StandardButton warning(QWidget *parent, const QString &title, const QString &text,
                       StandardButtons buttons, StandardButton defaultButton)
{
    return messageBox(Kind::Warning, parent, title, text, buttons, defaultButton);
}

StandardButton information(QWidget *parent, const QString &title, const QString &text,
                           StandardButtons buttons, StandardButton defaultButton)
{
    return messageBox(Kind::Information, parent, title, text, buttons, defaultButton);
}

StandardButton question(QWidget *parent, const QString &title, const QString &text,
                        StandardButtons buttons, StandardButton defaultButton)
{
    return messageBox(Kind::Question, parent, title, text, buttons, defaultButton);
}

QString getText(QWidget *parent, const QString &title, const QString &label,
                EchoMode mode, const QString &text, bool *ok)
{
    // The label goes to the observer as the text; the initial value and the echo mode do not.
    observe(Kind::GetText, title, label);

    const Waiting waiting;
    if (responder()) {
        Call c;
        c.kind = Kind::GetText;
        c.parent = parent;
        c.title = title;
        c.text = label;
        c.value = text;
        const Answer a = responder()(c);
        if (ok)
            *ok = a.accepted;
        // When not accepted, the result is empty whatever text the responder returned.
        return a.accepted ? a.text : QString();
    }
    return QInputDialog::getText(parent, title, label, QLineEdit::EchoMode(mode), text, ok);
}

QString getItem(QWidget *parent, const QString &title, const QString &label,
                const QStringList &items, int current, bool editable, bool *ok)
{
    // Unlike getText, this call is not passed to the observer.
    const Waiting waiting;
    if (responder()) {
        Call c;
        c.kind = Kind::GetItem;
        c.parent = parent;
        c.title = title;
        c.text = label;
        c.items = items;
        c.current = current;
        c.editable = editable;
        const Answer a = responder()(c);
        if (ok)
            *ok = a.accepted;
        return a.accepted ? a.text : QString();
    }
    return QInputDialog::getItem(parent, title, label, items, current, editable, ok);
}

QString getExistingDirectory(QWidget *parent, const QString &caption, const QString &dir)
{
    const Waiting waiting;
    if (responder()) {
        Call c;
        c.kind = Kind::GetExistingDirectory;
        c.parent = parent;
        c.title = caption;
        c.value = dir;
        // Only the text is used: an empty one stands for a cancel, and accepted is not read.
        return responder()(c).text;
    }
    return QFileDialog::getExistingDirectory(parent, caption, dir, QFileDialog::ShowDirsOnly);
}

QString getOpenFileName(QWidget *parent, const QString &caption, const QString &dir,
                        const QString &filter)
{
    const Waiting waiting;
    if (responder()) {
        Call c;
        c.kind = Kind::GetOpenFileName;
        c.parent = parent;
        c.title = caption;
        c.value = dir;
        c.filter = filter;
        return responder()(c).text;
    }
    return QFileDialog::getOpenFileName(parent, caption, dir, filter);
}

} // namespace Dialogs
