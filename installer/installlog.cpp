/*
 * Writes a timestamped, append-only run log and records every dialog shown while a log is active.
 * The constructor opens the file, makes the object the one that active() returns, hooks a dialog
 * observer that logs each dialog's kind, title and plain text, and writes a start line with the
 * command line. write() is the single sink: it stamps, indents and flushes each entry.
 * installStarted() starts the timer that installEnded() reads, and plainText() turns rich dialog
 * text into the form the observer logs.
 */
#include "installlog.h"

#include "dialogs.h"
#include "platform.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// The log that the dialog observer and active() refer to; set only when a constructor opened its
// file, and cleared only by that same object.
InstallLog *activeLog = nullptr;

// Labels a dialog call for the log; any kind not listed falls back to "Message".
QString kindName(Dialogs::Kind kind)
{
    switch (kind) {
    case Dialogs::Kind::Critical:
        return InstallLog::tr("Critical message");
    case Dialogs::Kind::Warning:
        return InstallLog::tr("Warning message");
    case Dialogs::Kind::Question:
        return InstallLog::tr("Question");
    case Dialogs::Kind::GetText:
        return InstallLog::tr("Input requested");
    default:
        return InstallLog::tr("Message");
    }
}

} // namespace

QString InstallLog::defaultPath()
{
    return Platform::userLogFolder() + QStringLiteral("/stowmaster.log");
}

InstallLog::InstallLog(const QString &path)
    : m_file(path)
{
    // The folder is created first because opening for append fails when a parent folder is
    // missing; an open failure returns before activation, so active() never hands out a closed
    // log.
    const QString folder = QFileInfo(path).absolutePath();
    QDir().mkpath(folder);
    // Text mode: on Windows the log reads well in Notepad.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return;
    // A later log that opens replaces the earlier one here and in the observer; the observer
    // captures this, so the destructor must clear it before the object goes.
    activeLog = this;
    Dialogs::setObserver([this](const Dialogs::Call &call) {
        write(QStringLiteral("%1 \"%2\": %3").arg(kindName(call.kind), call.title, plainText(call.text)));
    });
    write(tr("Stowmaster started: %1").arg(QCoreApplication::arguments().join(QLatin1Char(' '))));
}

InstallLog::~InstallLog()
{
    // Only the log that is still active unregisters, so destroying an older, replaced log leaves
    // the newer log's observer in place.
    if (activeLog == this) {
        Dialogs::setObserver(nullptr);
        activeLog = nullptr;
    }
}

InstallLog *InstallLog::active()
{
    return activeLog;
}

void InstallLog::write(const QString &text)
{
    // A log whose file failed to open drops every write silently.
    if (!m_file.isOpen())
        return;
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    QString body = text;
    // Carriage returns are dropped and each newline gets padding, so a multi-line entry keeps its
    // later lines indented under the first line's text and never starts a line that looks like a
    // new stamped entry.
    body.remove(QLatin1Char('\r'));
    body.replace(QLatin1Char('\n'), QStringLiteral("\n                     "));
    m_file.write((stamp + QStringLiteral("  ") + body + QLatin1Char('\n')).toUtf8());
    // Flushed line by line, so that a run killed outright still leaves its
    // last lines behind.
    m_file.flush();
}

void InstallLog::installStarted(const QString &title, const QString &mediaDir, const QString &destination)
{
    m_installTimer.start();
    write(tr("Installing: %1").arg(title));
    write(tr("Media: %1").arg(QDir::toNativeSeparators(mediaDir)));
    write(tr("Destination: %1").arg(QDir::toNativeSeparators(destination)));
}

void InstallLog::installEnded(Outcome outcome)
{
    switch (outcome) {
    case Completed:
        write(tr("Result: installation completed"));
        break;
    case Failed:
        write(tr("Result: installation failed; the files written are deleted"));
        break;
    case Cancelled:
        write(tr("Result: installation cancelled; the files written are deleted"));
        break;
    }
    // Without a prior installStarted() the timer is invalid and the time reads 0:00:00. Hours are
    // not padded: ms = 3725000 gives 1, (62 % 60) = 02 and (3725 % 60) = 05, so "1:02:05".
    const qint64 ms = m_installTimer.isValid() ? m_installTimer.elapsed() : 0;
    write(tr("Elapsed time: %1:%2:%3")
              .arg(ms / 3600000)
              .arg((ms / 60000) % 60, 2, 10, QLatin1Char('0'))
              .arg((ms / 1000) % 60, 2, 10, QLatin1Char('0')));
}

QString InstallLog::plainText(const QString &text)
{
    // Text with no tag-like sequence is returned as it is, so plain messages skip the rest of the
    // work.
    static const QRegularExpression anyTag(QStringLiteral("<[A-Za-z/!][^>]*>"));
    if (!text.contains(anyTag))
        return text;
    QString t = text;
    static const QRegularExpression style(QStringLiteral("<style[^>]*>.*</style>"),
                                          QRegularExpression::CaseInsensitiveOption
                                              | QRegularExpression::DotMatchesEverythingOption
                                              | QRegularExpression::InvertedGreedinessOption);
    // Style blocks are removed whole, and the inverted greediness stops each match at the nearest
    // closing tag. Source newlines then become spaces, because in rich text only br and closing p
    // mark line breaks.
    t.remove(style);
    t.replace(QLatin1Char('\n'), QLatin1Char(' '));
    static const QRegularExpression breaks(QStringLiteral("<(br|/p)\\s*/?>"), QRegularExpression::CaseInsensitiveOption);
    t.replace(breaks, QStringLiteral("\n"));
    static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
    t.remove(tags);
    t.replace(QLatin1String("&lt;"), QLatin1String("<"));
    t.replace(QLatin1String("&gt;"), QLatin1String(">"));
    t.replace(QLatin1String("&quot;"), QLatin1String("\""));
    // &amp; is decoded last, so an escaped "&amp;lt;" ends as the text "&lt;" and not as "<".
    t.replace(QLatin1String("&amp;"), QLatin1String("&"));
    static const QRegularExpression spaces(QStringLiteral("[ \t]+"));
    t.replace(spaces, QStringLiteral(" "));
    static const QRegularExpression lineEdges(QStringLiteral(" ?\n ?"));
    t.replace(lineEdges, QStringLiteral("\n"));
    static const QRegularExpression blankLines(QStringLiteral("\n{2,}"));
    t.replace(blankLines, QStringLiteral("\n"));
    // Example: "<p>A &amp; B</p><p>C</p>" becomes "<p>A &amp; B\n<p>C\n" after the breaks, "A
    // &amp; B\nC\n" without tags, "A & B\nC\n" after the entities, and "A & B\nC" once trimmed.
    return t.trimmed();
}
