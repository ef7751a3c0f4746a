/*
 * Shows progress by rewriting one terminal line after "\r". update() redraws at most once per 100
 * ms, line() builds text that fits the terminal, and finish() blanks the line again. Drawing
 * happens only when it was asked for and the stream is a terminal. The destructor calls finish(),
 * so the bar is cleared on every way out of its scope.
 */
#include "progressbar.h"

#include "console.h"

#include <QtGlobal>

ProgressBar::ProgressBar(FILE *stream, const QString &label, bool enabled)
    : m_stream(stream)
    , m_label(label)
    , m_enabled(enabled && isTerminal(stream))
{
    m_timer.start();
}

ProgressBar::~ProgressBar()
{
    finish();
}

bool ProgressBar::isTerminal(FILE *stream)
{
    return Platform::isTerminal(stream);
}

int ProgressBar::terminalWidth(FILE *stream)
{
    // The platform's measurement comes first; the COLUMNS variable and then 80 cover streams it
    // cannot measure.
    const int width = Platform::terminalColumns(stream);
    if (width > 0)
        return width;
    const int columns = qEnvironmentVariableIntValue("COLUMNS");
    return columns > 0 ? columns : 80;
}

QString ProgressBar::line(const QString &label, qint64 done, qint64 total, qint64 elapsedMs, int width)
{
    const int room = qMax(1, width - 1);
    // A total of 0 counts as complete, so the bar shows 100%.
    const double fraction = total > 0 ? qBound(0.0, double(done) / double(total), 1.0) : 1.0;
    const double seconds = elapsedMs / 1000.0;
    const QString head = QStringLiteral("%1 %2%").arg(label).arg(int(fraction * 100), 3);
    const QString bytes = QStringLiteral(" %1 of %2").arg(formatBytes(done), formatBytes(total));
    const QString rate = seconds > 0.2 ? QLatin1Char(' ') + formatBytes(qint64(done / seconds)) + QLatin1String("/s")
                                       : QString();
    constexpr int MinBar = 5, MaxBar = 30;
    // The tails are tried from the fullest to none, and the first one that leaves a bar of at
    // least 5 columns is used. At width 40 with label "Packing", 512 of 1024 bytes and 100 ms
    // elapsed: the head "Packing  50%" takes 12 columns and the tail " 512 B of 1.0 KiB" takes 17.
    // There is no rate yet, so the bar gets 39-12-17-3 = 7 columns, 3 of them filled.
    for (const QString &tail : {bytes + rate, bytes, QString()}) {
        const int barWidth = qMin(MaxBar, room - head.size() - tail.size() - 3); // " [" and "]"
        if (barWidth < MinBar)
            continue;
        const int filled = int(fraction * barWidth);
        return head + QStringLiteral(" [") + QString(filled, QLatin1Char('#'))
               + QString(barWidth - filled, QLatin1Char(' ')) + QLatin1Char(']') + tail;
    }
    return (head + bytes).left(room);
}

QString ProgressBar::formatBytes(qint64 bytes)
{
    static const char *const units[] = { "B", "KiB", "MiB", "GiB", "TiB" };
    double v = double(bytes);
    int u = 0;
    // 1536 bytes divides once, to 1.5, and prints as "1.5 KiB"; counts under 1024 print exactly,
    // with "B".
    while (v >= 1024.0 && u < 4) {
        v /= 1024.0;
        ++u;
    }
    return u == 0 ? QStringLiteral("%1 B").arg(bytes)
                  : QStringLiteral("%1 %2").arg(v, 0, 'f', 1).arg(QLatin1String(units[u]));
}

void ProgressBar::update(qint64 done, qint64 total)
{
    if (!m_enabled)
        return;
    const qint64 now = m_timer.elapsed();
    // The first call always draws, and so does any call with done at or above total, so the final
    // state is never dropped.
    if (m_lastDraw >= 0 && now - m_lastDraw < 100 && done < total)
        return;
    m_lastDraw = now;
    QString text = line(m_label, done, total, now, terminalWidth(m_stream));
    // Blanks over what a longer earlier line left, as far as this terminal reaches.
    const int width = text.size();
    if (width < m_lastWidth)
        text += QString(qMin(m_lastWidth, terminalWidth(m_stream) - 1) - width, QLatin1Char(' '));
    m_lastWidth = width;
    Platform::writeText(m_stream, QLatin1Char('\r') + text);
    m_drawn = true;
}

void ProgressBar::finish()
{
    if (!m_drawn)
        return;
    Platform::writeText(m_stream, QLatin1Char('\r') + QString(m_lastWidth, QLatin1Char(' ')) + QLatin1Char('\r'));
    // Clearing the flag makes a later call, such as the destructor's, write nothing.
    m_drawn = false;
}
