#include "dialogs.h"

#include <QFileDialog>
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
static_assert(int(Normal) == int(QLineEdit::Normal) && int(NoEcho) == int(QLineEdit::NoEcho)
              && int(Password) == int(QLineEdit::Password)
              && int(PasswordEchoOnEdit) == int(QLineEdit::PasswordEchoOnEdit),
              "Dialogs::EchoMode must keep QLineEdit's values");

QMessageBox::StandardButtons toQt(StandardButtons buttons)
{
    return QMessageBox::StandardButtons(int(buttons));
}

QMessageBox::StandardButton toQt(StandardButton button)
{
    return QMessageBox::StandardButton(int(button));
}

Responder &responder()
{
    static Responder r;
    return r;
}

StandardButton messageBox(Kind kind, QWidget *parent, const QString &title, const QString &text,
                          StandardButtons buttons, StandardButton defaultButton)
{
    if (responder()) {
        Call c;
        c.kind = kind;
        c.parent = parent;
        c.title = title;
        c.text = text;
        c.buttons = buttons;
        c.defaultButton = defaultButton;
        return responder()(c).button;
    }
    QMessageBox::StandardButton answer;
    switch (kind) {
    case Kind::Critical:
        answer = QMessageBox::critical(parent, title, text, toQt(buttons), toQt(defaultButton));
        break;
    case Kind::Warning:
        answer = QMessageBox::warning(parent, title, text, toQt(buttons), toQt(defaultButton));
        break;
    case Kind::Question:
        answer = QMessageBox::question(parent, title, text, toQt(buttons), toQt(defaultButton));
        break;
    default:
        answer = QMessageBox::information(parent, title, text, toQt(buttons), toQt(defaultButton));
        break;
    }
    return StandardButton(int(answer));
}

} // namespace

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
        return a.accepted ? a.text : QString();
    }
    return QInputDialog::getText(parent, title, label, QLineEdit::EchoMode(mode), text, ok);
}

QString getItem(QWidget *parent, const QString &title, const QString &label,
                const QStringList &items, int current, bool editable, bool *ok)
{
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
    if (responder()) {
        Call c;
        c.kind = Kind::GetExistingDirectory;
        c.parent = parent;
        c.title = caption;
        c.value = dir;
        return responder()(c).text;
    }
    return QFileDialog::getExistingDirectory(parent, caption, dir, QFileDialog::ShowDirsOnly);
}

QString getOpenFileName(QWidget *parent, const QString &caption, const QString &dir,
                        const QString &filter)
{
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
