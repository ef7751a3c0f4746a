#include "progressbar.h"

#include "console.h"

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

QString ProgressBar::formatBytes(qint64 bytes)
{
    static const char *const units[] = { "B", "KiB", "MiB", "GiB", "TiB" };
    double v = double(bytes);
    int u = 0;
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
    if (m_lastDraw >= 0 && now - m_lastDraw < 100 && done < total)
        return;
    m_lastDraw = now;
    constexpr int Width = 30;
    const double fraction = total > 0 ? qBound(0.0, double(done) / double(total), 1.0) : 1.0;
    const int filled = int(fraction * Width);
    const double seconds = now / 1000.0;
    const QString rate = seconds > 0.2 ? formatBytes(qint64(done / seconds)) + QLatin1String("/s") : QString();
    QString line = QStringLiteral("%1 %2% [%3%4] %5 of %6 %7")
                       .arg(m_label)
                       .arg(int(fraction * 100), 3)
                       .arg(QString(filled, QLatin1Char('#')), QString(Width - filled, QLatin1Char(' ')))
                       .arg(formatBytes(done), formatBytes(total), rate);
    const int width = line.size();
    if (width < m_lastWidth)
        line += QString(m_lastWidth - width, QLatin1Char(' '));
    m_lastWidth = width;
    std::fprintf(m_stream, "\r%s", line.toLocal8Bit().constData());
    std::fflush(m_stream);
    m_drawn = true;
}

void ProgressBar::finish()
{
    if (!m_drawn)
        return;
    std::fprintf(m_stream, "\r%s\r", QString(m_lastWidth, QLatin1Char(' ')).toLocal8Bit().constData());
    std::fflush(m_stream);
    m_drawn = false;
}
