#include "dialogs.h"

#include <QFileDialog>
#include <QInputDialog>

namespace Dialogs {

namespace {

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

QMessageBox::StandardButton messageBox(Kind kind, QWidget *parent, const QString &title,
                                       const QString &text, QMessageBox::StandardButtons buttons,
                                       QMessageBox::StandardButton defaultButton)
{
    observe(kind, title, text);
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
    switch (kind) {
    case Kind::Critical:
        return QMessageBox::critical(parent, title, text, buttons, defaultButton);
    case Kind::Warning:
        return QMessageBox::warning(parent, title, text, buttons, defaultButton);
    case Kind::Question:
        return QMessageBox::question(parent, title, text, buttons, defaultButton);
    default:
        return QMessageBox::information(parent, title, text, buttons, defaultButton);
    }
}

} // namespace

void setObserver(Observer o)
{
    observer() = std::move(o);
}

void setResponder(Responder r)
{
    responder() = std::move(r);
}

bool hasResponder()
{
    return bool(responder());
}

QMessageBox::StandardButton critical(QWidget *parent, const QString &title, const QString &text,
                                     QMessageBox::StandardButtons buttons,
                                     QMessageBox::StandardButton defaultButton)
{
    return messageBox(Kind::Critical, parent, title, text, buttons, defaultButton);
}

QMessageBox::StandardButton warning(QWidget *parent, const QString &title, const QString &text,
                                    QMessageBox::StandardButtons buttons,
                                    QMessageBox::StandardButton defaultButton)
{
    return messageBox(Kind::Warning, parent, title, text, buttons, defaultButton);
}

QMessageBox::StandardButton information(QWidget *parent, const QString &title, const QString &text,
                                        QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton defaultButton)
{
    return messageBox(Kind::Information, parent, title, text, buttons, defaultButton);
}

QMessageBox::StandardButton question(QWidget *parent, const QString &title, const QString &text,
                                     QMessageBox::StandardButtons buttons,
                                     QMessageBox::StandardButton defaultButton)
{
    return messageBox(Kind::Question, parent, title, text, buttons, defaultButton);
}

QString getText(QWidget *parent, const QString &title, const QString &label,
                QLineEdit::EchoMode mode, const QString &text, bool *ok)
{
    observe(Kind::GetText, title, label);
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
    return QInputDialog::getText(parent, title, label, mode, text, ok);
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
