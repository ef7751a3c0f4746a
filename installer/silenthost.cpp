/*
 * Implements the engine's host interface without a window. Progress and messages are printed with
 * printLine and copied to the InstallLog when there is one. Progress state is kept in plain
 * fields, and every prompt is answered by answer(), which refuses. The constructor installs
 * answer() as the dialog gateway's responder and the destructor removes it again.
 */
#include "silenthost.h"

#include "console.h"
#include "installlog.h"

#include <cstdio>

namespace {

void printLine(FILE *stream, const QString &text)
{
    Platform::writeText(stream, text + QLatin1Char('\n'));
}

} // namespace

SilentHost::SilentHost(InstallLog *log)
    : m_log(log)
{
    // The lambda captures this, which is why the destructor clears the responder before the host
    // goes away.
    Dialogs::setResponder([this](const Dialogs::Call &call) { return answer(call); });
}

SilentHost::~SilentHost()
{
    Dialogs::setResponder(nullptr);
}

void SilentHost::cancel()
{
    m_cancelled = true;
    m_abort = true;
}

void SilentHost::reset()
{
    // A cancel from outside outlasts the package it arrived in: after cancel() the next package
    // starts already aborted. An abort caused by a failed package is cleared instead.
    m_abort = m_cancelled;
    m_value = 0;
    m_maximum = 0;
    m_timeText.clear();
}

void SilentHost::report(const QString &text)
{
    printLine(stderr, InstallLog::plainText(text));
    if (m_log)
        m_log->write(InstallLog::plainText(text));
}

void SilentHost::progress(const QString &text)
{
    printLine(stdout, text);
    if (m_log)
        m_log->write(text);
}

void SilentHost::addLogEntry(const QString &line)
{
    // The engine indents the lines of single files below the line of their
    // container: standard output gets one line per container, the log all.
    if (line.startsWith(QLatin1Char(' '))) {
        if (m_log)
            m_log->write(line);
    } else {
        progress(line);
    }
    processEvents();
}

Dialogs::StandardButton SilentHost::critical(const QString &title, const QString &text, Dialogs::StandardButtons buttons)
{
    Dialogs::Call call;
    call.kind = Dialogs::Kind::Critical;
    call.title = title;
    call.text = text;
    call.buttons = buttons;
    if (m_log)
        m_log->write(QStringLiteral("%1 \"%2\": %3").arg(InstallLog::tr("Critical message"), title, InstallLog::plainText(text)));
    return answer(call).button;
}

QString SilentHost::getText(const QString &title, const QString &label, const QString &, bool *ok)
{
    Dialogs::Call call;
    call.kind = Dialogs::Kind::GetText;
    call.title = title;
    call.text = label;
    if (m_log)
        m_log->write(QStringLiteral("%1 \"%2\": %3").arg(InstallLog::tr("Input requested"), title, label));
    const Dialogs::Answer a = answer(call);
    // ok ends up false, since answer() never accepts, and the returned text is empty.
    if (ok)
        *ok = a.accepted;
    return QString();
}

void SilentHost::confirmStop()
{
    // Nobody to confirm: every way of asking to stop stops.
    m_abort = true;
    addLogEntry(tr("Aborting installation..."));
}

void SilentHost::processEvents()
{
    // Delivers a pending Ctrl-C or SIGTERM, among others.
    QCoreApplication::processEvents();
}

void SilentHost::setProgressRange(int minimum, int maximum)
{
    m_value = minimum;
    m_maximum = maximum;
}

Dialogs::Answer SilentHost::answer(const Dialogs::Call &call)
{
    printLine(stderr, InstallLog::plainText(call.text));
    Dialogs::Answer a;
    a.accepted = false;
    // Picks the most refusing button on offer: Abort first, then No, then Cancel, otherwise Ok.
    // For example, Yes|No yields No, and a message offering only Ok yields Ok.
    if (call.buttons & Dialogs::Abort)
        a.button = Dialogs::Abort;
    else if (call.buttons & Dialogs::No)
        a.button = Dialogs::No;
    else if (call.buttons & Dialogs::Cancel)
        a.button = Dialogs::Cancel;
    else
        a.button = Dialogs::Ok;
    return a;
}
